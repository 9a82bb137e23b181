// The search lists with snippets against the lists alone, for bench_wordindex's broad fragment ("mein") on
// the same synthetic instance (bench/wordindex/uBenchWordInstance.h): every agenda item and document gets
// a page-text file of three pages whose second page holds its words; the snippets are read for the lines a
// screen shows at most (the first 50 lines in the search page's group order), as the window reads them only
// for the lines in view. Prints both medians and the ratio (target <= 1.2).
//   bench_snippets [FOLDER]   (default /tmp; needs about 500 MB there; the set-up takes minutes)
#include "uBenchTimes.h"
#include "uBenchWordInstance.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uPageTextFile.h"
#include "uSnippet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Builds the synthetic word instance, writes a three-page text file for each agenda item and
// document, then times the seven search lists for the broad fragment with and without reading
// snippets for the first shown lines. SevenLists produces the lists, ShownObjects picks up to
// ShownLines objects from them in display order, and Snippets opens each picked object's page-text
// files and looks for a snippet. main runs the two variants interleaved and compares their
// medians. The page texts and the word list load must be in place before the first search.
constexpr int ShownLines = 50;
// Runs is odd, so after sorting, index Runs / 2 (3 for 7 runs) is a true median.
constexpr int Runs = 7;
const QString Broad = QStringLiteral("mein");

struct TLists {
    TMeetingList Meetings;
    TAgendaItemList AgendaItems;
    TWebDocumentList WebDocuments;
    TMeetingDocumentList MeetingDocuments;
    TAgendaItemDocumentList AgendaItemDocuments;
    TNoteList Notes;
    TUserDocumentList UserDocuments;
};

// One word-ID search for Broad feeds all seven lists; the returned struct replaces the previous
// one on every timed call, so each run builds the lists anew.
TLists SevenLists(TDBData& ADB) {
    TLists l;
    ADB.GetListsByWordIDList(l.Meetings, l.AgendaItems, l.WebDocuments, l.MeetingDocuments, l.AgendaItemDocuments,
                             l.Notes, l.UserDocuments, ADB.PerformFulltextSearch(Broad, false), QString());
    return l;
}

// The first ShownLines lines in the search page's order (notes, personal documents, meetings, agenda items,
// web, meeting and agenda item documents).
QList<QPair<TObjectType, QString>> ShownObjects(const TLists& AL) {
    QList<QPair<TObjectType, QString>> shown;
    // The lambda walks each list to its end but appends only while fewer than ShownLines lines are
    // taken, so 30 notes and 40 personal documents give 30 notes, 20 documents and nothing from
    // the later groups.
    const auto take = [&](const auto& AList, TObjectType AType) {
        for (const auto& r : AList)
            if (shown.size() < ShownLines)
                shown.append({AType, r.FID});
    };
    take(AL.Notes, TObjectType::otNote);
    take(AL.UserDocuments, TObjectType::otUserDocument);
    take(AL.Meetings, TObjectType::otMeeting);
    take(AL.AgendaItems, TObjectType::otAgendaItem);
    take(AL.WebDocuments, TObjectType::otWebDocument);
    take(AL.MeetingDocuments, TObjectType::otMeetingDocument);
    take(AL.AgendaItemDocuments, TObjectType::otAgendaItemDocument);
    return shown;
}

// Counts the shown objects for which some page-text file reads and yields a valid snippet; the
// break stops at the first such file, so each object counts at most once and its further files are
// not read.
int Snippets(TDBData& ADB, const TCipherData& ACipher, const QList<QPair<TObjectType, QString>>& AShown) {
    // The terms come from the same fragment and flag the search used, so the snippets look for
    // what the lists matched.
    const QStringList terms = SnippetTerms(Broad, false);
    int found = 0;
    for (const auto& [type, id] : AShown) {
        for (const QString& name : ADB.PageTextNames(type, id)) {
            TPageTexts texts;
            if (ReadPageTextFile(ACipher, ADB.GetInstanceDir(), name, texts) && FindSnippet(texts, terms).IsValid()) {
                ++found;
                break;
            }
        }
    }
    return found;
}

// Page-text files for every agenda item and document: filler, the object's words, filler.
qint64 WritePageTexts(TDBData& ADB, const TCipherData& ACipher) {
    // Maps word ID to lowercase word from entries of the form word=ID; lastIndexOf splits at the
    // final '=', so the ID is whatever follows it.
    QHash<qint64, QString> words;
    for (const QString& entry : ADB.GetWordListEntries()) {
        const qsizetype eq = entry.lastIndexOf(u'=');
        words.insert(entry.mid(eq + 1).toLongLong(), entry.left(eq).toLower());
    }
    // Keyed by the stored objecttype integer and object ID; write looks up with int(AType), so
    // words are found only where the TObjectType value equals the stored type number.
    QHash<QPair<int, QString>, QStringList> objectWords;
    ADB.Query(QStringLiteral("select objecttype, objectid, wordid from wordobjectmapping where objecttype in "
                             "(4, 5, 6, 7)"),
              {}, [&](const TSQLiteRow& r) {
                  // A word ID missing from the word list appends an empty string, which shows up
                  // as an extra space after the join.
                  objectWords[{int(r.Int(0)), r.Text(1)}].append(words.value(r.Int(2)));
              });
    // An 82-character sentence repeated 20 times, so each filler is 1640 characters and the
    // object's words sit in the middle of page 2.
    const QString filler = QStringLiteral("Die Verwaltung berichtet über den Stand der Arbeiten und bittet um "
                                          "Kenntnisnahme. ")
                               .repeated(20);
    qint64 files = 0;
    const auto write = [&](TObjectType AType, const QString& AID, const QString& AObjectFile) {
        TPageTexts texts;
        texts.PageCount = 3;
        texts.Pages = {
            {1, filler}, {2, filler + objectWords.value({int(AType), AID}).join(u' ') + u' ' + filler}, {3, filler}};
        WritePageTextFile(ACipher, ADB.GetInstanceDir(), PageTextFilename(AObjectFile), texts);
        ++files;
    };
    // Each row of the four tables gives one file, so the returned count is the sum of their row
    // counts.
    ADB.Query(QStringLiteral("select id, clientid, meetingid from agendaitem"), {}, [&](const TSQLiteRow& r) {
        write(TObjectType::otAgendaItem, r.Text(0), GetAgendaItemFilename(r.Text(1), r.Text(2), r.Text(0)));
    });
    ADB.Query(QStringLiteral("select id, clientid from webdocument"), {}, [&](const TSQLiteRow& r) {
        write(TObjectType::otWebDocument, r.Text(0), GetWebDocumentFilename(r.Text(1), r.Text(0)));
    });
    ADB.Query(QStringLiteral("select id, clientid, meetingid from documentmeeting"), {}, [&](const TSQLiteRow& r) {
        write(TObjectType::otMeetingDocument, r.Text(0), GetMeetingDocumentFilename(r.Text(1), r.Text(2), r.Text(0)));
    });
    ADB.Query(QStringLiteral("select id, clientid, meetingid, agendaitemid from documentagendaitem"), {},
              [&](const TSQLiteRow& r) {
                  write(TObjectType::otAgendaItemDocument, r.Text(0),
                        GetAgendaItemDocumentFilename(r.Text(1), r.Text(2), r.Text(3), r.Text(0)));
              });
    return files;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString base = app.arguments().size() > 1 ? app.arguments().at(1) : QStringLiteral("/tmp");
    // XXXXXX is replaced to make a fresh folder, which QTemporaryDir removes with its contents
    // when main returns; if it cannot be made, the run ends with 1.
    QTemporaryDir dir(base + QStringLiteral("/bench_snippets_XXXXXX"));
    if (!dir.isValid())
        return 1;
    TCipherData cipher(1048576);
    cipher.NewGlobalHeader(QStringLiteral("Bench-Kennwort"));
    // The shared seed makes the vocabulary and instance the same as bench_wordindex's.
    QRandomGenerator random(BenchWordInstance::Seed);
    QElapsedTimer setup;
    setup.start();
    const QStringList vocabulary = BenchWordInstance::MakeVocabulary(random);
    TDBData db(QStringLiteral("1"), dir.path(), &cipher);
    db.CreateTables();
    BenchWordInstance::Fill(db, vocabulary, random);
    const qint64 files = WritePageTexts(db, cipher);
    db.StartWordListLoad(); // as after a login: the lists count from the mappings in memory
    db.WaitForWordListLoad();
    std::printf("instance: %d objects, %lld page-text files (built in %.1f s)\n", BenchWordInstance::ObjectCount,
                static_cast<long long>(files), setup.elapsed() / 1000.0);

    // This untimed first pass gives the counts printed below and the fixed shown list that the
    // snippets-alone timing reuses.
    TLists lists = SevenLists(db);
    const QList<QPair<TObjectType, QString>> shown = ShownObjects(lists);
    const int found = Snippets(db, cipher, shown);
    std::printf("broad fragment \"%s\": %lld meetings, %lld agenda items, %lld documents; %d of the first %lld "
                "lines have a snippet\n",
                qPrintable(Broad), static_cast<long long>(lists.Meetings.size()),
                static_cast<long long>(lists.AgendaItems.size()),
                static_cast<long long>(lists.WebDocuments.size() + lists.MeetingDocuments.size() +
                                       lists.AgendaItemDocuments.size()),
                found, static_cast<long long>(shown.size()));
    double without = 0, with = 0, snippetsAlone = 0;
    std::vector<double> a, b;
    // Each iteration times one pass of the lists alone and one of lists plus snippets back to
    // back, so a slowdown of the machine during the loop hits both series alike.
    for (int i = 0; i < Runs; ++i) { // interleaved, medians
        a.push_back(MedianMs(1, [&] { lists = SevenLists(db); }));
        b.push_back(MedianMs(1, [&] {
            lists = SevenLists(db);
            // The shown lines are picked again from the fresh lists, so the picking counts toward
            // the cost.
            Snippets(db, cipher, ShownObjects(lists));
        }));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    without = a[a.size() / 2];
    with = b[b.size() / 2];
    // Times only the snippet reading over the fixed shown list, without building the lists.
    snippetsAlone = MedianMs(Runs, [&] { Snippets(db, cipher, shown); });
    std::printf("seven lists: %.1f ms; with the snippets of the first %d lines: %.1f ms (the snippets alone %.1f ms, "
                "%.2f ms per line)\n",
                without, ShownLines, with, snippetsAlone, snippetsAlone / std::max<qsizetype>(1, shown.size()));
    // For example, 40 ms without and 46 ms with gives 1.15, which meets the 1.2 target.
    const double ratio = with / without;
    std::printf("ratio %.2f x, target <= 1.2: %s\n", ratio, ratio <= 1.2 ? "met" : "MISSED");
    return 0;
}
