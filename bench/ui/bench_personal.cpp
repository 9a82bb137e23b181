// bench_personal [MEETINGS] [DOCUMENTS] [MEGAPIXELS]   (defaults 300, 2000, 24; offscreen)
//
// 1. The category list with MEETINGS meeting categories (each meeting has one linked personal document):
//    Load until laid out and painted once, against the core's queries alone in the same run (folder list,
//    meetings with documents, one count query per category).
// 2. The document list "Alle Dokumente" with DOCUMENTS documents, every second one linked (link marker):
//    Load until laid out and painted once, against the core's queries alone (document list and one link
//    query per document). Target for each list: its own share under 250 ms.
// 3. A picture of MEGAPIXELS megapixels (JPEG, 3:2) turned into a one-page PDF: time and output size.
#include "uBenchTimes.h"
#include "eListViewUserDocuments.h"
#include "eListViewUserFolders.h"
#include "uDatabase.h"
#include "uLoggedInCore.h"
#include "uTestRecords.h"
#include "uPhotoHelper.h"
#include "uUserFolderLists.h"
#include "uTestChild.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const char* Verdict(bool AMet) { return AMet ? "met" : "MISSED"; }

void Report(const char* AWhat, int ALines, double ACore, double AFull) {
    // The share is the difference of two medians taken separately, so noise can push it slightly
    // below zero. Example: core 80 ms, full 260 ms gives a share of 180 ms, which meets the 250 ms
    // target.
    const double share = AFull - ACore;
    std::printf("%s (%d lines), median of 9 runs:\n", AWhat, ALines);
    std::printf("  core queries alone:            %8.1f ms\n", ACore);
    std::printf("  Load, laid out, painted once:  %8.1f ms\n", AFull);
    std::printf("  the list's own share:          %8.1f ms (target < 250 ms: %s)\n", share, Verdict(share < 250));
}

// Everything is written in one begin/commit transaction. Each index up to max(AMeetings,
// ADocuments) makes one document, so the larger of the two counts sets how many documents exist.
void Fill(TLoggedInCore& ACore, int AMeetings, int ADocuments) {
    TDBData& db = ACore.SideDB();
    const TDateTime now = ACore.Now();
    db.ExecuteSQL(QStringLiteral("begin"));
    for (int i = 0; i < std::max(AMeetings, ADocuments); ++i) {
        // Zero-padded to five digits, so index 7 becomes "D00007" and the IDs sort as text up to
        // 99999.
        const QString doc = QStringLiteral("D%1").arg(i, 5, 10, QLatin1Char('0'));
        db.SaveUserDocument(TUserDocument::Create(doc, QStringLiteral("Persönliches Dokument %1").arg(i),
                                                  QStringLiteral(".pdf"), QStringLiteral("u\\") + doc, now, now,
                                                  TDateTime::EncodeDate(2090, 1, 1), false, QString()),
                            TDBData::TWordFile::Keep);
        // The first AMeetings documents each get their own meeting and a link to it. Example: with
        // 300 meetings, D00000 to D00299 link to bm0 to bm299.
        if (i < AMeetings) {
            const QString meeting = QStringLiteral("bm%1").arg(i);
            // Spreads the meeting dates around now. With 300 meetings, the offsets run from -150
            // to 149 days, so half the meetings lie in the past and half in the future.
            const int day = i - AMeetings / 2;
            db.SaveMeeting(
                TestRecords::Meeting(meeting, QStringLiteral("Sitzung %1 des Rates").arg(i), now.AddDays(day)));
            db.SaveUserDocumentLink(TUserDocumentLink::Create(doc, meeting, TObjectType::otMeeting, now, false));
        } else if (i % 2 == 0) {
            // Past the meetings, even indexes link to meeting i modulo AMeetings; D00302 goes to
            // bm2. max(1, …) keeps the modulo from dividing by zero when no meetings are asked
            // for.
            db.SaveUserDocumentLink(TUserDocumentLink::Create(
                doc, QStringLiteral("bm%1").arg(i % std::max(1, AMeetings)), TObjectType::otMeeting, now, false));
        }
    }
    db.ExecuteSQL(QStringLiteral("commit"));
}

void BenchFolders(TLoggedInCore& ACore, QWidget& AWindow) {
    TBaseSystem& core = ACore.Core();
    // The same queries the frame's load issues, without the widget: folders, meetings with
    // documents, their entries, then one document query per non-header entry.
    const auto coreQueries = [&] {
        TUserFolderList folders;
        core.GetUserFolderList(folders);
        TMeetingList meetings;
        core.GetMeetingListWithUserDocuments(meetings, core.Settings().Filter);
        const QList<TUserFolderListEntry> entries = UserFolderLists::FolderListEntries(
            folders, meetings, core.Settings().Filter.IsEnabled(), false, core.Now());
        for (const TUserFolderListEntry& e : entries)
            if (!e.Header) {
                TUserDocumentList docs;
                UserFolderLists::GetUserDocumentListOfFolder(core, docs, e.Folder.FID, e.Folder.FObjectID,
                                                             e.Folder.FObjectType);
            }
    };
    // A run before the measured ones keeps the cost of first queries out of the median.
    coreQueries();
    const double coreMs = MedianMs(9, coreQueries);
    auto* frame = new TUserFolderListViewFrame(&AWindow);
    frame->Setup(&AWindow, nullptr, {TListViewOption::lvoEnabledMenu});
    // Lets the frame's set-up events run before timing, so they do not land in the first measured
    // run.
    QApplication::processEvents();
    // Grabbing the viewport forces a layout and paint of the lines, so the timed run ends only
    // once the list is drawn.
    QWidget* lines = Child<TListView>(*frame, "ListView")->viewport();
    const double full = MedianMs(9, [&] {
        // Reset before Load makes each of the 9 runs fill the list from empty.
        frame->Reset();
        frame->Load();
        lines->grab();
    });
    // Count is the model's lines, which for the category list include its header entries.
    Report("category list", frame->Model().Count(), coreMs, full);
    delete frame;
}

void BenchDocuments(TLoggedInCore& ACore, QWidget& AWindow) {
    TBaseSystem& core = ACore.Core();
    const auto coreQueries = [&] {
        TUserDocumentList docs;
        core.GetUserDocumentList(docs);
        for (const TUserDocument& d : std::as_const(docs)) {
            TUserDocumentLinkList links;
            core.GetUserDocumentLinkListByUserDocumentID(links, d.FID);
        }
    };
    coreQueries();
    const double coreMs = MedianMs(9, coreQueries);
    auto* frame = new TUserDocumentListViewFrame(&AWindow);
    frame->Setup(&AWindow, nullptr, {TListViewOption::lvoEnabledMenu});
    QApplication::processEvents();
    QWidget* lines = Child<TListView>(*frame, "ListView")->viewport();
    const double full = MedianMs(9, [&] {
        // Selecting the virtual folder "Alle Dokumente" by its ID "-1" reloads the whole list on
        // every run, with no separate reset.
        frame->OnUserFolderSelect(nullptr, VirtualFolders::AllDocuments, TObjectType::otUserFolder,
                                  QStringLiteral("-1"), TObjectType::otNONE);
        lines->grab();
    });
    Report("document list \"Alle Dokumente\" with link markers", frame->Model().Count(), coreMs, full);
    delete frame;
}

void BenchPicture(int AMegapixels) {
    // Solves width × height = MP·10⁶ with width = 1.5·height. Example: 24 gives height 4000 and
    // width 6000.
    const int height = int(std::sqrt(AMegapixels * 1e6 / 1.5));
    const int width = height * 3 / 2;
    // A photo-like picture: smooth gradients with some noise (JPEG of a realistic size).
    QImage picture(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same picture, and so the same JPEG size, on every run.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(24));
            // Noise from 0 to 23 on top of the gradients; & 0xFF wraps any sum over 255 back into
            // the byte.
            line[x] = qRgb((x * 255 / width + n) & 0xFF, (y * 255 / height + n) & 0xFF, ((x + y) / 40 + n) & 0xFF);
        }
    }
    QTemporaryDir dir;
    const QString jpg = dir.filePath(QStringLiteral("foto.jpg"));
    picture.save(jpg, "JPEG", 90);
    // Drops the raw pixels before the conversions, so their memory is not held during the timing.
    picture = QImage();
    const QString pdf = dir.filePath(QStringLiteral("foto.pdf"));
    const double ms = MedianMs(3, [&] { TPhotoHelper::PictureFileToPdf(jpg, pdf); });
    std::printf("picture to PDF, %d x %d pixels (%.1f MP), JPEG %.1f MB: median of 3 runs %.1f ms, PDF %.1f MB\n",
                width, height, width * double(height) / 1e6, QFileInfo(jpg).size() / 1e6, ms,
                QFileInfo(pdf).size() / 1e6);
}

} // namespace

int main(int argc, char* argv[]) {
    // Must be set before QApplication is constructed, because the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for a non-numeric argument, which then becomes the count used.
    const int meetings = argc > 1 ? std::atoi(argv[1]) : 300;
    const int documents = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int megapixels = argc > 3 ? std::atoi(argv[3]) : 24;
    try {
        TLoggedInCore core(TLoggedInCoreOptions().ProgramCore().FixedClock());
        Fill(core, meetings, documents);
        QWidget window;
        window.resize(800, 900);
        // The layout is owned by the window; the frames, created with the window as parent, are
        // placed in it.
        new QVBoxLayout(&window);
        window.show();
        BenchFolders(core, window);
        BenchDocuments(core, window);
        BenchPicture(megapixels);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_personal: %s\n", e.what());
        return 1;
    }
}
