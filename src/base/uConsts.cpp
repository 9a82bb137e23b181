/*
 * Backs the enumeration helpers. Per-enum string tables indexed by ordinal hold display captions,
 * code names and log prefixes; Lookup turns an ordinal into text, or an empty string when out of
 * range, while the FromOrdinal functions throw EConvertError instead. ObjectTypeFromText accepts a
 * decimal ordinal or a code name. The three object error constructors build German messages,
 * showing the type by its caption.
 */
#include "uConsts.h"

#include <array>

namespace {

// Returns an empty QString for an ordinal outside 0..N-1; callers cast an enum to int, so only a
// value outside the declared enumerators reaches that case.
template <std::size_t N> QString Lookup(const std::array<const char16_t*, N>& table, int ordinal) {
    if (ordinal < 0 || ordinal >= static_cast<int>(N))
        return QString();
    return QString::fromUtf16(table[static_cast<std::size_t>(ordinal)]);
}

// One caption per TObjectType ordinal in declaration order; adding an enumerator needs a new entry
// at the same position here and in ObjectTypeNames.
constexpr std::array<const char16_t*, ObjectTypeCount> ObjectTypeCaptions = {
    u"Undefiniert",
    u"Instanz",
    u"Mandant",
    u"Sitzung",
    u"TOP",
    u"Dokument",
    u"Sitzungs-Dokument",
    u"TOP-Dokument",
    u"Ungelesener Eintrag",
    u"Notiz",
    u"Benutzer-Dokument",
    u"Kategorie",
    u"Benutzer-Dokument-Link",
    u"PDF-Version",
    u"Gremium",
    u"Postfach",
    u"Webordner",
    u"Funktion",
    u"Fraktion",
    u"Person",
    u"Person-Funktion-Link",
    u"Person-Fraktion-Link",
    u"Person-Gremium-Link",
};

// Besides EnumName, ObjectTypeFromText matches against these strings, so they are the accepted
// textual form of each type.
constexpr std::array<const char16_t*, ObjectTypeCount> ObjectTypeNames = {
    u"otNONE",
    u"otInstance",
    u"otClient",
    u"otMeeting",
    u"otAgendaItem",
    u"otWebDocument",
    u"otMeetingDocument",
    u"otAgendaItemDocument",
    u"otUnreadItem",
    u"otNote",
    u"otUserDocument",
    u"otUserFolder",
    u"otUserDocumentLink",
    u"otPDFVersion",
    u"otCommittee",
    u"otPostbox",
    u"otWebFolder",
    u"otFunction",
    u"otParty",
    u"otPerson",
    u"otPersonFunctionLink",
    u"otPersonPartyLink",
    u"otPersonCommitteeLink",
};

// One entry per TMeetingState ordinal, in the enum's order.
constexpr std::array<const char16_t*, MeetingStateCount> MeetingStateCaptions = {u"Einladung", u"Niederschrift",
                                                                                 u"Abgeschlossen", u"[Alle]"};
constexpr std::array<const char16_t*, MeetingStateCount> MeetingStateNames = {u"msEinladung", u"msNiederschrift",
                                                                              u"msAbgeschlossen", u"msAlle"};

// Position n is the caption of sync state ordinal n.
constexpr std::array<const char16_t*, SyncStateCount> SyncStateCaptions = {
    u"Nicht synchronisiert", u"Synchronisierung unvollständig", u"Synchronisierung erfolgreich",
    u"Meta-Update notwendig"};
constexpr std::array<const char16_t*, SyncStateCount> SyncStateNames = {u"ssNone", u"ssIncomplete", u"ssSuccessful",
                                                                        u"ssUpdateMetaOnly"};

// Refresh types have names only; there is no caption function for them.
constexpr std::array<const char16_t*, RefreshTypeCount> RefreshTypeNames = {u"rtAll",
                                                                            u"rtInstanceList",
                                                                            u"rtMeetingList",
                                                                            u"rtWebDocumentList",
                                                                            u"rtUnreadItemList",
                                                                            u"rtNoteList",
                                                                            u"rtBackgroundImage",
                                                                            u"rtNavItems",
                                                                            u"rtUserFolderList",
                                                                            u"rtUserDocumentList",
                                                                            u"rtMeetingDetails",
                                                                            u"rtWebFolderList"};

constexpr std::array<const char16_t*, StatusTypeCount> StatusTypeNames = {u"stInfo", u"stWarning", u"stError",
                                                                          u"stDebug"};
// Parallel to StatusTypeNames: stInfo gives "I:", stError gives "E:".
constexpr std::array<const char16_t*, StatusTypeCount> StatusTypePrefixes = {u"I:", u"W:", u"E:", u"D:"};

// Names by ordinal of TStatusTarget, the bit positions used by TStatusTargets.
constexpr std::array<const char16_t*, StatusTargetCount> StatusTargetNames = {u"sltStatusbar",
                                                                              u"sltLog",
                                                                              u"sltMessageBox",
                                                                              u"sltStatusNotification",
                                                                              u"sltStaticNotification",
                                                                              u"sltCancelStatusNotification",
                                                                              u"sltCancelStaticNotification"};

constexpr std::array<const char16_t*, ListViewOptionCount> ListViewOptionNames = {
    u"lvoSelectItemOnly", u"lvoDoNotNotifySubscribers", u"lvoHideToolbar", u"lvoEnabledMenu"};

constexpr std::array<const char16_t*, GlobalIDModeCount> GlobalIDModeNames = {u"gimDefaultOnlyTopID",
                                                                              u"gimOnlyGlobalID", u"gimBothID"};

// Six names, one per TAppState ordinal.
constexpr std::array<const char16_t*, AppStateCount> AppStateNames = {
    u"asLoggedOut",           u"asLoggedIn", u"asLocked", u"asUnlockedByTouchID", u"asDatabaseCreatedOrReset",
    u"asInstanceAccessDenied"};

// Shared check of the FromOrdinal functions: an ordinal outside 0..count-1, e.g. 23 for
// TObjectType, raises EConvertError with a German message naming the value and the type; anything
// else is cast.
template <typename E> E CheckedOrdinal(int ordinal, int count, const char* what) {
    if (ordinal < 0 || ordinal >= count)
        throw EConvertError(QStringLiteral("Ungültiger Wert %1 für %2.").arg(ordinal).arg(QLatin1String(what)));
    return static_cast<E>(ordinal);
}

} // namespace

// otMeeting has ordinal 3 and yields "Sitzung".
QString ObjectTypeCaption(TObjectType value) { return Lookup(ObjectTypeCaptions, int(value)); }
QString MeetingStateCaption(TMeetingState value) { return Lookup(MeetingStateCaptions, int(value)); }
QString SyncStateCaption(TSyncState value) { return Lookup(SyncStateCaptions, int(value)); }
// A value outside the table gives an empty prefix rather than an exception.
QString StatusTypeLogPrefix(TStatusType value) { return Lookup(StatusTypePrefixes, int(value)); }

// otAgendaItem (4) yields "otAgendaItem".
QString EnumName(TObjectType value) { return Lookup(ObjectTypeNames, int(value)); }
QString EnumName(TMeetingState value) { return Lookup(MeetingStateNames, int(value)); }
QString EnumName(TSyncState value) { return Lookup(SyncStateNames, int(value)); }
QString EnumName(TRefreshType value) { return Lookup(RefreshTypeNames, int(value)); }
QString EnumName(TStatusType value) { return Lookup(StatusTypeNames, int(value)); }
QString EnumName(TStatusTarget value) { return Lookup(StatusTargetNames, int(value)); }
QString EnumName(TListViewOption value) { return Lookup(ListViewOptionNames, int(value)); }
QString EnumName(TGlobalIDMode value) { return Lookup(GlobalIDModeNames, int(value)); }
QString EnumName(TAppState value) { return Lookup(AppStateNames, int(value)); }

// The number is tried first: "3" gives otMeeting, while "23" or "-1" return false without a name
// search. On false, value is left unchanged.
bool ObjectTypeFromText(const QString& text, TObjectType& value) {
    bool isNumber = false;
    const int ordinal = text.toInt(&isNumber);
    if (isNumber) {
        if (ordinal < 0 || ordinal >= ObjectTypeCount)
            return false;
        value = static_cast<TObjectType>(ordinal);
        return true;
    }
    // Exact, case-sensitive comparison against the code names, so "otmeeting" or "Sitzung" are not
    // found.
    for (int i = 0; i < ObjectTypeCount; ++i) {
        if (text == QString::fromUtf16(ObjectTypeNames[static_cast<std::size_t>(i)])) {
            value = static_cast<TObjectType>(i);
            return true;
        }
    }
    return false;
}

// Unlike Lookup, these throw: a stored ordinal out of range is an error rather than empty text.
TObjectType ObjectTypeFromOrdinal(int ordinal) {
    return CheckedOrdinal<TObjectType>(ordinal, ObjectTypeCount, "TObjectType");
}
TMeetingState MeetingStateFromOrdinal(int ordinal) {
    return CheckedOrdinal<TMeetingState>(ordinal, MeetingStateCount, "TMeetingState");
}
TSyncState SyncStateFromOrdinal(int ordinal) {
    return CheckedOrdinal<TSyncState>(ordinal, SyncStateCount, "TSyncState");
}
TGlobalIDMode GlobalIDModeFromOrdinal(int ordinal) {
    return CheckedOrdinal<TGlobalIDMode>(ordinal, GlobalIDModeCount, "TGlobalIDMode");
}

// description is inserted as given into the German message.
EObject_NotFound_Error::EObject_NotFound_Error(const QString& description)
    : Exception(QStringLiteral("Es wurde kein Eintrag %1 in der Datenbank gefunden! Der Eintrag wurde möglicherweise "
                               "während der Synchronisierung gelöscht.")
                    .arg(description)) {}

// The type appears by its caption, e.g. otMeeting as "Sitzung", followed by the ID as given.
EObject_NotFoundByID_Error::EObject_NotFoundByID_Error(TObjectType type, const QString& id)
    : Exception(QStringLiteral("Es wurde kein Eintrag vom Typ %1 mit ID=%2 in der Datenbank gefunden! Der Eintrag "
                               "wurde möglicherweise während der Synchronisierung gelöscht.")
                    .arg(ObjectTypeCaption(type), id)) {}

// Same message form as the not-found error, for a lookup that matched several rows.
EObject_MoreThanOneWithID_Error::EObject_MoreThanOneWithID_Error(TObjectType type, const QString& id)
    : Exception(QStringLiteral("Es wurden mehrere Einträge vom Typ %1 mit ID=%2 in der Datenbank gefunden!")
                    .arg(ObjectTypeCaption(type), id)) {}
