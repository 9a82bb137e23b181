#pragma once
// The instance dialog without its widgets: the instance being edited, which fields may change, change
// tracking, the address rules, the checks before a connection test or saving, and the texts of the
// instance rows of the settings dialog.
// Thread: the user-interface thread. Errors: none.

#include "uDataObjects.h"
#include "uDateTime.h"
#include "uInstanceKind.h"
#include "uInstanceURL.h"

#include <QString>

#include <optional>

// An instance as the settings dialog lists it: the record, the text of its last synchronisation (empty
// when never synchronised) and the server user ID stored for it.
struct TInstanceData {
    TInstance Instance;
    QString ResyncTime;
    QString UserID;
    TInstanceKind Kind = TInstanceKind::ikRIS;
    QString OParlBody = {}; // the chosen body's id URL of an OParl instance
};

namespace InstanceTexts {
inline const QString ListHeader = QStringLiteral("Instanzen");
inline const QString NewInstanceRow = QStringLiteral("<< Neue Instanz >>");
inline const QString SyncDisabledSuffix = QStringLiteral(" [Sync Deaktiviert]");
inline const QString PasswordsDiffer = QStringLiteral("Die Kennwörter stimmen nicht überein.");
inline const QString ServerKindCaption = QStringLiteral("Serverart");
inline const QString BodyCaption = QStringLiteral("Körperschaft");
inline const QString OParlNoBody = QStringLiteral("Bitte geben Sie die Körperschaft an (id-URL, Kurzname oder Name).");
inline const QString ConnectionErrorHint =
    QStringLiteral("Prüfen Sie die Verbindungsdaten und ggf. die Proxy-Einstellungen");
} // namespace InstanceTexts

// "dd.mm.yyyy hh:nn" of the last synchronisation; empty for dates up to 1 January 1950 (never synchronised).
QString InstanceResyncTimeText(TDateTime ALastSync);
// Row text: the name, with " [Sync Deaktiviert]" when synchronisation is off.
QString InstanceRowText(const TInstanceData& AData);
// Row detail: login, address and, once synchronised, the last synchronisation.
QString InstanceRowDetail(const TInstanceData& AData);

class TSettingInstanceModel {
public:
    enum class TField { ID, Name, URL, Username, Password, Password2, Body };

    // The outcome of a check before a connection test or saving: the field at fault and the error to show;
    // no field when the check passed.
    struct TCheck {
        std::optional<TField> Field;
        QString Message;
        bool Passed() const { return !Field; }
    };

    // With data: its fields, the password in both password fields; URL and user name read-only when the
    // instance was synchronised and no server user ID is stored. Without (a new instance): the default
    // name and synchronisation on. Clears the change flag.
    void InitData(const TInstanceData* AData);

    QString Field(TField AField) const;
    // Sets a field; a different text sets the change flag. The ID and read-only fields are not changed.
    void SetField(TField AField, const QString& AText);
    // The address while typing: normalised (see NormalizeInstanceURL); returns text and caret to show.
    TNormalizedURL EditURL(const QString& AText, int ACaret);
    // The address when its field is left: completed (see CompleteInstanceURL).
    void LeaveURL();

    bool URLAndUsernameReadOnly() const { return FReadOnly; }
    // "RIS" or "OParl": an OParl instance has the endpoint URL and a body instead of user name and password.
    // The kind of a synchronised instance stays as it is.
    TInstanceKind Kind() const { return FKind; }
    void SetKind(TInstanceKind AKind);
    bool KindReadOnly() const { return FReadOnly; }
    // The address is shown in red: it is editable and not valid.
    bool URLShownInvalid() const;
    bool GetInstanceExists() const { return !FID.isEmpty(); }
    bool GetDataChanged() const { return FDataChanged; }
    bool SyncEnabled() const { return FSyncEnabled; }
    QString UserID() const { return FUserID; }
    QString LastSync() const { return FLastSync; }
    // The destructive actions need a stored instance and no running synchronisation.
    bool InstanceActionsEnabled(bool ASyncThreadRunning) const { return GetInstanceExists() && !ASyncThreadRunning; }

    // Before a connection test: normalise and complete the address; the field at fault (an invalid
    // address, then differing passwords at the confirmation field) with its error, or passed.
    TCheck CheckBeforeTest();
    // Before saving: the same, but an empty address may be saved.
    TCheck CheckBeforeSave();
    // The record from the fields (the password from the first password field; none for OParl).
    TInstance BuildInstance() const;
    // Empties both password fields (the dialog is closing).
    void ClearPasswordFields();

private:
    TCheck Check(bool AAllowEmptyURL);

    QString FID, FName, FURL, FUsername, FPassword, FPassword2, FBody;
    TInstanceKind FKind = TInstanceKind::ikRIS;
    QString FLastSync;
    QString FUserID;
    bool FSyncEnabled = true;
    bool FReadOnly = false;
    bool FDataChanged = false;
};
