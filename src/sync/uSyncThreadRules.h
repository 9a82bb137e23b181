#pragma once
// The pure decision rules of the synchronisation: which server IDs may become part of a file name,
// which way a user-data record travels, and whether a meeting, agenda item or document is fetched again.
// Pure functions; any thread.

#include "uConsts.h"
#include "uDateTime.h"

#include <QString>

// A server ID (or a downloaded file name) is used in a local path only when it is non-empty, at most 100
// characters, holds none of / \ : * ? " < > | nor a control character, and is not "." or "..".
bool IsSafeFileNamePart(const QString& AID);
// Raises Exception("Ungültige ID vom Server: \"<id>\"") when IsSafeFileNamePart fails.
void CheckServerID(const QString& AID);

// The action for a record present on both sides.
enum class TSyncAction : int {
    saNothing = 0,      // both deleted
    saDownload = 1,     // server newer and not deleted
    saUpload = 2,       // local newer and not deleted
    saUploadDelete = 3, // deleted locally
    saDeleteLocal = 4,  // deleted on the server
    saUnchanged = 5,
};
TSyncAction CompareForSync(bool ALocalDeleted, bool AServerDeleted, TDateTime ALocalLastChange,
                           TDateTime AServerLastChange);

// The stored state, or ssNone (fetch again) when the server's snapshot is newer, the object was never
// synchronised (last sync before 1.1.1950) or the user's committee membership changed after its last sync.
TSyncState EffectiveSyncState(TSyncState AStoredState, TDateTime AServerSnapshot, TDateTime AStoredSnapshot,
                              TDateTime AStoredLastSync, TDateTime ACommitteeDate);

// 1 January 1950: the committee date of committees without one, and the "never synchronised" limit.
TDateTime SyncBaseDate();
