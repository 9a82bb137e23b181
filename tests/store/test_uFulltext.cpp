// The full-text job's store side: the page-text file format, snippets, and TFulltextBuilder over stored
// documents with a stand-in extraction (the real one, on MuPDF, is tested in tests/pdftext): which
// documents are read, whose words are added, resuming, hostile documents, changed documents.
#include "WordIndexTestSupport.h"
#include "uFulltextBuilder.h"
#include "uPageTextFile.h"
#include "uSnippet.h"

#include <QThread>

namespace {
// A stand-in PDF: "%PDF-" and the pages' texts separated by form feeds.
QByteArray FakePdf(const QStringList& APages) { return "%PDF-fake\f" + APages.join(u'\f').toUtf8(); }

// Reads the fake PDF by splitting at form feeds: part 0 is the header, so PageCount is the number
// of parts minus one. Example: FakePdf({"A", "", "B"}) gives four parts, PageCount 3, and pages 1
// and 3 in Pages, because page 2 has no text.
TPageTextExtraction FakeExtract(const QByteArray& APdf) {
    TPageTextExtraction r;
    const QList<QByteArray> parts = APdf.split('\f');
    r.Texts.PageCount = int(parts.size()) - 1;
    for (int i = 1; i < parts.size(); ++i) {
        // A part equal to "HOSTILE" sets Problem with its page number and ends the loop. Pages
        // before it stay in Texts, which the hostile-document test relies on when it finds
        // "anfang".
        if (parts[i] == "HOSTILE") {
            r.Problem = QStringLiteral("Zeitgrenze von 10 s für Seite %1 überschritten").arg(i);
            break;
        }
        // Empty pages are left out, so Pages holds only pages with text, each numbered by its
        // position in the file.
        if (!parts[i].isEmpty())
            r.Texts.Pages.append(TPageText{i, QString::fromUtf8(parts[i])});
    }
    return r;
}
} // namespace

// The round trip must keep the page count, the page numbers of the pages with text, and non-Latin
// text unchanged. Then each damaged encoding must be refused.
TEST(PageTextFile, RoundTripAndDamagedContents) {
    TPageTexts texts;
    texts.PageCount = 5;
    texts.Pages = {{2, QStringLiteral("Haushalt")},
                   {5, QString::fromUtf8("Bürger \xd0\x91\xd1\x8e\xd0\xb4\xd0\xb6\xd0\xb5\xd1\x82")}};
    const QByteArray bytes = EncodePageTexts(texts);
    TPageTexts back;
    ASSERT_TRUE(DecodePageTexts(bytes, back));
    EXPECT_EQ(back.PageCount, 5);
    ASSERT_EQ(back.Pages.size(), 2);
    EXPECT_EQ(back.Pages[1].Page, 5);
    EXPECT_EQ(back.Pages[1].Text, texts.Pages[1].Text);

    // Copies the valid encoding and overwrites the one byte at AAt, so each damaged case differs
    // from a good file in a single place.
    const auto with = [&](qsizetype AAt, quint8 AByte) {
        QByteArray b = bytes;
        b[AAt] = char(AByte);
        return b;
    };
    const struct {
        const char* Name;
        QByteArray Bytes;
    } damaged[] = {
        {"empty", QByteArray()},
        {"other magic", with(0, 'X')},
        {"other version", with(4, 2)},
        {"cut", bytes.chopped(1)},
        {"bytes left over", bytes + "x"},
        {"page beyond the page count", with(16, 9)},
        {"pages not ascending", with(16 + 8 + 8, 1)},
        {"length beyond the end", with(20, 0xff)},
        {"more pages with text than pages", with(12, 6)},
    };
    // A refused input must also leave the output's Pages empty, so a caller that ignores the
    // result never sees half-decoded pages.
    for (const auto& d : damaged) {
        TPageTexts t;
        EXPECT_FALSE(DecodePageTexts(d.Bytes, t)) << d.Name;
        EXPECT_TRUE(t.Pages.isEmpty()) << d.Name;
    }
}

// The window around the first hit stays near a hundred characters and is cut at word boundaries.
// An ellipsis marks each cut end, and «» marks the matched part of the word, which may be only a
// prefix.
TEST(Snippet, FirstHitAroundAHundredCharacters) {
    const QString longText = QStringLiteral(
        "Die Verwaltung legt den Entwurf vor. Nach eingehender Beratung im Ausschuss für Finanzen empfiehlt "
        "er dem Rat, den Haushaltsplan für das kommende Jahr mit den besprochenen Änderungen zu beschließen und "
        "die Verwaltung mit der Umsetzung zu beauftragen.");
    TPageTexts texts;
    texts.PageCount = 4;
    texts.Pages = {{1, QStringLiteral("Tagesordnung\nEröffnung")}, {3, longText}, {4, QStringLiteral("Haushalt 2027")}};
    const struct {
        const char* Name;
        QStringList Terms;
        int Page;
        QString Marked;
    } cases[] = {
        {"word in a long page: window at word boundaries",
         {QStringLiteral("haushalt")},
         3,
         QStringLiteral("…Finanzen empfiehlt er dem Rat, den «Haushalt»splan für das kommende Jahr mit den "
                        "besprochenen…")},
        {"line breaks become spaces, text start without ellipsis",
         {QStringLiteral("ERÖFF")},
         1,
         QStringLiteral("Tagesordnung «Eröff»nung")},
        {"earliest page wins over an earlier term",
         {QStringLiteral("2027"), QStringLiteral("tagesordnung")},
         1,
         QStringLiteral("«Tagesordnung» Eröffnung")},
        {"no hit", {QStringLiteral("Sporthalle")}, 0, QString()},
        {"no terms", {}, 0, QString()},
    };
    // Page 0 stands for no snippet; only then are Marked and Text not checked. Otherwise PageText
    // reads "S. " plus the page, and Text holds at most 112 characters.
    for (const auto& c : cases) {
        const TSnippet s = FindSnippet(texts, c.Terms);
        EXPECT_EQ(s.Page, c.Page) << c.Name;
        if (c.Page > 0) {
            EXPECT_EQ(s.Marked(), c.Marked) << c.Name << ": " << s.Marked().toStdString();
            EXPECT_EQ(s.PageText(), QStringLiteral("S. %1").arg(c.Page)) << c.Name;
            EXPECT_LE(s.Text.size(), 112) << c.Name;
        }
    }
}

// With false, a quoted phrase stays one term. With true, commas and runs of spaces both split the
// text into separate terms.
TEST(Snippet, TermsAsTheWordSearchTakesThem) {
    EXPECT_EQ(SnippetTerms(QStringLiteral("haus \"neue schule\""), false),
              QStringList({QStringLiteral("haus"), QStringLiteral("neue schule")}));
    EXPECT_EQ(SnippetTerms(QStringLiteral("haus,rat  plan"), true),
              QStringList({QStringLiteral("haus"), QStringLiteral("rat"), QStringLiteral("plan")}));
}

// Each test stores encrypted files in the instance directory and documents in FDB, then runs
// TFulltextBuilder. It checks what was read through FRead and FExtracted, and what was said
// through FStatus.
class FulltextBuilderTest : public WordIndexTest {
protected:
    // A personal document with its stored file (a stand-in PDF of APages) and its word file from the name.
    void AddUserDocument(const QString& AID, const QString& AName, const QStringList& APages) {
        // The document row points at the same internal name the encrypted file was stored under,
        // so the builder can find the file from the row.
        const QString internal = GetUserDocumentFilename(AID);
        StoreFile(internal, FakePdf(APages));
        FDB->SaveUserDocument(TUserDocument::Create(AID, AName, QStringLiteral(".pdf"), internal, DT(2026, 12, 1),
                                                    DT(2026, 12, 1), TDateTime(), false, QString()));
    }
    // A web document of the server (its words come from the server's word list).
    void AddWebDocument(const QString& AID, const QStringList& APages) {
        // Web documents are inserted by plain SQL with client '1'. Their internal name is the
        // web-document file name plus ".pdf".
        const QString internal = GetWebDocumentFilename(QStringLiteral("1"), AID) + QStringLiteral(".pdf");
        StoreFile(internal, FakePdf(APages));
        FDB->ExecuteSQL(QStringLiteral("insert into webdocument(id, name, clientid, documentdate, fileext, "
                                       "internalfilename, lastsync, snapdatetime, description, folderid) values(:id, "
                                       "'', '1', '', '.pdf', :file, '', '', '', '')"),
                        {AID, internal});
    }
    // Encrypts the bytes with TestCipher into the disk path of the internal name. Storing again
    // under the same name replaces the file, which the changed-document test uses.
    void StoreFile(const QString& AInternal, QByteArray ABytes) {
        QBuffer buffer(&ABytes);
        buffer.open(QIODevice::ReadOnly);
        TestCipher().EncryptStreamToFile(AInternal, buffer, InternalNameToDiskPath(InstanceDir(), AInternal));
    }
    // AStopAfter documents read (-1: never) makes the builder see a stop request.
    bool RunFulltext(bool AAddWordsForAll = false, int AStopAfter = -1) {
        FStatus.clear();
        FRead.clear();
        TFulltextBuilder* self = nullptr;
        TFulltextBuilder builder(
            *FDB, TestCipher(),
            [this](const QByteArray& APdf) {
                // Records the text of the document's first page (empty when it has none), so FRead
                // tells which documents were read.
                FRead.append(QString::fromUtf8(APdf.split('\f').value(1)));
                return FakeExtract(APdf);
            },
            [this](const QString& m, TStatusType t, TStatusTargets) {
                FStatus.append({m, t});
            },
            [&] { return AStopAfter >= 0 && self && self->ExtractedCount() >= AStopAfter; }, AAddWordsForAll, 2);
        // self can only be set after construction. Until then the stop predicate sees null and
        // answers false.
        self = &builder;
        const bool ok = builder.Run();
        // The count is copied while the builder still exists, since the builder is destroyed when
        // this method returns.
        FExtracted = builder.ExtractedCount();
        return ok;
    }
    // Tries each page-text file of the object in the order PageTextNames gives. The first file
    // that decodes and contains the term supplies the snippet; otherwise an invalid TSnippet is
    // returned.
    TSnippet Snippet(TObjectType AType, const QString& AID, const QString& ATerm) {
        for (const QString& name : FDB->PageTextNames(AType, AID)) {
            TPageTexts texts;
            if (ReadPageTextFile(TestCipher(), InstanceDir(), name, texts))
                if (TSnippet s = FindSnippet(texts, {ATerm}); s.IsValid())
                    return s;
        }
        return {};
    }
    // Searches the term with an empty client ID and keeps only the user-document list of the
    // result.
    QStringList FoundUserDocuments(const QString& ATerm) {
        TMeetingList m;
        TAgendaItemList a;
        TWebDocumentList w;
        TMeetingDocumentList md;
        TAgendaItemDocumentList ad;
        TNoteList n;
        TUserDocumentList u;
        FDB->GetListsByWordIDList(m, a, w, md, ad, n, u, FDB->PerformFulltextSearch(ATerm, false), QString());
        QStringList ids;
        for (const TUserDocument& d : u)
            ids.append(d.FID);
        return ids;
    }
    QStringList FRead;
    int FExtracted = 0;
};

// RunBuilder indexes only the name, so the page word is found only after the full-text run. The
// name's words must survive the run.
TEST_F(FulltextBuilderTest, APersonalPdfIsFoundByAWordOnlyOnItsPage3WithSnippetAndPage) {
    AddUserDocument(QStringLiteral("7"), QStringLiteral("Protokoll"),
                    {QStringLiteral("Tagesordnung"), QString(), QStringLiteral("Das Sitzungsgeld steigt ab Januar.")});
    ASSERT_TRUE(RunBuilder());
    EXPECT_TRUE(FoundUserDocuments(QStringLiteral("sitzungsgeld")).isEmpty()); // before: only its name
    ASSERT_TRUE(RunFulltext());
    EXPECT_EQ(FExtracted, 1);
    EXPECT_EQ(FoundUserDocuments(QStringLiteral("sitzungsgeld")), QStringList{QStringLiteral("7")});
    EXPECT_EQ(FoundUserDocuments(QStringLiteral("protokoll")), QStringList{QStringLiteral("7")}); // name kept
    const TSnippet s = Snippet(TObjectType::otUserDocument, QStringLiteral("7"), QStringLiteral("sitzungsgeld"));
    EXPECT_EQ(s.PageText(), QStringLiteral("S. 3"));
    EXPECT_EQ(s.Marked(), QStringLiteral("Das «Sitzungsgeld» steigt ab Januar."));
    // The info message counts documents done against documents to do.
    EXPECT_TRUE(Messages(TStatusType::stInfo).contains(QStringLiteral("Volltext: 1 von 1 Dokumenten")));
    EXPECT_TRUE(Messages(TStatusType::stWarning).isEmpty());
}

// Three documents are finished before the stop request. After the database is reopened, a new
// builder must read only the other two, so progress from the first run must have been saved.
TEST_F(FulltextBuilderTest, ResumesAfterARestartWithoutRedoingFinishedDocuments) {
    for (int i = 1; i <= 5; ++i)
        AddUserDocument(QString::number(i), QStringLiteral("Dokument"), {QStringLiteral("Text%1").arg(i)});
    // A stopped run still returns true.
    ASSERT_TRUE(RunFulltext(false, 3)); // stopped after three (saving every two)
    EXPECT_EQ(FExtracted, 3);
    const QStringList first = FRead;

    // A new process: the database opened again, a new builder.
    FDB.reset();
    FDB = std::make_unique<TDBData>(QStringLiteral("1"), FDir.path(), &TestCipher());
    ASSERT_TRUE(RunFulltext());
    EXPECT_EQ(FExtracted, 2);
    // No document may be read in both runs.
    for (const QString& read : std::as_const(FRead))
        EXPECT_FALSE(first.contains(read)) << read.toStdString();
    EXPECT_TRUE(Messages(TStatusType::stInfo).contains(QStringLiteral("Volltext: 5 von 5 Dokumenten")));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(FoundUserDocuments(QStringLiteral("text%1").arg(i)), QStringList{QString::number(i)});

    // A third run finds nothing to do and sends no status message at all, not even a count.
    ASSERT_TRUE(RunFulltext()); // all done: nothing read, nothing said
    EXPECT_EQ(FExtracted, 0);
    EXPECT_TRUE(FStatus.isEmpty());
}

// The extraction reports a problem on page 2 of document 1. The builder must warn, go on with
// document 2, and count both as extracted.
TEST_F(FulltextBuilderTest, AHostileDocumentIsSkippedWithAWarningTheJobGoesOnAndItIsNotReadAgain) {
    AddUserDocument(QStringLiteral("1"), QStringLiteral("Bombe"),
                    {QStringLiteral("Anfang"), QStringLiteral("HOSTILE")});
    AddUserDocument(QStringLiteral("2"), QStringLiteral("Brief"), {QStringLiteral("Haushalt")});
    ASSERT_TRUE(RunFulltext());
    EXPECT_EQ(FExtracted, 2);
    // The warning names the document's internal file name followed by the extraction's Problem
    // text.
    EXPECT_EQ(Messages(TStatusType::stWarning),
              QStringList{QStringLiteral(
                  "Volltext: docs\\usrdoc1 übersprungen: Zeitgrenze von 10 s für Seite 2 überschritten")});
    EXPECT_EQ(FoundUserDocuments(QStringLiteral("anfang")), QStringList{QStringLiteral("1")}); // what was read counts
    EXPECT_EQ(FoundUserDocuments(QStringLiteral("haushalt")), QStringList{QStringLiteral("2")});
    // The skipped document is treated as done and is not extracted again.
    ASSERT_TRUE(RunFulltext());
    EXPECT_EQ(FExtracted, 0);
}

TEST_F(FulltextBuilderTest, ANewWordFileOrANewFileMakesTheDocumentReadAgain) {
    AddUserDocument(QStringLiteral("1"), QStringLiteral("Alt"), {QStringLiteral("Sporthalle")});
    ASSERT_TRUE(RunBuilder());
    ASSERT_TRUE(RunFulltext());
    // Renamed: the index builder replaces its words from the new word file, the job adds the PDF's again.
    AddUserDocument(QStringLiteral("1"), QStringLiteral("Neu"), {QStringLiteral("Sporthalle")});
    ASSERT_TRUE(RunBuilder());
    // Saving the document under a new name replaces its words through RunBuilder, so the PDF's
    // words are gone until the full-text job runs again.
    EXPECT_TRUE(FoundUserDocuments(QStringLiteral("sporthalle")).isEmpty());
    ASSERT_TRUE(RunFulltext());
    // The new word file alone makes the unchanged PDF count as changed and be extracted again.
    EXPECT_EQ(FExtracted, 1);
    EXPECT_EQ(FoundUserDocuments(QStringLiteral("sporthalle")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(FoundUserDocuments(QStringLiteral("neu")), QStringList{QStringLiteral("1")});

    // Another file under the same name (file times are compared exactly; make sure the clock moved).
    QThread::msleep(20);
    StoreFile(GetUserDocumentFilename(QStringLiteral("1")), FakePdf({QStringLiteral("Schwimmbad")}));
    ASSERT_TRUE(RunFulltext());
    EXPECT_EQ(FExtracted, 1);
    // After the file is replaced, the snippet comes from the new contents, on page 1.
    EXPECT_EQ(Snippet(TObjectType::otUserDocument, QStringLiteral("1"), QStringLiteral("schwimm")).Page, 1);
}

// Each pass adds a new document, so each run extracts only that one. The earlier document is
// already done.
TEST_F(FulltextBuilderTest, ServerDocumentsGetPageTextsAndTheirPdfWordsOnlyWithoutServerWordLists) {
    for (const bool addWordsForAll : {false, true}) {
        SCOPED_TRACE(addWordsForAll);
        const QString id = addWordsForAll ? QStringLiteral("5") : QStringLiteral("4");
        AddWebDocument(id, {QStringLiteral("Einleitung"), QStringLiteral("Radweg am Fluss")});
        ASSERT_TRUE(RunFulltext(addWordsForAll));
        EXPECT_EQ(FExtracted, 1);
        EXPECT_EQ(Snippet(TObjectType::otWebDocument, id, QStringLiteral("radweg")).Page, 2);
        // Page texts are written in both passes. Word mappings for a web document exist only when
        // AAddWordsForAll is true.
        EXPECT_EQ(MappedIDs(id, TObjectType::otWebDocument).isEmpty(), !addWordsForAll);
    }
}

// A stored PDF version of document 4 takes the place of its own file. FRead shows that only the
// version's text was read.
TEST_F(FulltextBuilderTest, TheNewestVersionIsReadAndItsWordsAdded) {
    AddWebDocument(QStringLiteral("4"), {QStringLiteral("Entwurf")});
    const QString version = GetPDFVersionFilename(QStringLiteral("abc1"));
    StoreFile(version, FakePdf({QStringLiteral("Beschlossene Fassung")}));
    FDB->SavePDFVersion(TPDFVersion::Create(QStringLiteral("abc1"), QStringLiteral("4"), TObjectType::otWebDocument,
                                            version, DT(2026, 12, 2), DT(2026, 12, 2), false, QStringLiteral(".pdf")));
    ASSERT_TRUE(RunFulltext());
    EXPECT_EQ(FRead, QStringList{QStringLiteral("Beschlossene Fassung")});
    EXPECT_FALSE(MappedIDs(QStringLiteral("4"), TObjectType::otWebDocument).isEmpty());
    EXPECT_EQ(Snippet(TObjectType::otWebDocument, QStringLiteral("4"), QStringLiteral("fassung")).Page, 1);
}

// Document 1's file has no PDF header and document 2's file does not exist. Neither reaches the
// extraction callback, and neither gives a warning.
TEST_F(FulltextBuilderTest, FilesThatAreNoPdfOrNotThereAreNoProblem) {
    AddUserDocument(QStringLiteral("1"), QStringLiteral("Notiz"), {});
    StoreFile(GetUserDocumentFilename(QStringLiteral("1")), "Nur ein Text");
    FDB->SaveUserDocument(TUserDocument::Create(QStringLiteral("2"), QStringLiteral("Fehlt"), QStringLiteral(".pdf"),
                                                QStringLiteral("404"), DT(2026, 12, 1), DT(2026, 12, 1), TDateTime(),
                                                false, QString()));
    ASSERT_TRUE(RunFulltext());
    EXPECT_EQ(FExtracted, 1); // the text file: an empty page text, so it is not looked at again
    EXPECT_TRUE(FRead.isEmpty());
    EXPECT_TRUE(Messages(TStatusType::stWarning).isEmpty());
    ASSERT_TRUE(RunFulltext());
    // Neither document is taken up again on a second run.
    EXPECT_EQ(FExtracted, 0);
}

// Where a result line's snippet may come from, in the order tried: a meeting through its documents and
// then its agenda items' documents, an agenda item through its own file and then its documents.
TEST_F(FulltextBuilderTest, PageTextNamesOfEachKindOfResult) {
    // Inserts rows straight into the tables so each kind of result object exists without files.
    const auto exec = [&](const char* ASQL, const TSQLParams& AParams) {
        FDB->ExecuteSQL(QString::fromUtf8(ASQL), AParams);
    };
    // The agenda items' internalfilename is "404", yet a1's own name appears in the expected list.
    // The names are formed from the client, meeting and object IDs.
    const char* item =
        "insert into agendaitem(id, name, clientid, meetingid, numbering, conordertype, restricted, "
        "conorderid, conorder_order, editor, orderinmeeting, committeename, committeeid, agendaitemtype, "
        "meetingdate, globalid, internalfilename, snapdatetime, lastsync, syncstate) values(:id, '', '1', "
        ":m, '', '', 0, '', 0, '', 0, '', '', '', '', '', '404', '', '', 0)";
    const char* itemDoc = "insert into documentagendaitem(id, name, clientid, meetingid, agendaitemid, documentdate, "
                          "fileext, internalfilename, order_, snapdatetime, lastsync, syncstate) values(:id, '', '1', "
                          "'', :a, '', '.pdf', '', :o, '', '', 0)";
    exec(item, {QStringLiteral("a1"), QStringLiteral("m1")});
    exec(item, {QStringLiteral("a2"), QStringLiteral("m1")});
    exec(item, {QStringLiteral("a3"), QStringLiteral("m2")});
    // The agenda item documents are inserted with d2 first and d1 before d0. The expected lists
    // hold d0, d1, d2, so the result does not follow insertion order.
    exec(itemDoc, {QStringLiteral("d2"), QStringLiteral("a2"), 1});
    exec(itemDoc, {QStringLiteral("d1"), QStringLiteral("a1"), 2});
    exec(itemDoc, {QStringLiteral("d0"), QStringLiteral("a1"), 1});
    exec(itemDoc, {QStringLiteral("d3"), QStringLiteral("a3"), 1});
    exec("insert into documentmeeting(id, name, clientid, meetingid, isprotected, fileext, internalfilename, "
         "snapdatetime, lastsync, syncstate) values(:id, '', '1', :m, 0, '.pdf', '', '', '', 0)",
         {QStringLiteral("md1"), QStringLiteral("m1")});
    AddWebDocument(QStringLiteral("w1"), {});
    // A note yields no names, and neither does a meeting ID with no rows. User document 5 was
    // never saved here, yet gets a name built from its ID.
    const struct {
        TObjectType Type;
        const char* ID;
        QStringList Names;
    } cases[] = {
        {TObjectType::otMeeting,
         "m1",
         {"c1\\mm1\\docmmd1.pt", "c1\\m\\ai\\docaid0.pt", "c1\\m\\ai\\docaid1.pt", "c1\\m\\ai\\docaid2.pt"}},
        {TObjectType::otAgendaItem, "a1", {"c1\\mm1\\ai\\aia1.pt", "c1\\m\\ai\\docaid0.pt", "c1\\m\\ai\\docaid1.pt"}},
        {TObjectType::otAgendaItemDocument, "d3", {"c1\\m\\ai\\docaid3.pt"}},
        {TObjectType::otMeetingDocument, "md1", {"c1\\mm1\\docmmd1.pt"}},
        {TObjectType::otWebDocument, "w1", {"c1\\docw1.pt"}},
        {TObjectType::otUserDocument, "5", {"docs\\usrdoc5.pt"}},
        {TObjectType::otNote, "n1", {}},
        {TObjectType::otMeeting, "unknown", {}},
    };
    // Each case compares the full ordered list of names, not just its members.
    for (const auto& c : cases)
        EXPECT_EQ(FDB->PageTextNames(c.Type, QString::fromLatin1(c.ID)), c.Names) << c.ID;
}
