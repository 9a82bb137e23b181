// bench_lists [MEETINGS] [OBJECTS] [WORDS]   (defaults 2000, 50000, 300000; offscreen)
//
// 1. The full meeting list with MEETINGS meetings: Load until the view is laid out and painted once,
//    against the core's queries alone in the same run; the list's own share should stay under 150 ms.
//    Then the paint time of each page while scrolling page by page (median and 95th percentile; target
//    under 16 ms).
// 2. Search as you type on an instance with WORDS words and OBJECTS agenda items, a broad term that hits
//    most of them: from the end of the typing pause to the group counts and the first lines painted,
//    against the core's search alone (word search and the grouped object IDs); the page's own share should
//    stay at or under 50 ms.
#include "uBenchTimes.h"
#include "eListViewMeeting.h"
#include "eListViewSearch.h"
#include "uDatabase.h"
#include "uFulltextSearchResult.h"
#include "uLoggedInCore.h"
#include "uTestRecords.h"
#include "uMeetingListGroups.h"
#include "uTestChild.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct TStats {
    double Median = 0;
    double P95 = 0;
};

TStats Measure(int ARuns, const std::function<void()>& AWork) {
    const std::vector<double> times = SortedTimesMs(ARuns, AWork);
    return {Median(times), Percentile(times, 0.95)};
}

QString Verdict(bool AMet) { return AMet ? QStringLiteral("met") : QStringLiteral("MISSED"); }

// A word made unique by its number: letters only (the word extraction keeps letters and digits).
QString UniqueWord(int ANumber) {
    QString w = QStringLiteral("WORT");
    for (int n = ANumber; n > 0; n /= 26)
        w += QChar(u'A' + n % 26);
    return w;
}

void BenchMeetingList(TLoggedInCore& ACore, QWidget& AWindow, int AMeetings) {
    TDBData& db = ACore.SideDB();
    const TDateTime today = ACore.Now().DateOf();
    db.ExecuteSQL(QStringLiteral("begin"));
    for (int i = 0; i < AMeetings; ++i) {
        // Spread over three years around today, about two a day.
        const int day = i / 2 - AMeetings / 4;
        TMeeting m = TestRecords::Meeting(QStringLiteral("bm%1").arg(i),
                                          QStringLiteral("Sitzung %1 des Ausschusses für Stadtentwicklung").arg(i),
                                          today.AddDays(day), QString::number(i % 20));
        db.SaveMeeting(m);
    }
    db.ExecuteSQL(QStringLiteral("commit"));

    TBaseSystem& core = ACore.Core();
    const auto coreQueries = [&] {
        const TSettings& s = core.Settings();
        BuildMeetingGroups(false, TMeetingDateBounds::Of(core.Now(), s.ShowMeetingsDaysPast, s.ShowMeetingsDaysFuture),
                           QString(), [&](TDateTime AFrom, TDateTime AUntil, bool ADescending) {
                               TMeetingList list;
                               core.GetMeetingListByDateRange(list, AFrom, AUntil, s.Filter, ADescending);
                               return list;
                           });
    };
    coreQueries(); // warm the caches of SQLite and the file system
    const TStats coreStats = Measure(9, coreQueries);

    auto* frame = new TMeetingListViewFrame(&AWindow);
    frame->Setup(&AWindow, nullptr, {TListViewOption::lvoEnabledMenu});
    // A child made after its window was shown stays hidden, and a hidden list lays nothing out.
    frame->setGeometry(AWindow.rect());
    frame->show();
    QApplication::processEvents();
    QWidget* lines = Child<TListView>(*frame, "ListView")->viewport();
    const TStats full = Measure(9, [&] {
        frame->Reset();
        frame->Load();
        lines->grab(); // lays the lines out and paints the visible ones
    });
    const double share = full.Median - coreStats.Median;
    std::printf("meeting list, %d meetings (%d lines), median of 9 runs:\n", AMeetings, frame->Model().Count());
    std::printf("  core queries alone:            %8.1f ms\n", coreStats.Median);
    std::printf("  Load, laid out, painted once:  %8.1f ms\n", full.Median);
    std::printf("  the list's own share:          %8.1f ms (target < 150 ms: %s)\n", share,
                qPrintable(Verdict(share < 150)));

    QScrollBar* bar = Child<TListView>(*frame, "ListView")->verticalScrollBar();
    std::vector<double> pages;
    QApplication::processEvents(); // the scroll range follows the delayed item layout
    bar->setValue(0);
    lines->grab();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        QElapsedTimer t;
        t.start();
        lines->grab();
        pages.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(pages.begin(), pages.end());
    const double median = pages.empty() ? 0 : pages[pages.size() / 2];
    const double p95 = pages.empty() ? 0 : pages[std::min(pages.size() - 1, size_t(double(pages.size()) * 0.95))];
    std::printf("  scrolling page by page (%zu pages): paint median %.2f ms, 95th percentile %.2f ms "
                "(target < 16 ms: %s)\n",
                pages.size(), median, p95,
                pages.empty() ? "NOT MEASURED (nothing to scroll)" : qPrintable(Verdict(p95 < 16)));
    delete frame;
}

void BenchSearch(TLoggedInCore& ACore, QWidget& AWindow, int AObjects, int AWords) {
    TDBData& db = ACore.SideDB();
    const int wordsPerObject = std::max(1, AWords / AObjects);
    const int broad = AObjects * 47 / 50; // objects that contain a word with the broad term
    db.ExecuteSQL(QStringLiteral("begin"));
    int word = 0;
    for (int i = 0; i < AObjects; ++i) {
        const QString id = QStringLiteral("ba%1").arg(i);
        db.SaveAgendaItem(TestRecords::AgendaItem(id, QStringLiteral("bm%1").arg(i % 2000),
                                                  QStringLiteral("Beratung über Vorlage %1").arg(i),
                                                  QString::number(i % 40 + 1)));
        QStringList words;
        for (int k = 0; k < wordsPerObject; ++k)
            words << UniqueWord(++word);
        if (i < broad)
            words[0] = QStringLiteral("HAUSHALTSPLAN") + UniqueWord(i % 1000);
        ACore.AddWords(id, TObjectType::otAgendaItem, words.join(u' '));
    }
    db.ExecuteSQL(QStringLiteral("commit"));
    ACore.Restart();

    TBaseSystem& core = ACore.Core();
    const QString term = QStringLiteral("haushalt");
    qsizetype hits = 0;
    const auto coreSearch = [&] {
        const TFulltextSearchResult r = core.GetFulltextSearchResult(core.PerformFulltextSearch(term, true));
        hits = r.TotalCount();
    };
    coreSearch(); // loads the word list
    const TStats coreStats = Measure(9, coreSearch);

    auto* frame = new TSearchListViewFrame(&AWindow);
    frame->Setup(&AWindow, nullptr, {});
    frame->setGeometry(AWindow.rect());
    frame->show();
    QApplication::processEvents();
    QWidget* lines = Child<TListView>(*frame, "ListView")->viewport();
    const TStats keystroke = Measure(25, [&] { frame->SearchAsYouType(term, true); });
    const TStats typed = Measure(9, [&] {
        frame->SearchTypedText(term, true); // the search runs in the background: wait for its first lines
        while (frame->Model().DataCount() == 0 && frame->Searching())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        lines->grab();
    });
    const double share = typed.Median - coreStats.Median;
    std::printf("search as you type, %d objects, %d words, \"%s\" hits %lld objects, median of 9 runs:\n", AObjects,
                word, qPrintable(term), static_cast<long long>(hits));
    std::printf("  core search alone (words, grouped IDs):      %8.1f ms\n", coreStats.Median);
    std::printf("  pause end to counts and first lines painted: %8.1f ms\n", typed.Median);
    std::printf("  the page's own share:                        %8.1f ms (target <= 50 ms: %s)\n", share,
                qPrintable(Verdict(share <= 50)));
    std::printf("  a keystroke (cancel, restart the pause):     %8.3f ms\n", keystroke.Median);
    delete frame;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int meetings = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int objects = argc > 2 ? std::atoi(argv[2]) : 50000;
    const int words = argc > 3 ? std::atoi(argv[3]) : 300000;
    try {
        TLoggedInCore core(TLoggedInCoreOptions().ProgramCore().FixedClock());
        QWidget window;
        window.resize(800, 900);
        new QVBoxLayout(&window);
        window.show();
        BenchMeetingList(core, window, meetings);
        BenchSearch(core, window, objects, words);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_lists: %s\n", e.what());
        return 1;
    }
}
