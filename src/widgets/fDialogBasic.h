#pragma once
// TfrmDialogBasic: the base of every modal dialog. A toolbar with "Abbrechen" (left) and "Fertig" (right)
// and the title in its centre over layoutMain, where subclasses put their content. Show<T> creates a
// dialog, lets the caller set it up, runs it modally and frees it.
// Thread: user-interface thread only.

#include "uConsts.h"

#include <QAction>
#include <QDialog>
#include <QLayout>
#include <QPointer>

#include <functional>
#include <memory>

class QPushButton;
class QVBoxLayout;
class TfrmDialogBasic;

// Called when the dialog closes: (dialog, modal result, the base object given to the dialog).
using TInputCloseDialogWithBaseObjectEvent =
    std::function<void(TfrmDialogBasic* ASender, int AModalResult, const TBaseObject& ABaseObject)>;

class TfrmDialogBasic : public QDialog {
    Q_OBJECT
public:
    TfrmDialogBasic(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle);
    ~TfrmDialogBasic() override;

    // Creates a dialog of class T (constructor as above), calls AInit with it, runs it modally and frees
    // it. Returns the modal result (QDialog::Accepted for "Fertig").
    template <typename T>
    static int Show(QWidget* AOwner, const QString& ATitle, const std::function<void(T*)>& AInit,
                    IAppFormActions* AFormActionsIntf) {
        std::unique_ptr<T> dialog = std::make_unique<T>(AOwner, AFormActionsIntf, ATitle);
        if (AInit)
            AInit(dialog.get());
        return dialog->exec();
    }
    // The dialog currently shown by Show (tests answer it), or nullptr.
    static TfrmDialogBasic* ActiveDialog();

    // Reports "Dialog: %d", calls OnCloseDialog, removes the waiting panel and closes with AModalResult.
    virtual void CloseDialog(int AModalResult);
    void ShowPleaseWait();
    void HidePleaseWait();

    void SetOnCloseDialog(TInputCloseDialogWithBaseObjectEvent AEvent, const TBaseObject& ABaseObject = {}) {
        FOnCloseDialog = std::move(AEvent);
        FCloseDialogBaseObject = ABaseObject;
    }
    IAppFormActions* FormActions() const { return fFormActionsIntf; }

    int exec() override;
    void reject() override; // Escape and the window's close button: "Abbrechen"

protected:
    QWidget* panelBackground;
    QWidget* toolbarDialog;
    QPushButton* btnDone;
    QPushButton* btnCancel;
    QWidget* layoutMain; // subclasses fill it (it has a QVBoxLayout without margins)
    QAction* actButtonDone;
    QAction* actButtonCancel;

    // A new widget of type T named AName that fills the main area.
    template <typename T> T* AddMainWidget(const QString& AName) {
        auto* widget = new T(layoutMain);
        widget->setObjectName(AName);
        layoutMain->layout()->addWidget(widget);
        return widget;
    }

    IAppFormActions* fFormActionsIntf;
    bool FPleaseWait = false;
    TInputCloseDialogWithBaseObjectEvent FOnCloseDialog;
    TBaseObject FCloseDialogBaseObject;
};
