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

} // namespace DatabaseHelpers
