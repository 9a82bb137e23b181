#pragma once
// The general settings of the settings dialog without the widgets: the rows with their captions, details,
// controls and ranges, the values being edited, the change flags, which rows are visible, the refused
// mobile-data switch, and saving into the core.
// Thread: the user-interface thread. Errors: the core's (EBaseSystem, database errors) from Save.

#include "uConsts.h"
#include "uSettings.h"

#include <QList>
#include <QString>
#include <QVariant>

class TBaseSystem;

enum class TSettingControl : std::uint8_t {
    Header,          // a group caption
    Switch,          // bool
    Number,          // int in [Min, Max]
    SwitchAndNumber, // bool Field and int SecondField in [Min, Max]
    SwitchAndButton, // bool Field and the proxy test button
    Date,            // QDate
    Text,            // QString
    Password,        // QString, masked
};

enum class TSettingField : std::uint8_t {
    None,
    SyncOnLogin,
    SyncIntervalEnabled,
    SyncInterval,
    SyncWithoutWifi,
    MeetingsRelative,
    MeetingsMonthsPast,
    MeetingsMonthsFuture,
    MeetingsFrom,
    MeetingsUntil,
    DocsRelative,
    DocsMonthsPast,
    DocsMonthsFuture,
    DocsFrom,
    DocsUntil,
    LockAppTimeout,
    UseTouchID,
    ShowSynchronizedBackground,
    ShowMeetingsDaysPast,
    ShowMeetingsDaysFuture,
    ProxyEnabled,
    ProxyURL,
    ProxyPort,
    ProxyUsername,
    ProxyPassword,
};

struct TSettingRow {
    QString Caption;
    QString Detail;
    TSettingControl Control = TSettingControl::Header;
    TSettingField Field = TSettingField::None;
    TSettingField SecondField = TSettingField::None;
    int Min = 0;
    int Max = 0;
};

// The rows of the general tab in display order.
const QList<TSettingRow>& GeneralSettingRows();
// The row that holds the field (as first or second field); EAssertionFailed for an unknown field.
const TSettingRow& GeneralSettingRow(TSettingField AField);

namespace SettingTexts {
inline const QString ProxyTest = QStringLiteral("Proxy-Verbindung testen");
inline const QString ConnectionOk = QStringLiteral("Verbindung erfolgreich.");
inline const QString ProxyErrorHint = QStringLiteral("Prüfen Sie die Proxy-Einstellungen");
} // namespace SettingTexts

// The answer of a connection test: OK with "Verbindung erfolgreich.", or the error text to show.
struct TConnectionTestResult {
    bool Ok = false;
    QString Message;
};

class TSettingsModel {
public:
    enum class TChange { Accepted, Unchanged, Refused };

    // Takes the core's values and clears the change flags. Without local authentication (the desktop) the
    // Touch-ID switch is off and its row hidden.
    void Load(const TSettings& ASettings, bool ASupportsLocalAuthentication);
    const TSettings& Values() const { return FValues; }

    // bool for switches, int for numbers, QDate for dates, QString for texts.
    QVariant Value(TSettingField AField) const;
    // Numbers are clamped to their row's range. Switching the mobile-data switch off while the dialog is
    // visible is refused (ARefusal receives the information to show; the value stays on). A change sets
    // the day-count flag for the two day counts and the data flag for every other field.
    TChange SetValue(TSettingField AField, const QVariant& AValue, bool ADialogVisible, QString* ARefusal = nullptr);

    // Month rows show while their section is relative, date rows while it is absolute; the Touch-ID row
    // only with local authentication.
    bool RowVisible(const TSettingRow& ARow) const;

    bool GetDataChanged() const { return FDataChanged || FShowMeetingDayChanged; }
    bool ShowMeetingDayChanged() const { return FShowMeetingDayChanged; }
    void ClearDataChanged();
    // Empties the proxy user name and password (the dialog is closing).
    void ClearPasswordFields();

    // The five proxy values into the core's settings, not stored (before a proxy or connection test).
    void SaveProxySettings(TBaseSystem& ACore) const;
    // Copies every edited value into the core's settings, refreshes the views, stores the settings
    // (which re-arms the synchronisation timer) and reports it; busy indicator around the work.
    void SaveSettings(TBaseSystem& ACore, IAppFormActions& AActions) const;
    // The proxy values on screen through the core's proxy test; busy indicator around the work.
    TConnectionTestResult TestProxyConnection(TBaseSystem& ACore, IAppFormActions& AActions) const;

private:
    TSettings FValues;
    bool FSupportsLocalAuthentication = false;
    bool FDataChanged = false;
    bool FShowMeetingDayChanged = false;
};
