#pragma once
// The demo server's own test certificate authority, made with OpenSSL at every start: a CA, a TLS
// server certificate for localhost/127.0.0.1/::1 (plus the host the server listens on) and a
// code-signing certificate for the update installer.

#include <QByteArray>
#include <QString>
#include <memory>

struct ssl_ctx_st;

class TDemoPki {
public:
  // Generates all keys and certificates (EC P-256, valid from one hour ago for 30 days).
  // ASignerName is the common name of the code-signing certificate. Throws std::runtime_error.
  TDemoPki(const QString &AHost, const QString &ASignerName);
  ~TDemoPki();
  TDemoPki(const TDemoPki &) = delete;
  TDemoPki &operator=(const TDemoPki &) = delete;

  QByteArray CaPem() const;
  QByteArray ServerCertPem() const;
  QByteArray SignerCertPem() const;
  // Detached CMS signature (DER) of AData with the code-signing certificate. Throws std::runtime_error.
  QByteArray SignDetached(const QByteArray &AData) const;
  // Installs the server certificate, its key and the CA as chain into ACtx. Returns false on failure.
  bool ConfigureServerContext(ssl_ctx_st *ACtx) const;
  // Writes ca.pem, server.pem and signer.pem (certificates only) into ADir, creating it.
  // Throws std::runtime_error.
  void WriteTo(const QString &ADir) const;

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
