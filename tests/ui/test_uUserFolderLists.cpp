// The display-free rules of the personal folder and document lists: the order of the folder list, which
// folder lines may be changed, where a category's documents come from, typed names, the bookkeeping when a
// link line is removed, dropped files and the picture file name.
#include "uSupport.h"
#include "uUserFolderLists.h"

#include <QMimeData>
#include <QUrl>
#include <QtTest>

using namespace UserFolderLists;

// Table-driven Qt tests of the UserFolderLists functions that need no window. Each _data slot
// fills rows of inputs and expected results, and its partner slot fetches one row and compares the
// output of a single call. The helpers build folders and meetings at one fixed moment, Now, so
// dates and the photo file name are predictable. EntryTexts flattens list entries into strings so
// a whole list can be compared in one QCOMPARE. The metatype declaration is needed so that a
// TUserFolderList can be a column of a data table.
Q_DECLARE_METATYPE(TUserFolderList)

namespace {

// The fixed clock of every test here. It shows up as "10.05.2024" in the meeting names and as
// "Photo_10.05.2024_09.05.07" in the photo file name.
const TDateTime Now = TDateTime::EncodeDateTime(2024, 5, 10, 9, 5, 7);

// Every test folder gets object ID "-1" and the timestamps Now, so rows differ only in ID, name
// and type. AType defaults to otNONE, which makes an ordinary own category.
TUserFolder Folder(const QString& AID, const QString& AName, TObjectType AType = TObjectType::otNONE) {
    return TUserFolder::Create(AID, AName, QStringLiteral("-1"), AType, Now, Now, false);
}

// Only ID, name and date are set. The date gives the ", DD.MM.YYYY" suffix seen in the expected
// meeting category names.
TMeeting Meeting(const QString& AID, const QString& AName, TDateTime ADate) {
    TMeeting m;
    m.FID = AID;
    m.FName = AName;
    m.FMeetingDate = ADate;
    return m;
}

// "# header" and "name [ID]" per entry.
QStringList EntryTexts(const QList<TUserFolderListEntry>& AEntries) {
    QStringList out;
    for (const TUserFolderListEntry& e : AEntries)
        out << (e.Header ? QStringLiteral("# ") + e.Text : QStringLiteral("%1 [%2]").arg(e.Folder.FName, e.Folder.FID));
    return out;
}

// Every row that expects the full list starts with these lines. Rows with the own-categories-only
// flag expect them to be missing.
const QStringList StandardLines{
    "# Standard-Kategorien (4)",
    "Alle Dokumente [{A9EDC9FE-D7FA-4EBD-A049-0DFD09866FC0}]",
    "Dokumente ohne Kategorie [{82916BD4-F432-4422-BE6E-20203057C352}]",
    "Dokumente in Sitzungen [{765681DD-688A-4A53-829C-BE86B4C4B902}]",
    "Dokumente in Notizen [{6D387916-C1EC-47BB-85A5-F5F9BAD8E04E}]",
};

} // namespace

// QtTest runs each slot X_data first and then calls X once per row it added.
class TestUserFolderLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folderListEntries_data();
    void folderListEntries();
    void standardAndMeetingCategoriesCarryTheirObjects();
    void folderEditable_data();
    void folderEditable();
    void documentSourceByFolderID_data();
    void documentSourceByFolderID();
    void normalizedNames_data();
    void normalizedNames();
    void linkRemovalPlan_data();
    void linkRemovalPlan();
    void droppedFilesAreLocalFilesOnly();
    void photoFileNameIsUniqueInTheTemporaryFolder();
};

void TestUserFolderLists::folderListEntries_data() {
    // "meetings" is a count: how many of the two meetings built in folderListEntries are passed,
    // taken from the front.
    QTest::addColumn<TUserFolderList>("folders");
    QTest::addColumn<int>("meetings");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<bool>("only");
    QTest::addColumn<QStringList>("expected");

    const TUserFolder postbox = Folder("P", "Postfach des Rates", TObjectType::otPostbox);
    // A postbox gets its own "Postfach" section. The own-categories header still appears, with
    // count 0, even when there are no own categories.
    QTest::newRow("only the postbox") << TUserFolderList{postbox} << 0 << false << false
                                      << StandardLines + QStringList{"# Postfach", "Postfach des Rates [P]",
                                                                     "# Eigene Kategorien (0)"};
    QTest::newRow("only the postbox, own categories only")
        << TUserFolderList{postbox} << 0 << false << true << QStringList{"# Eigene Kategorien (0)"};
    // With no folders, neither the postbox section nor the own-categories header appears. With the
    // only flag set, the list instead says "# Keine Kategorien".
    QTest::newRow("no folders") << TUserFolderList{} << 0 << false << false << StandardLines;
    QTest::newRow("no folders, own categories only")
        << TUserFolderList{} << 0 << false << true << QStringList{"# Keine Kategorien"};
    // Own categories by name regardless of case; a second postbox is an ordinary line.
    QTest::newRow("sorted, one postbox")
        << TUserFolderList{Folder("1", "zeitung"), postbox, Folder("2", "Anträge"), Folder("3", "bauen"),
                           Folder("4", "Zweites Postfach", TObjectType::otPostbox)}
        << 2 << true << false
        << StandardLines + QStringList{"# Postfach",
                                       "Postfach des Rates [P]",
                                       "# Eigene Kategorien (4)",
                                       "Anträge [2]",
                                       "bauen [3]",
                                       "zeitung [1]",
                                       "Zweites Postfach [4]",
                                       "# Dokumente nach Sitzungen (2) [Filter gesetzt]",
                                       "Rat, 10.05.2024 [{765681DD-688A-4A53-829C-BE86B4C4B902}m1]",
                                       "Bauausschuss, 02.04.2024 [{765681DD-688A-4A53-829C-BE86B4C4B902}m2]"};
    // Meetings are left out here although two are passed. "a" before "B" shows that case is
    // ignored when sorting.
    QTest::newRow("meetings without filter, own categories only")
        << TUserFolderList{Folder("1", "B"), Folder("2", "a")} << 2 << false << true
        << QStringList{"# Eigene Kategorien (2)", "a [2]", "B [1]"};
    // Without the filter, the meetings header carries only the count.
    QTest::newRow("meetings without filter")
        << TUserFolderList{} << 1 << false << false
        << StandardLines + QStringList{"# Dokumente nach Sitzungen (1)",
                                       "Rat, 10.05.2024 [{765681DD-688A-4A53-829C-BE86B4C4B902}m1]"};
}

void TestUserFolderLists::folderListEntries() {
    QFETCH(TUserFolderList, folders);
    QFETCH(int, meetings);
    QFETCH(bool, filter);
    QFETCH(bool, only);
    QFETCH(QStringList, expected);
    // Two fixed meetings. all.mid(0, meetings) passes the first 0, 1 or 2 of them.
    const TMeetingList all{Meeting("m1", "Rat", TDateTime::EncodeDate(2024, 5, 10)),
                           Meeting("m2", "Bauausschuss", TDateTime::EncodeDate(2024, 4, 2))};
    QCOMPARE(EntryTexts(FolderListEntries(folders, all.mid(0, meetings), filter, only, Now)), expected);
}

void TestUserFolderLists::standardAndMeetingCategoriesCarryTheirObjects() {
    // The four categories come in list order: all documents and without category (otNONE), in
    // meetings (otMeeting), in notes (otNote).
    const QList<TUserFolder> standard = StandardFolders(Now);
    QCOMPARE(standard.size(), 4);
    const QList<TObjectType> types{TObjectType::otNONE, TObjectType::otNONE, TObjectType::otMeeting,
                                   TObjectType::otNote};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(standard[i].FObjectID, QStringLiteral("-1"));
        QCOMPARE(standard[i].FObjectType, types[i]);
        QCOMPARE(standard[i].FCreationDateTime, Now);
        QVERIFY(!standard[i].FIsDeleted);
    }
    // For EncodeDate(2024, 12, 1) the name becomes "Rat, 01.12.2024". The ID is InMeetingsPrefix +
    // "77" and the object ID is the meeting ID itself.
    const TUserFolder m = MeetingFolder(Meeting("77", "Rat", TDateTime::EncodeDate(2024, 12, 1)), Now);
    QCOMPARE(m.FID, VirtualFolders::InMeetingsPrefix + "77");
    QCOMPARE(m.FObjectID, QStringLiteral("77"));
    QCOMPARE(m.FObjectType, TObjectType::otMeeting);
    QCOMPARE(m.FName, QStringLiteral("Rat, 01.12.2024"));
}

void TestUserFolderLists::folderEditable_data() {
    // Only an own category is editable. The in-meetings prefix is not editable either on its own
    // or followed by a meeting ID, and neither are the postbox or the "-1" ID used when nothing is
    // selected.
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("type2");
    QTest::addColumn<bool>("editable");
    const int none = int(TObjectType::otNONE);
    QTest::newRow("own category") << "F1" << none << true;
    QTest::newRow("postbox") << "P" << int(TObjectType::otPostbox) << false;
    QTest::newRow("all documents") << VirtualFolders::AllDocuments << none << false;
    QTest::newRow("without category") << VirtualFolders::WithoutCategory << none << false;
    QTest::newRow("in meetings") << VirtualFolders::InMeetingsPrefix << int(TObjectType::otMeeting) << false;
    QTest::newRow("in notes") << VirtualFolders::InNotes << int(TObjectType::otNote) << false;
    QTest::newRow("meeting category") << VirtualFolders::InMeetingsPrefix + "12" << int(TObjectType::otMeeting)
                                      << false;
    QTest::newRow("nothing selected") << "-1" << none << false;
}

void TestUserFolderLists::folderEditable() {
    QFETCH(QString, id);
    QFETCH(int, type2);
    QFETCH(bool, editable);
    // Only the first ID and the second type vary between rows. The other two fields of the object
    // are fixed.
    QCOMPARE(FolderEditable(TBaseObject{id, TObjectType::otUserFolder, "-1", TObjectType(type2)}), editable);
}

void TestUserFolderLists::documentSourceByFolderID_data() {
    // Exact virtual folder IDs map to their own sources. The in-meetings prefix, alone or followed
    // by a meeting ID, maps to udsByMeeting. Any other ID counts as a user folder (udsByFolder).
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("source");
    QTest::newRow("all") << VirtualFolders::AllDocuments << int(TUserDocumentSource::udsAll);
    QTest::newRow("without") << VirtualFolders::WithoutCategory << int(TUserDocumentSource::udsWithoutFolder);
    QTest::newRow("notes") << VirtualFolders::InNotes << int(TUserDocumentSource::udsInNotes);
    QTest::newRow("in meetings") << VirtualFolders::InMeetingsPrefix << int(TUserDocumentSource::udsByMeeting);
    QTest::newRow("one meeting") << VirtualFolders::InMeetingsPrefix + "5" << int(TUserDocumentSource::udsByMeeting);
    QTest::newRow("own") << "8E3D" << int(TUserDocumentSource::udsByFolder);
    // Lower case is not the standard category.
    QTest::newRow("lower case") << VirtualFolders::AllDocuments.toLower() << int(TUserDocumentSource::udsByFolder);
}

void TestUserFolderLists::documentSourceByFolderID() {
    QFETCH(QString, id);
    QFETCH(int, source);
    QCOMPARE(int(UserDocumentSourceOf(id)), source);
}

void TestUserFolderLists::normalizedNames_data() {
    // Input made only of blanks or line breaks becomes empty, and the rest is trimmed. Each line
    // break character becomes one space, so "\r\n" gives two spaces and "\n" one:
    // "Haushalt\r\nEntwurf\nneu" becomes "Haushalt  Entwurf neu". Unicode line and paragraph
    // separators count as line breaks, and a 1000-character name is not shortened.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks") << "   "
                            << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("line breaks only") << "\r\n\n\t"
                                      << "";
    QTest::newRow("trimmed") << "  Anträge 2024 "
                             << "Anträge 2024";
    QTest::newRow("line breaks inside") << "Haushalt\r\nEntwurf\nneu"
                                        << "Haushalt  Entwurf neu";
    QTest::newRow("unicode separators") << QStringLiteral("A\u2028B\u2029C") << "A B C";
    const QString long1000(1000, QLatin1Char('x'));
    QTest::newRow("1000 characters kept") << long1000 << long1000;
}

void TestUserFolderLists::normalizedNames() {
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QCOMPARE(NormalizedName(typed), name);
}

void TestUserFolderLists::linkRemovalPlan_data() {
    // One flag per line, true for a link sub-line, plus the row removed. OwnerRow is the nearest
    // non-link line above that row, and SelectRow is the line right above it. For row 3, the owner
    // is document row 1 and the selection is link row 2. A link on row 0, or a row past the end,
    // gives -1 for both.
    QTest::addColumn<QList<bool>>("subLines");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("select");
    // header, document, link, link, document, link
    const QList<bool> lines{false, false, true, true, false, true};
    QTest::newRow("first link of a document") << lines << 2 << 1 << 1;
    QTest::newRow("second link selects the first") << lines << 3 << 1 << 2;
    QTest::newRow("link of the second document") << lines << 5 << 4 << 4;
    QTest::newRow("link on the first line") << QList<bool>{true, false} << 0 << -1 << -1;
    QTest::newRow("row out of range") << lines << 9 << -1 << -1;
}

void TestUserFolderLists::linkRemovalPlan() {
    QFETCH(QList<bool>, subLines);
    QFETCH(int, row);
    QFETCH(int, owner);
    QFETCH(int, select);
    const TLinkRemoval plan = PlanLinkRemoval(subLines, row);
    QCOMPARE(plan.OwnerRow, owner);
    QCOMPARE(plan.SelectRow, select);
}

// Only local-file URLs become paths, kept in drop order, so the https URL between them is skipped.
// Plain text and a null pointer both give an empty list.
void TestUserFolderLists::droppedFilesAreLocalFilesOnly() {
    QMimeData none;
    none.setText(QStringLiteral("nur Text"));
    QVERIFY(DroppedFiles(&none).isEmpty());
    QVERIFY(DroppedFiles(nullptr).isEmpty());
    QMimeData mixed;
    mixed.setUrls(
        {QUrl::fromLocalFile("/tmp/b.pdf"), QUrl("https://example.org/x.pdf"), QUrl::fromLocalFile("/tmp/a.pdf")});
    QCOMPARE(DroppedFiles(&mixed), (QStringList{"/tmp/b.pdf", "/tmp/a.pdf"}));
}

void TestUserFolderLists::photoFileNameIsUniqueInTheTemporaryFolder() {
    const QString first = PhotoFileName(Now);
    // The name is the temporary folder plus "Photo_", the date as dd.MM.yyyy, the time as hh.mm.ss
    // and ".pdf".
    QCOMPARE(first, GetTempDir() + "Photo_10.05.2024_09.05.07.pdf");
    // An empty file takes the first name, so the second call must pick another name with the same
    // prefix.
    QFile taken(first);
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    const QString second = PhotoFileName(Now);
    // The file is removed before the checks, so a failing QVERIFY does not leave it in the
    // temporary folder.
    QFile::remove(first);
    QVERIFY(second != first);
    QVERIFY(second.startsWith(GetTempDir() + "Photo_10.05.2024_09.05.07"));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestUserFolderLists)
#include "test_uUserFolderLists.moc"
