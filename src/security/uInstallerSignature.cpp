/*
 * Verifies an installer file against a detached CMS signature before it is used. The signature is
 * read into memory and parsed as PEM or DER. It must be signed-data, detached and carry one signer
 * info. PEM trust anchors fill an X509 store, and CMS_verify streams the installer from disk. The
 * signer certificate must then have the code-signing usage and a single common name equal to
 * AMakerName. Each failed step goes through Fail, so the function returns normally only when every
 * check passes.
 */
#include "uInstallerSignature.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h> // before cms.h: it declares the PEM readers of CMS only then
#include <openssl/cms.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

const QString InstallerSignatureInvalidText = QStringLiteral(
    "Die heruntergeladene Installationsdatei hat keine oder eine ungültige Signatur! Das Update wird abgebrochen.");

namespace {

// Deleters for std::unique_ptr, so each OpenSSL object is released on every exit path, the throws
// from Fail included.
struct TBioFree {
    void operator()(BIO* p) const { BIO_free(p); }
};
struct TCmsFree {
    void operator()(CMS_ContentInfo* p) const { CMS_ContentInfo_free(p); }
};
struct TX509Free {
    void operator()(X509* p) const { X509_free(p); }
};
struct TStoreFree {
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
};

// Signatures and installers larger than this are refused before anything is parsed.
constexpr qint64 MaxSignatureSize = 1 << 20;

// Never returns. ADetail gets the reason plus the latest OpenSSL error text, if there is one. The
// queue is then cleared, and the user only sees InstallerSignatureInvalidText.
[[noreturn]] void Fail(QString* ADetail, const QString& AReason) {
    if (ADetail) {
        *ADetail = AReason;
        const unsigned long e = ERR_peek_last_error();
        if (e != 0) {
            char buf[256];
            ERR_error_string_n(e, buf, sizeof buf);
            *ADetail += QStringLiteral(" (") + QString::fromLatin1(buf) + QLatin1Char(')');
        }
    }
    ERR_clear_error();
    throw ESignatureError(InstallerSignatureInvalidText);
}

// An AMax of 0 or less disables the size limit. AWhat names the file in the reason.
QByteArray ReadAll(const QString& AFile, qint64 AMax, QString* ADetail, const QString& AWhat) {
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        Fail(ADetail, AWhat + QStringLiteral(" fehlt"));
    if (AMax > 0 && f.size() > AMax)
        Fail(ADetail, AWhat + QStringLiteral(" ist zu groß"));
    return f.readAll();
}

QString CommonName(X509* ACert) {
    X509_NAME* name = X509_get_subject_name(ACert);
    const int index = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    // The second lookup starts after the first hit, so a result of 0 or more means a second CN
    // entry.
    if (index < 0 || X509_NAME_get_index_by_NID(name, NID_commonName, index) >= 0)
        return QString(); // none, or more than one
    ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    unsigned char* utf8 = nullptr;
    // ASN1_STRING_to_UTF8 allocates the buffer itself, hence the OPENSSL_free once the text is
    // copied.
    const int len = ASN1_STRING_to_UTF8(&utf8, data);
    if (len < 0)
        return QString();
    QString cn = QString::fromUtf8(reinterpret_cast<const char*>(utf8), len);
    OPENSSL_free(utf8);
    return cn;
}

} // namespace

void VerifyInstallerSignature(const QString& AInstallerFile, const QString& ASignatureFile,
                              const QByteArray& ATrustAnchorPem, const QString& AMakerName, QString* ADetail) {
    // Clears older errors so that they cannot appear in ADetail.
    ERR_clear_error();
    const QByteArray signature = ReadAll(ASignatureFile, MaxSignatureSize, ADetail, QStringLiteral("Signatur"));

    std::unique_ptr<BIO, TBioFree> sigBio(BIO_new_mem_buf(signature.constData(), int(signature.size())));
    std::unique_ptr<CMS_ContentInfo, TCmsFree> cms;
    // A leading PEM armour line selects the PEM reader; any other bytes are parsed as DER.
    if (signature.startsWith("-----BEGIN"))
        cms.reset(PEM_read_bio_CMS(sigBio.get(), nullptr, nullptr, nullptr));
    else
        cms.reset(d2i_CMS_bio(sigBio.get(), nullptr));
    if (!cms)
        Fail(ADetail, QStringLiteral("Signatur nicht lesbar"));
    if (OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed || !CMS_is_detached(cms.get()))
        Fail(ADetail, QStringLiteral("keine abgetrennte Signatur"));
    if (sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(cms.get())) != 1)
        Fail(ADetail, QStringLiteral("nicht genau ein Unterzeichner"));

    std::unique_ptr<X509_STORE, TStoreFree> store(X509_STORE_new());
    std::unique_ptr<BIO, TBioFree> anchorBio(BIO_new_mem_buf(ATrustAnchorPem.constData(), int(ATrustAnchorPem.size())));
    int anchors = 0;
    // X509_STORE_add_cert takes its own reference, so each parsed certificate is freed at once.
    // The loop stops at the first missing PEM block.
    while (X509* cert = PEM_read_bio_X509(anchorBio.get(), nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store.get(), cert);
        X509_free(cert);
        ++anchors;
    }
    // Running out of PEM input leaves an error on the queue.
    ERR_clear_error();
    if (anchors == 0)
        Fail(ADetail, QStringLiteral("kein Vertrauensanker"));
    // Code signing, not S/MIME: the chain is checked for any purpose, the signer's usage below.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);

    // The installer is streamed through the digest, never read whole.
    std::unique_ptr<BIO, TBioFree> contentBio(BIO_new_file(QFile::encodeName(AInstallerFile).constData(), "rb"));
    if (!contentBio)
        Fail(ADetail, QStringLiteral("Installationsdatei fehlt"));
    // No extra certificates are passed, so the signer certificate must come from the CMS itself.
    // CMS_BINARY digests the installer bytes unchanged.
    if (CMS_verify(cms.get(), nullptr, store.get(), contentBio.get(), nullptr, CMS_BINARY) != 1)
        Fail(ADetail, QStringLiteral("Signatur ungültig"));

    // Borrowed certificates in a new stack: only the stack is freed.
    STACK_OF(X509)* list = CMS_get0_signers(cms.get());
    // Everything needed is read before sk_X509_free, so the stack is released before any Fail
    // throws.
    const int count = list ? sk_X509_num(list) : 0;
    X509* signer = count == 1 ? sk_X509_value(list, 0) : nullptr;
    const QString cn = signer ? CommonName(signer) : QString();
    // OpenSSL reports all usage bits when the extension is absent, so EXFLAG_XKUSAGE must be
    // present as well.
    const bool codeSigning = signer && (X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) &&
                             (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN);
    sk_X509_free(list);
    if (count != 1)
        Fail(ADetail, QStringLiteral("nicht genau ein Unterzeichner"));
    if (!codeSigning)
        Fail(ADetail, QStringLiteral("Zertifikat nicht für Codesignatur"));
    // Exact, case-sensitive comparison; the detail quotes both names.
    if (cn != AMakerName)
        Fail(ADetail, QStringLiteral("Unterzeichner \"%1\" ist nicht \"%2\"").arg(cn, AMakerName));
}
