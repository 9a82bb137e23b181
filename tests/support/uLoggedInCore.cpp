#include "uLoggedInCore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

#include <stdexcept>

std::unique_ptr<TBaseSystem> NewLoggedInCore(const QString& AFolder, const QString& APassword) {
    const QDir folder(AFolder);
    qputenv("XDG_RUNTIME_DIR", folder.filePath(QStringLiteral("run")).toUtf8());
    folder.mkpath(QStringLiteral("run"));
    folder.mkpath(QStringLiteral("program"));
    auto core = std::make_unique<TBaseSystem>(folder.filePath(QStringLiteral("base")));
    core->SetProgramDir(folder.filePath(QStringLiteral("program")));
    core->StartGeneratePassword(APassword, false);
    QDeadlineTimer deadline(60000);
    while (core->AppState() != TAppState::asDatabaseCreatedOrReset && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (core->AppState() != TAppState::asDatabaseCreatedOrReset)
        throw std::runtime_error("the core's first set-up did not finish");
    core->SetLoginStartsBackgroundWork(false);
    core->Login(APassword);
    return core;
}
