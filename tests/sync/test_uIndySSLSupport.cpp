// Host-name rule of server certificates.

#include "uIndySSLSupport.h"
#include "uTestCerts.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// One row of the name rule: the name of a certificate, the host asked for, and whether
// MatchCertificateName must accept it.
struct TNameCase {
    const char* Name;
    const char* Host;
    bool Match;
};

// A "*." name matches the domain itself or exactly one more label made of letters, digits and
// underscores, without regard to case; a hyphen in that label, more labels, or extra text before
// or after the domain are refused. The ex+ample rows show the domain part is compared as literal
// text. An empty name matches nothing.
const TNameCase NameCases[] = {
    {"*.example.org", "example.org", true},          // the domain itself
    {"*.example.org", "www.example.org", true},      // one extra label
    {"*.example.org", "WWW.Example.ORG", true},      // case-insensitive
    {"*.example.org", "ris_1.example.org", true},    // underscores and digits are word characters
    {"*.example.org", "a.b.example.org", false},     // two extra labels
    {"*.example.org", "my-host.example.org", false}, // hyphen in the extra label
    {"*.example.org", "badexample.org", false},
    {"*.example.org", "example.org.evil.test", false},
    {"*.example.org", "example.orgx", false},
    {"*.ex+ample.org", "exxample.org", false}, // the domain is literal text, not a pattern
    {"*.ex+ample.org", "ex+ample.org", true},
    {"ris.example.org", "ris.example.org", true},
    {"ris.example.org", "RIS.EXAMPLE.ORG", true},
    {"ris.example.org", "www.ris.example.org", false},
    {"ris.example.org", "ris.example.org.evil.test", false},
    {"", "ris.example.org", false},
};

// The streamed name and host tell which row failed.
TEST(MatchCertificateName, RuleTable) {
    for (const TNameCase& c : NameCases)
        EXPECT_EQ(MatchCertificateName(QString::fromLatin1(c.Name), QString::fromLatin1(c.Host)), c.Match)
            << c.Name << " vs " << c.Host;
}

// Deleter so that a unique_ptr releases the issued certificate with X509_free.
struct TX509Free {
    void operator()(X509* p) const { X509_free(p); }
};

// Issues a certificate from ACertificate through the test CA and checks it against AHost; the X509
// is freed on return, and the result is compared with chmMatch or chmNoMatch.
int Match(const TTestCa& ACa, const TTestCertificate& ACertificate, const char* AHost) {
    std::unique_ptr<X509, TX509Free> cert(ACa.IssueX509(ACertificate));
    return MatchCertificateHost(cert.get(), QString::fromLatin1(AHost));
}

// The wildcard alternative name "*.ris.example.org" accepts "x.ris.example.org" and the bare
// "ris.example.org", but not two extra labels.
TEST(MatchCertificateHost, AlternativeNamesDecideWhenPresent) {
    TTestCa ca;
    TTestCertificate certificate;
    certificate.CommonName = QStringLiteral("cn.example.org");
    certificate.DnsNames = {QStringLiteral("a.example.org"), QStringLiteral("*.ris.example.org")};
    certificate.IpAddresses = {QStringLiteral("127.0.0.1")};
    EXPECT_EQ(Match(ca, certificate, "a.example.org"), chmMatch);
    EXPECT_EQ(Match(ca, certificate, "x.ris.example.org"), chmMatch);
    EXPECT_EQ(Match(ca, certificate, "ris.example.org"), chmMatch);
    EXPECT_EQ(Match(ca, certificate, "y.x.ris.example.org"), chmNoMatch);
    // With alternative names the common name no longer counts, and only DNS entries are compared.
    EXPECT_EQ(Match(ca, certificate, "cn.example.org"), chmNoMatch);
    EXPECT_EQ(Match(ca, certificate, "127.0.0.1"), chmNoMatch);
}

// Without alternative names the common name decides, with the same wildcard rule; once the common
// name is cleared too, no host matches.
TEST(MatchCertificateHost, CommonNameWithoutAlternativeNames) {
    TTestCa ca;
    TTestCertificate certificate;
    certificate.CommonName = QStringLiteral("ris.example.org");
    EXPECT_EQ(Match(ca, certificate, "ris.example.org"), chmMatch);
    EXPECT_EQ(Match(ca, certificate, "other.example.org"), chmNoMatch);
    certificate.CommonName = QStringLiteral("*.example.org");
    EXPECT_EQ(Match(ca, certificate, "www.example.org"), chmMatch);
    EXPECT_EQ(Match(ca, certificate, "a.www.example.org"), chmNoMatch);
    certificate.CommonName.clear(); // neither alternative names nor a common name
    EXPECT_EQ(Match(ca, certificate, "ris.example.org"), chmNoMatch);
}

// The version text must begin with "OpenSSL 3", the major version the code is linked against.
TEST(OpenSSLVersion, NamesTheLibrary) { EXPECT_TRUE(OpenSSLVersion().startsWith(QLatin1String("OpenSSL 3"))); }

} // namespace
