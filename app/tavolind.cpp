// tavolind: the desktop program. One program per base folder (a second start raises the first window
// and ends), then a pending program update, then the main window until it is closed.
//   tavolind [localdata]   "localdata" (or "-localdata") keeps all data below the working folder.
//   tavolind --help | --version

#include "fTavolindMain.h"
#include "uDesktopArgs.h"
#include "uFormSupport.h"
#include "uMessageDialogs.h"
#include "uProgramEntry.h"
#include "uSupport.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt's own texts (dialog buttons, input boxes) in German.
void InstallGermanTranslation(QApplication& AApp) {
    auto* translator = new QTranslator(&AApp);
    if (translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        AApp.installTranslator(translator);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

} // namespace

int main(int argc, char* argv[]) {
    if (PrintDesktopInfo(argc, argv))
        return 0;
    TGuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavolind"));
    QApplication::setDesktopFileName(QStringLiteral("tavolind"));
    InstallGermanTranslation(app);

    try {
        const QString baseDir = GetLocalDataDir();
        if (baseDir.isEmpty())
            throw Exception(QStringLiteral("Der Datenordner kann nicht bestimmt werden."));
        TSingleInstance single(baseDir);
        if (single.IsAnotherInstanceRunning()) {
            single.ActivateRunningInstance();
            return 0;
        }

        QStringList updateWarnings;
        TInstallUpdateOptions update;
        update.BaseDir = baseDir;
        update.AppDir = GetAppDir();
        update.AppVersion = GetAppVersion();
        update.TrustAnchorPem = BuiltInUpdateTrustAnchor();
        update.MakerName = BuiltInMakerName();
        update.AskYesNo = [](const QString& AQuestion) {
            bool yes = false;
            TMessageDialogs::ConfirmYesNo(AQuestion, TDialogType::dtConfirmation, nullptr, [&] { yes = true; });
            return yes;
        };
        update.Warn = [](const QString& AMessage) { TMessageDialogs::Warn(AMessage); };
        update.LogWarning = [&](const QString& AMessage) { updateWarnings.append(AMessage); };
        if (InstallUpdate(update) == TInstallUpdateResult::iuEndProgram)
            return 0;

        TMainWindowOptions options;
        options.BaseDir = baseDir;
        options.HandleTermination = true;
        TfrmTavolindMain window(options);
        for (const QString& warning : updateWarnings)
            window.Status(warning, TStatusType::stWarning, StatusTargetsLogOnly);
        window.ShowStatusIcon(updateWarnings.isEmpty() ? TStatusIconKind::sikNone : TStatusIconKind::sikWarning, false);
        single.Listen([&window]() {
            if (window.isMinimized())
                window.showNormal();
            window.show();
            window.raise();
            window.activateWindow();
        });
        window.show();
        return app.exec();
    } catch (...) {
        // The last-chance handler: the message, then the program ends without starting.
        TMessageDialogs::Error(CurrentExceptionMessage());
        return 1;
    }
}
