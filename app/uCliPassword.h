#pragma once
// Secrets of tavolind-cli: the app password from TAVOLIND_PASSWORD, else one line of standard input
// (--password-stdin), else a prompt on the terminal without echo; other secrets from their environment
// variables only. Thread: main thread. Errors: Exception with a German message when no secret is given.

#include <QString>

QString ReadAppPassword(bool AFromStdin);
// The value of the environment variable AName; Exception naming the variable when it is unset or empty.
QString ReadSecretFromEnvironment(const char* AName);
