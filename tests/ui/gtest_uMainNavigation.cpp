// The main window's navigation rules without a display: where "Zurück" leads and which background shows.

#include "uMainNavigation.h"

#include <gtest/gtest.h>

namespace {

// One row holds a readable name for the failure message, the four flags of what is shown, and the
// step expected from "Zurück".
struct TGoBackCase {
    const char* Name;
    TGoBackState State;
    TGoBackStep Expected;
};

TEST(MainNavigation, GoBackLeadsFromWhatIsShown) {
    // The rows fix a priority. A set first flag always leads to MeetingView. Otherwise delete mode
    // is left before any tab change, the start tab and the login screen close the window, and any
    // other tab goes back to the start tab.
    const TGoBackCase cases[] = {
        // The meeting view goes back first, whatever the main frame's state behind it.
        {"meeting view over a list in delete mode", {true, false, false, true}, TGoBackStep::MeetingView},
        {"meeting view over the start tab", {true, false, true, false}, TGoBackStep::MeetingView},
        {"login screen: nothing to go back to", {false, false, false, false}, TGoBackStep::CloseWindow},
        {"start tab", {false, true, true, false}, TGoBackStep::CloseWindow},
        {"list in delete mode ends the mode, stays on the list",
         {false, true, false, true},
         TGoBackStep::LeaveDeleteMode},
        {"another tab", {false, true, false, false}, TGoBackStep::StartTab},
    };
    for (const TGoBackCase& c : cases)
        EXPECT_EQ(PickGoBack(c.State), c.Expected) << c.Name;
}

struct TBackgroundCase {
    const char* Name;
    TBackgroundState State;
    TBackgroundPick Expected;
};

// Logo is chosen when the setting wants a logo and one exists, unless it is already shown and
// nothing is forced. Default replaces a logo that should no longer show, and is also chosen when
// nothing is shown or the picture is forced without the setting. In every other case the shown
// picture is kept.
TEST(MainNavigation, BackgroundFollowsLoginSettingAndLogo) {
    // WantLogo, LogoExists, Forced, ShowsLogo, ShowsNothing
    const TBackgroundCase cases[] = {
        {"first screen: the program's picture", {false, false, false, false, true}, TBackgroundPick::Default},
        {"logged in with the setting and a logo", {true, true, false, false, false}, TBackgroundPick::Logo},
        {"logo shown stays", {true, true, false, true, false}, TBackgroundPick::Keep},
        {"logo shown, forced: loaded anew", {true, true, true, true, false}, TBackgroundPick::Logo},
        {"logged out while the logo shows", {false, true, false, true, false}, TBackgroundPick::Default},
        {"logo deleted while shown", {true, false, false, true, false}, TBackgroundPick::Default},
        {"setting on, no logo: the picture shown stays", {true, false, false, false, false}, TBackgroundPick::Keep},
        {"setting off, picture shown stays", {false, false, false, false, false}, TBackgroundPick::Keep},
        {"setting off, forced: the picture anew", {false, true, true, false, false}, TBackgroundPick::Default},
    };
    for (const TBackgroundCase& c : cases)
        EXPECT_EQ(PickBackground(c.State), c.Expected) << c.Name;
}

} // namespace
