/*
 * Deletes files by name mask, overwrites file contents with zeros and reads Qt resources as text.
 * WipeFile and WipeAndDeleteFile both open the file without following a final symbolic link. They
 * hold the descriptor in TFileDescriptor so it closes on every exit, and pass it to WipeOpenFile,
 * which zeroes the whole length in chunks through WriteAll. Wipe errors surface as EInOutError
 * with the system's error text, while failed deletions in DeleteFilesInFolder are only logged.
 */
#include "uSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Size of the zero buffer WipeOpenFile writes per step; a file of 40000 bytes takes writes of
// 16384, 16384 and 7232 bytes.
constexpr qint64 WipeChunkSize = 16384;

QString SystemError(int AErrno) { return QString::fromLocal8Bit(std::strerror(AErrno)); }

// Closes the descriptor on every path out of WipeFile.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int AFd) : FFd(AFd) {}
    ~TFileDescriptor() {
        if (FFd >= 0)
            ::close(FFd);
    }
    // Copying is deleted so that exactly one object owns the descriptor and closes it once.
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// Writes all ASize bytes, advancing past partial writes and retrying a write interrupted by a
// signal (EINTR); any other failure returns false with errno left for the caller's message.
bool WriteAll(int AFd, const char* AData, qint64 ASize) {
    while (ASize > 0) {
        const ssize_t written = ::write(AFd, AData, static_cast<size_t>(ASize));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        AData += written;
        ASize -= written;
    }
    return true;
}

} // namespace

// The name filters apply to subfolders too, so only subfolders matching the mask are entered, and
// each entered one is then removed itself. A symbolic link to a folder is deleted as a link, not
// followed. With ARemove, AFolder itself is removed at the end, which fails quietly while anything
// is left in it.
void DeleteFilesInFolder(const QString& AFolder, const QString& AMask, bool ARemove) {
    QStringList filters{AMask};
    if (AMask.endsWith(QLatin1String(".*")))
        filters.append(AMask.chopped(2)); // "file*.*" also means "file" without an extension
    QDir dir(AFolder);
    dir.setNameFilters(filters);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            DeleteFilesInFolder(entry.absoluteFilePath(), AMask, true);
        else if (!QFile::remove(entry.absoluteFilePath()))
            Log(QStringLiteral("DeleteFilesInFolder: %1 nicht gelöscht"), entry.absoluteFilePath());
    }
    if (ARemove)
        QDir().rmdir(AFolder);
}

namespace {

EInOutError WipeError(const QString& AFileName, int AErrno) {
    return EInOutError(
        QStringLiteral("Datei \"%1\" kann nicht überschrieben werden: %2").arg(AFileName, SystemError(AErrno)));
}

} // namespace

void WipeOpenFile(int AFd, const QString& AFileName) {
    struct stat st {};
    if (::fstat(AFd, &st) != 0)
        throw WipeError(AFileName, errno);
    // Only regular files are wiped; a folder, device or pipe is reported with the EINVAL text.
    if (!S_ISREG(st.st_mode))
        throw WipeError(AFileName, EINVAL);
    // The wipe starts at offset 0 whatever position the descriptor had before.
    if (::lseek(AFd, 0, SEEK_SET) != 0)
        throw WipeError(AFileName, errno);
    static const char zeros[WipeChunkSize] = {};
    for (qint64 left = st.st_size; left > 0; left -= WipeChunkSize) {
        if (!WriteAll(AFd, zeros, std::min(left, WipeChunkSize)))
            throw WipeError(AFileName, errno);
    }
    // The zeros must reach the disk before the file is deleted.
    if (::fsync(AFd) != 0)
        throw WipeError(AFileName, errno);
}

// Unlike WipeAndDeleteFile, a missing file is an error here, and the zeroed file keeps its name.
void WipeFile(const QString& AFileName) {
    if (!QFileInfo::exists(AFileName))
        throw EInOutError(QStringLiteral("Datei \"%1\" nicht gefunden.").arg(AFileName));
    const QByteArray native = QFile::encodeName(AFileName);
    const TFileDescriptor fd(::open(native.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0)
        throw WipeError(AFileName, errno);
    WipeOpenFile(fd.Get(), AFileName);
}

void WipeAndDeleteFile(const QString& AFileName) {
    if (!QFileInfo::exists(AFileName))
        return;
    // The name goes first and the content is wiped through a descriptor opened before: a crash during
    // the wipe must not leave a half-zeroed file under its name, which later runs would take for one of
    // theirs and fail to read.
    const QByteArray native = QFile::encodeName(AFileName);
    const TFileDescriptor fd(::open(native.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0)
        throw WipeError(AFileName, errno);
    if (::unlink(native.constData()) != 0)
        throw EInOutError(
            QStringLiteral("Datei \"%1\" kann nicht gelöscht werden: %2").arg(AFileName, SystemError(errno)));
    WipeOpenFile(fd.Get(), AFileName);
}

// A name without the ":/" resource prefix gets it. An unreadable resource is logged and yields an
// empty string, which callers cannot tell from an empty resource.
QString GetResourceAsString(const QString& AName) {
    const QString path = AName.startsWith(QLatin1String(":/")) ? AName : QStringLiteral(":/") + AName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString message = QStringLiteral("Fehler bei GetResourceAsString: ") + file.errorString();
        Log(message);
        qWarning().noquote() << message << path;
        return QString();
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1); // a byte-order mark would break the SQL scripts
    return text;
}
