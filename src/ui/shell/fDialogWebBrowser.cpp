/*
 * Shows an HTML page from a local file in a text browser that loads no resources from outside the
 * local file system, and hands only web and mail links to the desktop's programs. ShowHtml writes
 * the text to a fixed file name in the temporary folder and passes it to ShowFile, which remembers
 * it. CloseDialog and the destructor both wipe the remembered file; the name is cleared before
 * wiping, so whichever runs second does nothing.
 */
#include "fDialogWebBrowser.h"

#include "uSupport.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Local files and fragments only: remote pictures or style sheets are never fetched.
class TLocalTextBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int AType, const QUrl& AName) override {
        // Relative URLs pass and are resolved by QTextBrowser; any other URL that is not a local
        // file gets an empty result.
        if (!AName.isLocalFile() && !AName.isRelative())
            return QVariant();
        return QTextBrowser::loadResource(AType, AName);
    }
};
} // namespace

TfrmDialogWebBrowser::TfrmDialogWebBrowser(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle)
    : TfrmDialogBasic(AOwner, AFormActionsIntf, ATitle) {
    FBrowser = new TLocalTextBrowser(layoutMain);
    FBrowser->setObjectName(QStringLiteral("WebBrowser"));
    FBrowser->setAccessibleName(ATitle);
    // Clicked anchors do not replace the shown page; the handler below decides what happens with
    // them.
    FBrowser->setOpenLinks(false);
    connect(FBrowser, &QTextBrowser::anchorClicked, this, [](const QUrl& AUrl) {
        const QString scheme = AUrl.scheme().toLower();
        // The scheme is compared in lower case; a link with any other scheme is ignored.
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
            QDesktopServices::openUrl(AUrl);
    });
    layoutMain->layout()->addWidget(FBrowser);
    btnCancel->hide();
}

TfrmDialogWebBrowser::~TfrmDialogWebBrowser() { DeleteShownFile(); }

void TfrmDialogWebBrowser::ShowFile(const QString& AFileName) {
    FFileName = AFileName;
    FBrowser->setSource(QUrl::fromLocalFile(AFileName));
}

void TfrmDialogWebBrowser::ShowHtml(const QString& AHtml) {
    // Every call uses the same name, so a later ShowHtml replaces the earlier file. QSaveFile
    // replaces the target only on commit, and any failure throws with its error text.
    const QString fileName = GetTempDir() + QStringLiteral("x.html");
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(AHtml.toUtf8()) < 0 || !file.commit())
        throw EInOutError(file.errorString());
    ShowFile(fileName);
}

void TfrmDialogWebBrowser::CloseDialog(int AModalResult) {
    DeleteShownFile();
    TfrmDialogBasic::CloseDialog(AModalResult);
}

void TfrmDialogWebBrowser::DeleteShownFile() {
    if (FFileName.isEmpty())
        return;
    const QString name = FFileName;
    // The name is cleared before wiping, so a failed wipe is not retried and the destructor after
    // CloseDialog finds nothing left to delete.
    FFileName.clear();
    try {
        WipeAndDeleteFile(name);
    } catch (const std::exception&) {
        // Nothing to show at this point; the temporary folder is emptied at logout anyway.
    }
}
