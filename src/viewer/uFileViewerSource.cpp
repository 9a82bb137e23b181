/*
 * Picks the content the viewer shows for a version and checks that any plain file to show exists,
 * raising EInOutError when it does not.
 */
#include "uFileViewerSource.h"

#include "uSupport.h"

#include <QFileInfo>

TStoredFileContent FileViewerSource(TBaseSystem& ACore, const TPDFVersion& AVersion) {
    TStoredFileContent source;
    if (AVersion.FFileExtension.compare(QStringLiteral(".pdf"), Qt::CaseInsensitive) == 0)
        source = ACore.ReadInternalFile(AVersion.FInternalFilename);
    else
        source.Fullname = ACore.ProgramDir() + QStringLiteral("FileNotViewable.pdf");
    // Content read into memory needs no file on disk, so only a file path is checked.
    if (!source.InMemory && !QFileInfo(source.Fullname).isFile())
        throw EInOutError(Texts::DateiNichtVorhanden.arg(source.Fullname));
    return source;
}
