// The status output of tavolind-cli: what is printed by default, with --verbose, and how the progress line
// of a terminal is drawn, updated and cleared.
#include "uCliStatus.h"

#include <gtest/gtest.h>

namespace {

const TStatusTargets BarLog{TStatusTarget::sltStatusbar, TStatusTarget::sltLog};
const TStatusTargets Bar{TStatusTarget::sltStatusbar};
const TStatusTargets Log{TStatusTarget::sltLog};
const TStatusTargets Notification{TStatusTarget::sltStatusNotification};

struct TMessage {
    QString Text;
    TStatusType Type;
    TStatusTargets Targets;
};

// A small synchronisation as the core reports it.
const QList<TMessage> SyncRun = {
    {QStringLiteral("Sync 2 gestartet: http://127.0.0.1:1, Sitzung 01.01.2026-31.03.2027"), TStatusType::stInfo,
     BarLog},
    {QStringLiteral("Synchronisierung wird durchgeführt"), TStatusType::stInfo, Notification},
    {QStringLiteral("Sync 2 Sitzungen"), TStatusType::stInfo, BarLog},
    {QStringLiteral("Synchronisiere Sitzung 1 von 2 (50%)"), TStatusType::stInfo, Notification},
    {QStringLiteral("Sync 2 Sitzung [1/2] Sitzungsdaten"), TStatusType::stInfo, Bar},
    {QStringLiteral("Sync 2 Sitzung [1/2] TOP 1 50% von 1000 KB"), TStatusType::stInfo, Bar},
    {QStringLiteral("Sync 2 Sitzung [1/2] TOP 1 100% von 1000 KB"), TStatusType::stInfo, Bar},
    {QStringLiteral("Sync 2 Sitzung [1/2] TOP 2 Inhalt im Web nicht gefunden"), TStatusType::stWarning, BarLog},
    {QStringLiteral("Synchronisiere Sitzung 2 von 2 (100%)"), TStatusType::stInfo, Notification},
    {QStringLiteral("Sync 2 Sitzung [2/2] TOP 1 100% von 1024 KB"), TStatusType::stInfo, Bar},
    {QStringLiteral("Sync 2 Dokument [1/1] 77"), TStatusType::stInfo, BarLog},
    {QStringLiteral("Sync 2 Notizen gesamt: 2, lokal aktualisiert: 2"), TStatusType::stInfo, Log},
    {QStringLiteral("Debug"), TStatusType::stDebug, BarLog},
    {QString(), TStatusType::stInfo, TStatusTargets{TStatusTarget::sltCancelStatusNotification}},
    {QStringLiteral("Sync 2 Dauer: 00:00:01; Download: 3 Dokumente (3072 KB)"), TStatusType::stInfo, BarLog},
    {QStringLiteral("Sync 2: Es sind Fehler aufgetreten!"), TStatusType::stError, BarLog},
};

QByteArray Feed(bool AVerbose, int AWidth, qint64 AStepMs = 1000) {
    QByteArray out;
    qint64 now = 0;
    TCliStatus status(
        AVerbose, AWidth, [&out](const QByteArray& A) { out += A; }, [&now] { return now; });
    for (const TMessage& m : SyncRun) {
        status.Status(m.Text, m.Type, m.Targets);
        now += AStepMs;
    }
    status.Finish();
    return out;
}

TEST(CliStatus, DefaultAndVerboseOutputWithoutTerminal) {
    const QByteArray phases = "I: Sync 2 gestartet: http://127.0.0.1:1, Sitzung 01.01.2026-31.03.2027\n"
                              "I: Sync 2 Sitzungen\n"
                              "W: Sync 2 Sitzung [1/2] TOP 2 Inhalt im Web nicht gefunden\n"
                              "I: Sync 2 Notizen gesamt: 2, lokal aktualisiert: 2\n"
                              "I: Sync 2 Dauer: 00:00:01; Download: 3 Dokumente (3072 KB)\n"
                              "E: Sync 2: Es sind Fehler aufgetreten!\n";
    EXPECT_EQ(Feed(false, 0), phases);
    // Verbose: every line with text, in order; no progress line even on a terminal.
    QByteArray all;
    for (const TMessage& m : SyncRun)
        if (!m.Text.isEmpty() && m.Type != TStatusType::stDebug)
            all += (StatusTypeLogPrefix(m.Type) + u' ' + m.Text + u'\n').toUtf8();
    EXPECT_EQ(Feed(true, 0), all);
    EXPECT_EQ(Feed(true, 120), all);
}

// Terminal output cut at every "clear the line": pieces ending in a line break are printed lines, the
// others are drawn progress texts (empty when the line was only cleared).
void SplitTerminalOutput(const QByteArray& AOut, QByteArray& APrinted, QList<QByteArray>& ADrawn) {
    static const QByteArray clear = "\r\x1b[K";
    qsizetype from = 0;
    while (from <= AOut.size()) {
        qsizetype at = AOut.indexOf(clear, from);
        if (at < 0)
            at = AOut.size();
        const QByteArray piece = AOut.mid(from, at - from);
        if (piece.endsWith('\n'))
            APrinted += piece;
        else if (!piece.isEmpty())
            ADrawn.append(piece);
        from = at + clear.size();
    }
}

TEST(CliStatus, TerminalShowsOneUpdatingProgressLineClearedAtTheEnd) {
    const QByteArray out = Feed(false, 120);
    QByteArray printed;
    QList<QByteArray> drawn;
    SplitTerminalOutput(out, printed, drawn);
    EXPECT_EQ(printed, Feed(false, 0));
    // Meeting n of m and the bytes of the finished and the current downloads.
    for (const char* line :
         {"Sitzung 1 von 2", "Sitzung 1 von 2, ca. 500 KB geladen", "Sitzung 1 von 2, ca. 1000 KB geladen",
          "Sitzung 2 von 2, ca. 1000 KB geladen", "Sitzung 2 von 2, ca. 2,0 MB geladen"})
        EXPECT_TRUE(drawn.contains(line)) << line << " not in " << out.toStdString();
    EXPECT_TRUE(out.endsWith('\n')) << out.toStdString();

    // A progress line still shown at the end is cleared, so that the shell prompt starts on a clean line.
    QByteArray open;
    TCliStatus status(
        false, 80, [&open](const QByteArray& A) { open += A; }, [] { return qint64(0); });
    status.Status(QStringLiteral("Synchronisiere Sitzung 1 von 9 (11%)"), TStatusType::stInfo, Notification);
    EXPECT_EQ(open, QByteArray("\r\x1b[KSitzung 1 von 9"));
    status.Finish();
    EXPECT_EQ(open, QByteArray("\r\x1b[KSitzung 1 von 9\r\x1b[K"));
}

TEST(CliStatus, ProgressLineIsThrottledAndFitsTheTerminal) {
    // Messages 1 ms apart: only the first of a burst is drawn (plus the one after a printed line).
    const QByteArray fast = Feed(false, 120, 1);
    EXPECT_LT(fast.count("geladen"), Feed(false, 120).count("geladen"));
    // A narrow terminal: no drawn text reaches the last column (it would wrap).
    QByteArray printed;
    QList<QByteArray> drawn;
    SplitTerminalOutput(Feed(false, 12), printed, drawn);
    ASSERT_FALSE(drawn.isEmpty());
    for (const QByteArray& piece : drawn)
        EXPECT_LT(QString::fromUtf8(piece).size(), 12) << piece.toStdString();
}

} // namespace
