/*
 * Supports sync tests with a single process-wide cipher under a fixed password, a per-test
 * instance with its own database in a temporary folder, and a Sync helper. Sync runs a sync thread
 * to its end while recording status messages and refresh events. Tests read Status and Refreshes
 * after Sync returns. DiskPath and the Decrypted helpers locate stored files and decrypt them with
 * the same cipher.
 */
#include "uSyncTestFixture.h"

#include "uSupport.h"

#include <QBuffer>
#include <QDirIterator>
#include <QTime>

#include <cstdio>
#include <memory>

// Built once on first use and never deleted, so it outlives every test, and all instances share
// its header.
TCipherData& TestCipher() {
    static TCipherData* cipher = [] {
        auto* c = new TCipherData(1048576);
        c->NewGlobalHeader(QStringLiteral("Testkennwort"));
        return c;
    }();
    return *cipher;
}

// The database is opened and its tables created in FDir before any sync runs.
TSyncTestInstance::TSyncTestInstance(const TDemoServerProcess& AServer, const QString& AInstanceID) {
    Instance = TInstance::Create(AInstanceID, QStringLiteral("Demo"), AServer.BaseUrl(), AServer.User(),
                                 AServer.Password(), true);
    FData = std::make_unique<TDBData>(AInstanceID, FDir.path() + QLatin1Char('/'), &TestCipher());
    FData->Open();
    FData->CreateTables();
}

bool TSyncTestInstance::Sync(const std::function<void(TSyncThread&)>& AWhileRunning) {
    // Cleared first so that the results describe this run only.
    Status.clear();
    Refreshes.clear();
    // On the heap: a finished run's thread object and the next run's never share an address. The
    // thread sanitizer resets freed heap memory but not stack frames, and it sees neither Qt's wait for a
    // thread's end nor (see tests/tsan.supp) the main thread's locks once a test has started the server.
    const auto owned = std::make_unique<TSyncThread>(Instance, FData.get(), Settings, &TestCipher());
    TSyncThread& thread = *owned;
    TRestOptions options;
    options.Certificates = TCertificateSettings(); // plain loopback HTTP: no certificate server
    thread.SetRestOptions(options);
    thread.SetOnStatusEvent([this](const QString& AMessage, TStatusType AType, TStatusTargets ATargets) {
        Status.append({AMessage, AType, ATargets});
        if (qEnvironmentVariableIsSet("SYNC_TEST_TRACE"))
            std::fprintf(stderr, "%s %s\n", qPrintable(QTime::currentTime().toString(QStringLiteral("ss.zzz"))),
                         qPrintable(AMessage));
    });
    thread.SetOnRefreshEvent([this](TRefreshType AType, const QString&) { Refreshes.append(AType); });
    // AWhileRunning runs on the calling thread while the sync thread works, so it can act in the
    // middle of a run.
    thread.start();
    if (AWhileRunning)
        AWhileRunning(thread);
    thread.WaitFor();
    // A run counts as successful only with no execution error and a status line containing the
    // success text.
    return !thread.ErrorOnExecute() && HasStatus(QStringLiteral("erfolgreich durchgeführt."));
}

bool TSyncTestInstance::HasStatus(const QString& ATextPart) const {
    return std::any_of(Status.cbegin(), Status.cend(),
                       [&](const TStatusLine& ALine) { return ALine.Message.contains(ATextPart); });
}

QString TSyncTestInstance::StatusText() const {
    QString text;
    for (const TStatusLine& line : Status)
        text += line.Message + QLatin1Char('\n');
    return text;
}

QString TSyncTestInstance::DiskPath(const QString& AInternalName) const {
    return InternalNameToDiskPath(FData->GetInstanceDir(), AInternalName);
}

QByteArray TSyncTestInstance::Decrypted(const QString& AInternalName) const {
    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    if (!TestCipher().DecryptFileToStream(AInternalName, DiskPath(AInternalName), plain))
        return {};
    return plain.data();
}

QByteArray TSyncTestInstance::DecryptedWordFile(const QString& AInternalName) const {
    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    // Word lists are stored under the name with ".wl" appended, but they are decrypted under the
    // internal name without it.
    if (!TestCipher().DecryptFileToStream(AInternalName, DiskPath(AInternalName + QStringLiteral(".wl")), plain))
        return {};
    return plain.data();
}

QStringList FilesBelow(const QString& AFolder, const QStringList& AMasks) {
    QStringList files;
    // Walks all subfolders and includes hidden files. The returned entries are full paths.
    QDirIterator it(AFolder, AMasks, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}
