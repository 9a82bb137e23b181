#pragma once
// The usage texts of tavolind-cli: the overview (--help, help), one command's usage (help COMMAND) and the
// short synopsis printed after a usage error. One table of commands feeds all three; a new command or form
// is one entry or one line there.
// Thread: any.

#include <QString>

// The whole usage: synopsis of every command, global options, environment, exit codes.
QString CliHelpText();
// One command's forms and description; empty when ACommand is not a command word.
QString CliCommandHelpText(const QString& ACommand);
// The compact synopsis of every command, printed after a usage error.
QString CliUsageText();
// "tavolind-cli 1.2.3.4"
QString CliVersionText();
