/*
 * Prints the core's status messages on standard error and turns counter and download messages into
 * one progress line redrawn in place. Verbose mode, warnings, errors, and logged messages without
 * an [n/m] position are printed as lines. Other info messages feed TakeProgress, which keeps the
 * counter and the loaded bytes, and DrawProgress redraws at most every 100 ms. Print and Finish
 * erase the progress line first. CliStatus writes nothing until ConfigureCliStatus replaces it
 * with an instance writing to stderr.
 */
#include "uCliStatus.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// Texts of the synchronisation that make up the progress line.
const QRegularExpression& CounterText() { // "Synchronisiere Sitzung 3 von 12 (25%)"
    static const QRegularExpression re(QStringLiteral("^Synchronisiere (\\S+) (\\d+) von (\\d+)"));
    return re;
}
const QRegularExpression& FulltextText() { // "Volltext: 120 von 800 Dokumenten"
    static const QRegularExpression re(QStringLiteral("^Volltext: \\d+ von \\d+ Dokumenten$"));
    return re;
}
const QRegularExpression& DownloadText() { // "<object> 40% von 120 KB"
    static const QRegularExpression re(QStringLiteral("^(.*) (\\d+)% von (\\d+) KB$"));
    return re;
}
const QRegularExpression& PositionText() { // "Sync 2 Dokument [3/10] 77": one object of many
    static const QRegularExpression re(QStringLiteral("\\[\\d+/\\d+\\]"));
    return re;
}

QString BytesText(qint64 ABytes) {
    // Below 1 MiB, sizes are rounded up to whole KB, so 1500 bytes shows as 2 KB. Above that, one
    // decimal with a comma is used, so 1572864 bytes shows as "1,5 MB".
    if (ABytes < qint64(1024) * 1024)
        return QStringLiteral("%1 KB").arg((ABytes + 1023) / 1024);
    return QStringLiteral("%1 MB").arg(QString::number(double(ABytes) / (1024.0 * 1024.0), 'f', 1).replace(u'.', u','));
}

constexpr qint64 RedrawMs = 100;
} // namespace

TCliStatus::TCliStatus(bool AVerbose, int ATerminalWidth, TWrite AWrite, TClock AClock)
    : FVerbose(AVerbose), FWidth(ATerminalWidth), FWrite(std::move(AWrite)), FClock(std::move(AClock)) {}

void TCliStatus::Status(const QString& AMessage, TStatusType AType, TStatusTargets ATargets) {
    if (AMessage.isEmpty() || AType == TStatusType::stDebug)
        return;
    const bool logged = ATargets.Contains(TStatusTarget::sltLog);
    // A logged info message that carries a position such as [3/10] still goes to the progress line
    // rather than to its own line.
    if (FVerbose || AType != TStatusType::stInfo || (logged && !AMessage.contains(PositionText()))) {
        if (AType == TStatusType::stInfo && logged)
            FCounter.clear(); // a new phase: the old counter is over
        Print(AMessage, AType);
        return;
    }
    TakeProgress(AMessage);
    DrawProgress(false);
}

void TCliStatus::Print(const QString& AMessage, TStatusType AType) {
    if (AMessage.isEmpty() || AType == TStatusType::stDebug)
        return;
    ClearProgress();
    FWrite((StatusTypeLogPrefix(AType) + u' ' + AMessage + u'\n').toUtf8());
}

void TCliStatus::Finish() { ClearProgress(); }

void TCliStatus::TakeProgress(const QString& AMessage) {
    if (const auto m = CounterText().match(AMessage); m.hasMatch()) {
        FCounter = QStringLiteral("%1 %2 von %3").arg(m.captured(1), m.captured(2), m.captured(3));
        return;
    }
    if (FulltextText().match(AMessage).hasMatch()) {
        FCounter = AMessage; // the job reads stored files: no bytes loaded
        FCurrentObject.clear();
        FCurrentBytes = FFinishedBytes = 0;
        return;
    }
    if (const auto m = DownloadText().match(AMessage); m.hasMatch()) {
        // For example, "Dokument 40% von 120 KB" gives 120*1024*40/100 = 49152 bytes. Multiplying
        // first keeps the percentage's precision.
        const qint64 bytes = m.captured(3).toLongLong() * 1024 * m.captured(2).toLongLong() / 100;
        // When a new object starts, the last estimate for the previous object is counted as
        // finished.
        if (m.captured(1) != FCurrentObject) {
            FFinishedBytes += FCurrentBytes;
            FCurrentObject = m.captured(1);
        }
        FCurrentBytes = bytes;
    }
}

void TCliStatus::DrawProgress(bool AForce) {
    const qint64 bytes = FFinishedBytes + FCurrentBytes;
    if (FWidth <= 0 || (FCounter.isEmpty() && bytes == 0))
        return;
    const qint64 now = FClock();
    // Skips a redraw within 100 ms of the last one unless it is forced or no line is shown. A
    // negative FLastDraw counts as no earlier draw.
    if (!AForce && FProgressShown && FLastDraw >= 0 && now - FLastDraw < RedrawMs)
        return;
    FLastDraw = now;
    QString text = FCounter;
    if (bytes > 0)
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("ca. ") + BytesText(bytes) +
                QStringLiteral(" geladen");
    // One line: longer text would wrap and the carriage return could no longer overwrite it.
    if (text.size() >= FWidth)
        text = text.left(FWidth - 1);
    // The carriage return goes to the column start and ESC[K erases to the line's end. No line
    // break follows, so the next draw overwrites this one.
    FWrite(("\r\x1b[K" + text).toUtf8());
    FProgressShown = true;
}

void TCliStatus::ClearProgress() {
    if (!FProgressShown)
        return;
    FWrite("\r\x1b[K");
    FProgressShown = false;
}

TCliStatus& CliStatus() {
    static TCliStatus status(
        false, 0, [](const QByteArray&) {}, [] { return qint64(0); });
    return status;
}

void ConfigureCliStatus(bool AVerbose) {
    int width = 0;
    const QByteArray term = qgetenv("TERM");
    // The width stays 0, so no progress line is drawn, when stderr is not a terminal or TERM is
    // "dumb". It falls back to 80 when the size query fails.
    if (isatty(STDERR_FILENO) && term != "dumb") {
        winsize size{};
        width = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    }
    // A static clock, so the capture-free lambda can read it; each configuration restarts it.
    static QElapsedTimer clock;
    clock.start();
    // Assigns over the static instance, which drops any earlier progress state.
    CliStatus() = TCliStatus(
        AVerbose, width,
        [](const QByteArray& AText) {
            std::fwrite(AText.constData(), 1, size_t(AText.size()), stderr);
            std::fflush(stderr);
        },
        [] { return clock.elapsed(); });
}
