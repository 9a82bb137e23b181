/*
 * Pure decisions, from a few flags, for the window's back step and its background picture.
 */
#include "uMainNavigation.h"

TGoBackStep PickGoBack(const TGoBackState& AState) {
    if (AState.MeetingViewShown)
        return TGoBackStep::MeetingView;
    if (!AState.MainFrameShown || AState.StartTabActive)
        return TGoBackStep::CloseWindow;
    if (AState.ListInDeleteMode)
        return TGoBackStep::LeaveDeleteMode;
    return TGoBackStep::StartTab;
}

TBackgroundPick PickBackground(const TBackgroundState& AState) {
    // Example: the logo is wanted but missing while a logo is shown, so logo is false and Default
    // replaces it.
    const bool logo = AState.WantLogo && AState.LogoExists;
    if (logo && (AState.Forced || !AState.ShowsLogo))
        return TBackgroundPick::Logo;
    if (AState.Forced || AState.ShowsNothing || (AState.ShowsLogo && !logo))
        return TBackgroundPick::Default;
    return TBackgroundPick::Keep;
}
