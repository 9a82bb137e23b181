#include "uConsts.h"

#include <gtest/gtest.h>

// Ordinals are stored in databases and settings; a reordering would silently corrupt stored data.
TEST(Vocabulary, StoredOrdinalsAreFixed) {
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
    for (int i = 0; i < ObjectTypeCount; ++i) {
        EXPECT_FALSE(ObjectTypeCaption(TObjectType(i)).isEmpty()) << i;
        TObjectType parsed{};
        ASSERT_TRUE(ObjectTypeFromText(EnumName(TObjectType(i)), parsed));
        EXPECT_EQ(int(parsed), i);
    }
    TObjectType parsed{};
    EXPECT_TRUE(ObjectTypeFromText("4", parsed));
    EXPECT_EQ(parsed, TObjectType::otAgendaItem);
    EXPECT_FALSE(ObjectTypeFromText("23", parsed));
    EXPECT_FALSE(ObjectTypeFromText("otmeeting", parsed));
    EXPECT_THROW(SyncStateFromOrdinal(4), EConvertError);
    EXPECT_EQ(MeetingStateFromOrdinal(2), TMeetingState::msAbgeschlossen);
}

TEST(Vocabulary, BaseObjectEqualityIsExact) {
    const TBaseObject a{"abc", TObjectType::otNote, "m1", TObjectType::otMeeting};
    EXPECT_EQ(a, (TBaseObject{"abc", TObjectType::otNote, "m1", TObjectType::otMeeting}));
    EXPECT_NE(a, (TBaseObject{"ABC", TObjectType::otNote, "m1", TObjectType::otMeeting}));
    EXPECT_NE(a, (TBaseObject{"abc", TObjectType::otNote, "m1", TObjectType::otAgendaItem}));
    EXPECT_NE(a, (TBaseObject{"abc", TObjectType::otNote, "M1", TObjectType::otMeeting}));
}

TEST(Vocabulary, StatusTargetSetsAreBitMasks) {
    EXPECT_EQ(StatusTargetsDefault, (TStatusTargets{TStatusTarget::sltStatusbar, TStatusTarget::sltLog}));
    EXPECT_EQ(TStatusTargets{TStatusTarget::sltCancelStaticNotification}.Mask(), 64);
    TStatusTargets t = StatusTargetsLogOnly;
    EXPECT_TRUE(t.Contains(TStatusTarget::sltLog));
    EXPECT_FALSE(t.Contains(TStatusTarget::sltStatusbar));
    t.Exclude(TStatusTarget::sltLog);
    EXPECT_TRUE(t.IsEmpty());
}

TEST(Vocabulary, ObjectErrorMessages) {
    EXPECT_EQ(EObject_NotFoundByID_Error(TObjectType::otMeeting, "M-7").Message(),
              QString::fromUtf8("Es wurde kein Eintrag vom Typ Sitzung mit ID=M-7 in der Datenbank gefunden! Der "
                                "Eintrag wurde möglicherweise während der Synchronisierung gelöscht."));
    EXPECT_EQ(EObject_MoreThanOneWithID_Error(TObjectType::otUserFolder, "x").Message(),
              "Es wurden mehrere Einträge vom Typ Kategorie mit ID=x in der Datenbank gefunden!");
    EXPECT_EQ(EObject_NotFound_Error("PDFVersion:TOP:17").Message(),
              QString::fromUtf8("Es wurde kein Eintrag PDFVersion:TOP:17 in der Datenbank gefunden! Der Eintrag "
                                "wurde möglicherweise während der Synchronisierung gelöscht."));
}
