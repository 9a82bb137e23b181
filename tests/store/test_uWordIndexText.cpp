// The text side of the word index: word extraction, term splitting and the word list itself.
#include "uCodepage1252.h"
#include "uSearchThread.h"
#include "uWordExtraction.h"
#include "uWordList.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(list.Search({QStringLiteral("r")}, 0, 1), QStringLiteral("2,"));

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
