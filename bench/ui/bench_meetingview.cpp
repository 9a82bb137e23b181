// bench_meetingview [ITEMS] [DOCS]   (defaults 80 agenda items x 6 documents; offscreen)
//
// 1. The meeting view's tree of one meeting with ITEMS agenda items of DOCS documents each, a third of the
//    items with a note, a document version and a linked personal document: rebuild the tree with its
//    markers until the list is painted once, against the same core calls alone in the same run (the
//    meeting, both agenda item lists, and per compact line the notes, versions and linked documents, plus
//    the own documents where a line has no linked ones). Target: the tree's own share under 100 ms.
// 2. A click on an agenda item line until its document's first page is painted (a 20-page PDF stored as
//    the item's newest version), reported as the median of repeated clicks alternating two items.
#include "uBenchTimes.h"
#include "uTestPdf.h"
#include "eListViewMeetingObjects.h"
#include "uDatabase.h"
#include "uRecordingFormActions.h"
#include "uFileViewer.h"
#include "uLoggedInCore.h"
#include "uTestRecords.h"
#include "uMeetingForm.h"
#include "uMeetingTree.h"
#include "uTestChild.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void FillMeeting(TLoggedInCore& ACore, int AItems, int ADocs) {
    TDBData& db = ACore.SideDB();
    const TDateTime now = ACore.Now();
    db.ExecuteSQL(QStringLiteral("begin"));
    TMeeting m = TestRecords::Meeting(QStringLiteral("BM"), QStringLiteral("Rat der Stadt"), now.DateOf());
    m.FPublicPart = 1;
    m.FNonepublicPart = 1;
    m.FPublicstarttime = now;
    m.FNonepublicstarttime = now.AddHours(2);
    db.SaveMeeting(m);
    for (int i = 0; i < AItems; ++i) {
        const QString id = QStringLiteral("BA%1").arg(i);
        TAgendaItem a = TestRecords::AgendaItem(id, QStringLiteral("BM"),
                                                QStringLiteral("Tagesordnungspunkt %1 über die Entwicklung des "
                                                               "Stadtteils und seine Finanzierung")
                                                    .arg(i),
                                                QString::number(i + 1));
        a.FRestricted = i % 4 == 3 ? 1 : 0;
        a.FOrderinmeeting = i;
        db.SaveAgendaItem(a);
        for (int d = 0; d < ADocs; ++d)
            db.SaveAgendaItemDocument(TAgendaItemDocument::Create(
                QStringLiteral("BD%1_%2").arg(i).arg(d), QStringLiteral("Anlage %1").arg(d + 1), QStringLiteral("1"),
                QStringLiteral("BM"), id, now, QStringLiteral(".pdf"), QStringLiteral("bd%1_%2").arg(i).arg(d), d, now,
                now, TSyncState::ssSuccessful));
        if (i % 3 == 0) {
            db.SaveNote(TNote::Create(QStringLiteral("BN%1").arg(i), QStringLiteral("Notiz"), id,
                                      TObjectType::otAgendaItem, QStringLiteral("1"), now, now,
                                      QStringLiteral("Nachfragen"), false));
            TPDFVersion v;
            v.FID = QStringLiteral("BV%1").arg(i);
            v.FObjectID = id;
            v.FObjectType = TObjectType::otAgendaItem;
            v.FFileExtension = QStringLiteral(".pdf");
            v.FInternalFilename = QStringLiteral("bv%1").arg(i);
            v.FCreationDateTime = now;
            v.FLastChangeDateTime = now;
            db.SavePDFVersion(v);
            db.SaveUserDocument(TUserDocument::Create(QStringLiteral("BU%1").arg(i), QStringLiteral("Eigenes"),
                                                      QStringLiteral(".pdf"), QStringLiteral("bu%1").arg(i), now, now,
                                                      TDateTime::EncodeDate(2090, 1, 1), false, QString()));
            db.SaveUserDocumentLink(
                TUserDocumentLink::Create(QStringLiteral("BU%1").arg(i), id, TObjectType::otAgendaItem, now, false));
        }
    }
    db.ExecuteSQL(QStringLiteral("commit"));
}

// The core calls the tree makes, without building anything.
void CoreCallsAlone(TBaseSystem& ACore, const QString& AMeetingID) {
    const auto markers = [&](const QString& AID, TObjectType AType) {
        TNoteList notes;
        TPDFVersionList versions;
        TUserDocumentList linked;
        ACore.GetNoteListByObject(notes, AID, AType);
        ACore.GetPDFVersionList(versions, AID, AType);
        ACore.GetUserDocumentListByObject(linked, AID, AType);
        if (linked.isEmpty() && AType == TObjectType::otAgendaItem) {
            TAgendaItemDocumentList own;
            ACore.GetAgendaItemDocumentListByAgendaItemId(own, AID);
        } else if (linked.isEmpty()) {
            TMeetingDocumentList own;
            ACore.GetMeetingDocumentListByMeetingId(own, AID);
        }
    };
    const TMeeting m = ACore.GetMeetingById(AMeetingID);
    markers(m.FID, TObjectType::otMeeting);
    for (bool pub : {true, false}) {
        TAgendaItemList items;
        ACore.GetAgendaItemListByMeetingIdAndVisibility(items, AMeetingID, pub);
        for (const TAgendaItem& a : std::as_const(items))
            markers(a.FID, TObjectType::otAgendaItem);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 80;
    const int docs = argc > 2 ? std::atoi(argv[2]) : 6;
    TLoggedInCore core(TLoggedInCoreOptions().ProgramCore().FixedClock());
    FillMeeting(core, items, docs);
    TRecordingFormActions actions;

    // 1. The tree.
    QWidget window;
    window.resize(313, 748);
    auto* layout = new QVBoxLayout(&window);
    auto* frame = new TMeetingObjectsListViewFrame(&window);
    frame->Setup(&window, &actions, TListViewOptions{TListViewOption::lvoEnabledMenu});
    frame->SetOnGetSubItemObjectList([&](const QString& AID, TObjectType AType, TDataObjectList& AList) {
        MeetingTree::SubObjects(core.Core(), AID, AType, AList);
    });
    layout->addWidget(frame);
    window.show();
    QApplication::processEvents();
    QWidget* treeLines = Child<TListView>(*frame, "ListView")->viewport();
    CoreCallsAlone(core.Core(), QStringLiteral("BM")); // warm SQLite and the file system
    const int runs = 21;
    // Interleaved, so both see the same machine load.
    std::vector<double> coreRuns, treeRuns;
    for (int i = 0; i < runs; ++i) {
        coreRuns.push_back(MedianMs(1, [&] { CoreCallsAlone(core.Core(), QStringLiteral("BM")); }));
        treeRuns.push_back(MedianMs(1, [&] {
            frame->SetContextID(QStringLiteral("BM"));
            frame->Reset();
            frame->Load();
            treeLines->repaint();
        }));
    }
    std::sort(coreRuns.begin(), coreRuns.end());
    std::sort(treeRuns.begin(), treeRuns.end());
    const double coreMs = coreRuns[runs / 2];
    const double treeMs = treeRuns[runs / 2];
    const int lines = frame->Model().Count();
    std::printf("Tree of %d agenda items x %d documents (%d lines): tree median %.1f ms, core calls alone %.1f ms "
                "(%.0f lookups/s), tree's own share %.1f ms - target < 100 ms %s\n",
                items, docs, lines, treeMs, coreMs, (3.0 * (items + 1) + 3) / (coreMs / 1000.0), treeMs - coreMs,
                treeMs - coreMs < 100 ? "met" : "MISSED");

    // 2. Click to first page painted.
    QWidget host;
    host.resize(1024, 748);
    auto* hostLayout = new QVBoxLayout(&host);
    auto* form = new TMeetingForm(core.Core(), &actions, &host);
    hostLayout->addWidget(form);
    host.show();
    QList<TTestPage> pages;
    for (int p = 1; p <= 20; ++p)
        pages << MakeTextPage(p, 40);
    const QByteArray pdf = MakeTestPdf(pages, QStringLiteral("Vorlage"));
    for (const QString& id : {QStringLiteral("BA1"), QStringLiteral("BA2")})
        core.Core().SavePDFVersionFromBytes(pdf, QStringLiteral("-1"), QStringLiteral("orig"), id,
                                            TObjectType::otAgendaItem);
    form->LoadMeeting(QStringLiteral("BM"));
    QApplication::processEvents();
    int n = 0;
    const double clickMs = MedianMs(11, [&] {
        const QString id = (n++ % 2) ? QStringLiteral("BA1") : QStringLiteral("BA2");
        const int formRow = form->ObjectsFrame()->Model().FindObject(TObjectType::otAgendaItem, id);
        form->ObjectsFrame()->ClickLine(formRow);
        form->ShowObjectIfExists(id, TObjectType::otAgendaItem, false, true);
        form->FileView()->repaint();
        QApplication::processEvents();
    });
    std::printf("Click on an agenda item to its first page painted (20-page PDF, view %dx%d): median %.1f ms\n",
                form->FileView()->width(), form->FileView()->height(), clickMs);
    return 0;
}
