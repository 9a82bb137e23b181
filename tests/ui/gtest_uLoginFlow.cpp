// The login screens' rules without a display: the password screen's modes and what confirming does in
// each, the first screen, the answer to the core's state changes, and what follows a login.

#include "uLoginFlow.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>

// Lets gtest print a failed comparison of screen modes as readable fields; the two enums appear as
// their numbers.
void PrintTo(const TPasswordScreenMode& AMode, std::ostream* AOut) {
    *AOut << "{'" << AMode.Header.toStdString() << "', '" << AMode.Hint.toStdString() << "', old "
          << AMode.OldPasswordShown << ", confirm " << int(AMode.Confirm) << ", cancel " << int(AMode.Cancel) << "}";
}

// The fields appear in the same order as the plan columns of ConfirmingThePasswordScreen.
void PrintTo(const TPasswordConfirmPlan& APlan, std::ostream* AOut) {
    *AOut << "{ask " << APlan.AskFirst << ", change " << APlan.ChangeExisting << ", warn " << APlan.WarnIfRejected
          << ", key " << APlan.GenerateKey << ", delete " << APlan.DeleteData << "}";
}

namespace {

using TMode = TLoginResetMode;
using TState = TAppState;

// Each reset mode maps to one screen. Only ChangePassword shows the old password field, only
// CreatePassword turns cancel into closing the program, and only ResetPassword confirms with a
// reset instead of setting the password.
TEST(LoginFlow, PasswordScreenModes) {
    const struct {
        TMode Mode;
        TPasswordScreenMode Expected;
    } cases[] = {
        // The first password: there is nothing to cancel to, so cancel closes the program.
        {TMode::CreatePassword,
         {QStringLiteral("App-Kennwort vergeben"),
          QStringLiteral("Um die Daten in der App abzusichern, muss ein Kennwort vergeben werden. Dieses Kennwort "
                         "wird bei jeder Anmeldung am Programm benötigt."),
          false, TPasswordConfirmAction::SetPassword, TPasswordCancelAction::CloseApp}},
        {TMode::ChangePassword,
         {QStringLiteral("App-Kennwort ändern"),
          QStringLiteral("Bitte geben Sie das alte und das neue Kennwort für die App ein. Alle Daten und "
                         "Einstellungen bleiben erhalten."),
          true, TPasswordConfirmAction::SetPassword, TPasswordCancelAction::CloseScreen}},
        {TMode::ResetPassword,
         {QStringLiteral("App-Kennwort zurücksetzen und Daten löschen"),
          QStringLiteral("Bitte geben Sie das neue Kennwort für die App ein. Es werden ALLE heruntergeladenen Daten "
                         "sowie Notizen gelöscht!"),
          false, TPasswordConfirmAction::ResetPassword, TPasswordCancelAction::CloseScreen}},
    };
    // The mode's number identifies the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(PasswordScreenMode(c.Mode), c.Expected) << int(c.Mode);
}

// The second input tells whether the meta database already exists. It matters only for
// CreatePassword: an existing database means the key is already being generated, so the plan drops
// GenerateKey. ResetPassword gives the same plan with or without the database.
TEST(LoginFlow, ConfirmingThePasswordScreen) {
    // AskFirst, ChangeExisting, WarnIfRejected, GenerateKey, DeleteData
    const struct {
        const char* Name;
        TMode Mode;
        bool MetaDatabaseExists;
        TPasswordConfirmPlan Expected;
    } cases[] = {
        {"first password: checked, then the key generated",
         TMode::CreatePassword,
         false,
         {false, false, false, true, false}},
        {"first password again while the key is generated: checked only",
         TMode::CreatePassword,
         true,
         {false, false, false, false, false}},
        {"change: the core checks and changes, nothing deleted",
         TMode::ChangePassword,
         true,
         {false, true, false, false, false}},
        {"reset: asked first, a rejected password is a warning, all data deleted",
         TMode::ResetPassword,
         true,
         {true, false, true, true, true}},
        {"reset before any database: the same", TMode::ResetPassword, false, {true, false, true, true, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordConfirmPlan(c.Mode, c.MetaDatabaseExists), c.Expected) << c.Name;
}

// The flag says whether a password is stored. With one, the login screen comes first; without one,
// the screen to create it comes first.
TEST(LoginFlow, FirstScreenByTheStoredPassword) {
    EXPECT_EQ(FirstLoginScreen(true), TFirstLoginScreen::Login);
    EXPECT_EQ(FirstLoginScreen(false), TFirstLoginScreen::CreatePassword);
}

// Each core state maps to one step of the login screens and to whether showing the login screen
// ends the password screen. Only asDatabaseCreatedOrReset does the latter.
TEST(LoginFlow, StateChangesOfTheCore) {
    const struct {
        TState State;
        TAppStateStep Step;
        bool EndsPasswordScreen;
    } cases[] = {
        {TState::asLoggedOut, TAppStateStep::None, false},
        {TState::asLoggedIn, TAppStateStep::None, false},
        {TState::asLocked, TAppStateStep::LockToLoginScreen, false},
        {TState::asUnlockedByTouchID, TAppStateStep::Login, false},
        // The new database exists: the password screen and its waiting panel give way to the login.
        {TState::asDatabaseCreatedOrReset, TAppStateStep::ShowLoginScreen, true},
        {TState::asInstanceAccessDenied, TAppStateStep::WarnAccessDenied, false},
    };
    // Adding a state raises AppStateCount, and the test no longer compiles until a row is added.
    // The check counts rows only; it does not check that each state appears once.
    static_assert(std::size(cases) == std::size_t(AppStateCount), "every state has its row");
    for (const auto& c : cases) {
        EXPECT_EQ(AppStateStep(c.State), c.Step) << int(c.State);
        EXPECT_EQ(LoginScreenEndsPasswordScreen(c.State), c.EndsPasswordScreen) << int(c.State);
    }
}

// Before and After are the core states around the login, and MeetingViewShown tells whether the
// meeting view was up.
TEST(LoginFlow, WhatFollowsALogin) {
    const struct {
        const char* Name;
        TState Before;
        TState After;
        bool MeetingViewShown;
        bool OpensMainFrame;
        bool AccessDenied;
        bool ShowContentAgain;
    } cases[] = {
        {"logged out: the main frame", TState::asLoggedOut, TState::asLoggedIn, false, true, false, false},
        {"new database: the main frame", TState::asDatabaseCreatedOrReset, TState::asLoggedIn, false, true, false,
         false},
        {"logged out, synchronisation period over", TState::asLoggedOut, TState::asInstanceAccessDenied, false, true,
         true, false},
        {"unlocked over the meeting view: its document again", TState::asLocked, TState::asLoggedIn, true, false, false,
         true},
        {"unlocked by Touch-ID over the meeting view", TState::asUnlockedByTouchID, TState::asLoggedIn, true, false,
         false, true},
        {"unlocked over the main frame: as it was", TState::asLocked, TState::asLoggedIn, false, false, false, false},
        {"unlocked, period over, over the meeting view", TState::asLocked, TState::asInstanceAccessDenied, true, false,
         true, true},
        {"logged out with a meeting view left behind: no content shown", TState::asLoggedOut, TState::asLoggedIn, true,
         true, false, false},
    };
    for (const auto& c : cases) {
        // Whether the main frame opens depends only on the state before the login. In these rows
        // it opens after asLoggedOut or asDatabaseCreatedOrReset, and not after asLocked or
        // asUnlockedByTouchID.
        EXPECT_EQ(LoginOpensMainFrame(c.Before), c.OpensMainFrame) << c.Name;
        // AccessDenied follows an After state of asInstanceAccessDenied. ShowContentAgain needs
        // both a shown meeting view and an unlock, so the last row, logged out with a meeting
        // view, shows nothing again.
        const TAfterLogin after = AfterLogin(c.Before, c.After, c.MeetingViewShown);
        EXPECT_EQ(after.AccessDenied, c.AccessDenied) << c.Name;
        EXPECT_EQ(after.ShowContentAgain, c.ShowContentAgain) << c.Name;
    }
}

} // namespace
