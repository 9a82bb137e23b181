// The text side of the word index: word extraction, term splitting and the word list itself.
#include "uCodepage1252.h"
#include "uWordExtraction.h"
#include "uWordList.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>

TEST(ExtractWords, Rules) {
    const QString m = WordFileMarker;
    struct TCase {
        QString Text;
        QStringList Words;
    };
    const TCase cases[] = {
        {QStringLiteral("Bürgermeister Ärger Fuß 2021"), {"2021", "Bürgermeister", "Fu", "rger"}},
        {QStringLiteral("Haus haus HAUS"), {"Haus"}},
        {QStringLiteral("a b 123 x_y Öl"), {"123", "x_y"}},
        {QStringLiteral("Straßenbau-Plan; Müller's"), {"Müller", "Plan", "Straßenbau"}},
        {QString(50, 'a') + " " + QString(51, 'b'), {QString(50, 'a')}},
        {QString(51, '7') + " " + QString(50, '8'), {QString(50, '8')}},
        // Word lines before the marker are taken as they are; the marker matches ignoring case.
        {"Ganzer Satz\nx\n" + m.toLower() + "\nfrei Text", {"frei", "Ganzer Satz", "Text", "x"}},
        // Without marker every line is free text.
        {QStringLiteral("Ganzer Satz\r\nx"), {"Ganzer", "Satz"}},
        {"\n\nWort\n" + m, {"Wort"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ExtractWords(c.Text), c.Words) << c.Text.toStdString();
}

TEST(SplitDelimitedText, CommaOrSpaceAndQuotes) {
    struct TCase {
        const char* Text;
        QChar Delimiter;
        QStringList Items;
    };
    const TCase cases[] = {
        {"rat, haus", u',', {"rat", "haus"}},
        {"rat haus", u',', {"rat", "haus"}},
        {"\"neues rathaus\",schule", u',', {"neues rathaus", "schule"}},
        {"a,,b, ", u',', {"a", "b"}},
        {"  rat   \"a \"\"b\"\" c\"  ", u' ', {"rat", "a \"b\" c"}},
        {"\"\"", u' ', {}},
        {"", u',', {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SplitDelimitedText(QString::fromUtf8(c.Text), c.Delimiter), c.Items) << c.Text;
}

TEST(TWordList, SortedCaseInsensitiveWithoutDuplicates) {
    TWordList list;
    list.Add({{QStringLiteral("RATHAUS"), 4}, {QStringLiteral("ÄRGER"), 2}, {QStringLiteral("rathaus"), 9}});
    list.Add({{QStringLiteral("AMT"), 7}, {QStringLiteral("Amt"), 8}});
    list.Sort();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0).Word, QStringLiteral("AMT"));
    EXPECT_EQ(list.At(1).Word, QStringLiteral("RATHAUS"));
    EXPECT_EQ(list.At(2).Word, QStringLiteral("ÄRGER"));
    EXPECT_EQ(list.Find(QStringLiteral("ärger")), 2);
    EXPECT_EQ(list.Find(QStringLiteral("Rathaus")), 4);
    EXPECT_EQ(list.Find(QStringLiteral("RAT")), 0);
    EXPECT_EQ(list.ToText(), EncodeWindows1252(QStringLiteral("AMT=7\r\nRATHAUS=4\r\nÄRGER=2\r\n")));

    EXPECT_EQ(list.RemoveUnused({2, 7}), 1);
    EXPECT_EQ(list.Find(QStringLiteral("rathaus")), 0);
    list.PrepareSearch();
    EXPECT_EQ(list.Search({QStringLiteral("r")}), QStringLiteral("2,"));

    TWordList loaded;
    loaded.FromText("A=B=3\nBAD\r\nX=0\nZ=abc\r\nWORT=5\rWORT=6\n");
    loaded.Sort();
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.Find(QStringLiteral("a=b")), 3);
    EXPECT_EQ(loaded.Find(QStringLiteral("wort")), 5);
}

TEST(TWordList, NormalizeWordUpperCasesEachCharacterAlone) {
    EXPECT_EQ(TWordList::NormalizeWord(QStringLiteral("straße")), QStringLiteral("STRAßE"));
    EXPECT_EQ(TWordList::NormalizeWord(QStringLiteral("äöüœšÿ")), QStringLiteral("ÄÖÜŒŠŸ"));
    // µ and ƒ have upper cases outside Windows-1252: they stay, so the word survives the list file.
    EXPECT_EQ(TWordList::NormalizeWord(QStringLiteral("µm ƒ")), QStringLiteral("µM ƒ"));
}

namespace {
// The search as a plain scan: every entry in list order, every sub-term contained ignoring case.
QString PlainScan(TWordList& AList, const QStringList& ASubTerms) {
    AList.Sort();
    QString result;
    for (qsizetype i = 0; i < AList.Count(); ++i) {
        const TWordEntry e = AList.At(i);
        for (const QString& s : ASubTerms)
            if (!s.isEmpty() && e.Word.contains(s, Qt::CaseInsensitive))
                result += QString::number(e.ID) + QLatin1Char(',');
    }
    return result;
}

QString RandomWord(QRandomGenerator& ARandom, int AMinLength) {
    static const QString letters = QStringLiteral("aehnrstuäöüßÄÖÜEHNRSTAŒœŠšµÿŸ0129_-");
    QString word;
    const int length = AMinLength + int(ARandom.bounded(9));
    for (int i = 0; i < length; ++i)
        word += letters[int(ARandom.bounded(letters.size()))];
    return word;
}
// Random search terms (pieces of stored words in random letter case, random letters) searched in the
// list and by the plain scan.
void ExpectSearchEqualsPlainScan(TWordList& AList, QRandomGenerator& ARandom, int ARounds, const char* AStage) {
    AList.PrepareSearch();
    const QString alphabet = QStringLiteral("aehnrstuäöüßÄÖÜEHNRSTAœŠµŸÿ0_-%*\"'x€Μ☃");
    for (int round = 0; round < ARounds; ++round) {
        QStringList terms;
        const int count = 1 + int(ARandom.bounded(3));
        for (int t = 0; t < count; ++t) {
            QString term;
            if (ARandom.bounded(2) == 0) {
                // A piece of a stored word in random letter case.
                const QString word = AList.At(ARandom.bounded(int(AList.Count()))).Word;
                const int from = int(ARandom.bounded(word.size()));
                term = word.mid(from, 1 + int(ARandom.bounded(int(word.size()) - from)));
                for (QChar& c : term)
                    if (ARandom.bounded(2))
                        c = c.toLower();
            } else {
                for (int k = 1 + int(ARandom.bounded(5)); k > 0; --k)
                    term += alphabet[int(ARandom.bounded(alphabet.size()))];
            }
            terms.append(term);
        }
        ASSERT_EQ(AList.Search(terms), PlainScan(AList, terms)) << AStage << ": " << terms.join('|').toStdString();
    }
}
} // namespace

TEST(TWordList, IndexedSearchEqualsThePlainScanOnRandomFragments) {
    QRandomGenerator random(4711);
    // Enough words for the trigram index, loaded from text (indexed), then additions in several batches that
    // wait in the additions' index, then a cleanup that rebuilds the list.
    std::vector<TWordEntry> entries;
    entries.reserve(9000);
    for (int i = 0; i < 9000; ++i)
        entries.push_back({TWordList::NormalizeWord(RandomWord(random, 2)), i + 1});
    TWordList source;
    source.Add(entries);
    TWordList list;
    list.FromText(source.ToText());
    ASSERT_GT(list.Count(), 8000);

    ExpectSearchEqualsPlainScan(list, random, 400, "loaded");
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<TWordEntry> more;
        more.reserve(200);
        for (int i = 0; i < 200; ++i)
            more.push_back({TWordList::NormalizeWord(RandomWord(random, 3)), 100000 + batch * 1000 + i});
        list.Add(more);
        ExpectSearchEqualsPlainScan(list, random, 150, "with additions");
    }
    QSet<qint64> used;
    for (qsizetype i = 0; i < list.Count(); i += 2)
        used.insert(list.At(i).ID);
    EXPECT_GT(list.RemoveUnused(used), 4000);
    ExpectSearchEqualsPlainScan(list, random, 400, "after cleanup");
    // Edge fragments: one character, 50 and 51 characters, line breaks, characters outside Windows-1252.
    const QString longWord = QString(51, QLatin1Char('A'));
    list.Add({{longWord, 999999}});
    list.PrepareSearch();
    for (const QString& t : {QStringLiteral("a"), QString(50, QLatin1Char('a')), QString(51, QLatin1Char('a')),
                             QString(52, QLatin1Char('a')), QStringLiteral("a\nb"), QStringLiteral("☃"), QString()})
        EXPECT_EQ(list.Search({t}), PlainScan(list, {t})) << t.size();
    EXPECT_TRUE(list.Search({QString(51, QLatin1Char('a'))}).contains(QStringLiteral("999999,")));
}

TEST(TWordList, ListGrownFromEmptyByIndexingRunsSearchesLikeThePlainScan) {
    // A new instance's list: only additions, batch by batch, past the point where the main index is rebuilt.
    QRandomGenerator random(815);
    TWordList list;
    list.PrepareSearch();
    EXPECT_EQ(list.Search({QStringLiteral("abc")}), QString());
    qint64 id = 1;
    for (int batch = 0; batch < 24; ++batch) {
        std::vector<TWordEntry> entries;
        entries.reserve(250);
        for (int i = 0; i < 250; ++i)
            entries.push_back({TWordList::NormalizeWord(RandomWord(random, 2)), id++});
        list.Add(entries);
        ExpectSearchEqualsPlainScan(list, random, 25, "grown");
    }
    EXPECT_GT(list.Count(), 5000);
}

TEST(TWordList, LoadsOnePassWithAnyLineEndAndKeepsFoldedLookups) {
    TWordList list;
    // Unsorted on purpose; CR, LF and CR LF; a duplicate ignoring case; µ folds outside Windows-1252.
    list.FromText(EncodeWindows1252(QStringLiteral("ZEBRA=1\rÄRGER=2\r\nµM=3\nzebra=4\nAMT=5")));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.ToText(), EncodeWindows1252(QStringLiteral("AMT=5\r\nZEBRA=1\r\nÄRGER=2\r\nµM=3\r\n")));
    EXPECT_EQ(list.Find(QStringLiteral("ärger")), 2);
    EXPECT_EQ(list.Find(QStringLiteral("ΜM")), 3); // Greek capital mu folds like the micro sign
    list.PrepareSearch();
    EXPECT_EQ(list.Search({QStringLiteral("μ")}), QStringLiteral("3,"));
    EXPECT_GT(list.ListBytes(), 0u);
}
