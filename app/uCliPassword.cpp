/*
 * Reads secrets for the command line. The app password comes from the environment, from one line
 * of standard input, or from a prompt on the controlling terminal with echo off. Other secrets
 * come from named environment variables. Once a line has been turned into a QString, its
 * std::string copy is overwritten with zeros.
 */
#include "uCliPassword.h"

#include "uErrors.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {
// Removes every trailing \n and \r, so "pw\r\n" and "pw\n" both give "pw".
QString StripLineEnd(std::string ALine) {
    while (!ALine.empty() && (ALine.back() == '\n' || ALine.back() == '\r'))
        ALine.pop_back();
    return QString::fromStdString(ALine);
}

// Reads one line from the controlling terminal with echo switched off.
QString PromptWithoutEcho() {
    // Opens /dev/tty rather than standard input, so the prompt reaches the user even when stdin or
    // stdout are redirected.
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        throw Exception(QStringLiteral("Kein Kennwort angegeben (TAVOLIND_PASSWORD, --password-stdin oder Terminal)."));
    const int fd = fileno(tty);
    termios old{};
    // When the stream is not a terminal, the echo setting is left untouched.
    const bool isTerminal = tcgetattr(fd, &old) == 0;
    if (isTerminal) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::fputs("Kennwort: ", tty);
    std::fflush(tty);
    std::string line;
    char buf[256];
    // fgets reads at most 255 characters per call. The loop joins the pieces until a newline or
    // end of input, so a long password is not cut.
    while (std::fgets(buf, sizeof buf, tty)) {
        line += buf;
        if (!line.empty() && line.back() == '\n')
            break;
    }
    if (isTerminal)
        tcsetattr(fd, TCSAFLUSH, &old);
    std::fputs("\n", tty);
    std::fclose(tty);
    QString result = StripLineEnd(line);
    std::fill(line.begin(), line.end(), '\0');
    return result;
}
} // namespace

QString ReadAppPassword(bool AFromStdin) {
    const QByteArray env = qgetenv("TAVOLIND_PASSWORD");
    // An empty variable counts as unset, and the next source is tried.
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    if (AFromStdin) {
        std::string line;
        std::getline(std::cin, line);
        QString result = StripLineEnd(line);
        std::fill(line.begin(), line.end(), '\0');
        return result;
    }
    return PromptWithoutEcho();
}

QString ReadSecretFromEnvironment(const char* AName) {
    const QByteArray value = qgetenv(AName);
    if (value.isEmpty())
        throw Exception(QStringLiteral("Die Umgebungsvariable %1 ist nicht gesetzt.").arg(QLatin1String(AName)));
    return QString::fromUtf8(value);
}
