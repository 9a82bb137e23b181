#include "uShippedFiles.h"

#include <QDir>
#include <QFileInfo>

QString GetShippedFilesDir(const QString& AAppDir) {
    // The relative path from the installed bin/ to the installed data folder comes from CMake.
    const QString installed = QDir::cleanPath(AAppDir + QStringLiteral("/" TAVOLIND_SHIPPED_FILES_FROM_BINDIR));
    const QString folder = QFileInfo(installed).isDir() ? installed : QDir::cleanPath(AAppDir);
    return folder.endsWith(u'/') ? folder : folder + u'/';
}
