#pragma once
// The commands of tavolind-cli, each a thin sequence of the core's public operations.
// Thread: main thread with a QCoreApplication. Errors: ECliUsage (exit 2), any Exception (exit 1); the
// result of a command is printed to AOut only when the whole command succeeded.

#include "uCliArgs.h"

#include <QByteArray>

#include "uConsts.h"

class TBaseSystem;

// A status line on standard error: "I: ", "W: " or "E: " and the message; stDebug and empty messages
// are dropped.
void PrintStatusLine(const QString& AMessage, TStatusType AStatusType);

// Runs the command of AArgs on ACore; the printed result is appended to AOut. Returns the exit code
// (0 or 1 for commands that report partial failure, such as sync).
// search TEXT [--and] [--json]: the objects of the active instance holding the words.
int RunSearchCommand(TBaseSystem& ACore, const TCliArgs& AArgs, QByteArray& AOut);

int RunCliCommand(TBaseSystem& ACore, const TCliArgs& AArgs, QByteArray& AOut);
