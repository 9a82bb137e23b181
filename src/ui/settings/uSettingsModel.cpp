/*
 * Describes the general settings rows as a table and keeps a working copy of the settings while
 * the dialog edits them. Ref links each field to its place in a settings record, and Value and
 * SetValue read and write through that link. SetValue clamps numbers to their row's range and
 * records two change flags. Load must be called before editing, because it sets the working copy
 * and clears the flags. SaveSettings and SaveProxySettings copy the working values into the core's
 * settings only when the dialog asks.
 */
#include "uSettingsModel.h"

#include "uBaseSystem.h"
#include "uErrors.h"
#include "uPleaseWait.h"

#include <QDate>

namespace {

using C = TSettingControl;
using F = TSettingField;

// A header row has no field and a range of 0 to 0, so GeneralSettingRow never returns it for a
// real field.
TSettingRow Header(const QString& ACaption) { return {ACaption, QString(), C::Header, F::None, F::None, 0, 0}; }

// Display order of the general tab. Rows that leave out SecondField, Min or Max get None, 0 and 0.
// The range is only used for the int field of Number rows and for the SecondField of
// SwitchAndNumber rows. The three date sections are each a relative switch followed by two month
// rows and two date rows; RelativeSwitchOf and RowVisible depend on that pairing.
const QList<TSettingRow> Rows = {
    Header(QStringLiteral("Synchronisierung Allgemein")),
    {QStringLiteral("Synchronisierung beim Anmelden"),
     QStringLiteral("Nach dem Anmelden wird automatisch eine Synchronisierung gestartet"), C::Switch, F::SyncOnLogin},
    // At least one minute: an interval of 0 would start synchronisations back to back.
    {QStringLiteral("Regelmäßige Synchronisierung alle x Minuten"),
     QStringLiteral("Führt alle x Minuten eine Synchronisierung durch"), C::SwitchAndNumber, F::SyncIntervalEnabled,
     F::SyncInterval, 1, 1440},
    {QStringLiteral("Herunterladen von Daten auch über Mobilfunkverbindungen"),
     QStringLiteral("Daten auch herunterladen, wenn kein WLAN verfügbar ist. Kann zusätzliche Kosten verursachen!"),
     C::Switch, F::SyncWithoutWifi},

    Header(QStringLiteral("Synchronisierungseinstellungen Sitzungen")),
    {QStringLiteral("Relative Werte für den Synchronisierungszeitraum"),
     QStringLiteral("Relativ geht vom aktuellen Datum aus, Absolut sind feste Datumswerte"), C::Switch,
     F::MeetingsRelative},
    {QStringLiteral("Anzahl Monate in Vergangenheit"),
     QStringLiteral("Wie viele vergangene Sitzungen synchronisiert werden sollen"), C::Number, F::MeetingsMonthsPast,
     F::None, 0, 999},
    {QStringLiteral("Anzahl Monate in Zukunft"),
     QStringLiteral("Wie viele zukünftige Sitzungen synchronisiert werden sollen"), C::Number, F::MeetingsMonthsFuture,
     F::None, 0, 999},
    {QStringLiteral("Datum Synchronisierungs-Beginn"),
     QStringLiteral("Startdatum, ab welchem Zeitpunkt Sitzungen synchronisiert werden sollen"), C::Date,
     F::MeetingsFrom},
    {QStringLiteral("Datum Synchronisierungs-Ende"),
     QStringLiteral("Enddatum, bis zu welchem Zeitpunkt Sitzungen synchronisiert werden sollen"), C::Date,
     F::MeetingsUntil},

    Header(QStringLiteral("Synchronisierungseinstellungen Web-Dokumente")),
    {QStringLiteral("Relative Werte für den Synchronisierungszeitraum"),
     QStringLiteral("Relativ geht vom aktuellen Datum aus, Absolut sind feste Datumswerte"), C::Switch,
     F::DocsRelative},
    {QStringLiteral("Anzahl Monate in Vergangenheit"),
     QStringLiteral("Wie viele Monate in die Vergangenheit Dokumente synchronisiert werden sollen"), C::Number,
     F::DocsMonthsPast, F::None, 0, 999},
    {QStringLiteral("Anzahl Monate in Zukunft"),
     QStringLiteral("Wie viele Monate in die Zukunft Dokumente synchronisiert werden sollen"), C::Number,
     F::DocsMonthsFuture, F::None, 0, 999},
    {QStringLiteral("Datum Synchronisierungs-Beginn"),
     QStringLiteral("Startdatum, ab welchem Zeitpunkt Dokumente synchronisiert werden sollen"), C::Date, F::DocsFrom},
    {QStringLiteral("Datum Synchronisierungs-Ende"),
     QStringLiteral("Enddatum, bis zu welchem Zeitpunkt Dokumente synchronisiert werden sollen"), C::Date,
     F::DocsUntil},

    Header(QStringLiteral("App-Verhalten")),
    {QStringLiteral("Im Hintergrund nach x Minuten sperren"),
     QStringLiteral("Sperrt die App nach der angegebenen Anzahl Minuten automatisch"), C::Number, F::LockAppTimeout,
     F::None, 1, 60},
    {QStringLiteral("Touch-ID zum Entsperren verwenden"),
     QStringLiteral("Wenn die App aus dem Hintergrund geholt wird, Touch-ID zum Entsperren verwenden"), C::Switch,
     F::UseTouchID},
    {QStringLiteral("Synchronisiertes Hintergrundbild anzeigen"),
     QStringLiteral("Zeigt das von der Gemeinde bereitgestellte Hintergrundbild in der App an"), C::Switch,
     F::ShowSynchronizedBackground},

    Header(QStringLiteral("Anzeigeeinstellungen für aktuelle Sitzungen")),
    {QStringLiteral("Anzahl Tage in Vergangenheit"),
     QStringLiteral("Wie viele Tage in die Vergangenheit sollen Sitzungen auf der Startseite aufgelistet werden"),
     C::Number, F::ShowMeetingsDaysPast, F::None, 1, 120},
    {QStringLiteral("Anzahl Tage in Zukunft"),
     QStringLiteral("Wie viele Tage in die Zukunft sollen Sitzungen auf der Startseite aufgelistet werden"), C::Number,
     F::ShowMeetingsDaysFuture, F::None, 1, 120},

    Header(QStringLiteral("Proxy-Einstellungen")),
    {QStringLiteral("Proxy verwenden"), QStringLiteral("Wird ein Proxy-Server für den Internetzugang verwendet"),
     C::SwitchAndButton, F::ProxyEnabled},
    {QStringLiteral("Proxy-Server"), QStringLiteral("Adresse des Proxy-Servers"), C::Text, F::ProxyURL},
    {QStringLiteral("Proxy-Port"), QStringLiteral("Port des Proxy-Servers"), C::Number, F::ProxyPort, F::None, 0,
     999999},
    {QStringLiteral("Proxy-Benutzername"), QStringLiteral("Benutzername, falls benötigt"), C::Text, F::ProxyUsername},
    {QStringLiteral("Proxy-Passwort"), QStringLiteral("Passwort, falls benötigt"), C::Password, F::ProxyPassword},
};

// The field's place in a settings record.
struct TFieldRef {
    // For each field except None, Ref sets exactly one of these four pointers. Value and SetValue
    // test them in the order Bool, Int, Date, then Text.
    bool* Bool = nullptr;
    int* Int = nullptr;
    TDateTime* Date = nullptr;
    QString* Text = nullptr;
};

// Brace initialisation fills the members in order, so the number of leading nullptr entries picks
// the member type: none for bool, one for int, two for a date and three for text. The pointers
// point into S, so they are only valid while that record lives.
TFieldRef Ref(TSettings& S, TSettingField AField) {
    TSyncSettings& sync = S.Sync;
    switch (AField) {
    case F::SyncOnLogin:
        return {&sync.OnLogin};
    case F::SyncIntervalEnabled:
        return {&sync.IntervalEnabled};
    case F::SyncInterval:
        return {nullptr, &sync.Interval};
    case F::SyncWithoutWifi:
        return {&sync.WithoutWifi};
    case F::MeetingsRelative:
        return {&sync.MeetingsDateRange.ByRelativeTimerange};
    case F::MeetingsMonthsPast:
        return {nullptr, &sync.MeetingsDateRange.MonthsPast};
    case F::MeetingsMonthsFuture:
        return {nullptr, &sync.MeetingsDateRange.MonthsFuture};
    case F::MeetingsFrom:
        return {nullptr, nullptr, &sync.MeetingsDateRange.DtFrom};
    case F::MeetingsUntil:
        return {nullptr, nullptr, &sync.MeetingsDateRange.DtUntil};
    case F::DocsRelative:
        return {&sync.DocsDateRange.ByRelativeTimerange};
    case F::DocsMonthsPast:
        return {nullptr, &sync.DocsDateRange.MonthsPast};
    case F::DocsMonthsFuture:
        return {nullptr, &sync.DocsDateRange.MonthsFuture};
    case F::DocsFrom:
        return {nullptr, nullptr, &sync.DocsDateRange.DtFrom};
    case F::DocsUntil:
        return {nullptr, nullptr, &sync.DocsDateRange.DtUntil};
    case F::LockAppTimeout:
        return {nullptr, &S.LockAppTimeout};
    case F::UseTouchID:
        return {&S.UseTouchID};
    case F::ShowSynchronizedBackground:
        return {&S.ShowSynchronizedBackground};
    case F::ShowMeetingsDaysPast:
        return {nullptr, &S.ShowMeetingsDaysPast};
    case F::ShowMeetingsDaysFuture:
        return {nullptr, &S.ShowMeetingsDaysFuture};
    case F::ProxyEnabled:
        return {&S.Proxy.Enabled};
    case F::ProxyURL:
        return {nullptr, nullptr, nullptr, &S.Proxy.URL};
    case F::ProxyPort:
        return {nullptr, &S.Proxy.Port};
    case F::ProxyUsername:
        return {nullptr, nullptr, nullptr, &S.Proxy.Username};
    case F::ProxyPassword:
        return {nullptr, nullptr, nullptr, &S.Proxy.Password};
    case F::None:
        break;
    }
    // Only None, or a value outside the enum, reaches this point. An empty TFieldRef comes back
    // after the assertion.
    TAVOLIND_ASSERT(false, QStringLiteral("TSettingsModel: Feld %1 unbekannt").arg(int(AField)));
    return {};
}

// Maps each month field and date field to the switch of its own section. Every other field,
// including the switches themselves, gets None.
TSettingField RelativeSwitchOf(TSettingField AField) {
    switch (AField) {
    case F::MeetingsMonthsPast:
    case F::MeetingsMonthsFuture:
    case F::MeetingsFrom:
    case F::MeetingsUntil:
        return F::MeetingsRelative;
    case F::DocsMonthsPast:
    case F::DocsMonthsFuture:
    case F::DocsFrom:
    case F::DocsUntil:
        return F::DocsRelative;
    default:
        return F::None;
    }
}

// The whole Proxy record is copied, including the Enabled switch.
void CopyProxy(const TSettings& AFrom, TSettings& ATo) { ATo.Proxy = AFrom.Proxy; }

} // namespace

const QList<TSettingRow>& GeneralSettingRows() { return Rows; }

// None is rejected first, because header rows carry None as both fields and would otherwise match.
// A SwitchAndNumber row is found by its second field too, which is how SyncInterval gets its 1 to
// 1440 range.
const TSettingRow& GeneralSettingRow(TSettingField AField) {
    for (const TSettingRow& row : Rows)
        if (AField != F::None && (row.Field == AField || row.SecondField == AField))
            return row;
    TAVOLIND_ASSERT(false, QStringLiteral("GeneralSettingRow: Feld %1 unbekannt").arg(int(AField)));
    return Rows.front();
}

void TSettingsModel::Load(const TSettings& ASettings, bool ASupportsLocalAuthentication) {
    // Every later edit changes this copy. The core's settings stay untouched until SaveSettings or
    // SaveProxySettings.
    FValues = ASettings;
    FSupportsLocalAuthentication = ASupportsLocalAuthentication;
    // Without local authentication the switch is forced off here. A later SaveSettings therefore
    // stores false for UseTouchID.
    if (!ASupportsLocalAuthentication)
        FValues.UseTouchID = false;
    ClearDataChanged();
}

QVariant TSettingsModel::Value(TSettingField AField) const {
    // Ref needs a non-const record to hand out pointers. This function only reads through them.
    const TFieldRef ref = Ref(const_cast<TSettings&>(FValues), AField);
    if (ref.Bool)
        return *ref.Bool;
    if (ref.Int)
        return *ref.Int;
    if (ref.Date)
        return ref.Date->IsEmpty() ? QDate() : ref.Date->Date();
    return *ref.Text;
}

TSettingsModel::TChange TSettingsModel::SetValue(TSettingField AField, const QVariant& AValue, bool ADialogVisible,
                                                 QString* ARefusal) {
    const TFieldRef ref = Ref(FValues, AField);
    // Only switching the mobile-data setting off while the dialog is visible is refused. Switching
    // it on, or any change while the dialog is hidden, goes through. The stored value is not
    // touched before returning.
    if (AField == F::SyncWithoutWifi && ADialogVisible && !AValue.toBool()) {
        if (ARefusal)
            *ARefusal = Texts::EinstellungNichtUnterstuetzt;
        return TChange::Refused;
    }
    bool changed = false;
    if (ref.Bool) {
        changed = *ref.Bool != AValue.toBool();
        *ref.Bool = AValue.toBool();
    } else if (ref.Int) {
        // Clamped to the row's range before comparing. A sync interval of 0 becomes 1, and a lock
        // timeout of 90 becomes 60. If the value was already at that limit, the result is
        // Unchanged.
        const TSettingRow& row = GeneralSettingRow(AField);
        const int value = qBound(row.Min, AValue.toInt(), row.Max);
        changed = *ref.Int != value;
        *ref.Int = value;
    } else if (ref.Date) {
        const QDate date = AValue.toDate();
        // A date keeps only its day; the time of day is not part of the encoded value.
        const TDateTime value =
            date.isValid() ? TDateTime::EncodeDate(date.year(), date.month(), date.day()) : TDateTime();
        changed = *ref.Date != value;
        *ref.Date = value;
    } else {
        changed = *ref.Text != AValue.toString();
        *ref.Text = AValue.toString();
    }
    // Writing an equal value sets no flag, so GetDataChanged stays false when the user only
    // reselects what was loaded.
    if (!changed)
        return TChange::Unchanged;
    // The two day counts only affect the start page's meeting list. SaveSettings uses this
    // separate flag to refresh that list.
    if (AField == F::ShowMeetingsDaysPast || AField == F::ShowMeetingsDaysFuture)
        FShowMeetingDayChanged = true;
    else
        FDataChanged = true;
    return TChange::Accepted;
}

bool TSettingsModel::RowVisible(const TSettingRow& ARow) const {
    // Checked first, because UseTouchID belongs to no relative section and would otherwise always
    // be visible.
    if (ARow.Field == F::UseTouchID)
        return FSupportsLocalAuthentication;
    const TSettingField relative = RelativeSwitchOf(ARow.Field);
    if (relative == F::None)
        return true;
    // Month rows use the Number control and date rows use the Date control. With the meetings
    // switch on, the two month rows show and both date rows hide; with it off, the reverse.
    const bool isMonthRow = ARow.Control == C::Number;
    return Value(relative).toBool() == isMonthRow;
}

void TSettingsModel::ClearDataChanged() {
    FDataChanged = false;
    FShowMeetingDayChanged = false;
}

void TSettingsModel::ClearPasswordFields() {
    // Only the credentials are emptied. The proxy address, port and switch stay in the working
    // copy.
    FValues.Proxy.Username.clear();
    FValues.Proxy.Password.clear();
}

void TSettingsModel::SaveProxySettings(TBaseSystem& ACore) const { CopyProxy(FValues, ACore.MutableSettings()); }

void TSettingsModel::SaveSettings(TBaseSystem& ACore, IAppFormActions& AActions) const {
    // The first status goes to the status bar only. The final report after the busy indicator ends
    // uses the default targets.
    AActions.Status(Texts::EinstellungenWerdenGespeichert, TStatusType::stInfo, {TStatusTarget::sltStatusbar});
    {
        TPleaseWait wait(AActions);
        TSettings& core = ACore.MutableSettings();
        // The fields are copied one by one. Any setting not listed here, or not covered by
        // SaveProxySettings, stays as it was in the core.
        core.Sync.MeetingsDateRange = FValues.Sync.MeetingsDateRange;
        core.Sync.DocsDateRange = FValues.Sync.DocsDateRange;
        core.ShowMeetingsDaysPast = FValues.ShowMeetingsDaysPast;
        core.ShowMeetingsDaysFuture = FValues.ShowMeetingsDaysFuture;
        core.Sync.IntervalEnabled = FValues.Sync.IntervalEnabled;
        core.Sync.Interval = FValues.Sync.Interval;
        core.Sync.OnLogin = FValues.Sync.OnLogin;
        core.Sync.WithoutWifi = FValues.Sync.WithoutWifi;
        core.LockAppTimeout = FValues.LockAppTimeout;
        core.ShowSynchronizedBackground = FValues.ShowSynchronizedBackground;
        core.UseTouchID = FValues.UseTouchID;
        SaveProxySettings(ACore);
        // The meeting list is refreshed before the settings are stored, and the full refresh comes
        // after. Both run while the busy indicator is shown.
        if (FShowMeetingDayChanged)
            AActions.Refresh(TRefreshType::rtMeetingList);
        ACore.SaveGlobalSettings();
        AActions.Refresh(TRefreshType::rtAll);
    }
    AActions.Status(Texts::EinstellungenGespeichert, TStatusType::stInfo, StatusTargetsDefault);
}

TConnectionTestResult TSettingsModel::TestProxyConnection(TBaseSystem& ACore, IAppFormActions& AActions) const {
    TPleaseWait wait(AActions);
    // The on-screen proxy values are copied into the core first, so the test uses them even before
    // the settings are saved. They remain in the core's settings afterwards.
    SaveProxySettings(ACore);
    try {
        ACore.TestProxyConnection();
    } catch (const std::exception& e) {
        return {false, QStringLiteral("Fehler: %1\n\n%2").arg(ExceptionText(e), SettingTexts::ProxyErrorHint)};
    }
    return {true, SettingTexts::ConnectionOk};
}
