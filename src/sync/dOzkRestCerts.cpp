// The certificate store of TdmOzkRest: downloaded from the certificate server (vouched for by the built-in
// root certificate), cached encrypted in the data folder, refreshed after 30 days or on demand.

#include "dOzkRest.h"

#include "uEncryptionSupport.h"
#include "uSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

const QString CertKeyName = QStringLiteral("sslcert");
const QString CertStorePath = QStringLiteral("/SSL-Zertifikate.cer");
// The store is a text file of a few hundred certificates at most.
constexpr qint64 MaxCertStoreBytes = qint64(16) * 1024 * 1024;

// One download of the store at a time in the whole process; the cache file is shared by all clients.
std::mutex& CertLock() {
    static std::mutex lock;
    return lock;
}

// Wipes and deletes a temporary file when the scope ends.
class TTempFileGuard {
public:
    explicit TTempFileGuard(QString AFileName) : FFileName(std::move(AFileName)) {}
    ~TTempFileGuard() {
        try {
            WipeAndDeleteFile(FFileName);
        } catch (const Exception& e) {
            Log(QStringLiteral("TdmOzkRest.LoadCertificates: %1"), e.Message());
        }
    }
    TTempFileGuard(const TTempFileGuard&) = delete;
    TTempFileGuard& operator=(const TTempFileGuard&) = delete;

private:
    QString FFileName;
};

} // namespace

extern const char* const TavolindCertServerUrl;
extern const char* const TavolindCertRootPem;

TCertificateSettings TCertificateSettings::BuiltIn() {
    TCertificateSettings settings;
    settings.ServerUrl = QString::fromUtf8(TavolindCertServerUrl);
    settings.RootCertificate = QByteArray(TavolindCertRootPem);
    const QString dataDir = GetLocalDataDir();
    settings.CacheFile = dataDir.isEmpty() ? QString() : dataDir + CertKeyName;
    return settings;
}

QString TdmOzkRest::CreateUniqueTempFile(const QString& AName) {
    // Several threads may look for a free name at once: only an exclusive create claims it.
    const QString wanted = GetTempDir() + AName;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        QFile file(GetUniqueFileName(wanted));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
    }
    throw EInOutError(QStringLiteral("Die temporäre Datei \"%1\" konnte nicht angelegt werden.").arg(wanted));
}

bool TdmOzkRest::LoadCertificates(bool AForce) {
    TAVOLIND_ASSERT(!FCertFilename.isEmpty(), QStringLiteral("TdmOzkRest.LoadCertificates: FCertFilename leer"));
    const TCertificateSettings& settings = FOptions.Certificates;
    TAVOLIND_ASSERT(!settings.CacheFile.isEmpty(), QStringLiteral("TdmOzkRest.LoadCertificates: kein Cache"));
    std::lock_guard<std::mutex> guard(CertLock());

    const QString cache = settings.CacheFile;
    QDir().mkpath(QFileInfo(cache).absolutePath());
    if (!AForce) {
        const QFileInfo info(cache);
        if (info.exists() && info.lastModified() > settings.Now().addSecs(-qint64(CertificateCacheHours) * 3600)) {
            try {
                // A cache that fails its tag is not trusted: fall through to a fresh download.
                if (FCipher.DecryptFile(CertKeyName, cache, FCertFilename) && QFileInfo(FCertFilename).size() > 0)
                    return true;
            } catch (const Exception& e) {
                Log(QStringLiteral("TdmOzkRest.LoadCertificates: %1"), e.Message());
            }
        }
    }

    WipeAndDeleteFile(FCertFilename);
    const QString rootFile = CreateUniqueTempFile(QStringLiteral("ozkcert"));
    TTempFileGuard rootGuard(rootFile);
    {
        QFile root(rootFile);
        if (!root.open(QIODevice::WriteOnly) || root.write(settings.RootCertificate) != settings.RootCertificate.size())
            throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(rootFile));
    }
    TTlsTrust trust;
    trust.CAFile = rootFile;
    TOzkHttp httpOzk(HttpConfig(trust));
    QFile store(FCertFilename);
    if (!store.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht angelegt werden: %2")
                              .arg(FCertFilename, store.errorString()));
    httpOzk.Get(settings.ServerUrl + CertStorePath, store, MaxCertStoreBytes);
    store.close();
    if (store.size() <= 0)
        return false;
    if (!store.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(FCertFilename));
    FCipher.EncryptStreamToFile(CertKeyName, store, cache);
    return true;
}
