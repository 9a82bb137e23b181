/*
 * Builds and checks paths for the per-user data folder, the program folder and a private temporary
 * folder, and derives file names. Folder results carry a trailing '/' through WithSlash, so
 * callers can append names directly. GetTempDir picks a location from the environment and hands it
 * to EnsurePrivateFolder, which creates or checks it and raises EInOutError when it cannot be made
 * private. SplitName locates the last name and its extension in a path for GetUniqueFileName,
 * FileNameWithoutExt and HasWriteAccess.
 */
#include "uSupport.h"
#include "uPrivateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString WithSlash(const QString& AFolder) {
    return AFolder.endsWith(QLatin1Char('/')) ? AFolder : AFolder + QLatin1Char('/');
}

// An unset or relative variable gives an empty string, which callers treat as not set.
QString AbsoluteEnvFolder(const char* AName) {
    const QString value = qEnvironmentVariable(AName);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

QString SystemError(int AErrno) { return QString::fromLocal8Bit(std::strerror(AErrno)); }

// Position after the last path separator ('/' or '\') and of the extension's dot (-1 when none).
struct TNameParts {
    qsizetype NameStart;
    qsizetype ExtStart;
};

// Both separators count, and a dot before the last name is ignored: "/a/b.c/d" gives NameStart 7
// and ExtStart -1, while "/a/b.pdf" gives NameStart 3 and ExtStart 4.
TNameParts SplitName(const QString& APath) {
    const qsizetype sep = std::max(APath.lastIndexOf(QLatin1Char('/')), APath.lastIndexOf(QLatin1Char('\\')));
    const qsizetype nameStart = sep + 1;
    const qsizetype dot = APath.lastIndexOf(QLatin1Char('.'));
    return {nameStart, dot >= nameStart ? dot : -1};
}

} // namespace

QString GetLocalDataDir() { return GetLocalDataDir(QCoreApplication::arguments()); }

// An argument "localdata" or "-localdata" right after the program name keeps the data in the
// current folder. Otherwise the program's subfolder goes under XDG_DATA_HOME, or under HOME plus
// "/.local/share". The result is empty when neither variable holds an absolute path.
QString GetLocalDataDir(const QStringList& AArguments) {
    if (AArguments.size() > 1 &&
        (AArguments.at(1) == QLatin1String("localdata") || AArguments.at(1) == QLatin1String("-localdata")))
        return WithSlash(QDir::currentPath());
    QString base = AbsoluteEnvFolder("XDG_DATA_HOME");
    if (base.isEmpty()) {
        const QString home = AbsoluteEnvFolder("HOME");
        if (home.isEmpty())
            return QString();
        base = home + QStringLiteral("/.local/share");
    }
    return WithSlash(base) + QStringLiteral("Ozk/Tavolind/");
}

QString GetAppDir() {
    // /proc/self/exe links to the running executable, so the folder of its target is the program
    // folder.
    return WithSlash(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath());
}

bool IsInAppDir(const QString& APath) {
    const QString path = QDir::cleanPath(QFileInfo(APath).absoluteFilePath());
    // The trailing slash on both sides keeps a sibling from matching: with program folder
    // "/opt/app/", "/opt/app2/x" becomes "/opt/app2/x/" and lies outside.
    return WithSlash(path).startsWith(GetAppDir());
}

QString GetTempDir() {
    const QString runtime = AbsoluteEnvFolder("XDG_RUNTIME_DIR");
    QString folder;
    if (!runtime.isEmpty()) {
        folder = runtime + QStringLiteral("/Tavolind");
    } else {
        QString tmp = AbsoluteEnvFolder("TMPDIR");
        if (tmp.isEmpty())
            tmp = QStringLiteral("/tmp");
        // The effective user ID in the folder name keeps users who share the same temporary folder
        // apart, e.g. a suffix "-1000".
        folder = WithSlash(tmp) + QStringLiteral("Tavolind-%1").arg(::geteuid());
    }
    return EnsurePrivateFolder(folder);
}

QString EnsurePrivateFolder(const QString& AFolder) {
    const QString folder = QDir::cleanPath(AFolder);
    const QByteArray native = QFile::encodeName(folder);
    auto fail = [&folder](const QString& reason) {
        return EInOutError(
            QStringLiteral("Der temporäre Ordner \"%1\" kann nicht verwendet werden: %2").arg(folder, reason));
    };
    // An existing entry (EEXIST) is accepted here and checked below; lstat is used so that a
    // symbolic link under the name is seen as a link, not as its target.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw fail(SystemError(errno));
    // Decrypted working copies (and the program's socket) live in such folders: only a real folder of our
    // own, closed to everybody else.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        throw fail(SystemError(errno));
    if (S_ISLNK(st.st_mode))
        throw fail(QStringLiteral("Er ist eine symbolische Verknüpfung."));
    if (!S_ISDIR(st.st_mode))
        throw fail(QStringLiteral("Er ist kein Ordner."));
    if (st.st_uid != ::geteuid())
        throw fail(QStringLiteral("Er gehört einem anderen Benutzer."));
    // Any group or other permission bit is cleared, bringing the folder back to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        throw fail(SystemError(errno));
    return WithSlash(folder);
}

// Backslashes become slashes. A NUL, an empty part (leading, trailing or doubled separator) or a
// "." or ".." part raises EInOutError. For example, "a\b.pdf" gives AFolder/a/b.pdf, while "../x"
// is refused.
QString InternalNameToDiskPath(const QString& AFolder, const QString& AInternalName) {
    QString relative = AInternalName;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = relative.split(QLatin1Char('/'));
    const bool unsafe = relative.contains(QChar(0)) || std::any_of(parts.begin(), parts.end(), [](const QString& p) {
                            return p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..");
                        });
    if (unsafe)
        throw EInOutError(QStringLiteral("Ungültiger interner Dateiname \"%1\".").arg(AInternalName));
    return WithSlash(AFolder) + relative;
}

// Inserts a number before the extension, counting from 2 until the name is free: with "report.pdf"
// and "report2.pdf" taken, "report3.pdf" is returned. A name under which nothing exists comes back
// unchanged.
QString GetUniqueFileName(const QString& AFileName) {
    if (!QFileInfo::exists(AFileName))
        return AFileName;
    const TNameParts parts = SplitName(AFileName);
    const QString stem = parts.ExtStart < 0 ? AFileName : AFileName.left(parts.ExtStart);
    const QString ext = parts.ExtStart < 0 ? QString() : AFileName.mid(parts.ExtStart);
    for (int n = 2;; ++n) {
        QString candidate = stem + QString::number(n) + ext;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Drops control characters below 32, DEL and the nine characters in forbidden; "a/b:c?" becomes
// "abc".
QString RemoveInvalidFileNameChars(const QString& AText) {
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    QString result;
    result.reserve(AText.size());
    for (const QChar c : AText) {
        if (c.unicode() >= 32 && c.unicode() != 127 && !forbidden.contains(c))
            result.append(c);
    }
    return result;
}

// Only the last dot counts: "/x/y.tar.gz" gives "y.tar".
QString FileNameWithoutExt(const QString& APath) {
    const TNameParts parts = SplitName(APath);
    return parts.ExtStart < 0 ? APath.mid(parts.NameStart)
                              : APath.mid(parts.NameStart, parts.ExtStart - parts.NameStart);
}

QString NewGUIDText() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

bool HasWriteAccess(const QString& APath) {
    const TNameParts parts = SplitName(APath);
    // A path ending in a separator, or whose last part has no dot, counts as a folder and is
    // probed with a file "chk.tmp" inside it; otherwise the path itself is created. O_EXCL makes
    // an existing probe or file give false instead of touching it, and a created probe is removed
    // at once.
    const bool isFolder = parts.NameStart >= APath.size() || parts.ExtStart < 0;
    const QString probe = isFolder ? WithSlash(APath) + QStringLiteral("chk.tmp") : APath;
    const QByteArray native = QFile::encodeName(probe);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(native.constData());
    return true;
}
