/*
 * Makes throwaway X.509 material with OpenSSL at run time. TTestCa generates a P-256 key and a
 * self-signed CA certificate once, and each Issue or IssueX509 call builds a server certificate
 * from a TTestCertificate, signs it with the CA key and hands it out as PEM text or as an X509
 * object. The helpers in the anonymous namespace share the steps: NewKey makes keys, MakeCert sets
 * subject, validity and issuer, AddExtension adds v3 extensions, and Pem serialises. Every
 * extension is added before X509_sign, because the signature covers them.
 */
#include "uTestCerts.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

EVP_PKEY* NewKey() {
    // Throws rather than returning null, so callers never have to handle a missing key.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key)
        throw std::runtime_error("key generation failed");
    return key;
}

// Writes the object into a memory BIO through AWrite, then copies the BIO's buffer into a
// QByteArray before the BIO is freed, because BIO_get_mem_data only points into memory the BIO
// owns.
QByteArray Pem(int (*AWrite)(BIO*, void*), void* AObject) {
    BIO* bio = BIO_new(BIO_s_mem());
    AWrite(bio, AObject);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    QByteArray result(data, int(length));
    BIO_free(bio);
    return result;
}

int WriteCert(BIO* ABio, void* ACert) { return PEM_write_bio_X509(ABio, static_cast<X509*>(ACert)); }
int WriteKey(BIO* ABio, void* AKey) {
    return PEM_write_bio_PrivateKey(ABio, static_cast<EVP_PKEY*>(AKey), nullptr, nullptr, 0, nullptr, nullptr);
}

void AddExtension(X509* ACert, X509* AIssuer, int ANid, const QString& AValue) {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, AIssuer, ACert, nullptr, nullptr, 0);
    // The context names issuer and subject so that values such as "hash" and "keyid:always" can be
    // computed from their keys.
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, ANid, AValue.toLatin1().constData());
    if (!ext)
        throw std::runtime_error("extension failed");
    // X509_add_ext stores a copy, so the local extension is freed right after.
    X509_add_ext(ACert, ext, -1);
    X509_EXTENSION_free(ext);
}

X509* MakeCert(const QString& ACommonName, EVP_PKEY* AKey, X509* AIssuer, int ANotBeforeDays, int ANotAfterDays,
               long ASerial) {
    X509* cert = X509_new();
    // Version numbers are zero-based: 2 means an X.509 v3 certificate, which extensions need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), ASerial);
    // Offsets are days from now, turned into seconds: NotBeforeDays -1 gives 86400 seconds in the
    // past, and NotAfterDays 30 gives 2592000 seconds ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), long(ANotBeforeDays) * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), long(ANotAfterDays) * 86400);
    X509_set_pubkey(cert, AKey);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tavolind Test"), -1, -1,
                               0);
    if (!ACommonName.isEmpty())
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(ACommonName.toUtf8().constData()), -1, -1, 0);
    // Without an issuer the certificate names itself as issuer, which makes it self-signed.
    X509_set_issuer_name(cert, AIssuer ? X509_get_subject_name(AIssuer) : name);
    return cert;
}

} // namespace

struct TTestCa::TImpl {
    EVP_PKEY* Key = nullptr;
    X509* Cert = nullptr;
    // Serial 1 belongs to the CA itself. Issued certificates count up from 2, one per call, which
    // is why the field is mutable in the const issuing methods.
    mutable long Serial = 2;
};

TTestCa::TTestCa() : FImpl(std::make_unique<TImpl>()) {
    FImpl->Key = NewKey();
    FImpl->Cert = MakeCert(QStringLiteral("Tavolind Test CA"), FImpl->Key, nullptr, -1, 30, 1);
    AddExtension(FImpl->Cert, FImpl->Cert, NID_basic_constraints, QStringLiteral("critical,CA:TRUE"));
    AddExtension(FImpl->Cert, FImpl->Cert, NID_key_usage, QStringLiteral("critical,keyCertSign,cRLSign"));
    // The "keyid:always" authority key identifier of each issued certificate is taken from this
    // subject key identifier.
    AddExtension(FImpl->Cert, FImpl->Cert, NID_subject_key_identifier, QStringLiteral("hash"));
    X509_sign(FImpl->Cert, FImpl->Key, EVP_sha256());
}

TTestCa::~TTestCa() {
    X509_free(FImpl->Cert);
    EVP_PKEY_free(FImpl->Key);
}

QByteArray TTestCa::CaPem() const { return Pem(WriteCert, FImpl->Cert); }

static X509* Build(const TTestCertificate& ACertificate, EVP_PKEY* AKey, X509* ACa, EVP_PKEY* ACaKey, long ASerial) {
    X509* cert =
        MakeCert(ACertificate.CommonName, AKey, ACa, ACertificate.NotBeforeDays, ACertificate.NotAfterDays, ASerial);
    QStringList names;
    for (const QString& dns : ACertificate.DnsNames)
        names << QStringLiteral("DNS:") + dns;
    for (const QString& ip : ACertificate.IpAddresses)
        names << QStringLiteral("IP:") + ip;
    if (!names.isEmpty())
        AddExtension(cert, ACa, NID_subject_alt_name, names.join(QLatin1Char(',')));
    AddExtension(cert, ACa, NID_basic_constraints, QStringLiteral("CA:FALSE"));
    AddExtension(cert, ACa, NID_ext_key_usage, QStringLiteral("serverAuth"));
    AddExtension(cert, ACa, NID_authority_key_identifier, QStringLiteral("keyid:always"));
    X509_sign(cert, ACaKey, EVP_sha256());
    return cert;
}

void TTestCa::Issue(const TTestCertificate& ACertificate, QByteArray& ACertPem, QByteArray& AKeyPem) const {
    EVP_PKEY* key = NewKey();
    X509* cert = Build(ACertificate, key, FImpl->Cert, FImpl->Key, FImpl->Serial++);
    ACertPem = Pem(WriteCert, cert);
    AKeyPem = Pem(WriteKey, key);
    X509_free(cert);
    EVP_PKEY_free(key);
}

x509_st* TTestCa::IssueX509(const TTestCertificate& ACertificate) const {
    EVP_PKEY* key = NewKey();
    X509* cert = Build(ACertificate, key, FImpl->Cert, FImpl->Key, FImpl->Serial++);
    // The certificate keeps its own reference to the public key, so freeing the key here leaves it
    // usable; the private key is not handed out.
    EVP_PKEY_free(key);
    return cert;
}
