// The search in a document without a display: the words of a search text, the hits on a page's text
// (fragments, case, line ends, overlaps), the quick check of a page's bare characters, and walking the hit list across
// pages with its count text.
#include "uPdfFindHits.h"

#include <QtTest>

namespace {

// A page text laid out as fixed-width characters: line n at y = 800 - 20 n, character k at x = 10 k; a line
// end has an empty box, as the engine gives it.
TFPdfPageText PageText(const QString& aText) {
    TFPdfPageText page;
    int line = 0;
    int column = 0;
    for (const QChar c : aText) {
        page.Text.append(c);
        if (c == QLatin1Char('\n')) {
            // A line end still gets an entry, an empty box, so that CharBoxes stays parallel to
            // Text index for index.
            page.CharBoxes.append(TFPdfRect{});
            ++line;
            column = 0;
            continue;
        }
        const double top = 800 - 20 * line;
        page.CharBoxes.append(TFPdfRect{10.0 * column, top, 10.0 * column + 10, top - 12});
        ++column;
    }
    return page;
}

// Hits as "charIndex:rects", rects as "left-right@top" per line.
QStringList Describe(const QList<TPdfFindHit>& aHits) {
    QStringList result;
    for (const TPdfFindHit& hit : aHits) {
        QStringList rects;
        for (const TFPdfRect& r : hit.Rects)
            rects << QStringLiteral("%1-%2@%3").arg(r.Left).arg(r.Right).arg(r.Top);
        // A hit at index 3 covering x 30 to 70 on the first line reads "3:30-70@800". Further
        // lines add more rectangles after a space.
        result << QStringLiteral("%1:%2").arg(hit.CharIndex).arg(rects.join(u' '));
    }
    return result;
}

// Builds synthetic hits at character indexes 0, 10, 20 ..., each with a small rectangle shifted by
// i. They do not come from any page text.
QList<TPdfFindHit> Hits(int aPage, int aCount) {
    QList<TPdfFindHit> hits;
    for (int i = 0; i < aCount; ++i)
        hits << TPdfFindHit{aPage, i * 10, {TFPdfRect{double(i), 10, double(i) + 5, 0}}};
    return hits;
}

} // namespace

class TestPdfFindHits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void words_data();
    void words();
    void hitsOnPage_data();
    void hitsOnPage();
    void pagesThatMayHoldAWord_data();
    void pagesThatMayHoldAWord();
    void findKeysFoldAsQString();
    void walkingAcrossPages();
    void readingFromAStartPage();
    void countTexts();
};

void TestPdfFindHits::words_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("andSearch");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("one word") << "Haushalt" << false << QStringList{"Haushalt"};
    QTest::newRow("white space separates") << "  Haushalt \t Schule " << false << QStringList{"Haushalt", "Schule"};
    QTest::newRow("quoted part stays together") << "\"Rat haus\" Schule" << false << QStringList{"Rat haus", "Schule"};
    QTest::newRow("AND search splits at commas")
        << "Haushalt,Schule, Kanal" << true << QStringList{"Haushalt", "Schule", "Kanal"};
    QTest::newRow("a comma is part of a word without AND")
        << "Haushalt,Schule" << false << QStringList{"Haushalt,Schule"};
    QTest::newRow("duplicates ignoring case") << "haus HAUS Haus" << true << QStringList{"haus"};
    QTest::newRow("blanks only") << "   " << true << QStringList{};
}

void TestPdfFindHits::words() {
    QFETCH(QString, text);
    QFETCH(bool, andSearch);
    QFETCH(QStringList, words);
    QCOMPARE(PdfFindWords(text, andSearch), words);
}

void TestPdfFindHits::hitsOnPage_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("hits");
    QTest::newRow("fragments ignoring case, every occurrence")
        << "Rathaus und HAUSHALT" << QStringList{"haus"} << QStringList{"3:30-70@800", "12:120-160@800"};
    QTest::newRow("every word is a hit, in text order") << "Schule Haushalt Schule" << QStringList{"haushalt", "schule"}
                                                        << QStringList{"0:0-60@800", "7:70-150@800", "16:160-220@800"};
    // "haus" and "haushalt" both start at 0, and only the longer one is kept. "plan" starts at
    // index 9, which gives x 90 to 130.
    QTest::newRow("a hit inside a longer one is dropped")
        << "Haushaltsplan" << QStringList{"haus", "haushalt", "plan"} << QStringList{"0:0-80@800", "9:90-130@800"};
    QTest::newRow("word split by a hyphen at a line end is found whole, one rectangle per line")
        << "der Haus-\nhalt 2025" << QStringList{"Haushalt"} << QStringList{"4:40-80@800 0-40@780"};
    QTest::newRow("a line end counts as a space")
        << "im Rat\nHaus" << QStringList{"rat haus"} << QStringList{"3:30-60@800 0-40@780"};
    QTest::newRow("a hyphen between a number and a line end stays")
        << "2024-\n2025" << QStringList{"20242025"} << QStringList{};
    QTest::newRow("no text (a page of pictures)") << "" << QStringList{"Haushalt"} << QStringList{};
    QTest::newRow("no words") << "Haushalt" << QStringList{} << QStringList{};
    QTest::newRow("letters beyond Latin") << "Αθήνα und Ελλάδα" << QStringList{"ΑΘΉΝΑ"} << QStringList{"0:0-50@800"};
}

void TestPdfFindHits::hitsOnPage() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QFETCH(QStringList, hits);
    // Page 4 is arbitrary. Every hit must carry the page number it was searched with.
    const QList<TPdfFindHit> found = FindHitsOnPage(4, PageText(text), words);
    QCOMPARE(Describe(found), hits);
    for (const TPdfFindHit& hit : found)
        QCOMPARE(hit.Page, 4);
    // The quick check of the bare characters (no spaces, no line ends) never rules out a page with a hit.
    QStringList keys;
    for (const QString& word : words)
        keys << FindKey(word);
    if (!found.isEmpty())
        QVERIFY(PageMayHold(QString(text).remove(QLatin1Char(' ')).remove(QLatin1Char('\n')), keys));
}

void TestPdfFindHits::pagesThatMayHoldAWord_data() {
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("mayHold");
    QTest::newRow("case and spaces of the word ignored") << "DerRatbeschliesst" << QStringList{"RAT beschl"} << true;
    // The bare characters are passed to PageMayHold as they are, so PageMayHold must itself spell
    // out the ligature to match the key of "Auflösung".
    QTest::newRow("a ligature in the bare characters")
        << QStringLiteral("Au\uFB02ösung") << QStringList{"Auflösung"} << true;
    QTest::newRow("a hyphen at a line end") << "Haus-halt" << QStringList{"haushalt"} << true;
    QTest::newRow("another word") << "DerRatbeschliesst" << QStringList{"Grundsteuer", "Kanal"} << false;
    QTest::newRow("no characters (a page of pictures)") << "" << QStringList{"Rat"} << false;
    QTest::newRow("no words") << "Rat" << QStringList{} << false;
    QTest::newRow("soft and Unicode hyphens, a no-break space")
        << QStringLiteral("Haus\u00ADhalt\u2010plan\u00A0Rat") << QStringList{"HAUSHALTPLAN Rat"} << true;
    QTest::newRow("letters beyond the first plane, in either case")
        << QStringLiteral("x\U00010400y") << QStringList{QStringLiteral("X\U00010428Y")} << true;
}

// The key is the text without white space and hyphens, ligatures spelt out, folded as QString folds case.
void TestPdfFindHits::findKeysFoldAsQString() {
    const QString texts[] = {
        QStringLiteral("Der RAT beschließt den Haushalt 2027."),
        QStringLiteral("\u00C4rger \u00D6l \u00DCbel \u1E9E \u00C9T\u00C9"),
        QStringLiteral("\uFB01nanzen \uFB00 \uFB03 \uFB06"),
        QStringLiteral("\u0391\u03B8\u0389\u039D\u0391 \u041C\u041E\u0421\u041A\u0412\u0410"),
        QStringLiteral("a\U00010400b\U0001E900c"),
        QString(QChar(0xD801)) + QStringLiteral(" lone ") + QChar(0xDC00) + QStringLiteral(" surrogates"),
        QStringLiteral("Zeile-\nUmbruch\tTab\r\nEnde\u2011\u00AD\u2010\u00A0\u2003"),
        QString(),
    };
    // Builds the expected key by hand. It skips white space, the ASCII hyphen, the soft hyphen and
    // two Unicode hyphens, expands the U+FB00 to U+FB06 ligatures by their decomposition, and
    // folds the case of the whole. Lone surrogates and the empty string are checked as well.
    for (const QString& text : texts) {
        QString expected;
        for (const QChar c : text) {
            if (c.isSpace() || c == QLatin1Char('-') || c == QChar(0x00AD) || c == QChar(0x2010) || c == QChar(0x2011))
                continue;
            expected += c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06 ? c.decomposition() : QString(c);
        }
        QCOMPARE(FindKey(text), expected.toCaseFolded());
    }
}

void TestPdfFindHits::pagesThatMayHoldAWord() {
    QFETCH(QString, chars);
    QFETCH(QStringList, words);
    QFETCH(bool, mayHold);
    QStringList keys;
    for (const QString& word : words)
        keys << FindKey(word);
    QCOMPARE(PageMayHold(chars, keys), mayHold);
}

void TestPdfFindHits::walkingAcrossPages() {
    TPdfFindHits hits;
    // Arguments: the words, 5 pages, reading starts at page 0.
    hits.Reset({QStringLiteral("Rat")}, 5, 0);
    // AddPage returns true only when that page supplies the first current hit.
    QVERIFY(!hits.AddPage(0, {}));
    QVERIFY(hits.AddPage(1, Hits(1, 2))); // the first hit found becomes current
    QVERIFY(!hits.AddPage(2, {}));
    QVERIFY(!hits.AddPage(3, Hits(3, 1)));
    QVERIFY(!hits.AddPage(4, {}));
    hits.Finish();
    // Three hits: two on page 1 and one on page 3.
    QCOMPARE(hits.Count(), 3);

    struct TStep {
        bool Forward;
        int Page;
        QString Text;
    };
    // Starting from hit 1 on page 1, Next gives hit 2 (page 1) and hit 3 (page 3), then wraps to
    // hit 1. Prior wraps back to 3 and then steps to 2.
    const TStep steps[] = {
        {true, 1, QStringLiteral("Treffer 2 von 3")},  {true, 3, QStringLiteral("Treffer 3 von 3")},
        {true, 1, QStringLiteral("Treffer 1 von 3")},  // after the last comes the first
        {false, 3, QStringLiteral("Treffer 3 von 3")}, // and back
        {false, 1, QStringLiteral("Treffer 2 von 3")},
    };
    QCOMPARE(hits.CountText(), QStringLiteral("Treffer 1 von 3"));
    for (const TStep& step : steps) {
        QVERIFY(step.Forward ? hits.Next() : hits.Prior());
        QCOMPARE(hits.Current().Page, step.Page);
        QCOMPARE(hits.CountText(), step.Text);
    }
    QCOMPARE(hits.HitsOnPage(1).size(), 2);
    QVERIFY(hits.HitsOnPage(2).isEmpty());
}

void TestPdfFindHits::readingFromAStartPage() {
    // Read from page 3 (Ctrl+F on page 4): 3, 4, then 0, 1, 2.
    TPdfFindHits hits;
    hits.Reset({QStringLiteral("Rat")}, 5, 3);
    QVERIFY(hits.AddPage(3, Hits(3, 1)));
    QVERIFY(!hits.AddPage(4, {}));
    // The trailing "…" shows that pages are still unread.
    QCOMPARE(hits.CountText(), QStringLiteral("Treffer 1 von 1 …"));
    // Beyond the last page nothing is known before the first pages are read: no wrap yet.
    QVERIFY(!hits.Next());
    QVERIFY(!hits.Prior()); // page 2 is not read yet
    QCOMPARE(hits.Current().Page, 3);
    // The current hit stays on page 3, so a hit found later on page 0 does not take over.
    QVERIFY(!hits.AddPage(0, Hits(0, 1)));
    // A page arriving twice counts once.
    QVERIFY(!hits.AddPage(0, Hits(0, 1)));
    QVERIFY(!hits.AddPage(1, {}));
    QVERIFY(!hits.AddPage(2, Hits(2, 2)));
    // The five distinct pages count as read. The repeated page 0 does not add to the count.
    QCOMPARE(hits.PagesRead(), 5);
    hits.Finish();
    // Numbered in document order, whatever the order of reading.
    QCOMPARE(hits.CountText(), QStringLiteral("Treffer 4 von 4"));
    QVERIFY(hits.Prior());
    QCOMPARE(hits.Current().Page, 2);
    // Prior from hit 4 lands on the second hit of page 2, which is number 3.
    QCOMPARE(hits.CurrentNumber(), 3);
    // Moves to the first hit on or after page 1. Page 1 has none, so the current hit is on page 2.
    QVERIFY(hits.MoveToPage(1));
    QCOMPARE(hits.Current().Page, 2);
    QVERIFY(hits.MoveToPage(4)); // none on or after page 4: the first of the document
    QCOMPARE(hits.Current().Page, 0);
}

void TestPdfFindHits::countTexts() {
    TPdfFindHits hits;
    // A default-constructed list has no search: an empty text, and Next fails.
    QCOMPARE(hits.CountText(), QString()); // nothing searched
    QVERIFY(!hits.Next());

    hits.Reset({QStringLiteral("Rat")}, 3, 0);
    // Between Reset and Finish, a search without hits shows the running text.
    QCOMPARE(hits.CountText(), QStringLiteral("Suche läuft …"));
    hits.AddPage(0, {});
    hits.AddPage(1, {});
    hits.AddPage(2, {});
    hits.Finish();
    QCOMPARE(hits.CountText(), QStringLiteral("Keine Treffer."));
    QVERIFY(!hits.HasCurrent());
    QVERIFY(!hits.Next());
    QVERIFY(!hits.Prior());

    hits.Reset({QStringLiteral("Rat")}, 3, 0);
    hits.AddPage(0, Hits(0, 1));
    // Failed pages end the reading like read pages, and the count text reports how many failed.
    hits.AddFailedPage(1);
    hits.AddFailedPage(2);
    hits.Finish();
    QCOMPARE(hits.CountText(), QStringLiteral("Treffer 1 von 1 (2 Seiten konnten nicht gelesen werden)"));

    // An empty word list leaves the search inactive and clears the text.
    hits.Reset({}, 3, 0); // no words: nothing to search, nothing shown
    QVERIFY(!hits.Active());
    QCOMPARE(hits.CountText(), QString());
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestPdfFindHits)
#include "test_uPdfFindHits.moc"
