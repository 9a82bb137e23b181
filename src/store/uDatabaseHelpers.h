#pragma once
// Private helpers of the uDatabase units (not part of the public interface).

#include "uDatabase.h"

#include <charconv>
#include <vector>

namespace DatabaseHelpers {

// The one record of a single-object read; the object errors for no row or several rows.
template <typename TRecord> TRecord SingleRow(const QList<TRecord>& AList, TObjectType AType, const QString& AID) {
    if (AList.isEmpty())
        throw EObject_NotFoundByID_Error(AType, AID);
    if (AList.size() > 1)
        throw EObject_MoreThanOneWithID_Error(AType, AID);
    return AList.first();
}

// The record of one row of its table's "select *" (columns by name): shared by the row readers and the
// search, which reads rows in its own statements. Defined for the object kinds of the search groups.
template <typename TRecord> TRecord RecordFromRow(const TSQLiteRow& ARow);
template <> TMeeting RecordFromRow<TMeeting>(const TSQLiteRow& ARow);
template <> TAgendaItem RecordFromRow<TAgendaItem>(const TSQLiteRow& ARow);
template <> TWebDocument RecordFromRow<TWebDocument>(const TSQLiteRow& ARow);
template <> TMeetingDocument RecordFromRow<TMeetingDocument>(const TSQLiteRow& ARow);
template <> TAgendaItemDocument RecordFromRow<TAgendaItemDocument>(const TSQLiteRow& ARow);
template <> TNote RecordFromRow<TNote>(const TSQLiteRow& ARow);
template <> TUserDocument RecordFromRow<TUserDocument>(const TSQLiteRow& ARow);
template <> TSearchHit RecordFromRow<TSearchHit>(const TSQLiteRow& ARow); // columns id and name only

// " where clientid = :clientid" (starting) or " and clientid = :clientid" (continuing) with the value
// appended to AParams; empty when AClientID is empty.
inline QString ClientCondition(const QString& AClientID, bool AContinuing, TSQLParams& AParams) {
    if (AClientID.isEmpty())
        return QString();
    AParams << AClientID;
    return AContinuing ? QStringLiteral(" and clientid = :clientid") : QStringLiteral(" where clientid = :clientid");
}

// The groups of a search result text ("|" separates groups, "," IDs) as parsed integers; EConvertError for
// anything else.
inline std::vector<std::vector<qint64>> ParsedWordIDGroups(const QString& AWordIdList) {
    std::vector<std::vector<qint64>> groups(1);
    // The text as PerformFulltextSearch writes it (digits, commas, bars) in one pass: a broad AND search
    // has tens of thousands of IDs. Anything else (blanks, signs, long numbers) takes the general way below.
    qint64 value = 0;
    int digits = 0;
    bool plain = true;
    for (const QChar c : AWordIdList) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9' && digits < 18) {
            value = value * 10 + (u - u'0');
            ++digits;
        } else if (u == u',' || u == u'|') {
            if (digits > 0)
                groups.back().push_back(value);
            value = 0;
            digits = 0;
            if (u == u'|')
                groups.emplace_back();
        } else {
            plain = false;
            break;
        }
    }
    if (plain) {
        if (digits > 0)
            groups.back().push_back(value);
        return groups;
    }
    groups.clear();
    for (const QStringView group : QStringView(AWordIdList).split(QLatin1Char('|'))) {
        std::vector<qint64>& ids = groups.emplace_back();
        for (const QStringView item : group.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            ids.push_back(item.trimmed().toLongLong(&ok));
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' ist keine gültige Wort-ID-Liste").arg(AWordIdList));
        }
    }
    return groups;
}

// The groups of a search result text, each re-written from parsed integers: only numbers reach the
// statement text.
inline QStringList WordIDGroups(const QString& AWordIdList) {
    QStringList groups;
    for (const std::vector<qint64>& ids : ParsedWordIDGroups(AWordIdList)) {
        QStringList numbers;
        for (const qint64 id : ids)
            numbers.append(QString::number(id));
        groups.append(numbers.join(QLatin1Char(',')));
    }
    return groups;
}

// Numbers as one JSON array text, bound as a single value and read by json_each: the statement's text stays
// the same whatever the numbers, so it is compiled once.
template <typename TRange> QString JsonNumberArray(const TRange& ANumbers) {
    QByteArray text("[");
    char number[24];
    for (const qint64 value : ANumbers) {
        text.append(number, std::to_chars(number, number + sizeof(number), value).ptr - number);
        text += ',';
    }
    if (text.size() == 1)
        text += ']';
    else
        text.back() = ']';
    return QString::fromLatin1(text);
}

} // namespace DatabaseHelpers
