// Word index of TDBData: words and IDs of indexed word files, mappings, the word list file, the search and
// the objects found by a search result.
#include "WordIndexTestSupport.h"

#include <QBuffer>
#include <QRegularExpression>

namespace {

// Builds a meeting of client "c1" named "Sitzung " plus its ID and dated day ADay of March 2021.
// The day alone decides the newest-first order the slice checks expect; for example, day 7 is
// listed before day 6.
TMeeting Meeting(const QString& AID, int ADay) {
    TMeeting m;
    m.FID = AID;
    m.FName = QStringLiteral("Sitzung ") + AID;
    m.FClientID = QStringLiteral("c1");
    m.FMeetingDate = DT(2021, 3, ADay);
    return m;
}

// Builds an agenda item of client "c1" under meeting "m1". Only its ID and name vary, so a list of
// these is ordered by nothing but the search result.
TAgendaItem Item(const QString& AID) {
    TAgendaItem a;
    a.FID = AID;
    a.FName = QStringLiteral("TOP ") + AID;
    a.FClientID = QStringLiteral("c1");
    a.FMeetingID = QStringLiteral("m1");
    a.FNumbering = QStringLiteral("1");
    return a;
}
} // namespace

// Adds readers of the word list so each test can compare the IDs a search returns with the IDs the
// words got.
class WordIndexDB : public WordIndexTest {
protected:
    // The word list as word -> ID.
    QHash<QString, qint64> Words() {
        QHash<QString, qint64> words;
        // Each entry has the form WORD=ID. It is split at the last '=' because a word line may
        // itself contain '='. For example, "A=B=4" gives the word "A=B" and the ID 4.
        for (const QString& e : FDB->GetWordListEntries()) {
            const qsizetype eq = e.lastIndexOf(QLatin1Char('='));
            words.insert(e.left(eq), e.mid(eq + 1).toLongLong());
        }
        return words;
    }
    // Gives the ID as text, in the form PerformFulltextSearch returns it. A word not in the list
    // yields "0", because value() defaults to 0.
    QString Id(const QString& AWord) { return QString::number(Words().value(AWord)); }
    void CheckSearchResult(int AOlder);
};

TEST_F(WordIndexDB, NoteTextYieldsUpperCaseWordsWithUmlautAndSharpSRules) {
    // The note text is split into words, not taken as word lines. The expected set keeps the Ü
    // inside BÜRGERMEISTER, gives "RGER" for "Ärger" and "FU" for "Fuß", and keeps the number 2021
    // as a word.
    FDB->SaveNote(TNote::Create(QStringLiteral("N1"), QStringLiteral("Notiz"), QStringLiteral("m1"),
                                TObjectType::otMeeting, QStringLiteral("c1"), DT(2021, 1, 1), DT(2021, 1, 1),
                                QStringLiteral("Bürgermeister Ärger Fuß 2021"), false));
    // Saving the note only writes its word file "n" plus the note ID. The words reach the list
    // once RunBuilder processes that file, which is then removed.
    ASSERT_TRUE(WordFileExists(QStringLiteral("nN1")));
    ASSERT_TRUE(RunBuilder());
    EXPECT_EQ(FProcessed, 1);
    EXPECT_FALSE(WordFileExists(QStringLiteral("nN1")));
    const QStringList words = Words().keys();
    EXPECT_EQ(QSet<QString>(words.begin(), words.end()),
              (QSet<QString>{QStringLiteral("BÜRGERMEISTER"), QStringLiteral("RGER"), QStringLiteral("FU"),
                             QStringLiteral("2021")}));
    // One mapping per distinct word, so four words give four mapped IDs for the note.
    EXPECT_EQ(MappedIDs(QStringLiteral("N1"), TObjectType::otNote).size(), 4);
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("INDEXSTATE"), QString()), QStringLiteral("2"));
}

TEST_F(WordIndexDB, OneIdPerWordWhateverItsCaseAndKnownWordsKeepTheirId) {
    // The four spellings differ only in case and end up as the single entry HAUS.
    Index(QStringLiteral("1"), TObjectType::otMeeting, QStringLiteral("Haus haus HAUS hAuS"));
    ASSERT_EQ(Words().size(), 1);
    const qint64 id = Words().value(QStringLiteral("HAUS"));
    EXPECT_EQ(MappedIDs(QStringLiteral("1"), TObjectType::otMeeting), QList<qint64>{id});
    // A word line and the free text of another object reuse the ID.
    Index(QStringLiteral("2"), TObjectType::otAgendaItem, QStringLiteral("haus\n") + WordFileMarker + "\nHAUS");
    EXPECT_EQ(MappedIDs(QStringLiteral("2"), TObjectType::otAgendaItem), QList<qint64>{id});
    EXPECT_EQ(Words().size(), 1);
}

TEST_F(WordIndexDB, IdsAreReservedInBatchesWithOneNumberSkipped) {
    // Object 1 takes IDs 1 to 3, and object 2 starts at 5, not 4. LASTWORDID then reads 7, one
    // above the last ID used (6).
    Index(QStringLiteral("1"), TObjectType::otMeeting, QStringLiteral("Alpha Beta Gamma"));
    Index(QStringLiteral("2"), TObjectType::otMeeting, QStringLiteral("Delta Epsilon"));
    EXPECT_EQ(MappedIDs(QStringLiteral("1"), TObjectType::otMeeting), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(MappedIDs(QStringLiteral("2"), TObjectType::otMeeting), (QList<qint64>{5, 6}));
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("LASTWORDID"), QString()), QStringLiteral("7"));
    // Set order: ALPHA 1, BETA 2, GAMMA 3, DELTA 5, EPSILON 6.
    EXPECT_EQ(FDB->GetWordListEntries(), (QStringList{"ALPHA=1", "BETA=2", "DELTA=5", "EPSILON=6", "GAMMA=3"}));
}

TEST_F(WordIndexDB, MappingsOfAnyNumberAreWrittenInOrderAndBadIDsNever) {
    // More rows than one compound select could hold, an object ID that needs quoting, and IDs beyond 32 bits;
    // the same statement serves objects of different sizes one after the other.
    QList<qint64> ids;
    for (qint64 i = 1; i <= 1001; ++i)
        ids.append(i * 3 + (i % 2 == 0 ? qint64(1) << 40 : 0));
    const QList<qint64> few{7, 5};
    FDB->SaveWordObjectMapping(QStringLiteral("o'1"), TObjectType::otWebDocument, [&] {
        QStringList texts;
        for (const qint64 id : ids)
            texts.append(QString::number(id));
        return texts;
    }());
    // The IDs 7 and 5 are deliberately unsorted. The rows read back by rowid must keep this order,
    // not a sorted one.
    FDB->SaveWordObjectMapping(QStringLiteral("o\"2"), TObjectType::otWebDocument, {"7", "5"});
    const auto rowsInOrder = [&](const QString& AObjectID) {
        QList<qint64> stored;
        // Ordering by rowid returns the rows in insertion order, so the comparison checks both the
        // values and the write order.
        FDB->Query(QStringLiteral("select wordid from wordobjectmapping where objectid = :id and objecttype = :ot "
                                  "order by rowid"),
                   {AObjectID, int(TObjectType::otWebDocument)}, [&](const TSQLiteRow& r) { stored.append(r.Int(0)); });
        return stored;
    };
    EXPECT_EQ(rowsInOrder(QStringLiteral("o'1")), ids);
    EXPECT_EQ(rowsInOrder(QStringLiteral("o\"2")), few);
    // A word ID that is not a number raises EConvertError. The next line shows that no row for "x"
    // was stored before the failure.
    EXPECT_THROW(FDB->SaveWordObjectMapping(QStringLiteral("x"), TObjectType::otMeeting, {QStringLiteral("1) or (1")}),
                 EConvertError);
    EXPECT_TRUE(MappedIDs(QStringLiteral("x"), TObjectType::otMeeting).isEmpty());
}

TEST_F(WordIndexDB, WordListFileSurvivesANewDatabaseObjectWithWindows1252Words) {
    // Œ, € and Š are Windows-1252 characters outside Latin-1. The lines before WordFileMarker are
    // taken as word lines, so "A=B" stays one word. "Straße" after the marker is free text.
    Index(QStringLiteral("1"), TObjectType::otMeeting,
          QStringLiteral("Œuvre\nA=B\n€uro\nŠkoda\n") + WordFileMarker + "\nStraße");
    FDB->SaveWordList();
    const QStringList before = FDB->GetWordListEntries();
    ASSERT_EQ(before.size(), 5);
    // A new TDBData over the same directory reads the list from Wordlist.txt. It must yield
    // exactly the same entries, in the same order, as before saving.
    TDBData reopened(QStringLiteral("1"), FDir.path(), &TestCipher());
    EXPECT_EQ(reopened.GetWordListEntries(), before);
    // Each of the five words must appear upper-cased with its special character intact, followed
    // by '=' and a numeric ID. On failure the whole list is printed.
    EXPECT_EQ(before.filter(QRegularExpression(QStringLiteral("^(STRAßE|A=B|ŒUVRE|ŠKODA|€URO)=\\d+$"))).size(), 5)
        << before.join(' ').toStdString();
    // A damaged file leaves the list empty.
    QFile file(InstanceDir() + QStringLiteral("Wordlist.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("kaputt");
    file.close();
    // A file that cannot be read as a word list gives a database object with an empty list rather
    // than an exception.
    TDBData damaged(QStringLiteral("1"), FDir.path(), &TestCipher());
    EXPECT_TRUE(damaged.GetWordListEntries().isEmpty());
}

TEST_F(WordIndexDB, SearchFindsSubstringsAndAndSearchGroupsTerms) {
    Index(QStringLiteral("m1"), TObjectType::otMeeting, QStringLiteral("Rathaus"));
    const QString rathaus = Id(QStringLiteral("RATHAUS"));
    // In an AND search the comma separates terms, and the groups are joined by '|'. Both "rat" and
    // "haus" match RATHAUS, so its ID appears in each group.
    EXPECT_EQ(FDB->PerformFulltextSearch(QStringLiteral("rat, haus"), true), rathaus + "|" + rathaus);
    // Without a comma, an AND search still makes one group per blank-separated part, so the result
    // equals the comma form above.
    EXPECT_EQ(FDB->PerformFulltextSearch(QStringLiteral("rat haus"), true), rathaus + "|" + rathaus);
    // Within one term, space-separated parts are alternatives; a word matching both is listed twice.
    EXPECT_EQ(FDB->PerformFulltextSearch(QStringLiteral("rat haus"), false), rathaus + "," + rathaus);
    // The quotes keep "rat haus" together as one part. No word contains that text with its blank,
    // so the result is empty.
    EXPECT_EQ(FDB->PerformFulltextSearch(QStringLiteral("\"rat haus\""), false), QString());
    // One AND term that matches no word turns the whole result into "-1", while an OR search
    // without matches (next line) gives an empty string.
    EXPECT_EQ(FDB->PerformFulltextSearch(QStringLiteral("rat, schule"), true), QStringLiteral("-1"));
    EXPECT_EQ(FDB->PerformFulltextSearch(QStringLiteral("schule"), false), QString());
}

TEST_F(WordIndexDB, EmptyWordListFindsNothing) {
    // With no words at all, even the AND search returns "" rather than "-1".
    EXPECT_EQ(FDB->PerformFulltextSearch(QStringLiteral("a"), false), QString());
    EXPECT_EQ(FDB->PerformFulltextSearch(QStringLiteral("a"), true), QString());
}

TEST_F(WordIndexDB, AThreeEntryListIsSearchedCompletely) {
    Index(QStringLiteral("1"), TObjectType::otMeeting, QStringLiteral("Anna Bart Carla"));
    // "r" matches BART and CARLA but not ANNA. The IDs follow word-list order, and "a" reaches
    // every one of the three entries.
    const QStringList ids = FDB->PerformFulltextSearch(QStringLiteral("r"), false).split(',');
    EXPECT_EQ(ids, (QStringList{Id("BART"), Id("CARLA")}));
    EXPECT_EQ(FDB->PerformFulltextSearch(QStringLiteral("a"), false).split(',').size(), 3);
}

TEST_F(WordIndexDB, SearchEqualsAPlainScanOfTheList) {
    // A vocabulary with shared parts, umlauts and case variants, spread over several objects.
    const QStringList stems = {"haus", "rat", "schul", "straße", "bau", "plan", "müll", "ärzt", "weg", "amt"};
    int object = 0;
    for (const QString& a : stems) {
        QString text;
        for (const QString& b : stems)
            text += a + b + QStringLiteral("ung ") + b.toUpper() + a + QStringLiteral(" ");
        Index(QString::number(++object), TObjectType::otMeeting, text);
    }
    const QStringList entries = FDB->GetWordListEntries();
    ASSERT_GT(entries.size(), 100);
    // The terms cover upper and lower case, ß, umlauts, two alternatives, a quoted part, a letter
    // found almost everywhere, no match, and "ungrat". "ungrat" occurs in the text only across a
    // blank, as in "...ung RAT...".
    for (const char* term : {"haus", "HAUS", "ß", "ÄRZT", "üll", "au rat", "\"s\" plan", "e", "xyz", "ungrat"}) {
        QString expected;
        const QStringList parts = QString::fromUtf8(term).split(' ', Qt::SkipEmptyParts);
        // The expected string is a plain scan in list order that appends an entry's ID once per
        // matching part. An entry matching two parts therefore appears twice, side by side.
        for (const QString& entry : entries)
            for (QString part : parts) {
                part.remove('"');
                if (entry.left(entry.lastIndexOf('=')).contains(part, Qt::CaseInsensitive))
                    expected += entry.mid(entry.lastIndexOf('=') + 1) + ",";
            }
        // Removes the trailing comma, which leaves an empty string when nothing matched.
        expected.chop(1);
        EXPECT_EQ(FDB->PerformFulltextSearch(QString::fromUtf8(term), false), expected) << term;
    }
}

TEST_F(WordIndexDB, ObjectsOfASearchResult) {
    FDB->SaveMeeting(Meeting(QStringLiteral("5"), 1));
    FDB->SaveMeeting(Meeting(QStringLiteral("6"), 2));
    FDB->SaveAgendaItem(Item(QStringLiteral("5")));
    Index(QStringLiteral("5"), TObjectType::otAgendaItem, QStringLiteral("Rathaus Schule"));
    // Meeting 6 and agenda item 5 carry the words, while meeting 5 carries none. The same ID under
    // two types shows that each list follows only mappings of its own type.
    Index(QStringLiteral("6"), TObjectType::otMeeting, QStringLiteral("Rathaus Sporthalle"));

    TMeetingList meetings;
    const QString any = FDB->PerformFulltextSearch(QStringLiteral("rathaus"), false);
    FDB->GetMeetingListByWordIDList(meetings, any, QStringLiteral("c1"));
    ASSERT_EQ(meetings.size(), 1); // meeting 5 shares its ID with the agenda item but has no such word
    EXPECT_EQ(meetings[0].FID, QStringLiteral("6"));
    // Meeting 6 belongs to "c1", so client "c2" gets an empty list. The list filled by the call
    // above is replaced, not added to.
    FDB->GetMeetingListByWordIDList(meetings, any, QStringLiteral("c2"));
    EXPECT_TRUE(meetings.isEmpty());

    // AND: every group must match through mappings of the list's type.
    const QString both = FDB->PerformFulltextSearch(QStringLiteral("rathaus schule"), true);
    ASSERT_TRUE(both.contains('|'));
    TAgendaItemList items;
    FDB->GetAgendaItemListByWordIDList(items, both, QStringLiteral("c1"));
    ASSERT_EQ(items.size(), 1);
    // Meeting 6 has RATHAUS but no SCHULE, so it fails the second group.
    FDB->GetMeetingListByWordIDList(meetings, both, QStringLiteral("c1"));
    EXPECT_TRUE(meetings.isEmpty());

    // "-1" and "" match nothing.
    for (const QString& none : {QStringLiteral("-1"), QString()}) {
        FDB->GetMeetingListByWordIDList(meetings, none, QString());
        EXPECT_TRUE(meetings.isEmpty());
    }
    // Text in the ID list that is not a number raises EConvertError instead of being read.
    EXPECT_THROW(FDB->GetMeetingListByWordIDList(meetings, QStringLiteral("1) or (1=1"), QString()), EConvertError);

    TWebDocumentList docs;
    TMeetingDocumentList mdocs;
    TAgendaItemDocumentList adocs;
    TNoteList notes;
    TUserDocumentList udocs;
    // The stale entry checks that GetListsByWordIDList replaces each list rather than appending to
    // it.
    meetings.append(Meeting(QStringLiteral("stale"), 1));
    FDB->GetListsByWordIDList(meetings, items, docs, mdocs, adocs, notes, udocs, any, QStringLiteral("c1"));
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings[0].FID, QStringLiteral("6"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].FID, QStringLiteral("5"));
    // "-1" empties every list at once, even with no client given.
    FDB->GetListsByWordIDList(meetings, items, docs, mdocs, adocs, notes, udocs, QStringLiteral("-1"), QString());
    EXPECT_TRUE(meetings.isEmpty() && items.isEmpty());
}

TEST_F(WordIndexDB, CleanupAfterDeletingANoteRemovesItsOwnWords) {
    for (const auto& [id, text] : {std::pair{"N1", "Rathaus Sitzung"}, std::pair{"N2", "Sitzung Protokoll"}})
        FDB->SaveNote(TNote::Create(QLatin1String(id), QStringLiteral("Notiz"), QStringLiteral("m1"),
                                    TObjectType::otMeeting, QStringLiteral("c1"), DT(2021, 1, 1), DT(2021, 1, 1),
                                    QLatin1String(text), false));
    // N1 and N2 share SITZUNG, so the list holds RATHAUS, SITZUNG and PROTOKOLL.
    ASSERT_TRUE(RunBuilder());
    ASSERT_EQ(Words().size(), 3);
    FDB->DeleteNote(QStringLiteral("N1"));
    // SITZUNG stays because N2 still maps to it. RATHAUS, which only the deleted N1 used, leaves
    // the list, and a search for it then finds nothing.
    FDB->CleanupWordList();
    const QStringList words = Words().keys();
    EXPECT_EQ(QSet<QString>(words.begin(), words.end()),
              (QSet<QString>{QStringLiteral("SITZUNG"), QStringLiteral("PROTOKOLL")}));
    EXPECT_EQ(FDB->PerformFulltextSearch(QStringLiteral("rathaus"), false), QString());
}

TEST_F(WordIndexDB, WordFilesOfNotesAndPersonalDocuments) {
    TUserDocument doc;
    doc.FID = QStringLiteral("D1");
    doc.FName = QStringLiteral("Haushaltsplan 2024");
    FDB->SaveUserDocument(doc);
    EXPECT_TRUE(WordFileExists(QStringLiteral("docs\\usrdocD1")));
    // An empty note text writes nothing; an ID that is no file name is refused.
    FDB->SaveNote(TNote::Create(QStringLiteral("N0"), QString(), QStringLiteral("m1"), TObjectType::otMeeting,
                                QStringLiteral("c1"), DT(2021, 1, 1), DT(2021, 1, 1), QString(), false));
    EXPECT_FALSE(WordFileExists(QStringLiteral("nN0")));
    // "../x" cannot serve as a word file name, so saving the note raises EInOutError.
    EXPECT_THROW(FDB->SaveNote(TNote::Create(QStringLiteral("../x"), QString(), QStringLiteral("m1"),
                                             TObjectType::otMeeting, QStringLiteral("c1"), DT(2021, 1, 1),
                                             DT(2021, 1, 1), QStringLiteral("Text"), false)),
                 EInOutError);
    ASSERT_TRUE(RunBuilder());
    // Only the document's file was processed: the empty note wrote none and the refused note
    // failed. Its name "Haushaltsplan 2024" gives two mapped words.
    EXPECT_EQ(FProcessed, 1);
    EXPECT_EQ(MappedIDs(QStringLiteral("D1"), TObjectType::otUserDocument).size(), 2);
}

// AOlder further meetings of the client, older than the others, share the word: with many of them a group
// is counted and ordered by one pass over the client's rows instead of a seek per ID.
void WordIndexDB::CheckSearchResult(int AOlder) {
    // Meetings 1..7 on days 1..7, one of another client; agenda items and a note share the word.
    for (int i = 0; i < AOlder; ++i) {
        // Older meetings get IDs "old0", "old1", … and all share the date 2020-01-01. They
        // therefore sort after meetings 1 to 7 in newest-first order.
        TMeeting m = Meeting(QStringLiteral("old%1").arg(i), 1);
        m.FMeetingDate = DT(2020, 1, 1);
        FDB->SaveMeeting(m);
        Index(m.FID, TObjectType::otMeeting, QStringLiteral("Haushalt"));
    }
    for (int day = 1; day <= 7; ++day) {
        TMeeting m = Meeting(QString::number(day), day);
        // Meeting 4 belongs to "c2", so client "c1" sees six of the seven dated meetings.
        if (day == 4)
            m.FClientID = QStringLiteral("c2");
        FDB->SaveMeeting(m);
        Index(m.FID, TObjectType::otMeeting, QStringLiteral("Haushalt"));
    }
    for (const char* id : {"a1", "a2"}) {
        FDB->SaveAgendaItem(Item(QLatin1String(id)));
        // "Haushaltsplan" contains "haushalt", so both agenda items match the search below.
        Index(QLatin1String(id), TObjectType::otAgendaItem, QStringLiteral("Haushaltsplan"));
    }
    TUserDocument doc;
    // An ID with a quote checks that the personal document is still read back by its ID.
    doc.FID = QStringLiteral("D'1");
    doc.FName = QStringLiteral("Haushalt");
    FDB->SaveUserDocument(doc);
    Index(doc.FID, TObjectType::otUserDocument, QStringLiteral("Haushalt"));
    Index(QStringLiteral("gone"), TObjectType::otMeeting, QStringLiteral("Haushalt")); // mapping without row

    const QString words = FDB->PerformFulltextSearch(QStringLiteral("haushalt"), false);
    const TFulltextSearchResult result = FDB->GetFulltextSearchResult(words, QStringLiteral("c1"));
    // The count is 6 + AOlder. Meeting 4 is another client's, and "gone" has a mapping but no
    // meeting row.
    EXPECT_EQ(result.Count(TObjectType::otMeeting), 6 + AOlder);
    EXPECT_EQ(result.Count(TObjectType::otAgendaItem), 2);
    EXPECT_EQ(result.Count(TObjectType::otUserDocument), 1); // personal documents belong to no client
    EXPECT_EQ(result.Count(TObjectType::otPerson), 0);
    // The total is 6 + 2 + 1 = 9 plus the older meetings, for example 1109 when AOlder is 1100.
    EXPECT_EQ(result.TotalCount(), 9 + AOlder);

    TMeetingList meetings;
    const auto meetingIDs = [&] {
        QStringList ids;
        for (const TMeeting& m : meetings)
            ids.append(m.FID);
        return ids;
    };
    FDB->GetFulltextSearchSlice(meetings, result, 0, 6);
    EXPECT_EQ(meetingIDs(), (QStringList{"7", "6", "5", "3", "2", "1"})); // newest first
    // A count beyond the result returns every meeting rather than failing.
    FDB->GetFulltextSearchSlice(meetings, result, 0, 5000);
    EXPECT_EQ(meetings.size(), 6 + AOlder);
    // Starting at 1 skips meeting 7, the newest, and three meetings follow.
    FDB->GetFulltextSearchSlice(meetings, result, 1, 3);
    EXPECT_EQ(meetingIDs(), (QStringList{"6", "5", "3"}));
    EXPECT_EQ(meetings[0].FName, QStringLiteral("Sitzung 6")); // decrypted
    // From position 5 on, only meeting 1 and the older meetings remain, and at most 50 are
    // returned. That gives 1 for AOlder 0 and 50 for AOlder 1100.
    FDB->GetFulltextSearchSlice(meetings, result, 5, 50);
    EXPECT_EQ(meetings.size(), std::min(1 + AOlder, 50));
    // A start equal to the total, a negative start and a start far beyond the end all give an
    // empty slice.
    for (const auto& [from, count] : {std::pair{6 + AOlder, 1}, std::pair{-3, 0}, std::pair{100 + AOlder, 5}}) {
        FDB->GetFulltextSearchSlice(meetings, result, from, count);
        EXPECT_TRUE(meetings.isEmpty()) << from << " " << count;
    }
    // A row deleted after the result was made is missing from the slice.
    FDB->DeleteMeeting(QStringLiteral("6"), false);
    // The result still names meeting 6. The first three positions are 7, 6 and 5, and the deleted
    // meeting 6 is missing, which leaves 2.
    FDB->GetFulltextSearchSlice(meetings, result, 0, 3);
    EXPECT_EQ(meetings.size(), 2);
    TUserDocumentList udocs;
    // The client filter "c1" does not exclude the personal document, since it belongs to no
    // client.
    FDB->GetFulltextSearchSlice(udocs, result, 0, 10);
    ASSERT_EQ(udocs.size(), 1);
    EXPECT_EQ(udocs[0].FID, QStringLiteral("D'1"));

    // The seven lists are the complete slices.
    TAgendaItemList items;
    TWebDocumentList docs;
    TMeetingDocumentList mdocs;
    TAgendaItemDocumentList adocs;
    TNoteList notes;
    // Read again from the word IDs after the deletion, meeting 6 is gone from the lists, so 5 +
    // AOlder meetings remain.
    FDB->GetListsByWordIDList(meetings, items, docs, mdocs, adocs, notes, udocs, words, QStringLiteral("c1"));
    EXPECT_EQ(meetingIDs().mid(0, 5), (QStringList{"7", "5", "3", "2", "1"}));
    EXPECT_EQ(meetings.size(), 5 + AOlder);
    EXPECT_EQ(items.size(), 2);
    EXPECT_EQ(udocs.size(), 1);
    EXPECT_TRUE(FDB->GetFulltextSearchResult(QStringLiteral("-1"), QString()).IsEmpty());
    EXPECT_TRUE(FDB->GetFulltextSearchResult(QString(), QString()).IsEmpty());
}

TEST_F(WordIndexDB, SlicesReadObjectsWhoseIDsNeedEscapingInTheIDList) {
    const QStringList ids = {QStringLiteral("a\"b"), QStringLiteral("c\\d"), QStringLiteral("e\u0001f"),
                             QStringLiteral("\"]"), QStringLiteral("Ü\\u0041")};
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // The days 1 to 5 follow the list order, so newest first returns the IDs reversed. The IDs
        // must come back exactly as saved, including quotes, backslashes, a control character and
        // a backslash-u sequence.
        FDB->SaveMeeting(Meeting(ids[i], int(i) + 1));
        Index(ids[i], TObjectType::otMeeting, QStringLiteral("Rathaus"));
    }
    const TFulltextSearchResult result =
        FDB->GetFulltextSearchResult(FDB->PerformFulltextSearch(QStringLiteral("rathaus"), false), QString());
    TMeetingList meetings;
    FDB->GetFulltextSearchSlice(meetings, result, 0, 10);
    QStringList found;
    for (const TMeeting& m : meetings)
        found.append(m.FID);
    EXPECT_EQ(found, (QStringList{ids[4], ids[3], ids[2], ids[1], ids[0]})); // newest first
}

TEST_F(WordIndexDB, SearchResultCountsGroupsAndReadsSlicesInListOrder) { CheckSearchResult(0); }

// 1100 older meetings make the meeting group large. The same checks then apply, including the
// 50-row cap at the slice from position 5.
TEST_F(WordIndexDB, SearchResultOfALargeGroupCountsAndOrdersTheSame) { CheckSearchResult(1100); }

TEST_F(WordIndexDB, BadSearchInputIsPlainTextAndTooManyTermsAreRefused) {
    // Word lines are taken as they are, so the list can hold the characters SQL patterns would treat
    // specially; here they are plain characters.
    Index(QStringLiteral("1"), TObjectType::otMeeting,
          QStringLiteral("A%B\nC_D\nE*F\nG'H\nRathaus\n") + WordFileMarker);
    // One input text with the results expected from an OR and an AND search.
    struct TCase {
        QString Text;
        QString Expected;    // OR search
        QString ExpectedAnd; // AND search: "-1" when a term matches nothing, "" without any term
    };
    // "%", "_", "*" and "'" each match only the word that contains that character. Empty quotes,
    // blanks and control characters alone give no term at all. Fifty-one 'a's form a term that no
    // word contains, which AND reports as "-1".
    const TCase cases[] = {
        {QStringLiteral("%"), Id("A%B"), Id("A%B")},
        {QStringLiteral("_"), Id("C_D"), Id("C_D")},
        {QStringLiteral("*"), Id("E*F"), Id("E*F")},
        {QStringLiteral("'"), Id("G'H"), Id("G'H")},
        {QStringLiteral("\"\""), QString(), QString()},
        {QStringLiteral("   "), QString(), QString()},
        {QStringLiteral("\t\x01\x1f"), QString(), QString()},
        {QStringLiteral("\x01haus\x02"), Id("RATHAUS"), Id("RATHAUS")}, // control characters separate like blanks
        {QString(51, QLatin1Char('a')), QString(), QStringLiteral("-1")},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FDB->PerformFulltextSearch(c.Text, false), c.Expected) << c.Text.toStdString();
        EXPECT_EQ(FDB->PerformFulltextSearch(c.Text, true), c.ExpectedAnd) << c.Text.toStdString();
    }
    // 50 terms are searched; 1,000 are refused at once with a message.
    QStringList fifty(TDBData::MaxSearchTerms, QStringLiteral("haus"));
    // Each copy of "haus" matches RATHAUS once, so the OR result has exactly MaxSearchTerms IDs.
    EXPECT_EQ(FDB->PerformFulltextSearch(fifty.join(' '), false).split(',').size(), TDBData::MaxSearchTerms);
    QStringList many(1000, QStringLiteral("haus"));
    // Both search modes must throw an Exception whose message contains "zu viele Begriffe". The
    // AND input is joined with ", " and the OR input with blanks. Returning normally counts as a
    // failure.
    for (const bool andSearch : {false, true}) {
        try {
            FDB->PerformFulltextSearch(many.join(andSearch ? ", " : " "), andSearch);
            ADD_FAILURE() << "1,000 terms were searched";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("zu viele Begriffe"))) << e.Message().toStdString();
        }
    }
}
