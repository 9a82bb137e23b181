// The person directory's details (functions by salutation, chair roles, address line, contacts) and its
// print order; the mail and phone links handed to the desktop.
#include "uDatabase.h"
#include "uPersonDetails.h"
#include "uSupportLinks.h"
#include "uLoggedInCore.h"

#include <QDesktopServices>
#include <QUrlQuery>
#include <QtTest>

// Tests the person directory's detail text, its print order and the links handed to the desktop.
// Data-driven Qt tests feed salutations and chair fields into PersonChairRoles, role parts and
// contact fields into BuildPersonDetail, and committee lists into SortByPrintOrder. One case fills
// a side database through TLoggedInCore and reads details through TPersonDetailSource for each
// context type. The mail and phone cases check the encoded URLs and that decoding them gives back
// exactly the inputs. The last case routes the mailto and tel schemes to a catcher object. TPerson
// must be a registered metatype to serve as a QTest column.
Q_DECLARE_METATYPE(TPerson)

namespace {

// Builds a person with only an ID, a display name of "Person " plus the ID, and a salutation;
// every other field keeps its default, so an empty ID gives a person with nothing set.
TPerson Person(const QString& AID, const QString& ASalutation) {
    TPerson p;
    p.FID = AID;
    p.FDisplayName = QStringLiteral("Person ") + AID;
    p.FSalutationType = ASalutation;
    return p;
}

// Takes the person by value and fills street, ZIP, city, first mail, first phone and second mobile
// only, leaving the other contact fields empty so the cases can see both skipping and ordering.
TPerson WithContacts(TPerson p) {
    p.FStreet = QStringLiteral("Marktplatz 1");
    p.FZip = QStringLiteral("12345");
    p.FCity = QStringLiteral("Musterstadt");
    p.FEmail1 = QStringLiteral("a@example.de");
    p.FPhone1 = QStringLiteral("0123 456");
    p.FMobile2 = QStringLiteral("0170 999");
    return p;
}

} // namespace

// Receives the links the desktop would open.
class TLinkCatcher : public QObject {
    Q_OBJECT
public:
    // Links in the order the desktop handlers delivered them.
    QList<QUrl> Urls;
public Q_SLOTS:
    // The slot is invoked by the name "open" given to setUrlHandler, so renaming it stops the
    // links from arriving.
    void open(const QUrl& AUrl) { Urls.append(AUrl); }
};

class TestPersonDetails : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chairRoles_data();
    void chairRoles();
    void details_data();
    void details();
    void printOrderIsText();
    void detailsThroughTheCore();
    void mailURL_data();
    void mailURL();
    void phoneURL_data();
    void phoneURL();
    void linksGoToTheDesktop();
};

// Role text follows the salutation: "Frau" gives the female form, while "Herr" and an empty
// salutation give the male one; a person matching no chair field gets an empty list.
void TestPersonDetails::chairRoles_data() {
    QTest::addColumn<QString>("salutation");
    QTest::addColumn<QStringList>("chairFields"); // person ID "7" in these of chair, deputy 1..3
    QTest::addColumn<QStringList>("roles");
    QTest::newRow("female second deputy")
        << "Frau" << QStringList{"", "", "7", ""} << QStringList{"2. Vertreterin d. Vorsitzenden"};
    QTest::newRow("male second deputy") << "Herr" << QStringList{"", "", "7", ""}
                                        << QStringList{"2. Vertreter d. Vorsitzenden"};
    QTest::newRow("male third deputy") << "Herr" << QStringList{"", "", "", "7"}
                                       << QStringList{"3. Vertreter d. Vorsitzenden"};
    QTest::newRow("female third deputy") << "Frau" << QStringList{"", "", "", "7"}
                                         << QStringList{"3. Vertreterin d. Vorsitzenden"};
    QTest::newRow("female chair") << "Frau" << QStringList{"7", "", "", ""} << QStringList{"Vorsitzende"};
    QTest::newRow("no salutation is male") << "" << QStringList{"7", "", "", ""} << QStringList{"Vorsitzender"};
    QTest::newRow("two roles in order") << "Herr" << QStringList{"7", "7", "", ""}
                                        << QStringList{"Vorsitzender", "1. Vertreter d. Vorsitzenden"};
    QTest::newRow("someone else") << "Frau" << QStringList{"8", "9", "", ""} << QStringList{};
}

void TestPersonDetails::chairRoles() {
    QFETCH(QString, salutation);
    QFETCH(QStringList, chairFields);
    QFETCH(QStringList, roles);
    // Arguments are ID, name, two empty fields (the fourth is the print order, as printOrderIsText
    // shows), then chair and deputies 1 to 3.
    const TCommittee committee = TCommittee::Create(QStringLiteral("c"), QStringLiteral("Rat"), QString(), QString(),
                                                    chairFields[0], chairFields[1], chairFields[2], chairFields[3]);
    // Roles come in field order, chair before deputies, as the "two roles in order" row expects.
    QCOMPARE(PersonChairRoles(Person(QStringLiteral("7"), salutation), committee), roles);
    // A person without ID never matches vacant chairs.
    QCOMPARE(PersonChairRoles(Person(QString(), salutation), TCommittee()), QStringList());
}

// Expected layout: role parts joined by ", " on the first line, then "street, ZIP city", then one
// contact per line, all lines joined by "\n" with no trailing newline.
void TestPersonDetails::details_data() {
    QTest::addColumn<TPerson>("person");
    QTest::addColumn<QStringList>("roleParts");
    QTest::addColumn<QString>("detail");
    TPerson noZip = WithContacts(Person(QStringLiteral("1"), QStringLiteral("Frau")));
    // Clearing only the ZIP drops the whole address line, though street and city are still set.
    noZip.FZip.clear();
    TPerson onlyMobile2 = Person(QStringLiteral("2"), QString());
    onlyMobile2.FMobile2 = QStringLiteral("0170 1");
    // Fills all six contact fields to pin their order: Email1, Email2, Phone1, Phone2, Mobile1,
    // Mobile2.
    TPerson all = WithContacts(Person(QStringLiteral("3"), QString()));
    all.FEmail2 = QStringLiteral("b@example.de");
    all.FPhone2 = QStringLiteral("0123 457");
    all.FMobile1 = QStringLiteral("0170 998");
    // With nothing set the detail is an empty string, not a lone newline.
    QTest::newRow("every field empty") << Person(QString(), QString()) << QStringList{} << "";
    QTest::newRow("no ZIP, no address line") << noZip << QStringList{} << "a@example.de\n0123 456\n0170 999";
    QTest::newRow("roles, then address and contacts")
        << WithContacts(Person(QStringLiteral("4"), QString())) << QStringList{"Ratsmitglied", "SPD"}
        << "Ratsmitglied, SPD\nMarktplatz 1, 12345 Musterstadt\na@example.de\n0123 456\n0170 999";
    // An empty role part is skipped, so the line reads "SPD" rather than ", SPD".
    QTest::newRow("empty role part left out")
        << Person(QStringLiteral("5"), QString()) << QStringList{"", "SPD"} << "SPD";
    QTest::newRow("order of contacts") << all << QStringList{}
                                       << "Marktplatz 1, 12345 Musterstadt\na@example.de\nb@example.de\n0123 456\n"
                                          "0123 457\n0170 998\n0170 999";
    QTest::newRow("only the second mobile") << onlyMobile2 << QStringList{} << "0170 1";
}

void TestPersonDetails::details() {
    QFETCH(TPerson, person);
    QFETCH(QStringList, roleParts);
    QFETCH(QString, detail);
    QCOMPARE(BuildPersonDetail(person, roleParts), detail);
}

// The order key compares as text: "10" sorts before "9" because '1' < '9'. "Werkausschuss" and
// "werkausschuss" tie when case is ignored, and b stays ahead of e. The expected list puts the
// committees without an order after the numbered ones, Alpha before zeta.
void TestPersonDetails::printOrderIsText() {
    // Builds a committee with only ID, name and print order set and no chairs.
    const auto committee = [](const QString& AID, const QString& AOrder, const QString& AName) {
        return TCommittee::Create(AID, AName, QString(), AOrder, QString(), QString(), QString(), QString());
    };
    TCommitteeList list = {committee("a", "9", "Bauausschuss"), committee("b", "10", "Werkausschuss"),
                           committee("c", "", "zeta"), committee("d", "", "Alpha"),
                           committee("e", "10", "werkausschuss")};
    SortByPrintOrder(list);
    QStringList ids;
    for (const TCommittee& c : list)
        ids << c.FID;
    // "10…" < "9…" < letters as text; case is ignored; equal keys keep their order.
    QCOMPARE(ids, QStringList({"b", "e", "a", "d", "c"}));
}

// The detail source reads committee links, functions, parties and chairs through the core.
void TestPersonDetails::detailsThroughTheCore() {
    // SideDB is filled directly; the source under test reads it back through Core().
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TDBData& db = test.SideDB();
    // The last two arguments are the male and female titles; anna ("Frau") expects
    // "Fraktionsvorsitzende" and bert ("Herr") expects "Fraktionsvorsitzender".
    db.SaveFunction(TFunction::Create(QStringLiteral("f1"), QStringLiteral("Fraktionsvorsitz"), QString(), QString(),
                                      QStringLiteral("Fraktionsvorsitzender"), QStringLiteral("Fraktionsvorsitzende")));
    // Anna is in the fifth argument; the party context later expects "Vorsitzende" for her, so
    // this field makes her the party's chair.
    db.SaveParty(TParty::Create(QStringLiteral("p1"), QStringLiteral("Bürgerliste"), QString(), QString(),
                                QStringLiteral("anna"), QString(), QString(), QString()));
    // Anna is second deputy and bert third deputy of c1; the chair and first deputy are vacant.
    db.SaveCommittee(TCommittee::Create(QStringLiteral("c1"), QStringLiteral("Hauptausschuss"), QString(), QString(),
                                        QString(), QString(), QStringLiteral("anna"), QStringLiteral("bert")));
    TPerson anna = WithContacts(Person(QStringLiteral("anna"), QStringLiteral("Frau")));
    TPerson bert = Person(QStringLiteral("bert"), QStringLiteral("Herr"));
    bert.FEmail1 = QStringLiteral("bert@example.de");
    db.SavePerson(anna);
    db.SavePerson(bert);
    // Anna's link names both a function and a party, so her role line reads function, party, chair
    // role.
    db.SavePersonCommitteeLink(TPersonCommitteeLink::Create(QStringLiteral("anna"), QStringLiteral("c1"),
                                                            QStringLiteral("f1"), QStringLiteral("p1")));
    db.SavePersonCommitteeLink(
        TPersonCommitteeLink::Create(QStringLiteral("bert"), QStringLiteral("c1"), QStringLiteral("f1"), QString()));
    db.SavePersonPartyLink(TPersonPartyLink::Create(QStringLiteral("anna"), QStringLiteral("p1")));
    db.SavePersonFunctionLink(TPersonFunctionLink::Create(QStringLiteral("bert"), QStringLiteral("f1")));

    // Detail is read per person ID into a map, so the order GetPersons returns does not matter.
    const auto detailsOf = [&test](const QString& AContextID, TObjectType AType) {
        TPersonDetailSource source(test.Core(), AContextID, AType);
        TPersonList persons;
        source.GetPersons(persons);
        QMap<QString, QString> details;
        for (const TPerson& p : persons)
            details.insert(p.FID, source.Detail(p));
        return details;
    };
    const QMap<QString, QString> committee = detailsOf(QStringLiteral("c1"), TObjectType::otCommittee);
    QCOMPARE(committee.value(QStringLiteral("anna")),
             QStringLiteral("Fraktionsvorsitzende, Bürgerliste, 2. Vertreterin d. Vorsitzenden\n"
                            "Marktplatz 1, 12345 Musterstadt\na@example.de\n0123 456\n0170 999"));
    QCOMPARE(committee.value(QStringLiteral("bert")),
             QStringLiteral("Fraktionsvorsitzender, 3. Vertreter d. Vorsitzenden\nbert@example.de"));
    const QMap<QString, QString> party = detailsOf(QStringLiteral("p1"), TObjectType::otParty);
    // Only anna appears: she has the person-party link and bert does not.
    QCOMPARE(party.keys(), QStringList{QStringLiteral("anna")});
    // In the party context her role part is the party chair role; the committee function is not
    // shown.
    QVERIFY(party.value(QStringLiteral("anna")).startsWith(QStringLiteral("Vorsitzende\nMarktplatz 1")));
    // A function context has no role parts.
    QCOMPARE(detailsOf(QStringLiteral("f1"), TObjectType::otFunction).value(QStringLiteral("bert")),
             QStringLiteral("bert@example.de"));
    // A web folder context yields no persons at all.
    QVERIFY(detailsOf(QStringLiteral("c1"), TObjectType::otWebFolder).isEmpty());
    // A link to a function that vanished contributes no part.
    db.DeleteFunction(QStringLiteral("f1"));
    QCOMPARE(detailsOf(QStringLiteral("c1"), TObjectType::otCommittee).value(QStringLiteral("bert")),
             QStringLiteral("3. Vertreter d. Vorsitzenden\nbert@example.de"));
}

// The recipient is percent-encoded whole, so "?", "=" and "&" inside it stay in the path instead
// of starting header fields. Subject and body are always present, even when empty. Spaces become
// %20, "Ä" its UTF-8 bytes %C3%84, and a newline %0A.
void TestPersonDetails::mailURL_data() {
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("plain") << "anna@example.de"
                           << ""
                           << "" << QByteArray("mailto:anna@example.de?subject=&body=");
    QTest::newRow("header fields in the address stay inside it")
        << "x@example.de?subject=x&attach=/etc/passwd"
        << ""
        << "" << QByteArray("mailto:x@example.de%3Fsubject%3Dx%26attach%3D%2Fetc%2Fpasswd?subject=&body=");
    QTest::newRow("subject and body encoded") << "a@b.de" << QStringLiteral("Sitzung & Ä?") << "Zeile 1\nZeile 2"
                                              << QByteArray("mailto:a@b.de?subject=Sitzung%20%26%20%C3%84%3F"
                                                            "&body=Zeile%201%0AZeile%202");
}

void TestPersonDetails::mailURL() {
    QFETCH(QString, recipient);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QByteArray, encoded);
    const QUrl url = BuildMailURL(recipient, subject, body);
    QVERIFY(url.isValid());
    QCOMPARE(url.toEncoded(), encoded);
    // What a mail program reads: the recipient as given and exactly the two fields.
    QCOMPARE(url.path(QUrl::FullyDecoded), recipient);
    const QUrlQuery query(url);
    // Exactly two query items, so nothing smuggled in through the recipient shows up as a field.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
}

// Spaces, brackets, slashes, "?" and "=" are percent-encoded, while "+" and "-" stay literal.
void TestPersonDetails::phoneURL_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("international") << "+49 89 1234-5" << QByteArray("tel:+49%2089%201234-5");
    QTest::newRow("brackets") << "(0)89/12" << QByteArray("tel:%280%2989%2F12");
    QTest::newRow("query characters") << "110?x=1" << QByteArray("tel:110%3Fx%3D1");
}

void TestPersonDetails::phoneURL() {
    QFETCH(QString, number);
    QFETCH(QByteArray, encoded);
    const QUrl url = BuildPhoneURL(number);
    QCOMPARE(url.toEncoded(), encoded);
    QCOMPARE(url.path(QUrl::FullyDecoded), number);
    // A "?" in the number stays in the path, so the URL carries no query.
    QVERIFY(!url.hasQuery());
}

void TestPersonDetails::linksGoToTheDesktop() {
    TLinkCatcher catcher;
    // While set, these handlers make QDesktopServices deliver mailto and tel links to the catcher
    // instead of a real program.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("tel"), &catcher, "open");
    QVERIFY(SendMail(QStringLiteral("a@example.de"), QString(), QString()));
    QVERIFY(CallPhone(QStringLiteral("+49 1")));
    // The handlers are removed before the comparison, so a failed comparison does not leave them
    // installed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
    // The expected links come from the same builders, in call order: mail first, then phone.
    QCOMPARE(catcher.Urls, QList<QUrl>({BuildMailURL(QStringLiteral("a@example.de"), QString(), QString()),
                                        BuildPhoneURL(QStringLiteral("+49 1"))}));
}

// The moc include is needed because both Q_OBJECT classes are declared in this source file.
QTEST_MAIN(TestPersonDetails)
#include "test_uPersonDetails.moc"
