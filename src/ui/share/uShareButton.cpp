// The share button with its menu, and the platform side of the share actions (dialogs, desktop opening).
#include "uShareButton.h"

#include "dResources.h"
#include "uAction.h"
#include "uFormSupport.h"
#include "uMessageDialogs.h"
#include "uPopupMenu.h"
#include "uSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

// Builds the production platform: each lambda wraps one Qt dialog or desktop call, so
// TShareActions sees only plain functions. The dialogs take the currently active window as parent,
// which Qt gives as null when no window of the application is active.
TSharePlatform TSharePlatform::Default() {
    TSharePlatform p;
    p.SaveFileName = [](const QString& AFolder, const QString& AName, const QString& AFilter) {
        // Our own rule refuses existing files, so the dialog does not offer to replace them.
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), QDir(AFolder).filePath(AName),
                                            AFilter, nullptr, QFileDialog::DontConfirmOverwrite);
    };
    p.PrintDialog = [](QPrinter& APrinter, TPrintChoice& AChoice) {
        // AChoice.ToPage arrives holding the page count. For example, with 12 pages the dialog
        // allows and presets pages 1 to 12. With zero or less, no page range is set up, so only
        // the printer is chosen.
        const int pages = AChoice.ToPage;
        QPrintDialog dialog(&APrinter, QApplication::activeWindow());
        if (pages > 0) {
            dialog.setMinMax(1, pages);
            dialog.setFromTo(1, pages);
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
            APrinter.setPrintRange(QPrinter::PageRange);
        }
        // The dialog always starts at one copy, whatever count the printer held before.
        APrinter.setCopyCount(1);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // AChoice is filled only on acceptance. On cancel it keeps its incoming values, including
        // ToPage as the page count.
        AChoice.PrinterName = APrinter.printerName();
        // PageRange is true only while the printer is still in page-range mode after the dialog.
        // FromPage and ToPage are read back from the printer either way.
        AChoice.PageRange = APrinter.printRange() == QPrinter::PageRange;
        AChoice.FromPage = APrinter.fromPage();
        AChoice.ToPage = APrinter.toPage();
        AChoice.Copies = APrinter.copyCount();
        AChoice.Collate = APrinter.collateCopies();
        return true;
    };
    p.OpenWith = [](const QString& AFileName, int& AError) {
        // The boolean result and the error code of ExecuteFileAndWait with the "open" verb pass
        // straight back to the caller.
        return ExecuteFileAndWait(AFileName, QStringLiteral("open"), QString(), AError, 0);
    };
    p.Inform = [](const QString& AText) { TMessageDialogs::Info(AText); };
    // QStandardPaths gives an empty string when no documents location can be determined.
    p.DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return p;
}

// FActions gets the real platform here; its functions can still be replaced later through
// Actions().Platform().
TShareButton::TShareButton(QWidget* AOwner) : QToolButton(AOwner), FActions(TSharePlatform::Default()) {
    setObjectName(QStringLiteral("btnShare"));
    setFixedWidth(40);
    setIcon(TdmResources::Instance().Icon(54));
    setIconSize(QSize(24, 24));
    setAutoRaise(true);
    setToolTip(QStringLiteral("Teilen"));
    setAccessibleName(QStringLiteral("Teilen"));
    // make creates a named action owned by the button whose execution calls a member of FActions
    // through a pointer to member; for example, &TShareActions::Save makes actSave run
    // FActions.Save().
    const auto make = [this](const char* AName, const QString& ACaption, int AIcon, void (TShareActions::*AAction)()) {
        auto* a = new TAction(QString::fromLatin1(AName), ACaption, this);
        a->setToolTip(ACaption);
        a->setIcon(TdmResources::Instance().Icon(AIcon));
        a->SetOnExecute([this, AAction] { (FActions.*AAction)(); });
        return a;
    };
    actOpen = make("actShareMenuOpen", QStringLiteral("Mit verknüpftem Programm öffnen"), 47, &TShareActions::Open);
    actSave = make("actShareMenuSave", QStringLiteral("Im Dateisystem speichern"), 22, &TShareActions::Save);
    actPrint = make("actShareMenuPrint", QStringLiteral("Ausdrucken"), 33, &TShareActions::Print);
    // The click only opens the menu; the share actions themselves run when a menu item is chosen.
    connect(this, &QToolButton::clicked, this, Guarded([this] { ShowMenu(); }));
}

void TShareButton::ShowMenu() {
    // The menu is built on the first click and reused afterwards, so Menu() returns null until
    // then.
    if (!FListViewShareMenu) {
        FListViewShareMenu = new THamburgerMenu(this);
        FListViewShareMenu->AddHeader(QStringLiteral("Datei..."));
        FListViewShareMenu->AddItem(actOpen);
        FListViewShareMenu->AddItem(actSave);
        FListViewShareMenu->AddItem(actPrint);
        // Right edges nearly aligned: 5 pixels inside the button's right edge.
        FListViewShareMenu->SetPlacement(this, -5);
    }
    FListViewShareMenu->ShowMenu();
}

void TShareButton::ClosePopup() {
    // A menu that was never built needs no hiding. The temporary copy is still wiped through
    // FActions.ClosePopup in either case.
    if (FListViewShareMenu)
        FListViewShareMenu->hide();
    GuardedRun([this] { FActions.ClosePopup(); });
}
