// Throughput of the full-text job's extraction: 200 text PDFs (5 to 40 pages of 45 lines) read page by
// page through MuPDF's structured text and written as encrypted page-text files, against `mutool draw
// -F txt` extracting the text of the same files (one process per file, as a script would run it), in
// the same run, interleaved over three rounds (the best round of each counts; the machine is shared).
// Prints pages per second of both, mutool's process start alone, and the ratio (target >= 0.8).
//   bench_pdftext [FOLDER]   (default: a temporary folder)
#include "uTestPdf.h"
#include "uEncryptionSupport.h"
#include "uPageTextFile.h"
#include "uPdfTextExtraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Sets both the number of generated PDFs and the number of bare `mutool -v` starts timed at the
// end, so the start-up share matches one start per file.
constexpr int Documents = 200;
constexpr int Rounds = 3;

QByteArray ReadAll(const QString& APath) {
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(APath));
    return f.readAll();
}

// Characters counts QString characters of the page texts for our side but bytes of the output file
// for mutool, so the MB/s figures are only roughly comparable.
struct TRound {
    double Seconds = 0;
    qint64 Characters = 0;
};

// The clock covers reading each PDF from disk, extraction and writing its encrypted page-text
// file, so file I/O is part of our time just as it is part of mutool's; any extraction problem
// aborts the whole benchmark.
TRound Ours(const QStringList& AFiles, const TCipherData& ACipher, const QString& AOut) {
    QElapsedTimer t;
    t.start();
    TRound r;
    for (int i = 0; i < AFiles.size(); ++i) {
        const TPageTextExtraction e = ExtractPdfText(ReadAll(AFiles[i]), TPdfTextLimits());
        if (!e.Problem.isEmpty())
            qFatal("%s: %s", qPrintable(AFiles[i]), qPrintable(e.Problem));
        for (const TPageText& p : e.Texts.Pages)
            r.Characters += p.Text.size();
        // Names repeat every round (doc0.pt, doc1.pt, ...), so each round overwrites the previous
        // round's files instead of filling the folder.
        WritePageTextFile(ACipher, AOut, QStringLiteral("doc%1.pt").arg(i), e.Texts);
    }
    r.Seconds = t.nsecsElapsed() / 1e9;
    return r;
}

// Starts one mutool process per file and waits without a timeout, so process start-up is included
// in every file's time.
TRound Mutool(const QString& AMutool, const QStringList& AFiles, const QString& AOut) {
    QElapsedTimer t;
    t.start();
    TRound r;
    for (int i = 0; i < AFiles.size(); ++i) {
        const QString out = QStringLiteral("%1/doc%2.txt").arg(AOut).arg(i);
        QProcess p;
        p.start(AMutool, {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                          QStringLiteral("-o"), out, AFiles[i]});
        if (!p.waitForFinished(-1) || p.exitCode() != 0)
            qFatal("mutool failed on %s", qPrintable(AFiles[i]));
        r.Characters += QFileInfo(out).size();
    }
    r.Seconds = t.nsecsElapsed() / 1e9;
    return r;
}

// `mutool -v` does no document work, so this measures only starting and ending ACount processes.
double ProcessStartSeconds(const QString& AMutool, int ACount) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < ACount; ++i) {
        QProcess p;
        p.start(AMutool, {QStringLiteral("-v")});
        p.waitForFinished(-1);
    }
    return t.nsecsElapsed() / 1e9;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    if (mutool.isEmpty()) {
        std::fprintf(stderr, "mutool not found (Debian package mupdf-tools; scripts/setup installs it)\n");
        return 1;
    }
    // The folder argument, if given, only sets where the XXXXXX-templated folder is created;
    // QTemporaryDir removes it with everything in it at exit.
    QTemporaryDir temp(app.arguments().size() > 1 ? app.arguments().at(1) + QStringLiteral("/bench_pdftext-XXXXXX")
                                                  : QDir::tempPath() + QStringLiteral("/bench_pdftext-XXXXXX"));
    if (!temp.isValid())
        qFatal("no work folder");
    QDir(temp.path()).mkpath(QStringLiteral("ours"));
    QDir(temp.path()).mkpath(QStringLiteral("mutool"));
    QStringList files;
    qint64 pages = 0;
    for (int d = 0; d < Documents; ++d) {
        // Spreads page counts over 5 to 40: d=0 gives 5, d=5 gives 5+35=40, d=6 gives
        // 5+(42%36)=11.
        const int count = 5 + (d * 7) % 36;
        QList<TTestPage> list;
        for (int p = 0; p < count; ++p)
            list << MakeTextPage(d * 100 + p + 1, 45);
        const QString path = temp.filePath(QStringLiteral("doc%1.pdf").arg(d));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(MakeTestPdf(list)) < 0)
            qFatal("cannot write %s", qPrintable(path));
        files << path;
        pages += count;
    }
    TCipherData cipher(1 << 20);
    cipher.NewGlobalHeader(QStringLiteral("bench-Kennwort"));
    std::printf("%d PDFs, %lld pages of 45 lines, load average %s\n", Documents, static_cast<long long>(pages),
                qPrintable(QString::fromLatin1(ReadAll(QStringLiteral("/proc/loadavg"))).section(u' ', 0, 2)));

    // Seconds starts at 1e9 so the first round always replaces it; the whole round is kept, so the
    // reported MB/s belongs to the fastest round.
    TRound best{1e9, 0}, bestMutool{1e9, 0};
    for (int round = 0; round < Rounds; ++round) {
        const TRound o = Ours(files, cipher, temp.filePath(QStringLiteral("ours")));
        const TRound m = Mutool(mutool, files, temp.filePath(QStringLiteral("mutool")));
        std::printf("  round %d: ours %.2f s (%.0f pages/s), mutool %.2f s (%.0f pages/s)\n", round + 1, o.Seconds,
                    pages / o.Seconds, m.Seconds, pages / m.Seconds);
        if (o.Seconds < best.Seconds)
            best = o;
        if (m.Seconds < bestMutool.Seconds)
            bestMutool = m;
    }
    // Timed once, after the rounds, to show how much of mutool's best time is process starts
    // alone.
    const double start = ProcessStartSeconds(mutool, Documents);
    const double ours = pages / best.Seconds, theirs = pages / bestMutool.Seconds;
    std::printf("extraction + encrypted page-text files: %.0f pages/s (%.1f MB of text/s)\n", ours,
                best.Characters / best.Seconds / 1e6);
    std::printf("mutool draw -F txt:                     %.0f pages/s (%.1f MB of text/s; of its %.2f s, %.2f s "
                "are %d process starts)\n",
                theirs, bestMutool.Characters / bestMutool.Seconds / 1e6, bestMutool.Seconds, start, Documents);
    // Both rates use the same page count, so the ratio equals mutool's best seconds divided by
    // ours.
    const double ratio = ours / theirs;
    std::printf("throughput ratio (ours / mutool) %.2f x, target >= 0.8: %s\n", ratio, ratio >= 0.8 ? "met" : "MISSED");
    return 0;
}
