#pragma once
// TShareButton ("Teilen"): the share button of a view. A click opens its menu "Datei..." with open, save
// and print (TShareActions); the owner names the file at the moment of use through OnRequestFileInfo.
// Failures are shown as error boxes. Thread: user-interface thread.

#include "uShareActions.h"

#include <QToolButton>

class TAction;
class THamburgerMenu;

class TShareButton : public QToolButton {
    Q_OBJECT
public:
    explicit TShareButton(QWidget* AOwner);

    void SetOnRequestFileInfo(TRequestFileInfoProc AProc) { FActions.SetOnRequestFileInfo(std::move(AProc)); }
    // Closes the menu and wipes the copy opened with another program.
    void ClosePopup();
    TShareActions& Actions() { return FActions; }
    // The menu (created on first click).
    THamburgerMenu* Menu() const { return FListViewShareMenu; }
    void ShowMenu();

private:
    TAction* actOpen = nullptr;
    TAction* actSave = nullptr;
    TAction* actPrint = nullptr;

    TShareActions FActions;
    THamburgerMenu* FListViewShareMenu = nullptr;
};
