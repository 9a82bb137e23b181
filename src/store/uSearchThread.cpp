/*
 * Runs one word-list search over an index range on a thread of its own, with the search text split
 * into space-separated terms the way a delimited list is read.
 */
#include "uSearchThread.h"

#include "uWordList.h"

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
        // A quote opens a quoted item that runs to the next lone quote; without one it takes the
        // rest of the text. A closing quote followed directly by other characters ends the item
        // there, so "ab"cd gives the items ab and cd.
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
        // An empty pair of quotes yields nothing.
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

TSearchThread::TSearchThread(const TWordList& AWordIndex, const QString& ASearchtext, qsizetype AFrom, qsizetype ATo)
    : FWordIndex(AWordIndex), FSearchtext(ASearchtext), FFrom(AFrom), FTo(ATo) {}

void TSearchThread::run() {
    try {
        Result = FWordIndex.Search(SplitDelimitedText(FSearchtext, QLatin1Char(' ')), FFrom, FTo);
    } catch (...) {
        Result.clear(); // nothing may escape a thread; the caller sees no match in this range
    }
}
