#pragma once
// TfrmDialogWebBrowser: shows an HTML text of the server (imprint, privacy statement) from a local file in
// a QTextBrowser: no scripts, nothing loaded from the network; clicked web and mail links open in the
// desktop's programs. Closing the dialog wipes and deletes the shown file.

#include "fDialogBasic.h"

class QTextBrowser;

class TfrmDialogWebBrowser : public TfrmDialogBasic {
    Q_OBJECT
public:
    TfrmDialogWebBrowser(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle);
    ~TfrmDialogWebBrowser() override;

    // Shows the local file (taken over: it is wiped when the dialog closes).
    void ShowFile(const QString& AFileName);
    // Saves AHtml as "x.html" in the private temporary folder and shows it.
    void ShowHtml(const QString& AHtml);
    QTextBrowser* Browser() const { return FBrowser; }
    QString ShownFile() const { return FFileName; }

    void CloseDialog(int AModalResult) override;

private:
    void DeleteShownFile();
    QTextBrowser* FBrowser;
    QString FFileName;
};
