#pragma once
// Free support routines: program folders, the private temporary folder, file wiping and folder cleaning,
// dates between local time and the stored ISO 8601 UTC text, display formats, version comparison, system
// information and starting a program with wait. No state; every routine may be called from any thread
// unless its comment says otherwise. Folders are returned with a trailing '/'.

#include "uDateTime.h"
#include "uErrors.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>

// --- Paths and files (uSupportPaths.cpp, uSupportFiles.cpp) ---

// The base folder of all data: $XDG_DATA_HOME (default ~/.local/share) + "/Ozk/Tavolind/". When the first
// argument after the program name is exactly "localdata" or "-localdata", the current working folder.
// Empty when neither $XDG_DATA_HOME nor $HOME gives an absolute folder. The first form reads
// QCoreApplication::arguments(); AArguments has the same layout (program name first).
QString GetLocalDataDir();
QString GetLocalDataDir(const QStringList& AArguments);

// Folder of the program file (from /proc/self/exe, so no application object is needed).
QString GetAppDir();
// Whether the path (made absolute and cleaned) lies in GetAppDir(); compared case-sensitively, as the
// file system does.
bool IsInAppDir(const QString& APath);

// The private per-user folder for decrypted working copies: $XDG_RUNTIME_DIR/Tavolind/, else $TMPDIR (or
// /tmp) + /Tavolind-<uid>/; created with mode 0700 when missing, narrowed to 0700 when wider. Raises
// EInOutError when it cannot be created, or exists as a symbolic link, as something other than a folder,
// or owned by another user.
QString GetTempDir();

// Internal file names keep their stored form with backslashes ("c5\m12\docm7"): they are also the
// associated text that authenticates each encrypted file. This turns one into a disk path below AFolder at
// the moment the disk is touched. Raises EInOutError for a name that could leave AFolder (absolute,
// empty, "." or ".." parts, NUL).
QString InternalNameToDiskPath(const QString& AFolder, const QString& AInternalName);

// Deletes the entries of AFolder matching the wildcard AMask (case-insensitive; "name.*" also matches a
// name without extension); matching subfolders are emptied with the same mask and removed. Symbolic links
// are removed, never followed. With ARemove the folder itself is removed at the end when it is empty.
// Failures to delete are silent (the caller checks what matters).
void DeleteFilesInFolder(const QString& AFolder, const QString& AMask, bool ARemove);

// Overwrites the whole file with zero bytes and flushes it to disk. Raises EInOutError "Datei "<name>"
// nicht gefunden." when it does not exist, and EInOutError with the system's reason when it cannot be
// opened (symbolic links are refused) or written.
void WipeFile(const QString& AFileName);
// The same through a descriptor open for writing (the file may be unlinked or renamed over already);
// AFileName only names it in an error. The descriptor stays open.
void WipeOpenFile(int AFd, const QString& AFileName);
// WipeFile, then delete; nothing when the file does not exist. A failing deletion raises EInOutError.
void WipeAndDeleteFile(const QString& AFileName);

// AFileName itself when no such file exists, else folder + name without extension + n + extension for the
// first n = 2, 3, ... that does not exist.
QString GetUniqueFileName(const QString& AFileName);
// The text without control characters and without the characters " * / : < > ? \ | (forbidden here or
// on the file systems files are passed on to).
QString RemoveInvalidFileNameChars(const QString& AText);
// The file name part (after the last '/' or '\') without its extension.
QString FileNameWithoutExt(const QString& APath);
// A new random GUID, 36 characters, upper case, without braces.
QString NewGUIDText();
// Whether a new file can be created: in APath itself when it has a file name with an extension, else in
// the folder APath (as "chk.tmp"). The probe file is removed at once.
bool HasWriteAccess(const QString& APath);

// The Qt resource AName (with or without the leading ":/") decoded as UTF-8 (a byte-order mark dropped).
// On failure "Fehler bei GetResourceAsString: <reason>" goes to the Qt warning log and the result is empty.
QString GetResourceAsString(const QString& AName);

// --- Date and time (uSupportDates.cpp) ---

// Local date-time (milliseconds dropped) as "yyyy-MM-ddTHH:mm:ss.000Z" in UTC, with the local zone's offset
// valid at that moment. A local time that a daylight-saving change skips or repeats is taken in standard
// time (deterministic, unlike QDateTime's local-time guess).
QString DateTimeToISO8601UTC(TDateTime AValue);
// ISO 8601 text (taken as UTC when it has no zone) as local date-time without milliseconds. Raises
// EConvertError for text that is not an ISO 8601 date.
TDateTime ISO8601ToLocalDateTime(const QString& AText);
// The local wall time of a UTC moment (milliseconds kept). The zone's offsets are kept per thread, whole
// days at a time, so that no conversion asks the system (a stat of the zone file each): a zone change
// while the program runs is not seen.
TDateTime UtcToLocalDateTime(const QDateTime& AUtc);
// Texts beginning with "1899-" (or else "1900-") get every such year replaced by "1980-".
QString FixEarlyDateText(const QString& AText);
// "HH:mm:ss" / "HH:mm", "dd.MM.yyyy", "dd.MM.yyyy HH:mm[:ss]"; empty for the empty value 0.
QString FormatTimeText(bool AWithSeconds, TDateTime AValue);
QString FormatDateText(TDateTime AValue);
QString FormatDateTimeText(bool AWithSeconds, TDateTime AValue);
// Whether the zone has standard time on 1 January 2016 and daylight-saving time on 1 July 2016, and its
// offset at ANow is +60 minutes in standard or +120 minutes in daylight-saving time. The first form checks
// the system zone now.
bool IsCentralEuropeanTimeZone();
bool IsCentralEuropeanTimeZone(const QTimeZone& AZone, const QDateTime& ANow);

// --- Texts and versions (uSupportTexts.cpp) ---

// -1, 0 or 1 comparing dot-separated integer versions part by part (missing parts count as 0). Raises
// EConvertError for a part that is not an integer.
int CompareVersions(const QString& A, const QString& B);
// Every CR LF, then every remaining LF, replaced by AReplacement.
QString ReplaceLineBreaks(const QString& AText, const QString& AReplacement);
// Whether the regular expression matches somewhere in AText. Raises EConvertError for an invalid pattern.
bool RegExMatches(const QString& AText, const QString& APattern, bool AIgnoreCase);

// --- System information and processes (uSupportSystem.cpp) ---

// The four-part program version of the build ("1.0.0.1").
QString GetAppVersion();
// "Intel x86 (32 Bit)", "Intel x64 (64 Bit)", "ARM (32 Bit)", "ARM (64 Bit)"; Qt's name for other
// architectures.
QString GetPlatformArchitectureText();
// The first "model name" of the cpuinfo file; empty when there is none.
QString GetProcessorName(const QString& ACpuInfoPath = QStringLiteral("/proc/cpuinfo"));

class EExecuteFileWAIT_FAILED : public Exception {
public:
    using Exception::Exception;
};
class EExecuteFileWAIT_TIMEOUT : public Exception {
public:
    using Exception::Exception;
};

// Exit code reported when the program was not waited for or is still running.
inline constexpr int ExecuteStillActive = 259;

// Hands AFileName to the desktop: verb "open" runs xdg-open, verb "print" runs lp (with "-d AParameters"
// when a printer is named); verbs compare case-insensitively. Arguments go to the program directly, never
// through a shell. False when the program cannot be started (AExitCode: ENOENT when it is missing, EINVAL
// for an unknown verb, EIO otherwise). ATimeoutMs 0 starts it detached (AExitCode ExecuteStillActive);
// otherwise the calling thread blocks until it ends (AExitCode its exit code). Raises
// EExecuteFileWAIT_TIMEOUT when it runs longer (it is then ended) and EExecuteFileWAIT_FAILED when the
// wait fails.
bool ExecuteFileAndWait(const QString& AFileName, const QString& AVerb, const QString& AParameters, int& AExitCode,
                        int ATimeoutMs);

// --- Diagnostic trace ---

// Begin/end markers and internal details of operations. This system keeps no trace: the calls discard
// their input (the user-visible log is the status log of the main window).
inline void Log(const QString&) {}
// Variant with a format ("%1" ... filled from AArgs).
template <typename... TArgs> inline void Log(const QString&, const TArgs&...) {}
// Variant that would prefix the time "HH:mm:ss.zzz ".
inline void LogWithTime(const QString&) {}
