/*
 * Turns the login flow's inputs into plain answers: each password-screen mode into its texts,
 * old-password field and button actions, each mode into what confirming does, a password and its
 * strength into the label and bar values, and a core state into the main window's next step. No
 * function keeps state.
 */
#include "uLoginFlow.h"

#include <QtGlobal>

// CreatePassword leaves the switch and falls through to the shared return below. Only
// ChangePassword shows the old-password field, and only CreatePassword closes the program on
// cancel.
TPasswordScreenMode PasswordScreenMode(TLoginResetMode AMode) {
    switch (AMode) {
    case TLoginResetMode::ChangePassword:
        return {QStringLiteral("App-Kennwort ändern"),
                QStringLiteral("Bitte geben Sie das alte und das neue Kennwort für die App ein. Alle Daten und "
                               "Einstellungen bleiben erhalten."),
                true, TPasswordConfirmAction::SetPassword, TPasswordCancelAction::CloseScreen};
    case TLoginResetMode::ResetPassword:
        return {QStringLiteral("App-Kennwort zurücksetzen und Daten löschen"),
                QStringLiteral("Bitte geben Sie das neue Kennwort für die App ein. Es werden ALLE "
                               "heruntergeladenen Daten sowie Notizen gelöscht!"),
                false, TPasswordConfirmAction::ResetPassword, TPasswordCancelAction::CloseScreen};
    case TLoginResetMode::CreatePassword:
        break;
    }
    return {QStringLiteral("App-Kennwort vergeben"),
            QStringLiteral("Um die Daten in der App abzusichern, muss ein Kennwort vergeben werden. Dieses "
                           "Kennwort wird bei jeder Anmeldung am Programm benötigt."),
            false, TPasswordConfirmAction::SetPassword, TPasswordCancelAction::CloseApp};
}

// All flags start false. CreatePassword generates a key only while no meta database exists, so a
// second confirm during generation starts no second key. ResetPassword sets every flag except
// ChangeExisting.
TPasswordConfirmPlan PasswordConfirmPlan(TLoginResetMode AMode, bool AMetaDatabaseExists) {
    TPasswordConfirmPlan plan;
    switch (AMode) {
    case TLoginResetMode::CreatePassword:
        plan.GenerateKey = !AMetaDatabaseExists;
        break;
    case TLoginResetMode::ChangePassword:
        plan.ChangeExisting = true;
        break;
    case TLoginResetMode::ResetPassword:
        plan.AskFirst = true;
        plan.WarnIfRejected = true;
        plan.GenerateKey = true;
        plan.DeleteData = true;
        break;
    }
    return plan;
}

TPasswordStrengthDisplay PasswordStrengthDisplay(const QString& APassword, double AStrength) {
    if (APassword.isEmpty())
        return {QStringLiteral("Neues Passwort eingeben"), 0, 0};
    QString label = QStringLiteral("Passwort-Stärke: Zu schwach");
    if (AStrength >= PasswordStrengthRecommended)
        label = QStringLiteral("Passwort-Stärke: Sehr gut");
    else if (AStrength >= PasswordStrengthRequired)
        label = QStringLiteral("Passwort-Stärke: OK");
    return {label, qMin(AStrength, PasswordStrengthRequired), qMin(AStrength, PasswordStrengthRecommended)};
}

TFirstLoginScreen FirstLoginScreen(bool AMetaDatabaseExists) {
    return AMetaDatabaseExists ? TFirstLoginScreen::Login : TFirstLoginScreen::CreatePassword;
}

// asLoggedOut and asLoggedIn both give None.
TAppStateStep AppStateStep(TAppState AState) {
    switch (AState) {
    case TAppState::asLocked:
        return TAppStateStep::LockToLoginScreen;
    case TAppState::asUnlockedByTouchID:
        return TAppStateStep::Login;
    case TAppState::asDatabaseCreatedOrReset:
        return TAppStateStep::ShowLoginScreen;
    case TAppState::asInstanceAccessDenied:
        return TAppStateStep::WarnAccessDenied;
    case TAppState::asLoggedOut:
    case TAppState::asLoggedIn:
        break;
    }
    return TAppStateStep::None;
}

bool LoginScreenEndsPasswordScreen(TAppState AState) { return AState == TAppState::asDatabaseCreatedOrReset; }

bool LoginOpensMainFrame(TAppState ABefore) {
    return ABefore == TAppState::asLoggedOut || ABefore == TAppState::asDatabaseCreatedOrReset;
}

// AccessDenied depends only on the state after the login. ShowContentAgain needs a locked or
// externally unlocked state before it and a shown meeting view.
TAfterLogin AfterLogin(TAppState ABefore, TAppState AAfter, bool AMeetingViewShown) {
    TAfterLogin after;
    after.AccessDenied = AAfter == TAppState::asInstanceAccessDenied;
    after.ShowContentAgain =
        (ABefore == TAppState::asLocked || ABefore == TAppState::asUnlockedByTouchID) && AMeetingViewShown;
    return after;
}
