#pragma once
// Display-free rules of the main window's navigation: where "Zurück" (Alt+Left, Escape) leads from what
// is shown, and which picture lies behind the screens. The window (fTavolindMain) applies the result.

// The step of "Zurück": back inside the meeting view (which leaves it when it has nowhere left to go),
// the list's delete mode ended, the start tab shown, or the window closed from the start tab.
enum class TGoBackStep { MeetingView, LeaveDeleteMode, StartTab, CloseWindow };

struct TGoBackState {
    bool MeetingViewShown = false;
    bool MainFrameShown = false;
    bool StartTabActive = false;
    bool ListInDeleteMode = false;
};

TGoBackStep PickGoBack(const TGoBackState& AState);

// The background: the instance's logo while logged in with the setting on, else the program's picture.
// A shown picture stays unless the choice changed, the caller forces a reload, or nothing is shown yet.
enum class TBackgroundPick { Keep, Logo, Default };

struct TBackgroundState {
    bool WantLogo = false;   // logged in and the setting asks for the instance's logo
    bool LogoExists = false; // the instance has a readable logo
    bool Forced = false;     // reload even when the choice did not change (the setting or the logo changed)
    bool ShowsLogo = false;
    bool ShowsNothing = false;
};

TBackgroundPick PickBackground(const TBackgroundState& AState);
