#pragma once
// The login screens without their widgets: the app-password screen's three modes (texts, fields, what
// its buttons run, what confirming does), the password-strength display, the first screen, and where the
// main window goes on a state change of the core and after a login. TLoginResetFrame and fTavolindMain
// apply the results. Plain functions; thread: any.

#include "uConsts.h"

#include <QString>

enum class TLoginResetMode { CreatePassword = 0, ChangePassword = 1, ResetPassword = 2 };

// Confirm sets the password (the first one or a changed one) or resets it with all data deleted; cancel
// closes the program (there is no password yet) or only the screen.
enum class TPasswordConfirmAction { SetPassword, ResetPassword };
enum class TPasswordCancelAction { CloseApp, CloseScreen };

struct TPasswordScreenMode {
    QString Header;
    QString Hint;
    bool OldPasswordShown = false;
    TPasswordConfirmAction Confirm = TPasswordConfirmAction::SetPassword;
    TPasswordCancelAction Cancel = TPasswordCancelAction::CloseScreen;

    friend bool operator==(const TPasswordScreenMode&, const TPasswordScreenMode&) = default;
};

TPasswordScreenMode PasswordScreenMode(TLoginResetMode AMode);

// What confirming the screen does in a mode.
struct TPasswordConfirmPlan {
    bool AskFirst = false;       // the yes/no question before all data are deleted
    bool ChangeExisting = false; // the old password is checked and replaced; the core's answer is shown
    bool WarnIfRejected = false; // a rejected new password: a warning "… nicht geändert", the focus on it;
                                 // else an error message
    bool GenerateKey = false;    // a new encryption header is generated behind the waiting panel
    bool DeleteData = false;     // search fields, the open document (unsaved) and the log are cleared

    friend bool operator==(const TPasswordConfirmPlan&, const TPasswordConfirmPlan&) = default;
};

// AMetaDatabaseExists: the first password was already set (a second click while the key is generated).
TPasswordConfirmPlan PasswordConfirmPlan(TLoginResetMode AMode, bool AMetaDatabaseExists);

// The strength bars' maxima: below the first the password is refused, the second is recommended.
inline constexpr double PasswordStrengthRequired = 0.3;
inline constexpr double PasswordStrengthRecommended = 0.5;

struct TPasswordStrengthDisplay {
    QString Label;
    double Required = 0; // bar values, saturated at their maxima
    double Recommended = 0;
};

TPasswordStrengthDisplay PasswordStrengthDisplay(const QString& APassword, double AStrength);

// The first screen: the login when the app password exists, else the screen to set it.
enum class TFirstLoginScreen { Login, CreatePassword };
TFirstLoginScreen FirstLoginScreen(bool AMetaDatabaseExists);

// The main window's answer to a state change of the core: locked (the login screen, then the core
// locks), unlocked from outside (the login runs), a new database (the login screen), the instance's
// access denied (a warning and the warning icon).
enum class TAppStateStep { None, LockToLoginScreen, Login, ShowLoginScreen, WarnAccessDenied };
TAppStateStep AppStateStep(TAppState AState);

// Whether the login screen closes the password screen and the waiting panel: only once the new
// database exists.
bool LoginScreenEndsPasswordScreen(TAppState AState);

// A login from logged out or on a new database opens the main frame with everything refreshed (after
// a lock the window stays as it was).
bool LoginOpensMainFrame(TAppState ABefore);

// What follows a successful login, by the states before and after it.
struct TAfterLogin {
    bool AccessDenied = false;     // the synchronisation period ran out: the notice and the warning icon
    bool ShowContentAgain = false; // unlocked over the meeting view: its document shows again
};

TAfterLogin AfterLogin(TAppState ABefore, TAppState AAfter, bool AMeetingViewShown);
