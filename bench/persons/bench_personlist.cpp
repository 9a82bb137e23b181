// The person list of a committee with 1,500 members, each with a function, a party and contact data:
// the list frame's load (core queries, details, lines, layout and one paint) against the core's queries
// alone (the person list and one link lookup per person), both measured in this run. Offscreen.
// Target: the list's own share (frame minus queries) under 150 ms.
#include "eListViewPersons.h"
#include "uBaseSystem.h"
#include "uBenchTimes.h"
#include "uDatabase.h"
#include "uLoggedInCore.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The count of persons the directory gets; the run aborts when the committee list does not return
// exactly this many.
constexpr int Members = 1500;
constexpr int Runs = 9;
const QString Committee = QStringLiteral("c1");

// All saves run inside one BEGIN/COMMIT pair, so the 20 functions, 8 parties, the committee, 1,500
// persons and 1,500 links are committed together.
void FillDirectory(TDBData& ADB) {
    ADB.ExecuteSQL(QStringLiteral("BEGIN"));
    for (int f = 0; f < 20; ++f)
        ADB.SaveFunction(TFunction::Create(QStringLiteral("f%1").arg(f), QStringLiteral("Funktion %1").arg(f),
                                           QString(), QString::number(f), QStringLiteral("Mitglied %1").arg(f),
                                           QStringLiteral("Mitgliedin %1").arg(f)));
    for (int p = 0; p < 8; ++p)
        ADB.SaveParty(TParty::Create(QStringLiteral("p%1").arg(p), QStringLiteral("Fraktion %1").arg(p), QString(),
                                     QString::number(p), QString(), QString(), QString(), QString()));
    ADB.SaveCommittee(TCommittee::Create(Committee, QStringLiteral("Großer Rat"), QString(), QStringLiteral("1"),
                                         QStringLiteral("m0"), QStringLiteral("m1"), QStringLiteral("m2"),
                                         QStringLiteral("m3")));
    for (int i = 0; i < Members; ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        ADB.SavePerson(TPerson::Create(
            id, QStringLiteral("Person %1").arg(i), QStringLiteral("Vorname"), QStringLiteral("Nachname %1").arg(i),
            QString(), i % 2 ? QStringLiteral("Frau") : QStringLiteral("Herr"), QString(),
            QStringLiteral("Musterstadt"), QStringLiteral("Marktplatz %1").arg(i), QStringLiteral("12345"),
            QStringLiteral("p%1@example.de").arg(i), QString(), QString(), QString(), QStringLiteral("0170 %1").arg(i),
            QString(), QStringLiteral("0123 %1").arg(i), QString()));
        // Each member gets function i % 20 and party i % 8, so member 27 is linked to f7 and p7,
        // and every function and party ids written above is used.
        ADB.SavePersonCommitteeLink(TPersonCommitteeLink::Create(id, Committee, QStringLiteral("f%1").arg(i % 20),
                                                                 QStringLiteral("p%1").arg(i % 8)));
    }
    ADB.ExecuteSQL(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv) {
    // Set before the QApplication is constructed, because the platform plugin is chosen at that
    // point.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    FillDirectory(test.SideDB());
    TBaseSystem& core = test.Core();

    QList<double> queries, frame, load;
    int lines = 0;
    // Each run times the bare queries first and then a new frame, and the printed figures are
    // medians over all runs.
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        TPersonList persons;
        core.GetPersonListByCommitteeID(persons, Committee);
        for (const TPerson& p : std::as_const(persons)) {
            QString functionID, partyID;
            // The ids found are discarded; only the cost of one link lookup per person counts.
            core.GetPersonLinkIDsByCommitteeID(functionID, partyID, p.FID, Committee);
        }
        queries.append(timer.nsecsElapsed() / 1e6);
        // Stops with exit code 1 before any frame is timed, so an empty or partial directory
        // cannot yield a fast but meaningless result.
        if (persons.size() != Members) {
            std::fprintf(stderr, "expected %d persons, read %lld\n", Members, static_cast<long long>(persons.size()));
            return 1;
        }

        // A fresh frame each run, as the page creates it; shown, loaded, laid out and painted once.
        QWidget window;
        window.resize(900, 800);
        // The frame is parented to the window on the stack, so both are destroyed at the end of
        // the iteration and the next run starts from nothing.
        auto* list = new TPersonListViewFrame(&window);
        list->Setup(&window, nullptr, {TListViewOption::lvoSelectItemOnly});
        list->resize(900, 800);
        window.show();
        // Pending show and layout events are handled here so that they fall outside the timed
        // load.
        QCoreApplication::processEvents();
        timer.restart();
        // The same timer keeps running through the grab below, so the frame time includes the load
        // time recorded next.
        list->OnBaseDataSelect(nullptr, Committee, TObjectType::otCommittee, QStringLiteral("-1"), TObjectType::otNONE);
        load.append(timer.nsecsElapsed() / 1e6);
        // Grabbing renders the widget once, which puts one full paint into the frame time.
        list->grab();
        frame.append(timer.nsecsElapsed() / 1e6);
        // Only the last run's line count is printed.
        lines = list->Model().Count();
    }
    const double q = Median(queries), f = Median(frame);
    std::printf("person list of a committee with %d members (%d lines), median of %d runs\n", Members, lines, Runs);
    std::printf("  core queries alone (list + %d link lookups): %8.1f ms (%.0f persons/s)\n", Members, q,
                Members / (q / 1000.0));
    std::printf("  list frame load, layout and paint:           %8.1f ms\n", f);
    std::printf("    of which reading and building the lines:   %8.1f ms\n", Median(load));
    // The median of the bare queries is subtracted from the median frame time; with a frame of 200
    // ms and queries of 80 ms the share is 120 ms, under the target.
    std::printf("  the list's own share:                        %8.1f ms (target < 150 ms)\n", f - q);
    return 0;
}
