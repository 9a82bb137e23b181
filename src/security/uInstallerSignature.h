#pragma once
// The update installer's detached CMS signature ("<installer>.sig", DER or PEM): verified against one
// trust anchor (a CA certificate in PEM), with exactly one signer whose certificate is for code signing
// and whose common name is the maker's name. No revocation check (the trust anchor is ours).

#include "uErrors.h"

#include <QByteArray>
#include <QString>

class ESignatureError : public Exception {
public:
    using Exception::Exception;
};

// The message every failed check raises.
extern const QString InstallerSignatureInvalidText;

// Raises ESignatureError (InstallerSignatureInvalidText) when the signature is missing, unreadable, from
// another authority, made by another or by more than one signer, or does not match the installer's bytes.
// ADetail receives the technical reason for the log.
void VerifyInstallerSignature(const QString& AInstallerFile, const QString& ASignatureFile,
                              const QByteArray& ATrustAnchorPem, const QString& AMakerName, QString* ADetail = nullptr);
