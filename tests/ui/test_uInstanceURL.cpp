// The address rules of the instance dialog: normalisation while typing, completion on leaving the field,
// and the validity check.
#include "uInstanceURL.h"

#include <QtTest>

// Data-driven tests: each _data slot fills a table of named columns, and the slot of the same name
// runs once per row, reading the columns with QFETCH.
class TestInstanceURL : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalize_data();
    void normalize();
    void caretKeepsItsDistanceFromTheEnd_data();
    void caretKeepsItsDistanceFromTheEnd();
    void complete_data();
    void complete();
    void check_data();
    void check();
    void badInputNeverPassesTheCheck_data();
    void badInputNeverPassesTheCheck();
};

void TestInstanceURL::normalize_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Normalising turns plain http into https and lowercases the whole text, as the rows up to the
    // loopback cases show.
    QTest::newRow("http becomes https") << "http://ris.example.de"
                                        << "https://ris.example.de";
    QTest::newRow("lower case") << "HTTPS://RIS.Example.DE/BI"
                                << "https://ris.example.de/bi";
    QTest::newRow("upper-case http") << "HTTP://RIS.DE"
                                     << "https://ris.de";
    QTest::newRow("backslashes") << "https:\\\\ris.example.de\\bi"
                                 << "https://ris.example.de/bi";
    // Everything from the first .mvc path segment on is cut, leaving the address up to and
    // including the slash before that segment.
    QTest::newRow("page address cut back") << "https://ris.example.de/bi/Sitzung.mvc/Details/123?x=1"
                                           << "https://ris.example.de/bi/";
    QTest::newRow(".mvc at the end") << "https://ris.example.de/bi/SI0100.MVC"
                                     << "https://ris.example.de/bi/";
    QTest::newRow("pasted with backslashes and .mvc") << "HTTP://Ris.De\\Bi\\Kp.mvc\\Index"
                                                      << "https://ris.de/bi/";
    QTest::newRow("every http://") << "http://ris.de/?next=http://other.de"
                                   << "https://ris.de/?next=https://other.de";
    QTest::newRow("without scheme unchanged while typing") << "ris.example.de"
                                                           << "ris.example.de";
    QTest::newRow("blanks stay (the check refuses them)") << "https://ris example.de"
                                                          << "https://ris example.de";
    // Plain http stays where the REST client allows it: this computer.
    QTest::newRow("loopback IPv4") << "http://127.0.0.1:41234"
                                   << "http://127.0.0.1:41234";
    QTest::newRow("loopback 127/8") << "http://127.1.2.3/bi"
                                    << "http://127.1.2.3/bi";
    QTest::newRow("localhost") << "http://LocalHost:8080/bi"
                               << "http://localhost:8080/bi";
    QTest::newRow("loopback IPv6") << "http://[::1]:8080"
                                   << "http://[::1]:8080";
    QTest::newRow("only the leading loopback scheme") << "http://127.0.0.1/?u=http://x.de"
                                                      << "http://127.0.0.1/?u=https://x.de";
    // A host that merely starts with loopback text is not this computer, so its scheme is
    // upgraded.
    QTest::newRow("look-alike host") << "http://127.0.0.1.evil.de"
                                     << "https://127.0.0.1.evil.de";
    QTest::newRow("localhost as subdomain") << "http://localhost.evil.de"
                                            << "https://localhost.evil.de";
    // While typing, plain http stays as long as the host can still become this computer.
    QTest::newRow("typing: scheme alone") << "http://"
                                          << "http://";
    QTest::newRow("typing: 12") << "http://12"
                                << "http://12";
    QTest::newRow("typing: 127.0.") << "http://127.0."
                                    << "http://127.0.";
    QTest::newRow("typing: 127.0.0.1:") << "http://127.0.0.1:"
                                        << "http://127.0.0.1:";
    QTest::newRow("typing: local") << "http://LOCAL"
                                   << "http://local";
    QTest::newRow("typing: [::") << "http://[::"
                                 << "http://[::";
    QTest::newRow("typing: 123 cannot be loopback") << "http://123"
                                                    << "https://123";
    QTest::newRow("typing: la cannot be loopback") << "http://la"
                                                   << "https://la";
    QTest::newRow("typing: 127.0.0.1x") << "http://127.0.0.1x"
                                        << "https://127.0.0.1x";
    QTest::newRow("typing: [::2]") << "http://[::2]"
                                   << "https://[::2]";
}

void TestInstanceURL::normalize() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(NormalizeInstanceURL(typed), shown);
    // Normalising is idempotent: the text shown stays as it is when typed on.
    QCOMPARE(NormalizeInstanceURL(shown), shown);
}

void TestInstanceURL::caretKeepsItsDistanceFromTheEnd_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("expected");
    QTest::newRow("typing at the end") << "http://ris.de" << 13 << 14;
    QTest::newRow("loopback unchanged") << "http://127.0.0.1" << 16 << 16;
    QTest::newRow("editing the host") << "http://ris.de" << 9 << 10;
    QTest::newRow("caret at the start") << "http://ris.de" << 0 << 1;
    QTest::newRow("no change") << "https://ris.de" << 5 << 5;
    QTest::newRow("caret inside the cut part") << "https://ris.de/a.mvc/xyz" << 17 << 8;
    // A caret beyond the text is clamped, here to the length 14.
    QTest::newRow("out of range caret") << "https://ris.de" << 99 << 14;
}

void TestInstanceURL::caretKeepsItsDistanceFromTheEnd() {
    QFETCH(QString, typed);
    QFETCH(int, caret);
    QFETCH(int, expected);
    const TNormalizedURL url = NormalizeInstanceURL(typed, caret);
    QCOMPARE(url.Caret, expected);
    // Whatever the input, the returned caret stays within the returned text.
    QVERIFY(url.Caret >= 0 && url.Caret <= url.Text.size());
}

void TestInstanceURL::complete_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("completed");
    // Completion trims surrounding blanks, so blanks alone complete to the empty text.
    QTest::newRow("empty stays empty") << ""
                                       << "";
    QTest::newRow("blanks only") << "   "
                                 << "";
    QTest::newRow("missing scheme") << "ris.example.de"
                                    << "https://ris.example.de";
    QTest::newRow("surrounding blanks, trailing slash") << "  ris.example.de/bi/ "
                                                        << "https://ris.example.de/bi";
    QTest::newRow("cut-back address") << "https://ris.example.de/bi/"
                                      << "https://ris.example.de/bi";
    QTest::newRow("loopback kept") << "http://127.0.0.1:41234/"
                                   << "http://127.0.0.1:41234";
    QTest::newRow("https kept") << "https://ris.de"
                                << "https://ris.de";
    QTest::newRow("scheme alone") << "https://"
                                  << "https://";
    // Plain http is upgraded on leaving the field unless the host is loopback; "12" stays a
    // half-typed host and so gets https.
    QTest::newRow("plain http alone") << "http://"
                                      << "https://";
    QTest::newRow("http left with a half-typed host") << "http://12"
                                                      << "https://12";
    QTest::newRow("http left with localhost") << "http://localhost:8080/"
                                              << "http://localhost:8080";
    // Slashes after the scheme alone are removed, but the scheme itself is kept.
    QTest::newRow("slashes only after the scheme") << "https:///"
                                                   << "https://";
}

void TestInstanceURL::complete() {
    QFETCH(QString, text);
    QFETCH(QString, completed);
    QCOMPARE(CompleteInstanceURL(text), completed);
}

void TestInstanceURL::check_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("https") << "https://ris.example.de" << true;
    QTest::newRow("with path") << "https://ris.example.de/bi" << true;
    QTest::newRow("trailing slash") << "https://ris.example.de/bi/" << true;
    QTest::newRow("loopback with port") << "http://127.0.0.1:41234" << true;
    QTest::newRow("query with &") << "https://ris.example.de/a?b=1&c=2" << true;
    QTest::newRow("upper case") << "HTTPS://RIS.EXAMPLE.DE" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no scheme") << "ris.example.de" << false;
    // A host without a dot fails the check even with https, while the loopback IPv4 row above
    // passes with plain http.
    QTest::newRow("host without dot") << "https://localhost:8080" << false;
    QTest::newRow("blank in host") << "https://ris example.de" << false;
    QTest::newRow("other scheme") << "ftp://ris.example.de" << false;
    // A plain & in the query is accepted, but the entity form &amp; is refused.
    QTest::newRow("mark-up entity is no URL character") << "https://ris.example.de/a&amp;b" << false;
    // Only ASCII characters count as word characters in the check, so an accented host letter
    // fails.
    QTest::newRow("non-ASCII letter (ASCII \\w)") << QStringLiteral("https://rís.example.de") << false;
    QTest::newRow("ends with a dot") << "https://ris.example.de/a." << false;
}

void TestInstanceURL::check() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidInstanceURL(text), valid);
}

// Bad input as a user may type or paste it: after normalising and completing (what happens before every
// test or saving) none of these is accepted.
void TestInstanceURL::badInputNeverPassesTheCheck_data() {
    QTest::addColumn<QString>("typed");
    // Neither javascript row has an http(s) scheme; whatever completion makes of them, the check
    // must refuse the result.
    QTest::newRow("javascript") << "javascript:alert(1)";
    QTest::newRow("javascript with dotted tail") << "javascript:alert(document.cookie)";
    QTest::newRow("blanks inside") << "ris example . de";
    QTest::newRow("control characters") << "https://ris.de/\x01x";
    // 8 + 995 × 2 + 4 = 2002 characters, with the only blank near the end, so the check has to
    // cover the whole text.
    QTest::newRow("2,000 characters ending in a blank")
        << QStringLiteral("https://") + QStringLiteral("a.").repeated(995) + QStringLiteral("de x");
    QTest::newRow("file URL") << "file:///etc/passwd";
}

void TestInstanceURL::badInputNeverPassesTheCheck() {
    QFETCH(QString, typed);
    // The same order as in the dialog: normalise, then complete, then check.
    QVERIFY(!IsValidInstanceURL(CompleteInstanceURL(NormalizeInstanceURL(typed))));
}

QTEST_GUILESS_MAIN(TestInstanceURL)
#include "test_uInstanceURL.moc"
