/*
 * Creates an in-memory PKI with OpenSSL: a self-signed CA and two certificates it issues, one for
 * the TLS server and one for code signing, each with a fresh P-256 key. The keys and certificates
 * live in TImpl behind unique_ptrs with OpenSSL free functions, so an exception from Fail part-way
 * through releases what was already made. Each certificate is valid from one hour before creation
 * to 30 days after. The CA and server certificates go to the TLS context, the signer signs data as
 * detached CMS, and all three can be written as PEM files.
 */
#include "uDemoPki.h"

#include <QDir>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

// Deleters that let unique_ptr release OpenSSL objects with their own free functions.
struct TKeyFree {
  void operator()(EVP_PKEY *P) const { EVP_PKEY_free(P); }
};
struct TCertFree {
  void operator()(X509 *P) const { X509_free(P); }
};
struct TBioFree {
  void operator()(BIO *P) const { BIO_free(P); }
};
struct TCmsFree {
  void operator()(CMS_ContentInfo *P) const { CMS_ContentInfo_free(P); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TCert = std::unique_ptr<X509, TCertFree>;
using TBio = std::unique_ptr<BIO, TBioFree>;

// Every failure here throws runtime_error with a "demo PKI" prefix; nothing reports an error
// through a return value except ConfigureServerContext.
[[noreturn]] void Fail(const char *AWhat)
{
  throw std::runtime_error(std::string("demo PKI: ") + AWhat);
}

TKey NewKey()
{
  // A new random key on each call, so every run of the server has a different PKI.
  TKey Key(EVP_EC_gen("P-256"));
  if (!Key)
    Fail("key generation failed");
  return Key;
}

void AddExtension(X509 *ACert, X509 *AIssuer, int ANid, const std::string &AValue)
{
  X509V3_CTX Ctx;
  // Issuer and subject are set in the context so that the "hash" and "keyid" identifier values can
  // be derived from the keys.
  X509V3_set_ctx_nodb(&Ctx);
  X509V3_set_ctx(&Ctx, AIssuer, ACert, nullptr, nullptr, 0);
  X509_EXTENSION *Ext = X509V3_EXT_conf_nid(nullptr, &Ctx, ANid, AValue.c_str());
  if (!Ext || !X509_add_ext(ACert, Ext, -1))
    Fail("certificate extension failed");
  // X509_add_ext stores its own copy, so the built extension is freed here.
  X509_EXTENSION_free(Ext);
}

// Issues a certificate for AKey, signed by AIssuerKey (self-signed when AIssuer is null).
TCert Issue(EVP_PKEY *AKey, const std::string &ACommonName, long ASerial, X509 *AIssuer, EVP_PKEY *AIssuerKey,
            const std::vector<std::pair<int, std::string>> &AExtensions)
{
  TCert Cert(X509_new());
  if (!Cert)
    Fail("out of memory");
  // The value 2 selects X.509 version 3, which the extensions require.
  X509_set_version(Cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(Cert.get()), ASerial);
  // Starts one hour back so a verifier whose clock is slightly behind still accepts the
  // certificate.
  X509_gmtime_adj(X509_getm_notBefore(Cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(Cert.get()), 30L * 24 * 3600);
  X509_set_pubkey(Cert.get(), AKey);
  X509_NAME *Name = X509_get_subject_name(Cert.get());
  X509_NAME_add_entry_by_txt(Name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("Tavolind Demo"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(Name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(ACommonName.c_str()),
                             -1, -1, 0);
  // A self-signed certificate is its own issuer, so its issuer name equals its subject name.
  X509 *Issuer = AIssuer ? AIssuer : Cert.get();
  X509_set_issuer_name(Cert.get(), X509_get_subject_name(Issuer));
  for (const auto &[Nid, Value] : AExtensions)
    AddExtension(Cert.get(), Issuer, Nid, Value);
  if (!X509_sign(Cert.get(), AIssuerKey, EVP_sha256()))
    Fail("signing the certificate failed");
  return Cert;
}

QByteArray Pem(X509 *ACert)
{
  TBio Bio(BIO_new(BIO_s_mem()));
  if (!Bio || !PEM_write_bio_X509(Bio.get(), ACert))
    Fail("PEM output failed");
  char *Data = nullptr;
  // The pointer refers to the BIO's buffer, so it is copied into the QByteArray before the BIO is
  // freed.
  const long Size = BIO_get_mem_data(Bio.get(), &Data);
  return QByteArray(Data, Size);
}

} // namespace

struct TDemoPki::TImpl {
  TKey CaKey, ServerKey, SignerKey;
  TCert Ca, Server, Signer;
};

TDemoPki::TDemoPki(const QString &AHost, const QString &ASignerName) : FImpl(std::make_unique<TImpl>())
{
  TImpl &P = *FImpl;
  // The CA comes first because the other two certificates need its certificate and key to be
  // issued and signed. The serials 1, 2 and 3 are fixed.
  P.CaKey = NewKey();
  P.Ca = Issue(P.CaKey.get(), "Tavolind Demo CA", 1, nullptr, P.CaKey.get(),
               {{NID_basic_constraints, "critical,CA:TRUE"},
                {NID_key_usage, "critical,keyCertSign,cRLSign"},
                {NID_subject_key_identifier, "hash"}});
  // The client compares DNS-type names only, so the loopback addresses appear as DNS names as well.
  std::string AltNames = "DNS:localhost,DNS:127.0.0.1,IP:127.0.0.1,IP:::1";
  const std::string Host = AHost.toStdString();
  // Any other host is added as a DNS name; an empty host and the loopback and any-address names
  // listed here add nothing.
  if (!AHost.isEmpty() && AHost != "localhost" && AHost != "127.0.0.1" && AHost != "::1" && AHost != "0.0.0.0")
    AltNames += ",DNS:" + Host;
  P.ServerKey = NewKey();
  P.Server = Issue(P.ServerKey.get(), "localhost", 2, P.Ca.get(), P.CaKey.get(),
                   {{NID_basic_constraints, "critical,CA:FALSE"},
                    {NID_key_usage, "critical,digitalSignature,keyAgreement"},
                    {NID_ext_key_usage, "serverAuth"},
                    {NID_subject_alt_name, AltNames},
                    {NID_authority_key_identifier, "keyid"}});
  P.SignerKey = NewKey();
  P.Signer = Issue(P.SignerKey.get(), ASignerName.toStdString(), 3, P.Ca.get(), P.CaKey.get(),
                   {{NID_basic_constraints, "critical,CA:FALSE"},
                    {NID_key_usage, "critical,digitalSignature"},
                    {NID_ext_key_usage, "codeSigning"},
                    {NID_authority_key_identifier, "keyid"}});
}

TDemoPki::~TDemoPki() = default;

QByteArray TDemoPki::CaPem() const
{
  return Pem(FImpl->Ca.get());
}
QByteArray TDemoPki::ServerCertPem() const
{
  return Pem(FImpl->Server.get());
}
QByteArray TDemoPki::SignerCertPem() const
{
  return Pem(FImpl->Signer.get());
}

QByteArray TDemoPki::SignDetached(const QByteArray &AData) const
{
  TBio In(BIO_new_mem_buf(AData.constData(), int(AData.size())));
  if (!In)
    Fail("out of memory");
  std::unique_ptr<CMS_ContentInfo, TCmsFree> Cms(
      CMS_sign(FImpl->Signer.get(), FImpl->SignerKey.get(), nullptr, In.get(), CMS_DETACHED | CMS_BINARY));
  if (!Cms)
    Fail("CMS signing failed");
  TBio Out(BIO_new(BIO_s_mem()));
  // Written as DER, not PEM.
  if (!Out || !i2d_CMS_bio(Out.get(), Cms.get()))
    Fail("CMS output failed");
  char *Data = nullptr;
  const long Size = BIO_get_mem_data(Out.get(), &Data);
  return QByteArray(Data, Size);
}

bool TDemoPki::ConfigureServerContext(ssl_ctx_st *ACtx) const
{
  // Returns false when the certificate or key is rejected, or when the key does not match the
  // certificate.
  if (SSL_CTX_use_certificate(ACtx, FImpl->Server.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ACtx, FImpl->ServerKey.get()) != 1 || SSL_CTX_check_private_key(ACtx) != 1)
    return false;
  // add1 takes its own reference; the chain lets clients that trust only the CA verify the server.
  return SSL_CTX_add1_chain_cert(ACtx, FImpl->Ca.get()) == 1;
}

void TDemoPki::WriteTo(const QString &ADir) const
{
  // Creates the folder, parent folders included.
  if (!QDir().mkpath(ADir))
    Fail("cannot create the certificate folder");
  const std::pair<const char *, QByteArray> Files[] = {
      {"ca.pem", CaPem()}, {"server.pem", ServerCertPem()}, {"signer.pem", SignerCertPem()}};
  for (const auto &[Name, Content] : Files) {
    QSaveFile File(QDir(ADir).filePath(QString::fromLatin1(Name)));
    // QSaveFile writes through a temporary file and commits, so a failed write leaves any earlier
    // file of that name intact. The first file that fails throws, and the files after it are not
    // written.
    if (!File.open(QIODevice::WriteOnly) || File.write(Content) != Content.size() || !File.commit())
      Fail("cannot write the certificate files");
  }
}
