// Decision rules of the synchronisation: safe IDs, the direction of user data, refetch decisions, counters.

#include "uSyncThreadRules.h"
#include "uSyncThreadStats.h"

#include <gtest/gtest.h>

// The 100 and 101 character pair pins the length limit at exactly 100. The remaining rows reject
// empty text, dot names, backslash and slash paths, a drive colon, wildcard, quote, angle and pipe
// characters, and the control characters newline and 0x7f, while non-ASCII letters are accepted.
TEST(SyncThreadRules, SafeFileNamePartsOnly) {
    struct Case {
        QString id;
        bool safe;
    };
    const Case cases[] = {
        {QStringLiteral("12345"), true},
        {QStringLiteral("AB-cd_9.x"), true},
        {QString(100, QLatin1Char('a')), true},
        {QString(101, QLatin1Char('a')), false},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../etc"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("c:"), false},
        {QStringLiteral("a*"), false},
        {QStringLiteral("a?"), false},
        {QStringLiteral("a\"b"), false},
        {QStringLiteral("<a>"), false},
        {QStringLiteral("a|b"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a") + QChar(0x7f), false},
        {QStringLiteral("Größe"), true},
    };
    // The id is streamed into the failure message so a failing row can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeFileNamePart(c.id), c.safe) << c.id.toStdString();
    // CheckServerID throws Exception for ".." and accepts "42".
    EXPECT_THROW(CheckServerID(QStringLiteral("..")), Exception);
    EXPECT_NO_THROW(CheckServerID(QStringLiteral("42")));
}

// Nothing happens when both sides are deleted. Otherwise the later time wins, even over a deletion
// on the other side. With equal times, a deletion on one side wins over the plain record, so local
// deleted at early against server at early gives saUploadDelete.
TEST(SyncThreadRules, CompareForSyncTable) {
    const TDateTime early = TDateTime::EncodeDateTime(2024, 1, 1, 10, 0, 0);
    // late is five minutes after early, so each row with differing times has a clear winner.
    const TDateTime late = early.AddMinutes(5);
    struct Case {
        bool localDeleted, serverDeleted;
        TDateTime local, server;
        TSyncAction expected;
    };
    const Case cases[] = {
        {true, true, early, late, TSyncAction::saNothing},
        {false, false, early, late, TSyncAction::saDownload},
        {true, false, early, late, TSyncAction::saDownload}, // a later server change beats a local deletion
        {false, false, late, early, TSyncAction::saUpload},
        {false, true, late, early, TSyncAction::saUpload}, // a later local change beats a server deletion
        {true, false, late, early, TSyncAction::saUploadDelete},
        {true, false, early, early, TSyncAction::saUploadDelete}, // equal times: the deletion wins
        {false, true, early, early, TSyncAction::saDeleteLocal},
        {false, true, early, late, TSyncAction::saDeleteLocal},
        {false, false, early, early, TSyncAction::saUnchanged},
    };
    // The failure message prints both flags and whether the local time is the earlier one, which
    // is enough to tell the rows apart.
    for (const Case& c : cases)
        EXPECT_EQ(CompareForSync(c.localDeleted, c.serverDeleted, c.local, c.server), c.expected)
            << c.localDeleted << c.serverDeleted << (c.local < c.server);
}

// EffectiveSyncState keeps the stored state only while the server snapshot (first time) equals the
// local one, a real last sync exists and no committee change follows it. Failing any one of these
// returns ssNone.
TEST(SyncThreadRules, EffectiveSyncStateRefetchesOnlyWhenNeeded) {
    const TDateTime snap = TDateTime::EncodeDateTime(2024, 3, 1, 12, 0, 0);
    const TDateTime lastSync = TDateTime::EncodeDateTime(2024, 3, 2, 8, 0, 0);
    // SyncBaseDate is passed as the committee-change time wherever that rule must not trigger.
    const TDateTime noCommittee = SyncBaseDate();
    // With equal snapshots, ssSuccessful, ssIncomplete and ssUpdateMetaOnly are each returned
    // unchanged.
    EXPECT_EQ(EffectiveSyncState(TSyncState::ssSuccessful, snap, snap, lastSync, noCommittee),
              TSyncState::ssSuccessful);
    EXPECT_EQ(EffectiveSyncState(TSyncState::ssIncomplete, snap, snap, lastSync, noCommittee),
              TSyncState::ssIncomplete);
    EXPECT_EQ(EffectiveSyncState(TSyncState::ssUpdateMetaOnly, snap, snap, lastSync, noCommittee),
              TSyncState::ssUpdateMetaOnly);
    // Newer server snapshot.
    EXPECT_EQ(EffectiveSyncState(TSyncState::ssSuccessful, snap.AddSeconds(1), snap, lastSync, noCommittee),
              TSyncState::ssNone);
    // Never synchronised.
    EXPECT_EQ(
        EffectiveSyncState(TSyncState::ssSuccessful, snap, snap, TDateTime::EncodeDate(1949, 12, 31), noCommittee),
        TSyncState::ssNone);
    // Committee membership changed after the last sync.
    EXPECT_EQ(EffectiveSyncState(TSyncState::ssSuccessful, snap, snap, lastSync, lastSync.AddHours(1)),
              TSyncState::ssNone);
    // A committee change one hour before the last sync is already covered by it, so the state is
    // kept.
    EXPECT_EQ(EffectiveSyncState(TSyncState::ssSuccessful, snap, snap, lastSync, lastSync.AddHours(-1)),
              TSyncState::ssSuccessful);
}

// Downloads add bytes on every call but count a file only for a file download with more than 0
// bytes. TUpdateStats lists the total, then only its non-zero counters.
TEST(SyncThreadStats, CountersAndSummary) {
    TStats stats;
    stats.AddDownloaded(true, 2048);
    stats.AddDownloaded(true, 0);   // an empty answer is no file
    stats.AddDownloaded(false, 10); // word lists count bytes only
    stats.AddUploaded(true, 5);
    // 2048 + 0 + 10 gives 2058 bytes. Only the 2048-byte call counts as a file.
    EXPECT_EQ(stats.DownloadedFiles, 1u);
    EXPECT_EQ(stats.DownloadedBytes, 2058);
    EXPECT_EQ(stats.UploadedFiles, 1u);
    EXPECT_EQ(stats.UploadedBytes, 5);

    TUpdateStats update;
    // With nothing counted, only the total appears.
    EXPECT_EQ(update.AsString(), QStringLiteral("gesamt: 0"));
    EXPECT_FALSE(update.DataChangedLocally());
    update.IncUnchanged();
    update.IncUploaded();
    update.IncDeletedWeb();
    // Unchanged, web-updated and web-deleted records leave local data alone, so the flag stays
    // false.
    EXPECT_FALSE(update.DataChangedLocally());
    // Each Inc call raises the total. Here 3 calls give 3, and the unused local counters are left
    // out.
    EXPECT_EQ(update.AsString(), QStringLiteral("gesamt: 3, im Web aktualisiert: 1, im Web gelöscht: 1"));
    update.IncDownloaded();
    update.IncDeletedLocal();
    // After IncDownloaded and IncDeletedLocal the flag is true.
    EXPECT_TRUE(update.DataChangedLocally());
    EXPECT_EQ(update.AsString(), QStringLiteral("gesamt: 5, lokal aktualisiert: 1, im Web aktualisiert: 1, lokal "
                                                "gelöscht: 1, im Web gelöscht: 1"));
    // With Total at the int32 maximum, the next increment fails an assertion instead of wrapping.
    update.Total = std::numeric_limits<std::int32_t>::max();
    EXPECT_THROW(update.IncUnchanged(), EAssertionFailed);
}
