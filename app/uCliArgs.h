#pragma once
// The command line of tavolind-cli: global options, the command words and its options. Parsing only;
// secrets never come from here.
// Thread: any. Errors: ECliUsage with an English usage message (exit code 2).

#include "uErrors.h"

#include <QMap>
#include <QString>
#include <QStringList>

class ECliUsage : public Exception {
public:
    using Exception::Exception;
};

struct TCliArgs {
    QString DataDir;                // --data-dir
    QString InstanceID;             // --instance (global or after "sync")
    bool PasswordStdin = false;     // --password-stdin
    QStringList Words;              // command words and positional arguments
    QMap<QString, QString> Options; // command options with a value (--name, --url, ...)
    bool Json = false;
    bool AndSearch = false;
    bool Verbose = false;           // sync: every progress line
    bool AllowWeakPassword = false; // init, reset, password change
    bool Help = false;              // --help, -h
    bool Version = false;           // --version

    // Positional argument AIndex (0 = the command word); ECliUsage when missing.
    QString Word(int AIndex, const char* AWhat) const;
    QString Option(const QString& AName) const { return Options.value(AName); }
    bool HasOption(const QString& AName) const { return Options.contains(AName); }
};

// AArguments without the program name. ECliUsage for unknown options, missing values or no command (none
// is needed with --help or --version).
TCliArgs ParseCliArgs(const QStringList& AArguments);
