#pragma once
// Test certificates made with OpenSSL at run time: a CA and server certificates with chosen names and
// validity, written as PEM files.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct x509_st;

struct TTestCertificate {
    QString CommonName;
    QStringList DnsNames; // subject alternative names; empty: no such extension
    QStringList IpAddresses;
    int NotBeforeDays = -1; // relative to now
    int NotAfterDays = 30;
};

class TTestCa {
public:
    TTestCa();
    ~TTestCa();
    TTestCa(const TTestCa&) = delete;
    TTestCa& operator=(const TTestCa&) = delete;

    QByteArray CaPem() const;
    // A certificate signed by this CA; PEM of certificate and of its private key.
    void Issue(const TTestCertificate& ACertificate, QByteArray& ACertPem, QByteArray& AKeyPem) const;
    // The same certificate as an OpenSSL object (caller frees with X509_free).
    x509_st* IssueX509(const TTestCertificate& ACertificate) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
