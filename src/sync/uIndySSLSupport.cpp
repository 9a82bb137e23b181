/*
 * Implements the client's TLS setup and the server-certificate host check on OpenSSL.
 * ConfigureSSLContext sets the protocol range and trust anchors, stores the host pointer in the
 * context's extra data and installs VerifyPeer. During a handshake OpenSSL calls VerifyPeer per
 * chain certificate; for the server's own certificate it reads that pointer back and checks it
 * through MatchCertificateHost. MatchCertificateHost compares the subject alternative DNS names,
 * or else the common name, through MatchCertificateName.
 */
#include "uIndySSLSupport.h"

#include <QRegularExpression>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <memory>
#include <mutex>

namespace {

constexpr int VerifyDepth = 5;

struct TGeneralNamesFree {
    // Lets unique_ptr free the decoded name stack together with its entries.
    void operator()(GENERAL_NAMES* p) const { GENERAL_NAMES_free(p); }
};

QString Asn1Text(const ASN1_STRING* AValue) {
    // Uses the stored length rather than a terminating zero and reads the bytes as UTF-8.
    return QString::fromUtf8(reinterpret_cast<const char*>(ASN1_STRING_get0_data(AValue)), ASN1_STRING_length(AValue));
}

// Index of the host pointer in the SSL context's extra data, created once per process.
int HostIndex() {
    // A function-local static is initialised once, even when several threads call this first at
    // the same time.
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// Called by OpenSSL for each certificate of the chain, issuers first. Issuers pass when OpenSSL's own
// check passed; the server's certificate must also name the host and be within its validity dates.
int VerifyPeer(int AOk, X509_STORE_CTX* AStoreCtx) {
    // A failure OpenSSL has already found rejects the certificate at any depth.
    if (!AOk || X509_STORE_CTX_get_error(AStoreCtx) != X509_V_OK)
        return 0;
    // Depth 0 is the server's own certificate; issuers above it need no host or date check here.
    if (X509_STORE_CTX_get_error_depth(AStoreCtx) != 0)
        return 1;
    // The SSL object is taken from the store context, and the host from its SSL context's extra
    // data set by ConfigureSSLContext.
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(AStoreCtx, SSL_get_ex_data_X509_STORE_CTX_idx()));
    const auto* host =
        ssl ? static_cast<const QString*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), HostIndex())) : nullptr;
    X509* certificate = X509_STORE_CTX_get_current_cert(AStoreCtx);
    if (!host || !certificate || MatchCertificateHost(certificate, *host) != chmMatch) {
        // Setting the error code before returning 0 makes the handshake fail with a reason that
        // can be reported.
        X509_STORE_CTX_set_error(AStoreCtx, X509_V_ERR_HOSTNAME_MISMATCH);
        return 0;
    }
    // X509_cmp_current_time is positive when the given time is still in the future and negative
    // when it has passed.
    if (X509_cmp_current_time(X509_get0_notBefore(certificate)) > 0) {
        X509_STORE_CTX_set_error(AStoreCtx, X509_V_ERR_CERT_NOT_YET_VALID);
        return 0;
    }
    if (X509_cmp_current_time(X509_get0_notAfter(certificate)) < 0) {
        X509_STORE_CTX_set_error(AStoreCtx, X509_V_ERR_CERT_HAS_EXPIRED);
        return 0;
    }
    return 1;
}

} // namespace

bool MatchCertificateName(const QString& AName, const QString& AHost) {
    const qsizetype wildcard = AName.indexOf(QLatin1String("*."));
    if (wildcard < 0)
        return AName.compare(AHost, Qt::CaseInsensitive) == 0;
    // \w has ASCII meaning here: one extra label of letters, digits or underscores.
    const QString domain = QRegularExpression::escape(AName.mid(wildcard + 2));
    const QRegularExpression rule(QStringLiteral("(?:^|\\s)(\\w+\\.)?") + domain + QStringLiteral("(?:$|\\s)"),
                                  QRegularExpression::CaseInsensitiveOption);
    return rule.match(AHost).hasMatch();
}

int MatchCertificateHost(x509_st* ACertificate, const QString& AHost) {
    std::unique_ptr<GENERAL_NAMES, TGeneralNamesFree> names(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(ACertificate, NID_subject_alt_name, nullptr, nullptr)));
    // X509_get_ext_d2i returns null when the certificate has no subject alternative name
    // extension.
    if (!names) {
        // No alternative names: the (first) common name of the subject decides.
        const X509_NAME* subject = X509_get_subject_name(ACertificate);
        // Starting the search at -1 finds the first common-name entry of the subject.
        const int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
        if (index < 0)
            return chmNoMatch;
        const QString commonName = Asn1Text(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index))).trimmed();
        return MatchCertificateName(commonName, AHost) ? chmMatch : chmNoMatch;
    }
    // Only DNS entries are compared; IP addresses and other kinds of entry never match.
    for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        if (name->type == GEN_DNS && MatchCertificateName(Asn1Text(name->d.dNSName), AHost))
            return chmMatch;
    }
    return chmNoMatch;
}

QString OpenSSLVersion() { return QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION)); }

QString ConfigureSSLContext(ssl_ctx_st* ACtx, const TTlsTrust& ATrust, const QString* AHost) {
    // TLS 1.1 is refused by current OpenSSL builds; 1.2 is the floor.
    if (!SSL_CTX_set_min_proto_version(ACtx, TLS1_2_VERSION) || !SSL_CTX_set_max_proto_version(ACtx, TLS1_3_VERSION))
        return QStringLiteral("Die TLS-Versionen konnten nicht eingestellt werden.");
    X509_STORE* store = SSL_CTX_get_cert_store(ACtx);
    // An empty CAFile selects OpenSSL's default verify paths; otherwise the certificates of the
    // given file are loaded into the context's store.
    const bool loaded = ATrust.CAFile.isEmpty()
                            ? SSL_CTX_set_default_verify_paths(ACtx) == 1
                            : X509_STORE_load_file(store, ATrust.CAFile.toLocal8Bit().constData()) == 1;
    // Clears this thread's OpenSSL error queue, so errors left by loading do not surface in later
    // OpenSSL calls.
    ERR_clear_error();
    if (!loaded)
        return QStringLiteral("Die SSL-Zertifikate konnten nicht geladen werden!");
    // The pointer itself is stored, not a copy; VerifyPeer dereferences it during handshakes, and
    // a null AHost makes every server certificate fail the host check.
    SSL_CTX_set_ex_data(ACtx, HostIndex(), const_cast<QString*>(AHost));
    SSL_CTX_set_verify(ACtx, SSL_VERIFY_PEER, VerifyPeer);
    // Limits how long a chain may be for OpenSSL to accept it.
    SSL_CTX_set_verify_depth(ACtx, VerifyDepth);
    return QString();
}
