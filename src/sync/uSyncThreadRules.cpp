/*
 * Pure decision rules for synchronisation: a name check for server IDs that become parts of local
 * paths, the direction a record present on both sides travels, and whether a stored sync state
 * still holds.
 */
#include "uSyncThreadRules.h"

bool IsSafeFileNamePart(const QString& AID) {
    if (AID.isEmpty() || AID.size() > 100 || AID == QLatin1String(".") || AID == QLatin1String(".."))
        return false;
    for (QChar c : AID) {
        if (c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

void CheckServerID(const QString& AID) {
    if (!IsSafeFileNamePart(AID))
        throw Exception(QStringLiteral("Ungültige ID vom Server: \"%1\"").arg(AID.left(120)));
}

TSyncAction CompareForSync(bool ALocalDeleted, bool AServerDeleted, TDateTime ALocalLastChange,
                           TDateTime AServerLastChange) {
    if (ALocalDeleted && AServerDeleted)
        return TSyncAction::saNothing;
    // Timestamps are weighed before the delete flags, so a newer change on one side beats a delete
    // on the other: local deleted at 10:00 and server changed at 11:00 gives saDownload.
    if (AServerLastChange > ALocalLastChange && !AServerDeleted)
        return TSyncAction::saDownload;
    if (ALocalLastChange > AServerLastChange && !ALocalDeleted)
        return TSyncAction::saUpload;
    if (ALocalDeleted)
        return TSyncAction::saUploadDelete;
    if (AServerDeleted)
        return TSyncAction::saDeleteLocal;
    return TSyncAction::saUnchanged;
}

TDateTime SyncBaseDate() { return TDateTime::EncodeDate(1950, 1, 1); }

TSyncState EffectiveSyncState(TSyncState AStoredState, TDateTime AServerSnapshot, TDateTime AStoredSnapshot,
                              TDateTime AStoredLastSync, TDateTime ACommitteeDate) {
    // Any one of these conditions forces ssNone; an equal snapshot keeps the stored state.
    if (AServerSnapshot > AStoredSnapshot || AStoredLastSync < SyncBaseDate() || AStoredLastSync < ACommitteeDate)
        return TSyncState::ssNone;
    return AStoredState;
}
