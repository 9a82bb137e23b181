#pragma once
// The status lines of tavolind-cli on standard error. By default only what a reader needs: warnings,
// errors, phase lines and summaries; the per-object progress of a synchronisation is folded into one
// updating line (meeting n of m, about the bytes so far: added up from the
// download progress messages) when standard error is a terminal, and cleared at the end.
// Verbose: every line, as the core reports it.
// Thread: the main thread (status messages arrive there). Errors: none.

#include "uConsts.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TCliStatus {
public:
    using TWrite = std::function<void(const QByteArray&)>;
    using TClock = std::function<qint64()>; // milliseconds, for throttling the progress line

    // ATerminalWidth 0: standard error is no terminal (no progress line).
    TCliStatus(bool AVerbose, int ATerminalWidth, TWrite AWrite, TClock AClock);

    void Status(const QString& AMessage, TStatusType AType, TStatusTargets ATargets);
    // A line of the program itself: always printed ("I: ", "W: ", "E: " and the message).
    void Print(const QString& AMessage, TStatusType AType);
    // Clears the progress line.
    void Finish();

private:
    void TakeProgress(const QString& AMessage);
    void DrawProgress(bool AForce);
    void ClearProgress();

    bool FVerbose;
    int FWidth;
    TWrite FWrite;
    TClock FClock;
    bool FProgressShown = false;
    qint64 FLastDraw = -1;
    QString FCounter;          // "Sitzung 3 von 12"
    QString FCurrentObject;    // the object being downloaded
    qint64 FCurrentBytes = 0;  // its bytes so far
    qint64 FFinishedBytes = 0; // bytes of the objects before it
};

// The status output of the program (stderr); configured once in main.
TCliStatus& CliStatus();
void ConfigureCliStatus(bool AVerbose);
