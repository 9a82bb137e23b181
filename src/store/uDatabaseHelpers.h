#pragma once
// Private helpers of the uDatabase units (not part of the public interface).

#include "uDatabase.h"

namespace DatabaseHelpers {

// The one record of a single-object read; the object errors for no row or several rows.
template <typename TRecord>
TRecord SingleRow(const QList<TRecord>& AList, TObjectType AType, const QString& AID) {
    if (AList.isEmpty())
        throw EObject_NotFoundByID_Error(AType, AID);
    if (AList.size() > 1)
        throw EObject_MoreThanOneWithID_Error(AType, AID);
    return AList.first();
}

// " where clientid = :clientid" (starting) or " and clientid = :clientid" (continuing) with the value
// appended to AParams; empty when AClientID is empty.
inline QString ClientCondition(const QString& AClientID, bool AContinuing, TSQLParams& AParams) {
    if (AClientID.isEmpty())
        return QString();
    AParams << AClientID;
    return AContinuing ? QStringLiteral(" and clientid = :clientid") : QStringLiteral(" where clientid = :clientid");
}

// The groups of a search result text ("|" separates groups, "," IDs), each re-written from parsed
// integers: only numbers reach the statement text.
inline QStringList WordIDGroups(const QString& AWordIdList) {
    QStringList groups;
    for (const QString& group : AWordIdList.split(QLatin1Char('|'))) {
        QStringList ids;
        for (const QString& item : group.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = item.trimmed().toLongLong(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' ist keine gültige Wort-ID-Liste").arg(AWordIdList));
            ids.append(QString::number(id));
        }
        groups.append(ids.join(QLatin1Char(',')));
    }
    return groups;
}

} // namespace DatabaseHelpers
