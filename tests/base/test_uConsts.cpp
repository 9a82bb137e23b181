/*
 * Checks the vocabulary enumerations: fixed ordinals, names, captions, parsing from text or
 * ordinal, the bit-mask set of status targets, exact equality of base objects, and the texts of
 * the object lookup errors. Complete tables list every entry in ordinal order, so an entry that is
 * shifted, missing or renamed fails at its index. Converting an ordinal outside the range must
 * throw EConvertError.
 */
#include "uConsts.h"

#include <gtest/gtest.h>

// Ordinals are stored in databases and settings; a reordering would silently corrupt stored data.
TEST(Vocabulary, StoredOrdinalsAreFixed) {
    // Spot checks spread over the range; the complete order is checked by the table tests below.
    EXPECT_EQ(int(TObjectType::otMeeting), 3);
    EXPECT_EQ(int(TObjectType::otNote), 9);
    EXPECT_EQ(int(TObjectType::otUserFolder), 11);
    EXPECT_EQ(int(TObjectType::otPostbox), 15);
    EXPECT_EQ(int(TObjectType::otPersonCommitteeLink), 22);
    EXPECT_EQ(int(TMeetingState::msAlle), 3);
    EXPECT_EQ(int(TSyncState::ssUpdateMetaOnly), 3);
    EXPECT_EQ(int(TGlobalIDMode::gimBothID), 2);
    EXPECT_EQ(int(TAppState::asInstanceAccessDenied), 5);
    EXPECT_EQ(int(TRefreshType::rtWebFolderList), 11);
}

TEST(Vocabulary, CaptionsAndNames) {
    EXPECT_EQ(ObjectTypeCaption(TObjectType::otUserFolder), "Kategorie");
    EXPECT_EQ(ObjectTypeCaption(TObjectType::otAgendaItem), "TOP");
    EXPECT_EQ(ObjectTypeCaption(TObjectType::otParty), "Fraktion");
    EXPECT_EQ(MeetingStateCaption(TMeetingState::msAlle), "[Alle]");
    EXPECT_EQ(SyncStateCaption(TSyncState::ssIncomplete), QString::fromUtf8("Synchronisierung unvollständig"));
    EXPECT_EQ(StatusTypeLogPrefix(TStatusType::stWarning), "W:");
    EXPECT_EQ(EnumName(TObjectType::otPDFVersion), "otPDFVersion");
    EXPECT_EQ(EnumName(TAppState::asLocked), "asLocked");
    // For every ordinal the caption must be non-empty and the name must parse back to the same
    // ordinal. ASSERT ends the test at the first name that does not parse, so a stale value in
    // parsed is never compared.
    for (int i = 0; i < ObjectTypeCount; ++i) {
        EXPECT_FALSE(ObjectTypeCaption(TObjectType(i)).isEmpty()) << i;
        TObjectType parsed{};
        ASSERT_TRUE(ObjectTypeFromText(EnumName(TObjectType(i)), parsed));
        EXPECT_EQ(int(parsed), i);
    }
    TObjectType parsed{};
    // Besides names, ObjectTypeFromText accepts a decimal ordinal: "4" gives otAgendaItem.
    EXPECT_TRUE(ObjectTypeFromText("4", parsed));
    EXPECT_EQ(parsed, TObjectType::otAgendaItem);
    // "23" equals ObjectTypeCount (the table below has 23 rows), so it is just out of range. Name
    // matching is case-sensitive, so "otmeeting" fails.
    EXPECT_FALSE(ObjectTypeFromText("23", parsed));
    EXPECT_FALSE(ObjectTypeFromText("otmeeting", parsed));
    // The sync state table below has four entries (0-3), so ordinal 4 throws, while 2 is a valid
    // meeting state.
    EXPECT_THROW(SyncStateFromOrdinal(4), EConvertError);
    EXPECT_EQ(MeetingStateFromOrdinal(2), TMeetingState::msAbgeschlossen);
}

TEST(Vocabulary, BaseObjectEqualityIsExact) {
    // Each inequality changes one of the four fields: the first text only in case, the last type,
    // and the third text only in case. So every field takes part in the comparison, and text is
    // compared case-sensitively.
    const TBaseObject a{"abc", TObjectType::otNote, "m1", TObjectType::otMeeting};
    EXPECT_EQ(a, (TBaseObject{"abc", TObjectType::otNote, "m1", TObjectType::otMeeting}));
    EXPECT_NE(a, (TBaseObject{"ABC", TObjectType::otNote, "m1", TObjectType::otMeeting}));
    EXPECT_NE(a, (TBaseObject{"abc", TObjectType::otNote, "m1", TObjectType::otAgendaItem}));
    EXPECT_NE(a, (TBaseObject{"abc", TObjectType::otNote, "M1", TObjectType::otMeeting}));
}

TEST(Vocabulary, StatusTargetSetsAreBitMasks) {
    // Masks are 1 << ordinal, so the seventh target (ordinal 6) gives 64.
    EXPECT_EQ(StatusTargetsDefault, (TStatusTargets{TStatusTarget::sltStatusbar, TStatusTarget::sltLog}));
    EXPECT_EQ(TStatusTargets{TStatusTarget::sltCancelStaticNotification}.Mask(), 64);
    TStatusTargets t = StatusTargetsLogOnly;
    EXPECT_TRUE(t.Contains(TStatusTarget::sltLog));
    EXPECT_FALSE(t.Contains(TStatusTarget::sltStatusbar));
    // Removing the only member leaves an empty set.
    t.Exclude(TStatusTarget::sltLog);
    EXPECT_TRUE(t.IsEmpty());
}

TEST(Vocabulary, ObjectErrorMessages) {
    // The message inserts the caption of the object type (Sitzung for otMeeting) and the ID.
    EXPECT_EQ(EObject_NotFoundByID_Error(TObjectType::otMeeting, "M-7").Message(),
              QString::fromUtf8("Es wurde kein Eintrag vom Typ Sitzung mit ID=M-7 in der Datenbank gefunden! Der "
                                "Eintrag wurde möglicherweise während der Synchronisierung gelöscht."));
    EXPECT_EQ(EObject_MoreThanOneWithID_Error(TObjectType::otUserFolder, "x").Message(),
              "Es wurden mehrere Einträge vom Typ Kategorie mit ID=x in der Datenbank gefunden!");
    // This error takes a free description in place of a type and ID and has the same closing
    // sentence as the ID variant.
    EXPECT_EQ(EObject_NotFound_Error("PDFVersion:TOP:17").Message(),
              QString::fromUtf8("Es wurde kein Eintrag PDFVersion:TOP:17 in der Datenbank gefunden! Der Eintrag "
                                "wurde möglicherweise während der Synchronisierung gelöscht."));
}

// The complete tables: ordinal, name and display text move together, so a reordered or shifted entry in any
// of the three shows up here.
TEST(Vocabulary, CompleteObjectTypeTable) {
    // Row i holds the enum name and the caption of ordinal i.
    const char* const table[][2] = {
        {"otNONE", "Undefiniert"},
        {"otInstance", "Instanz"},
        {"otClient", "Mandant"},
        {"otMeeting", "Sitzung"},
        {"otAgendaItem", "TOP"},
        {"otWebDocument", "Dokument"},
        {"otMeetingDocument", "Sitzungs-Dokument"},
        {"otAgendaItemDocument", "TOP-Dokument"},
        {"otUnreadItem", "Ungelesener Eintrag"},
        {"otNote", "Notiz"},
        {"otUserDocument", "Benutzer-Dokument"},
        {"otUserFolder", "Kategorie"},
        {"otUserDocumentLink", "Benutzer-Dokument-Link"},
        {"otPDFVersion", "PDF-Version"},
        {"otCommittee", "Gremium"},
        {"otPostbox", "Postfach"},
        {"otWebFolder", "Webordner"},
        {"otFunction", "Funktion"},
        {"otParty", "Fraktion"},
        {"otPerson", "Person"},
        {"otPersonFunctionLink", "Person-Funktion-Link"},
        {"otPersonPartyLink", "Person-Fraktion-Link"},
        {"otPersonCommitteeLink", "Person-Gremium-Link"},
    };
    // Checking the size first keeps the loop from reading past the table and ensures that no
    // ordinal goes untested.
    ASSERT_EQ(std::size(table), std::size_t(ObjectTypeCount));
    for (int i = 0; i < ObjectTypeCount; ++i) {
        EXPECT_EQ(EnumName(TObjectType(i)), table[i][0]) << i;
        EXPECT_EQ(ObjectTypeCaption(TObjectType(i)), QString::fromUtf8(table[i][1])) << i;
        EXPECT_EQ(ObjectTypeFromOrdinal(i), TObjectType(i));
    }
    // The ordinal just past the end and a negative ordinal both throw.
    EXPECT_THROW(ObjectTypeFromOrdinal(ObjectTypeCount), EConvertError);
    EXPECT_THROW(ObjectTypeFromOrdinal(-1), EConvertError);
}

TEST(Vocabulary, CompleteStateTables) {
    const char* const meeting[][2] = {{"msEinladung", "Einladung"},
                                      {"msNiederschrift", "Niederschrift"},
                                      {"msAbgeschlossen", "Abgeschlossen"},
                                      {"msAlle", "[Alle]"}};
    // Meeting state captions are compared as plain text; the sync captions below contain a
    // non-ASCII letter, hence fromUtf8.
    ASSERT_EQ(std::size(meeting), std::size_t(MeetingStateCount));
    for (int i = 0; i < MeetingStateCount; ++i) {
        EXPECT_EQ(EnumName(TMeetingState(i)), meeting[i][0]);
        EXPECT_EQ(MeetingStateCaption(TMeetingState(i)), meeting[i][1]);
    }
    const char* const sync[][2] = {{"ssNone", "Nicht synchronisiert"},
                                   {"ssIncomplete", "Synchronisierung unvollständig"},
                                   {"ssSuccessful", "Synchronisierung erfolgreich"},
                                   {"ssUpdateMetaOnly", "Meta-Update notwendig"}};
    ASSERT_EQ(std::size(sync), std::size_t(SyncStateCount));
    for (int i = 0; i < SyncStateCount; ++i) {
        EXPECT_EQ(EnumName(TSyncState(i)), sync[i][0]);
        EXPECT_EQ(SyncStateCaption(TSyncState(i)), QString::fromUtf8(sync[i][1]));
    }
    // Refresh types are checked by name only; they have no captions.
    const char* const refresh[] = {"rtAll",
                                   "rtInstanceList",
                                   "rtMeetingList",
                                   "rtWebDocumentList",
                                   "rtUnreadItemList",
                                   "rtNoteList",
                                   "rtBackgroundImage",
                                   "rtNavItems",
                                   "rtUserFolderList",
                                   "rtUserDocumentList",
                                   "rtMeetingDetails",
                                   "rtWebFolderList"};
    ASSERT_EQ(std::size(refresh), std::size_t(RefreshTypeCount));
    for (int i = 0; i < RefreshTypeCount; ++i)
        EXPECT_EQ(EnumName(TRefreshType(i)), refresh[i]);
    const char* const targets[] = {"sltStatusbar",
                                   "sltLog",
                                   "sltMessageBox",
                                   "sltStatusNotification",
                                   "sltStaticNotification",
                                   "sltCancelStatusNotification",
                                   "sltCancelStaticNotification"};
    ASSERT_EQ(std::size(targets), std::size_t(StatusTargetCount));
    for (int i = 0; i < StatusTargetCount; ++i) {
        EXPECT_EQ(EnumName(TStatusTarget(i)), targets[i]);
        // Each single-target set has the mask 1 << i: ordinal 2 gives 4.
        EXPECT_EQ(TStatusTargets{TStatusTarget(i)}.Mask(), 1 << i);
    }
    // Each status type's log prefix is its initial letter followed by a colon.
    const char* const prefixes[][2] = {{"stInfo", "I:"}, {"stWarning", "W:"}, {"stError", "E:"}, {"stDebug", "D:"}};
    for (int i = 0; i < StatusTypeCount; ++i) {
        EXPECT_EQ(EnumName(TStatusType(i)), prefixes[i][0]);
        EXPECT_EQ(StatusTypeLogPrefix(TStatusType(i)), prefixes[i][1]);
    }
    const char* const options[] = {"lvoSelectItemOnly", "lvoDoNotNotifySubscribers", "lvoHideToolbar",
                                   "lvoEnabledMenu"};
    for (int i = 0; i < ListViewOptionCount; ++i)
        EXPECT_EQ(EnumName(TListViewOption(i)), options[i]);
    const char* const modes[] = {"gimDefaultOnlyTopID", "gimOnlyGlobalID", "gimBothID"};
    for (int i = 0; i < GlobalIDModeCount; ++i) {
        EXPECT_EQ(EnumName(TGlobalIDMode(i)), modes[i]);
        // GlobalIDModeFromOrdinal must return the same mode for each valid ordinal.
        EXPECT_EQ(GlobalIDModeFromOrdinal(i), TGlobalIDMode(i));
    }
    const char* const states[] = {
        "asLoggedOut",           "asLoggedIn", "asLocked", "asUnlockedByTouchID", "asDatabaseCreatedOrReset",
        "asInstanceAccessDenied"};
    ASSERT_EQ(std::size(states), std::size_t(AppStateCount));
    for (int i = 0; i < AppStateCount; ++i)
        EXPECT_EQ(EnumName(TAppState(i)), states[i]);
}

// IDs come from the server: a "%1" inside one must come out literally.
TEST(Vocabulary, ObjectErrorsInsertIdsVerbatim) {
    // An ID containing placeholder markers like %1%2 must come out unchanged, so no later
    // substitution step may run over the inserted ID.
    EXPECT_EQ(EObject_MoreThanOneWithID_Error(TObjectType::otNote, "%1%2").Message(),
              "Es wurden mehrere Einträge vom Typ Notiz mit ID=%1%2 in der Datenbank gefunden!");
    EXPECT_TRUE(EObject_NotFound_Error("x%1").Message().startsWith("Es wurde kein Eintrag x%1 in der"));
    const EObject_NotFoundByID_Error notFound(TObjectType::otPerson, "P1");
    // Message() is called through the base Exception class and must still give the full derived
    // text.
    const Exception& general = notFound; // callers catch the general error class too
    EXPECT_TRUE(general.Message().contains("vom Typ Person mit ID=P1"));
}
