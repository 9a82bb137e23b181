#pragma once
// The shared vocabulary: object kinds, states, message kinds, object identity, the two event signatures,
// the operations views may ask of the main window, the object errors and the shared German texts.
// Every ordinal below is a stored value (database columns, settings): never reorder.

#include "uErrors.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

enum class TObjectType : std::uint8_t {
    otNONE = 0,
    otInstance = 1,
    otClient = 2,
    otMeeting = 3,
    otAgendaItem = 4,
    otWebDocument = 5,
    otMeetingDocument = 6,
    otAgendaItemDocument = 7,
    otUnreadItem = 8,
    otNote = 9,
    otUserDocument = 10,
    otUserFolder = 11,
    otUserDocumentLink = 12,
    otPDFVersion = 13,
    otCommittee = 14,
    otPostbox = 15,
    otWebFolder = 16,
    otFunction = 17,
    otParty = 18,
    otPerson = 19,
    otPersonFunctionLink = 20,
    otPersonPartyLink = 21,
    otPersonCommitteeLink = 22,
};
inline constexpr int ObjectTypeCount = 23;

enum class TMeetingState : std::uint8_t { msEinladung = 0, msNiederschrift = 1, msAbgeschlossen = 2, msAlle = 3 };
inline constexpr int MeetingStateCount = 4;

enum class TSyncState : std::uint8_t { ssNone = 0, ssIncomplete = 1, ssSuccessful = 2, ssUpdateMetaOnly = 3 };
inline constexpr int SyncStateCount = 4;

enum class TRefreshType : std::uint8_t {
    rtAll = 0,
    rtInstanceList = 1,
    rtMeetingList = 2,
    rtWebDocumentList = 3,
    rtUnreadItemList = 4,
    rtNoteList = 5,
    rtBackgroundImage = 6,
    rtNavItems = 7,
    rtUserFolderList = 8,
    rtUserDocumentList = 9,
    rtMeetingDetails = 10,
    rtWebFolderList = 11,
};
inline constexpr int RefreshTypeCount = 12;

enum class TStatusType : std::uint8_t { stInfo = 0, stWarning = 1, stError = 2, stDebug = 3 };
inline constexpr int StatusTypeCount = 4;

enum class TStatusTarget : std::uint8_t {
    sltStatusbar = 0,
    sltLog = 1,
    sltMessageBox = 2,
    sltStatusNotification = 3,
    sltStaticNotification = 4,
    sltCancelStatusNotification = 5,
    sltCancelStaticNotification = 6,
};
inline constexpr int StatusTargetCount = 7;

enum class TListViewOption : std::uint8_t {
    lvoSelectItemOnly = 0,
    lvoDoNotNotifySubscribers = 1,
    lvoHideToolbar = 2,
    lvoEnabledMenu = 3,
};
inline constexpr int ListViewOptionCount = 4;

enum class TGlobalIDMode : std::uint8_t { gimDefaultOnlyTopID = 0, gimOnlyGlobalID = 1, gimBothID = 2 };
inline constexpr int GlobalIDModeCount = 3;

enum class TAppState : std::uint8_t {
    asLoggedOut = 0,
    asLoggedIn = 1,
    asLocked = 2,
    asUnlockedByTouchID = 3,
    asDatabaseCreatedOrReset = 4,
    asInstanceAccessDenied = 5,
};
inline constexpr int AppStateCount = 6;

// A set of enumeration values held as a bit mask in one byte: element with ordinal n is bit n.
template <typename E> class TEnumSet {
public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<E> values) {
        for (E v : values)
            FMask |= Bit(v);
    }
    static constexpr TEnumSet FromMask(std::uint8_t mask) {
        TEnumSet s;
        s.FMask = mask;
        return s;
    }
    constexpr std::uint8_t Mask() const { return FMask; }
    constexpr bool Contains(E v) const { return (FMask & Bit(v)) != 0; }
    constexpr bool IsEmpty() const { return FMask == 0; }
    constexpr TEnumSet& Include(E v) {
        FMask |= Bit(v);
        return *this;
    }
    constexpr TEnumSet& Exclude(E v) {
        FMask &= static_cast<std::uint8_t>(~Bit(v));
        return *this;
    }
    friend constexpr bool operator==(TEnumSet a, TEnumSet b) { return a.FMask == b.FMask; }

private:
    static constexpr std::uint8_t Bit(E v) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(v)); }
    std::uint8_t FMask = 0;
};

using TStatusTargets = TEnumSet<TStatusTarget>;
using TListViewOptions = TEnumSet<TListViewOption>;

// The usual target of core and thread messages, and the quiet one that leaves the status bar alone.
inline constexpr TStatusTargets StatusTargetsDefault = TStatusTargets::FromMask(3);
inline constexpr TStatusTargets StatusTargetsLogOnly = TStatusTargets::FromMask(2);

// Display texts, indexed by ordinal. Every ordinal in range has a text.
QString ObjectTypeCaption(TObjectType value);
QString MeetingStateCaption(TMeetingState value);
QString SyncStateCaption(TSyncState value);
// The prefix of a status log line ("I:", "W:", "E:", "D:").
QString StatusTypeLogPrefix(TStatusType value);

// Names of values as written in code ("otMeeting"), for diagnostic messages.
QString EnumName(TObjectType value);
QString EnumName(TMeetingState value);
QString EnumName(TSyncState value);
QString EnumName(TRefreshType value);
QString EnumName(TStatusType value);
QString EnumName(TStatusTarget value);
QString EnumName(TListViewOption value);
QString EnumName(TGlobalIDMode value);
QString EnumName(TAppState value);

// Parses an object type given by name ("otMeeting") or ordinal ("3"); false when it is neither.
bool ObjectTypeFromText(const QString& text, TObjectType& value);

// Range-checked conversion of stored ordinals; out-of-range values raise EConvertError.
TObjectType ObjectTypeFromOrdinal(int ordinal);
TMeetingState MeetingStateFromOrdinal(int ordinal);
TSyncState SyncStateFromOrdinal(int ordinal);
TGlobalIDMode GlobalIDModeFromOrdinal(int ordinal);

// The identity of an object, optionally with a second (parent or target) object.
// Equal when all four fields are equal; IDs compare exactly (case-sensitive).
struct TBaseObject {
    QString ObjectID;
    TObjectType ObjectType = TObjectType::otNONE;
    QString ObjectID2;
    TObjectType ObjectType2 = TObjectType::otNONE;

    friend bool operator==(const TBaseObject&, const TBaseObject&) = default;
};

// What changed and must be shown again, for which instance (may be empty).
using TRefreshEvent = std::function<void(TRefreshType AObjectType, const QString& AInstanceID)>;
// A status message with its severity and targets.
using TStatusEvent = std::function<void(const QString& AMessage, TStatusType AStatusType, TStatusTargets ALogTo)>;
// The application state changed; the receiver reads the new state from the core.
using TNotifyEvent = std::function<void()>;

// The operations frames and secondary forms may ask of the main window without knowing its class.
class IAppFormActions {
public:
    virtual ~IAppFormActions() = default;
    virtual void GoBack() = 0;
    virtual void HidePleaseWait() = 0;
    virtual void Refresh(TRefreshType ARefreshType) = 0;
    virtual void RefreshResetOnly(TRefreshType ARefreshType) = 0;
    virtual void ShowPleaseWait() = 0;
    virtual bool ShowObjectIfExists(const QString& AObjectID, TObjectType AObjectType, bool ARefreshBaseObjects,
                                    bool ARefreshDetails) = 0;
    virtual void Status(const QString& AMessage, TStatusType AStatusType, TStatusTargets ALogTo) = 0;
};

// A lookup by a composite description ("PDFVersion:<type>:<id>") found nothing.
class EObject_NotFound_Error : public Exception {
public:
    explicit EObject_NotFound_Error(const QString& description);
};

// A lookup by type and ID returned no row. Callers that can live with a vanished object catch this one.
class EObject_NotFoundByID_Error : public Exception {
public:
    EObject_NotFoundByID_Error(TObjectType type, const QString& id);
};

// A lookup by type and ID returned more than one row.
class EObject_MoreThanOneWithID_Error : public Exception {
public:
    EObject_MoreThanOneWithID_Error(TObjectType type, const QString& id);
};

// Shared user-interface texts, exactly as shown.
namespace Texts {
inline const QString WebDokumente = QStringLiteral("Web-Dokumente");
inline const QString WebOrdner = QStringLiteral("Web-Ordner");
inline const QString Hilfe = QStringLiteral("Hilfe");
inline const QString Impressum = QStringLiteral("Impressum");
inline const QString Sitzung = QStringLiteral("Sitzung");
inline const QString Sitzungen = QStringLiteral("Sitzungen");
inline const QString Notiz = QStringLiteral("Notiz");
inline const QString Notizen = QStringLiteral("Notizen");
inline const QString Datenschutz = QStringLiteral("Datenschutz");
inline const QString Einstellungen = QStringLiteral("Einstellungen");
inline const QString InstanzEinstellungen = QStringLiteral("Instanz-Einstellungen");
inline const QString Suche = QStringLiteral("Suche");
inline const QString Start = QStringLiteral("Start");
inline const QString Startseite = QStringLiteral("Startseite");
inline const QString UngeleseneEintraege = QStringLiteral("Ungelesene Einträge");
inline const QString Loeschen = QStringLiteral("Löschen");
inline const QString BenutzerDokument = QStringLiteral("Benutzer-Dokument");
inline const QString BenutzerDokumente = QStringLiteral("Benutzer-Dokumente");
inline const QString Kategorie = QStringLiteral("Kategorie");
inline const QString Kategorien = QStringLiteral("Kategorien");
inline const QString BenutzerDokumentLink = QStringLiteral("Benutzer-Dokument-Link");
inline const QString BenutzerDokumentLinks = QStringLiteral("Benutzer-Dokument-Links");
inline const QString Synchronisierung = QStringLiteral("Synchronisierung");
inline const QString SynchronisierungStarten = QStringLiteral("Synchronisierung starten");
inline const QString SynchronisierungAbbrechen = QStringLiteral("Synchronisierung abbrechen");
inline const QString PDFVersion = QStringLiteral("PDF-Version (Kommentierung)");
inline const QString PDFVersionen = QStringLiteral("PDF-Versionen (Kommentierungen)");
inline const QString Stammdaten = QStringLiteral("Stammdaten");
inline const QString Betriebssystem = QStringLiteral("Betriebssystem");
inline const QString PlattformArchitektur = QStringLiteral("Plattform-Architektur");
inline const QString AppVersion = QStringLiteral("App-Version");
inline const QString LetzteUpdatePruefung = QStringLiteral("Letzte Update-Prüfung");
inline const QString KompatibleRISWebVersionen = QStringLiteral("Kompatible RIS-Web-Versionen");
inline const QString VerwendetesBildmaterial = QStringLiteral("Verwendetes Bildmaterial");
inline const QString Geraeteinformationen = QStringLiteral("Geräteinformationen");
inline const QString LoginPrefix = QStringLiteral("Login: ");

// Status-line formats when an object is opened: ID, name (meetings: ID, name, date).
inline const QString StatusDokument = QStringLiteral("Dokument: [%1] %2");
inline const QString StatusTOP = QStringLiteral("TOP: [%1] %2");
inline const QString StatusTOPDokument = QStringLiteral("TOP-Dokument: [%1] %2");
inline const QString StatusSitzung = QStringLiteral("Sitzung: [%1] %2 %3");
inline const QString StatusSitzungsdokument = QStringLiteral("Sitzungsdokument: [%1] %2");
inline const QString StatusBenutzerDokument = QStringLiteral("Benutzer-Dokument: [%1] %2");

// Messages; "%1" marks the inserted value.
inline const QString DateiNichtVorhanden = QStringLiteral("Datei \"%1\" nicht vorhanden.");
inline const QString EinstellungNichtUnterstuetzt =
    QStringLiteral("Diese Einstellung wird unter Windows aktuell nicht unterstützt.");
inline const QString EinstellungenSpeichernFrage = QStringLiteral("Sollen die Einstellungen gespeichert werden?");
inline const QString KeineGueltigeURL = QStringLiteral("\"%1\" ist keine gültige URL.");
inline const QString NotizObjektNichtGefunden = QStringLiteral(
    "Das Objekt zu dieser Notiz wurde nicht in der Datenbank gefunden! Der Eintrag wurde möglicherweise während "
    "der Synchronisierung gelöscht. Sie können die Notiz weiterhin bearbeiten.");
inline const QString KeineGremienGefunden =
    QStringLiteral("Keine Gremien gefunden. Bitte eine Synchronierung durchführen.");
inline const QString InstanzEinstellungenGespeichert = QStringLiteral("Einstellungen der Instanz gespeichert.");
inline const QString EinstellungenGespeichert = QStringLiteral("Einstellungen gespeichert.");
inline const QString EinstellungenWerdenGespeichert = QStringLiteral("Einstellungen werden gespeichert...");
inline const QString LoginBitteWarten = QStringLiteral("Login... bitte warten...");
inline const QString SynchronisierungszeitraumAbgelaufen = QStringLiteral("Synchronisierungszeitraum abgelaufen");
inline const QString KennwortNichtGeaendert = QStringLiteral("Das Kennwort wurde NICHT geändert.");
inline const QString KennwortZuruecksetzenFrage = QStringLiteral(
    "ACHTUNG: Aus Sicherheitsgründen werden beim Zurücksetzen des RIS-Kennwortes ALLE heruntergeladenen RIS-Daten "
    "inklusive Notizen sowie RIS-Zugangsdaten gelöscht! \r\n\r\nWenn Sie nur das Anmeldekennwort ohne Löschen der "
    "Daten ändern möchten, melden Sie sich an und ändern Sie das Kennwort dort.\r\n\r\nWollen Sie wirklich "
    "fortsetzen?");
inline const QString InstanzInhalteLoeschenFrage = QStringLiteral(
    "Sollen alle heruntergeladenen Inhalte der Instanz gelöscht werden? Eigene Daten wie Notizen oder "
    "Benutzer-Dokumente werden nicht gelöscht!\r\n\r\nDieser Vorgang kann nicht rückgängig gemacht werden!");
inline const QString InstanzLoeschenFrage = QStringLiteral(
    "Soll die komplette Instanz mit ALLEN Daten (inklusive Notizen und Benutzer-Dokumenten) wirklich gelöscht "
    "werden?\r\n\r\nDieser Vorgang kann nicht rückgängig gemacht werden!");
inline const QString NeuSynchronisierenFrage = QStringLiteral(
    "Sollen alle Daten der Instanz neu synchronisiert werden? Alle vorhandenen Daten bleiben erhalten, werden bei "
    "der nächsten Synchronisierung aber neu heruntergeladen.");
inline const QString InstanzZugriffGesperrt = QStringLiteral(
    "Mindestens eine RIS-Instanz konnte nicht im erforderlichen Synchronisierungszeitraum abgeglichen werden. "
    "\r\nEs wird jetzt versucht, die Instanz zu synchronisieren.\r\nÜberprüfen Sie ggf. die Einstellungen für die "
    "RIS-Instanzen.\r\n\r\nSolange keine Synchronisierung durchgeführt werden kann, wird der Zugriff auf die Daten "
    "der RIS-Instanz gesperrt!");
inline const QString SuchindizierungUnvollstaendig = QStringLiteral(
    "Die Suchindizierung der Inhalte ist noch nicht vollständig abgeschlossen. Neu heruntergeladene Dateien werden "
    "möglicherweise über die Suchfunktion noch nicht gefunden. Die Indizierung wird automatisch nach dem Anmelden "
    "und nach einer erfolgreichen Synchronisierung gestartet.");
inline const QString WarnungenAufgetreten =
    QStringLiteral("Es sind Warnungen aufgetreten. Für weitere Details überprüfen Sie bitte das Protokoll unter den "
                   "Einstellungen.");
inline const QString FehlerAufgetreten = QStringLiteral(
    "Es sind Fehler aufgetreten. Für weitere Details überprüfen Sie bitte das Protokoll unter den Einstellungen.");
} // namespace Texts
