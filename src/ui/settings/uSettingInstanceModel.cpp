/*
 * Holds the instance dialog's state without widgets and builds the texts of the instance rows.
 * InitData resets the model and fills it from one instance. SetField, SetKind and EditURL change
 * it and set the change flag, and all of them respect the read-only state. Check normalises the
 * address before validating it. BuildInstance then produces the record that is saved. RIS and
 * OParl instances follow different address rules: RIS addresses are normalised and completed,
 * while OParl addresses are only trimmed and checked by the OParl client.
 */
#include "uSettingInstanceModel.h"

#include "dOParlClient.h"
#include "uBaseSystem.h"
#include "uSupport.h"

QString InstanceResyncTimeText(TDateTime ALastSync) {
    // The comparison includes the boundary, so a date of exactly 1 January 1950 also yields an
    // empty text.
    if (ALastSync <= TDateTime::EncodeDate(1950, 1, 1))
        return QString();
    return FormatDateTimeText(false, ALastSync);
}

QString InstanceRowText(const TInstanceData& AData) {
    return AData.Instance.FName + (AData.Instance.FSyncEnabled ? QString() : InstanceTexts::SyncDisabledSuffix);
}

QString InstanceRowDetail(const TInstanceData& AData) {
    // OParl rows show the body, RIS rows the login prefix and user name; the address line follows
    // in both cases.
    QString detail = AData.Kind == TInstanceKind::ikOParl
                         ? QStringLiteral("     OParl: ") + AData.OParlBody
                         : QStringLiteral("     ") + Texts::LoginPrefix + AData.Instance.FRISUsername;
    detail += QStringLiteral("\n     URL: ") + AData.Instance.FRISURL;
    if (!AData.ResyncTime.isEmpty())
        detail += QStringLiteral("\n     Letzter Sync: ") + AData.ResyncTime + QStringLiteral(" Uhr");
    return detail;
}

void TSettingInstanceModel::InitData(const TInstanceData* AData) {
    *this = TSettingInstanceModel();
    if (AData) {
        const TInstance& inst = AData->Instance;
        FID = inst.FID;
        FName = inst.FName;
        FURL = inst.FRISURL;
        FUsername = inst.FRISUsername;
        FPassword = inst.FRISPassword;
        // Both password fields get the stored password, so the confirmation check passes until one
        // of them is edited.
        FPassword2 = inst.FRISPassword;
        FLastSync = AData->ResyncTime;
        FSyncEnabled = inst.FSyncEnabled;
        FUserID = AData->UserID;
        FKind = AData->Kind;
        FBody = AData->OParlBody;
        // Once synchronised, the local data belong to that server and user; without a stored user ID the
        // server could not tell a different user, so address and user name stay fixed.
        FReadOnly = !FLastSync.isEmpty() && FUserID.isEmpty();
    } else {
        FName = CoreTexts::FirstInstanceName;
    }
}

QString TSettingInstanceModel::Field(TField AField) const {
    switch (AField) {
    case TField::ID:
        return FID;
    case TField::Name:
        return FName;
    case TField::URL:
        return FURL;
    case TField::Username:
        return FUsername;
    case TField::Password:
        return FPassword;
    case TField::Password2:
        return FPassword2;
    case TField::Body:
        return FBody;
    }
    return QString();
}

void TSettingInstanceModel::SetField(TField AField, const QString& AText) {
    QString* field = nullptr;
    switch (AField) {
    case TField::ID:
        return;
    case TField::Name:
        field = &FName;
        break;
    case TField::URL:
        // A read-only field maps to no target, so the early return below leaves it and the change
        // flag untouched.
        field = FReadOnly ? nullptr : &FURL;
        break;
    case TField::Username:
        field = FReadOnly ? nullptr : &FUsername;
        break;
    case TField::Password:
        field = &FPassword;
        break;
    case TField::Password2:
        field = &FPassword2;
        break;
    case TField::Body:
        field = FReadOnly ? nullptr : &FBody;
        break;
    }
    // Setting the same text again does not mark the data as changed.
    if (!field || *field == AText)
        return;
    *field = AText;
    FDataChanged = true;
}

void TSettingInstanceModel::SetKind(TInstanceKind AKind) {
    if (FReadOnly || FKind == AKind)
        return;
    FKind = AKind;
    FDataChanged = true;
}

TNormalizedURL TSettingInstanceModel::EditURL(const QString& AText, int ACaret) {
    if (FReadOnly)
        return {FURL, qBound(0, ACaret, int(FURL.size()))};
    if (FKind == TInstanceKind::ikOParl) { // OParl URLs are taken as they are (their paths may be case-sensitive)
        SetField(TField::URL, AText);
        // OParl text and caret pass through as typed, with no lower-casing or scheme rewrite.
        return {AText, ACaret};
    }
    TNormalizedURL url = NormalizeInstanceURL(AText, ACaret);
    SetField(TField::URL, url.Text);
    return url;
}

void TSettingInstanceModel::LeaveURL() {
    // OParl addresses are only trimmed here; RIS addresses get the scheme and lose trailing
    // slashes.
    if (!FReadOnly)
        SetField(TField::URL, FKind == TInstanceKind::ikOParl ? FURL.trimmed() : CompleteInstanceURL(FURL));
}

namespace {
bool IsValidOParlURL(const QString& AText) {
    try {
        // The OParl client's check signals an invalid address by throwing EOParlError, which
        // becomes false here.
        TOParlClient::CheckUrl(AText);
        return true;
    } catch (const EOParlError&) {
        return false;
    }
}
} // namespace

bool TSettingInstanceModel::URLShownInvalid() const {
    // A read-only address is never shown as invalid, whatever its text.
    return !FReadOnly && !(FKind == TInstanceKind::ikOParl ? IsValidOParlURL(FURL) : IsValidInstanceURL(FURL));
}

TSettingInstanceModel::TCheck TSettingInstanceModel::Check(bool AAllowEmptyURL) {
    if (FKind == TInstanceKind::ikOParl) {
        // For OParl the empty-address allowance and the password comparison do not apply; only the
        // address is checked.
        if (!FReadOnly)
            SetField(TField::URL, FURL.trimmed());
        if (!IsValidOParlURL(FURL))
            return {TField::URL, Texts::KeineGueltigeURL.arg(FURL)};
        return {};
    }
    if (!FReadOnly)
        SetField(TField::URL, CompleteInstanceURL(NormalizeInstanceURL(FURL)));
    // An empty address passes only when empty addresses are allowed; completion keeps an empty
    // text empty, so saving with no address goes on to the password check.
    if (!(AAllowEmptyURL && FURL.isEmpty()) && !IsValidInstanceURL(FURL))
        return {TField::URL, Texts::KeineGueltigeURL.arg(FURL)};
    // The password comparison runs only after the address has passed.
    if (FPassword != FPassword2)
        return {TField::Password2, InstanceTexts::PasswordsDiffer};
    return {};
}

TSettingInstanceModel::TCheck TSettingInstanceModel::CheckBeforeTest() { return Check(false); }

TSettingInstanceModel::TCheck TSettingInstanceModel::CheckBeforeSave() { return Check(true); }

TInstance TSettingInstanceModel::BuildInstance() const {
    if (FKind == TInstanceKind::ikOParl)
        return TInstance::Create(FID, FName, FURL, QString(), QString(), FSyncEnabled);
    return TInstance::Create(FID, FName, FURL, FUsername, FPassword, FSyncEnabled);
}

void TSettingInstanceModel::ClearPasswordFields() {
    // Only the two password fields are emptied; the change flag stays as it is.
    FPassword.clear();
    FPassword2.clear();
}
