#pragma once
// TLS rules of the REST client on top of OpenSSL (the only place besides the certificate store that
// includes it): protocol versions, trust anchors, per-certificate peer verification and the host-name
// check of the server certificate. Thread-safe; each SSL context is set up by the thread using it.

#include <QString>

struct x509_st;
struct ssl_ctx_st;

// MatchCertificateHost results.
inline constexpr int chmNoMatch = 0;
inline constexpr int chmMatch = 2;

// Whether certificate name AName (a DNS name or common name) covers AHost. A name containing "*."
// covers the domain after its first "*." and that domain preceded by exactly one label of letters,
// digits or underscores; any other name must equal the host. Case-insensitive.
bool MatchCertificateName(const QString& AName, const QString& AHost);

// chmMatch when a DNS entry of the subject alternative names (or, without any such extension, the
// subject's common name) covers AHost, else chmNoMatch. Errors: none (a missing name is no match).
int MatchCertificateHost(x509_st* ACertificate, const QString& AHost);

// Version text of the loaded TLS library.
QString OpenSSLVersion();

// Where trust comes from: a PEM file of trusted certificates, or, when ACAFile is empty, the system's
// trust store (OpenSSL's default paths).
struct TTlsTrust {
    QString CAFile;
};

// Applies the TLS rules to a fresh SSL context: client side, TLS 1.2 or 1.3, peer verification with
// depth 5 through VerifyPeer, trust anchors from ATrust. AHost (not owned, must outlive the context's
// connections) is the host the certificate must name. Returns an empty text or the German error text.
QString ConfigureSSLContext(ssl_ctx_st* ACtx, const TTlsTrust& ATrust, const QString* AHost);
