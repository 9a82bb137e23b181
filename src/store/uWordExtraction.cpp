/*
 * Extracts a word file's distinct words. Lines before the marker count as whole words, and lines
 * after it are scanned with the two expressions. A map keyed by the case-folded word collects
 * them. The same file also splits search texts into terms.
 */
#include "uWordExtraction.h"

#include "uWordList.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace {
// Without UseUnicodePropertiesOption PCRE2 gives \w, \d and \b their ASCII meaning; the umlauts and ß
// may occur inside a word but are no word characters for \b.
const QRegularExpression& WordExpression() {
    static const QRegularExpression re(QStringLiteral("\\b[\\wäöüÄÖÜß]{2,50}\\b"));
    return re;
}
const QRegularExpression& NumberExpression() {
    static const QRegularExpression re(QStringLiteral("\\b\\d{4,50}\\b"));
    return re;
}
} // namespace

QStringList ExtractWords(QStringView AText) {
    // Case-folded word -> first spelling; std::map keeps the Qt::CaseInsensitive order.
    std::map<QString, QString> words;
    const auto add = [&](QStringView AWord) {
        if (AWord.isEmpty())
            return;
        // The key folds each UTF-16 unit on its own, so "HAUS" and "Haus" share the key "haus",
        // and try_emplace keeps whichever came first.
        QString key(AWord.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < AWord.size(); ++i)
            key[i] = AWord[i].toCaseFolded();
        words.try_emplace(std::move(key), AWord.toString());
    };
    const QList<QStringView> lines = SplitLines(AText);
    // A text with no marker line is free text from its first line on.
    bool freeText = std::none_of(lines.begin(), lines.end(), [](QStringView ALine) {
        return ALine.compare(WordFileMarker, Qt::CaseInsensitive) == 0;
    });
    for (const QStringView line : lines) {
        if (!freeText) {
            // Only the first marker switches modes; later marker lines are scanned like any other
            // free text.
            if (line.compare(WordFileMarker, Qt::CaseInsensitive) == 0)
                freeText = true;
            else
                add(line);
            continue;
        }
        // Each line is matched by both expressions in turn; a match the two share lands on the
        // same key, so it is listed once.
        for (const QRegularExpression* re : {&WordExpression(), &NumberExpression()}) {
            auto it = re->globalMatch(line);
            while (it.hasNext())
                add(it.next().capturedView());
        }
    }
    QStringList result;
    result.reserve(qsizetype(words.size()));
    for (auto& [key, word] : words)
        result.append(word);
    return result;
}

QStringList SplitDelimitedText(QStringView AText, QChar ADelimiter) {
    QStringList items;
    const qsizetype length = AText.size();
    const auto isBlank = [](QChar c) { return c.unicode() <= u' '; };
    qsizetype p = 0;
    while (p < length) {
        if (isBlank(AText[p]) || AText[p] == ADelimiter) {
            ++p;
            continue;
        }
        QString item;
        // Inside quotes, "" stands for one quote, so the text "say ""hi""" with delimiter ','
        // gives the single item say "hi".
        if (AText[p] == QLatin1Char('"')) {
            ++p;
            while (p < length) {
                if (AText[p] == QLatin1Char('"')) {
                    if (p + 1 < length && AText[p + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += AText[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < length && !isBlank(AText[p]) && AText[p] != ADelimiter)
                ++p;
            item = AText.mid(start, p - start).toString();
        }
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}
