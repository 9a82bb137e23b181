// The demo server over real HTTP(S): wire format of the lists, authentication, contents, write requests
// with their server-side effects, scenarios, TLS with the test CA and the signed update.

#include "uDemoServerProcess.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// One HTTP reply: the status code, the raw body and the raw header block as curl delivered it.
// Json reads the body as an array when it is one and as an object otherwise, so list endpoints and
// single-object endpoints can be checked the same way.
struct TAnswer {
    long Status = 0;
    QByteArray Body;
    QByteArray Headers;
    QJsonValue Json() const {
        return QJsonDocument::fromJson(Body).isArray() ? QJsonValue(QJsonDocument::fromJson(Body).array())
                                                       : QJsonValue(QJsonDocument::fromJson(Body).object());
    }
    // Meant for list endpoints: a body that is not a JSON array gives an empty array here, not an
    // error.
    QJsonArray Rows() const { return QJsonDocument::fromJson(Body).array(); }
};

// Writes each UTF-16 code unit low byte first, so "A" becomes the bytes 0x41 0x00 before Base64.
// Characters outside the Basic Multilingual Plane pass as their two surrogate units, because the
// loop walks QChar code units.
QByteArray Utf16Base64(const QString& AText) {
    QByteArray Bytes;
    for (QChar C : AText) {
        Bytes.append(char(C.unicode() & 0xFF));
        Bytes.append(char(C.unicode() >> 8));
    }
    return Bytes.toBase64();
}

// Basic authentication as the client sends it: each half is Base64 of its UTF-16LE bytes.
QByteArray BasicAuth(const QString& AUser, const QString& APassword) {
    // The two inner Base64 texts are joined with a plain colon, and the whole line is
    // Base64-encoded once more, so the server must undo two Base64 layers to reach the UTF-16LE
    // bytes.
    return "Basic " + (Utf16Base64(AUser) + ":" + Utf16Base64(APassword)).toBase64();
}

// Serves as both the curl body callback and the header callback. It appends size times count bytes
// to the QByteArray given as user data and returns that same count, which tells curl that every
// byte was taken.
size_t Collect(char* AData, size_t ASize, size_t ACount, void* ATarget) {
    static_cast<QByteArray*>(ATarget)->append(AData, qsizetype(ASize) * qsizetype(ACount));
    return ASize * ACount;
}

// Deleters so that unique_ptr releases the curl handle and the header list through libcurl's own
// free functions on every return path of Http.
struct TCurlFree {
    void operator()(CURL* C) const { curl_easy_cleanup(C); }
};
struct TListFree {
    void operator()(curl_slist* L) const { curl_slist_free_all(L); }
};

// Options for one call of Http. The defaults give a plain GET without credentials, cookie or extra
// CA file. ContentType is sent only for methods other than GET.
struct TRequest {
    QString Method = QStringLiteral("GET");
    QByteArray Body;
    QByteArray ContentType = "application/json";
    QByteArray Authorization;
    QByteArray Cookie;
    QString CaFile;
};

// Performs one blocking request with libcurl and returns what came back. A transport error is
// recorded as a test failure, but an answer is still returned. Its Status starts at 0 and is then
// filled from curl's response code.
TAnswer Http(const QString& AUrl, const TRequest& ARequest = {}) {
    std::unique_ptr<CURL, TCurlFree> Curl(curl_easy_init());
    std::unique_ptr<curl_slist, TListFree> Headers;
    auto AddHeader = [&](const QByteArray& AHeader) {
        // curl_slist_append returns the head of the list, which may be a new pointer. The old head
        // is therefore released from the unique_ptr first and the returned one taken back, so the
        // list always has a single owner.
        Headers.reset(curl_slist_append(Headers.release(), AHeader.constData()));
    };
    AddHeader("Accept: application/json");
    if (!ARequest.Authorization.isEmpty())
        AddHeader("Authorization: " + ARequest.Authorization);
    // Content-Type goes only with write requests, so a GET never carries one.
    if (ARequest.Method != "GET")
        AddHeader("Content-Type: " + ARequest.ContentType);
    if (!ARequest.Cookie.isEmpty())
        AddHeader("Cookie: " + ARequest.Cookie);
    TAnswer Answer;
    // Url, Method and Ca are kept as locals whose character data is handed to curl below; they
    // live until the function returns, after the transfer.
    const QByteArray Url = AUrl.toUtf8();
    const QByteArray Method = ARequest.Method.toLatin1();
    const QByteArray Ca = ARequest.CaFile.toLocal8Bit();
    curl_easy_setopt(Curl.get(), CURLOPT_URL, Url.constData());
    curl_easy_setopt(Curl.get(), CURLOPT_HTTPHEADER, Headers.get());
    curl_easy_setopt(Curl.get(), CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(Curl.get(), CURLOPT_WRITEDATA, &Answer.Body);
    curl_easy_setopt(Curl.get(), CURLOPT_HEADERFUNCTION, Collect);
    curl_easy_setopt(Curl.get(), CURLOPT_HEADERDATA, &Answer.Headers);
    curl_easy_setopt(Curl.get(), CURLOPT_TIMEOUT, 30L);
    // The method is always set as a custom verb, so PUT and DELETE carry the body set below just
    // as POST does.
    curl_easy_setopt(Curl.get(), CURLOPT_CUSTOMREQUEST, Method.constData());
    if (ARequest.Method != "GET") {
        // libcurl does not copy POSTFIELDS, so the body must stay alive until curl_easy_perform
        // returns; it does, as the caller holds ARequest for the whole call.
        curl_easy_setopt(Curl.get(), CURLOPT_POSTFIELDS, ARequest.Body.constData());
        // The size is given explicitly so that bodies with zero bytes inside are sent whole, as
        // the binary user-document upload needs.
        curl_easy_setopt(Curl.get(), CURLOPT_POSTFIELDSIZE, long(ARequest.Body.size()));
    }
    // Without a CA file curl keeps its default trust store. The TLS test passes the server's own
    // CA here so that its certificate is accepted.
    if (!Ca.isEmpty())
        curl_easy_setopt(Curl.get(), CURLOPT_CAINFO, Ca.constData());
    const CURLcode Code = curl_easy_perform(Curl.get());
    // EXPECT rather than ASSERT, so a failed transfer is reported with the curl message and the
    // URL, and the caller still gets an answer it can check.
    EXPECT_EQ(Code, CURLE_OK) << curl_easy_strerror(Code) << " " << Url.constData();
    curl_easy_getinfo(Curl.get(), CURLINFO_RESPONSE_CODE, &Answer.Status);
    return Answer;
}

// Fixes the server's day so that generated dates are stable across runs. An empty Scale leaves the
// regular sample data in place, as the read suite uses it.
TDemoServerOptions Options(const QString& AToday, const QString& AScale = {}) {
    TDemoServerOptions O;
    O.Today = AToday;
    O.Scale = AScale;
    return O;
}

// Base for tests that share one server with the regular sample data (read-only use).
class DemoServerRead : public ::testing::Test {
protected:
    // One server process serves the whole suite: it is started before the first test and deleted
    // after the last. Tests using it must therefore leave its data unchanged.
    static void SetUpTestSuite() { Server = new TDemoServerProcess(Options("2026-12-13")); }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }

    // GET below the API URL, sent with the server's own user and password.
    static TAnswer Get(const QString& APath) {
        TRequest R;
        R.Authorization = BasicAuth(Server->User(), Server->Password());
        return Http(Server->ApiUrl() + APath, R);
    }

    static TDemoServerProcess* Server;
};
TDemoServerProcess* DemoServerRead::Server = nullptr;

// Every column of the client's table must be present with the JSON type its column type needs:
// s = string, i = number, b = Boolean, d = ISO 8601 date-time text.
struct TListCase {
    // Columns lists "name type" pairs separated by a comma and a space. The test splits on ", "
    // and then on the single space, so names must contain neither.
    const char* Path;
    const char* Columns;
};

// The paths with start and end give date windows wide enough to return rows. The fixed ids are
// expected to exist, since every path must answer 200 with at least one row.
const TListCase ListCases[] = {
    {"/info", "version i, sessiontimeout i, liccustomername s, userid s"},
    {"/config", "globalidmode i, globalidmodetablehead s"},
    {"/clients", "id s, name s, visibilitystate i"},
    {"/info/navitems", "id i, text s, url s"},
    {"/committees", "id s, name s, clientid s, printorder s, chairmanid s, chairmandeputy1id s, chairmandeputy2id s, "
                    "chairmandeputy3id s"},
    {"/functions", "id s, name s, clientid s, malename s, femalename s, printorder s"},
    {"/parties", "id s, name s, clientid s, printorder s, chairmanid s, chairmandeputy1id s, chairmandeputy2id s, "
                 "chairmandeputy3id s"},
    {"/persons",
     "id s, displayname s, forename s, surname s, title s, salutationtype s, salutationtypepostaladdress s, city s, "
     "email1 s, email2 s, fax1 s, fax2 s, mobile1 s, mobile2 s, phone1 s, phone2 s, street s, zip s"},
    {"/persons/functions", "personid s, id s"},
    {"/persons/parties", "personid s, id s"},
    {"/persons/committees", "personid s, committeeid s, functionid s, partyid s"},
    {"/meetings?start=2026-01-01&end=2027-12-31", "id s, committeeid s, snapdatetime d"},
    {"/meetings/500010",
     "id s, clientid s, name s, meetingdate d, publicpart b, nonepublicpart b, clientname s, state i, "
     "committeeid s, publicstarttime d, publicendtime d, nonepublicstarttime d, nonepublicendtime d, "
     "absolutestarttime d, sendnotifications b, num s, expirationdate d, snapdatetime d, opdatetime d, op i, "
     "committeename s, locationname s, freetext1caption s, freetext1content s, freetext15caption s, freetext15content "
     "s"},
    {"/meetings/500010/agendaitems",
     "id s, clientid s, name s, meetingid s, committeeid s, numbering s, conordertype s, "
     "restricted b, conorderid s, conorder_order i, editor s, orderinmeeting i, agendaitemtype s, "
     "meetingdate d, numberingsnapshot s, numberingsnapshotorder i, pageno s, globalid s, inpart i, "
     "attendee i, entitledToVote i, consultants i, publizierungsumfang i, nameadditional s, "
     "bereitstellungsumfangangemeldet b, bereitstellungsumfanggast b, op i, opdatetime d, committeename s"},
    {"/meetings/500010/documents", "id s, meetingid s, name s, isprotected b, fileext s, clientid s"},
    {"/agendaitems/600010002/documents",
     "id s, agendaitemid s, clientid s, meetingid s, name s, documentdate d, fileext s, order i"},
    {"/documents?start=2020-01-01&end=2030-12-31",
     "id s, name s, clientid s, clientname s, documentdate d, isprotected b, "
     "clientvisibilitystate i, fileext s, lastchanged d, description s, folderid s"},
    {"/folders", "id s, clientid s, name s, isprotected b, parentid s"},
    {"/unread", "objectid s, meetingid s, objecttype i, objecttypename s, name s, operation s, operationdatetime d, "
                "clientname s, clientid s"},
    {"/comments", "id s, objectid s, creationdate d, lastchangeddate d, isdeleted b, name s, clientid s, objecttype i"},
    {"/users/f", "id s, name s, creationdate d, lastchangeddate d, isdeleted b, objectid s, objecttype i"},
    {"/users/d", "id s, name s, fileext s, creationdate d, lastchangeddate d, isdeleted b, description s"},
    {"/users/fd", "folderid s, documentid s, lastchangeddate d, isdeleted b"},
    {"/users/dl", "documentid s, objectid s, objecttype i, lastchangeddate d, isdeleted b"},
    {"/users/pv", "id s, objectid s, objecttype i, creationdate d, lastchangeddate d, isdeleted b"},
    {"/logo", "lastchanged d"},
};

// For every path, the answer must be 200 and hold at least one row, and every row must hold every
// listed column with its type. A reply that is a single object is wrapped as one row, so endpoints
// like /info pass through the same loop.
TEST_F(DemoServerRead, EveryListCarriesTheClientsColumnsWithTheirTypes) {
    for (const TListCase& Case : ListCases) {
        SCOPED_TRACE(Case.Path);
        const TAnswer A = Get(QString::fromLatin1(Case.Path));
        ASSERT_EQ(A.Status, 200);
        const QJsonValue Json = A.Json();
        const QJsonArray Rows = Json.isArray() ? Json.toArray() : QJsonArray{Json};
        ASSERT_FALSE(Rows.isEmpty());
        for (const QJsonValue RowValue : Rows) {
            const QJsonObject Row = RowValue.toObject();
            for (const QString& Column : QString::fromLatin1(Case.Columns).split(", ")) {
                const QString Name = Column.section(' ', 0, 0);
                const QString Type = Column.section(' ', 1, 1);
                // A missing column gives an undefined value, which fails every check below, so a
                // missing column and a wrong type are caught alike.
                const QJsonValue V = Row.value(Name);
                if (Type == "s")
                    EXPECT_TRUE(V.isString()) << qPrintable(Name);
                else if (Type == "i")
                    EXPECT_TRUE(V.isDouble()) << qPrintable(Name);
                else if (Type == "b")
                    EXPECT_TRUE(V.isBool()) << qPrintable(Name);
                else
                    EXPECT_TRUE(V.isString() && QDateTime::fromString(V.toString(), Qt::ISODateWithMs).isValid() &&
                                V.toString().endsWith('Z'))
                        << qPrintable(Name) << " " << qPrintable(V.toString());
            }
        }
    }
}

TEST_F(DemoServerRead, InfoReportsVersionNineAndTheSampleValues) {
    const QJsonObject Info = Get("/info").Json().toObject();
    EXPECT_EQ(Info.value("version").toInt(), 9);
    EXPECT_EQ(Info.value("sessiontimeout").toInt(), 30);
    EXPECT_EQ(Info.value("userid").toString(), "4711");
}

TEST_F(DemoServerRead, MeetingWindowSelectsByMeetingDateAndMatchesTheState) {
    // With the anchor 2026-12-13 the 14 sample meetings lie between 2026-08-23 and 2027-02-22.
    EXPECT_EQ(Get("/meetings?start=2020-01-01&end=2030-12-31").Rows().size(), 14);
    // The expected count comes from the server's own state rather than from a fixed number. Each
    // meeting date is converted to UTC, and the meeting is counted when its day falls in December
    // 2026; the API window must return exactly that many.
    const QJsonArray Window = Get("/meetings?start=2026-12-01&end=2026-12-31").Rows();
    const QJsonArray All = Server->State().value("lists").toObject().value("meetings").toArray();
    int Expected = 0;
    for (const QJsonValue M : All) {
        const QDate Day =
            QDateTime::fromString(M.toObject().value("meetingdate").toString(), Qt::ISODateWithMs).toUTC().date();
        // The comparison result is a bool and adds 1 or 0.
        Expected += Day >= QDate(2026, 12, 1) && Day <= QDate(2026, 12, 31);
    }
    // Guards against a vacuous pass, in which both counts would be zero.
    EXPECT_GT(Expected, 0);
    EXPECT_EQ(Window.size(), Expected);
    // A start that is not a date is a client error, 400, while an unknown meeting id gives 404.
    EXPECT_EQ(Get("/meetings?start=gestern&end=2026-12-31").Status, 400);
    EXPECT_EQ(Get("/meetings/123").Status, 404);
}

TEST_F(DemoServerRead, ContentsArePdfsWithWordListsAndUnknownIdsAnswer404) {
    const TAnswer Pdf = Get("/agendaitems/600010002/pdf");
    ASSERT_EQ(Pdf.Status, 200);
    EXPECT_TRUE(Pdf.Body.startsWith("%PDF-1.4"));
    EXPECT_TRUE(Pdf.Body.trimmed().endsWith("%%EOF"));
    const TAnswer Words = Get("/agendaitems/600010002/indexwords");
    ASSERT_EQ(Words.Status, 200);
    // Word lists separate words with CRLF. Requiring CRLF on both sides matches a whole line and
    // not merely part of a longer word.
    EXPECT_TRUE(Words.Body.contains("\r\nBreitbandversorgung\r\n"));
    EXPECT_TRUE(Words.Body.contains("B\xFCrgerinnen\r\n")); // Windows-1252, not UTF-8
    // One download of each content kind; only the PDF header is checked here.
    for (const char* Path : {"/agendaitems/documents/70000100201", "/meetings/documents/80000101", "/documents/9002",
                             "/users/pvdata/D3A00004-0000-4000-8000-000000000001"}) {
        SCOPED_TRACE(Path);
        const TAnswer A = Get(QString::fromLatin1(Path));
        EXPECT_EQ(A.Status, 200);
        EXPECT_TRUE(A.Body.startsWith("%PDF"));
    }
    EXPECT_EQ(Get("/agendaitems/999/pdf").Status, 404);
    EXPECT_EQ(Get("/documents/999/indexwords").Status, 404);
    const TAnswer Logo = Get("/logo/data");
    EXPECT_TRUE(Logo.Body.startsWith("\x89PNG"));
    EXPECT_TRUE(Get("/info/impressumhtml").Body.contains("Impressum"));
    EXPECT_TRUE(Get("/info/datenschutzhtml").Body.contains("Datenschutz"));
    // The split is on LF only, so the first line keeps its trailing CR, which shows that the lines
    // end in CRLF.
    EXPECT_EQ(Get("/users/info").Body.split('\n').first(), "101=2025-11-08 08:00:00\r");
}

TEST_F(DemoServerRead, NoteTextComesBackAsUtf16LE) {
    const TAnswer A = Get("/comments/D3A00001-0000-4000-8000-000000000002");
    ASSERT_EQ(A.Status, 200);
    const QString Expected =
        Server->State().value("notetexts").toObject().value("D3A00001-0000-4000-8000-000000000002").toString();
    // The sample text begins with German low and high quotation marks, which lie outside Latin-1,
    // so a one-byte encoding could not pass the size check below.
    EXPECT_TRUE(Expected.startsWith(QStringLiteral("„Vorbesprechung“")));
    // Exactly two bytes per UTF-16 code unit, which also rules out a byte order mark at the start.
    EXPECT_EQ(A.Body.size(), Expected.size() * 2);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(A.Body.constData()), A.Body.size() / 2), Expected);
}

// Admin calls go to the base URL, not the API URL, and they are sent without credentials.
TEST_F(DemoServerRead, AdminEndpointsAnswerOnLoopback) {
    const TAnswer State = Http(Server->BaseUrl() + "/admin/state");
    ASSERT_EQ(State.Status, 200);
    EXPECT_EQ(State.Json().toObject().value("today").toString(), "2026-12-13");
    TRequest Post;
    Post.Method = "POST";
    // A scenario name the server does not accept is refused with 400.
    EXPECT_EQ(Http(Server->BaseUrl() + "/admin/scenario?add=kaputt", Post).Status, 400);
}

struct TAuthCase {
    QString User, Password;
    bool Accepted;
};

// The server is started with a user and password that hold non-ASCII letters. Changing a single
// password character, or only the case of the user name, must give 401.
TEST(DemoServerAuth, CredentialsTravelAsUtf16LEBase64AndFaultsAnswer401Or418) {
    TDemoServerOptions Unicode;
    Unicode.User = QStringLiteral("Jörg Müller");
    Unicode.Password = QStringLiteral("Paß€wört");
    TDemoServerProcess Server(Unicode);
    const TAuthCase Cases[] = {{QStringLiteral("Jörg Müller"), QStringLiteral("Paß€wört"), true},
                               {QStringLiteral("Jörg Müller"), QStringLiteral("Paßwört"), false},
                               {QStringLiteral("jörg müller"), QStringLiteral("Paß€wört"), false}};
    for (const TAuthCase& Case : Cases) {
        TRequest R;
        R.Authorization = BasicAuth(Case.User, Case.Password);
        EXPECT_EQ(Http(Server.ApiUrl() + "/info", R).Status, Case.Accepted ? 200 : 401) << qPrintable(Case.Password);
    }
    // Plain UTF-8 basic authentication (without the UTF-16LE layer) is refused.
    TRequest Plain;
    Plain.Authorization = "Basic " + QStringLiteral("Jörg Müller:Paß€wört").toUtf8().toBase64();
    EXPECT_EQ(Http(Server.ApiUrl() + "/info", Plain).Status, 401);
    // A request with no Authorization header at all is also 401.
    EXPECT_EQ(Http(Server.ApiUrl() + "/info").Status, 401);

    TRequest Good;
    Good.Authorization = BasicAuth(Server.User(), Server.Password());
    // Scenarios change the answer even for valid credentials: locked gives 418 and unauthorized
    // gives 401, while an empty scenario list brings 200 back.
    Server.AddScenario("locked");
    EXPECT_EQ(Http(Server.ApiUrl() + "/clients", Good).Status, 418);
    Server.SetScenarios({"unauthorized"});
    EXPECT_EQ(Http(Server.ApiUrl() + "/clients", Good).Status, 401);
    EXPECT_EQ(Server.SetScenarios({}), QStringList());
    EXPECT_EQ(Http(Server.ApiUrl() + "/clients", Good).Status, 200);

    // With require-cookie only a client that returns the session cookie of /info gets further.
    Server.SetScenarios({"require-cookie"});
    // Under require-cookie, valid credentials alone are not enough: /clients gives 401 until the
    // cookie is sent.
    EXPECT_EQ(Http(Server.ApiUrl() + "/clients", Good).Status, 401);
    const TAnswer Info = Http(Server.ApiUrl() + "/info", Good);
    ASSERT_EQ(Info.Status, 200);
    // The header block is raw text. The cookie runs from just after "Set-Cookie: " (12 characters,
    // hence At + 12) up to the first semicolon, which cuts off attributes such as Path. The search
    // is case-sensitive.
    const qsizetype At = Info.Headers.indexOf("Set-Cookie: ");
    ASSERT_GE(At, 0);
    const QByteArray SetCookie = Info.Headers.mid(At + 12);
    Good.Cookie = SetCookie.left(SetCookie.indexOf(';'));
    EXPECT_TRUE(Good.Cookie.startsWith("RISSESSION="));
    EXPECT_EQ(Http(Server.ApiUrl() + "/clients", Good).Status, 200);
}

// Each test gets its own server process. The process starts as a fixture member and ends with the
// fixture, so write tests never see each other's changes.
class DemoServerWrite : public ::testing::Test {
protected:
    // Authorized request with any method, body and content type, defaulting to JSON.
    TAnswer Call(const QString& AMethod, const QString& APath, const QByteArray& ABody = {},
                 const QByteArray& AType = "application/json") {
        TRequest R;
        R.Method = AMethod;
        R.Body = ABody;
        R.ContentType = AType;
        R.Authorization = BasicAuth(Server.User(), Server.Password());
        return Http(Server.ApiUrl() + APath, R);
    }
    // Reads a list straight from the server's state, not through the API, so the effects of write
    // requests can be checked on the server side.
    QJsonArray List(const QString& AName) { return Server.State().value("lists").toObject().value(AName).toArray(); }

    TDemoServerProcess Server{Options("2026-12-13")};
};

TEST_F(DemoServerWrite, NotesAreCreatedReplacedReadAndDeleted) {
    const QString Id = "0A1B2C3D-0000-4000-8000-00000000ABCD";
    const QString Text = QStringLiteral("Notiz mit „Zitat“ und ẞ");
    // Note JSON as the client writes it. The text goes in data as Base64 of its UTF-16LE bytes,
    // objecttype is a string, and only lastchangeddate differs between calls.
    auto Body = [&](const QString& AChanged) {
        return QByteArray("{\"id\":\"") + Id.toLatin1() +
               "\",\"objectid\":\"600010002\",\"name\":\"Test\",\"clientid\":\"2\","
               "\"objecttype\":\"4\",\"data\":\"" +
               Utf16Base64(Text) +
               "\",\"creationdate\":\"2026-12-10T08:00:00.000Z\","
               "\"lastchangeddate\":\"" +
               AChanged.toLatin1() + "\",\"isdeleted\":false}";
    };
    // The first PUT of an id creates the note (201). A second PUT with a later change time
    // replaces it (204).
    EXPECT_EQ(Call("PUT", "/comments/" + Id, Body("2026-12-11T08:00:00.000Z")).Status, 201);
    EXPECT_EQ(Call("PUT", "/comments/" + Id, Body("2026-12-12T09:30:00.000Z")).Status, 204);
    const TAnswer Read = Call("GET", "/comments/" + Id);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(Read.Body.constData()), Read.Body.size() / 2), Text);
    int Found = 0;
    // The id must appear exactly once in the list, carrying the later change time and objecttype
    // turned into a number.
    for (const QJsonValue V : Call("GET", "/comments").Rows())
        if (V.toObject().value("id").toString() == Id) {
            ++Found;
            EXPECT_EQ(V.toObject().value("lastchangeddate").toString(), "2026-12-12T09:30:00.000Z");
            EXPECT_EQ(V.toObject().value("objecttype").toInt(), 4);
        }
    EXPECT_EQ(Found, 1);
    // A deleted note stays listed as deleted with a later change time, so other devices drop it too.
    EXPECT_EQ(Call("DELETE", "/comments/" + Id, "{}").Status, 204);
    EXPECT_EQ(Call("GET", "/comments/" + Id).Status, 404);
    for (const QJsonValue V : Call("GET", "/comments").Rows()) {
        if (V.toObject().value("id").toString() == Id) {
            EXPECT_TRUE(V.toObject().value("isdeleted").toBool());
            EXPECT_GT(V.toObject().value("lastchangeddate").toString(), "2026-12-12T09:30:00.000Z");
        }
    }
    // Deleting an already deleted note still gives 204, while an id that was never known gives
    // 404.
    EXPECT_EQ(Call("DELETE", "/comments/" + Id, "{}").Status, 204);
    EXPECT_EQ(Call("DELETE", "/comments/UNBEKANNT", "{}").Status, 404);
}

TEST_F(DemoServerWrite, MalformedBodiesAreRefusedWith400AndChangeNothing) {
    // Each body breaks one rule: the first is not JSON at all, the second gives isdeleted as a
    // string, the third has a creationdate that is not a date, and the fourth gives objecttype as
    // a number where a string is expected.
    const QByteArray Bodies[] = {
        "nicht json",
        "{\"name\":\"A\",\"creationdate\":\"2026-12-10T08:00:00.000Z\",\"lastchangeddate\":\"2026-12-10T08:00:00."
        "000Z\","
        "\"isdeleted\":\"false\",\"objectid\":\"-1\",\"objecttype\":\"0\"}",
        "{\"name\":\"A\",\"creationdate\":\"gestern\",\"lastchangeddate\":\"2026-12-10T08:00:00.000Z\","
        "\"isdeleted\":false,\"objectid\":\"-1\",\"objecttype\":\"0\"}",
        "{\"name\":\"A\",\"creationdate\":\"2026-12-10T08:00:00.000Z\",\"lastchangeddate\":\"2026-12-10T08:00:00."
        "000Z\","
        "\"isdeleted\":false,\"objectid\":\"-1\",\"objecttype\":0}",
    };
    // Counted from the server state before and after, so a refused PUT must not leave even a
    // partial row behind.
    const qsizetype Before = List("users/f").size();
    for (const QByteArray& Body : Bodies)
        EXPECT_EQ(Call("PUT", "/users/f/NEW", Body).Status, 400) << Body.constData();
    EXPECT_EQ(List("users/f").size(), Before);
    // DELETE /unread expects a JSON array of ids, as in the unread test below, so a JSON object
    // gives 400.
    EXPECT_EQ(Call("DELETE", "/unread", "{\"a\":1}").Status, 400);
}

TEST_F(DemoServerWrite, FolderWithDocumentsCannotBeDeletedUntilTheDocumentLeaves) {
    const QString Folder = "D3A00002-0000-4000-8000-000000000001";
    const QString Doc = "D3A00003-0000-4000-8000-000000000001";
    // A folder is deleted by a PUT of its row with isdeleted true, not by an HTTP DELETE.
    const QByteArray Delete =
        "{\"name\":\"Fraktionsarbeit\",\"creationdate\":\"2026-12-06T12:00:00.000Z\","
        "\"lastchangeddate\":\"2026-12-13T12:00:00.000Z\",\"isdeleted\":true,\"objectid\":\"-1\",\"objecttype\":\"0\"}";
    // 409 while the folder still holds the document. Marking the folder-document link deleted,
    // also with a PUT, lets the same request pass.
    EXPECT_EQ(Call("PUT", "/users/f/" + Folder, Delete).Status, 409);
    EXPECT_EQ(Call("PUT", "/users/fd/" + Folder + "/" + Doc,
                   "{\"lastchangeddate\":\"2026-12-13T12:00:00.000Z\",\"isdeleted\":true}")
                  .Status,
              204);
    EXPECT_EQ(Call("PUT", "/users/f/" + Folder, Delete).Status, 204);
    // The folder stays in the list, marked as deleted.
    for (const QJsonValue V : Call("GET", "/users/f").Rows()) {
        if (V.toObject().value("id").toString() == Folder) {
            EXPECT_TRUE(V.toObject().value("isdeleted").toBool());
        }
    }
}

TEST_F(DemoServerWrite, UserDocumentsVersionsLinksAndUnreadMarksChangeTheServerState) {
    const QString Doc = "11111111-2222-3333-4444-555555555555";
    // Content cannot be uploaded before the document's metadata exists, so this PUT gives 404.
    EXPECT_EQ(Call("PUT", "/users/ddata/" + Doc, "Inhalt", "application/octet-stream").Status, 404);
    EXPECT_EQ(Call("PUT", "/users/d/" + Doc,
                   "{\"name\":\"Antrag\",\"fileext\":\".txt\",\"creationdate\":\"2026-12-13T10:00:00.000Z\","
                   "\"lastchangeddate\":\"2026-12-13T10:00:00.000Z\",\"isdeleted\":false,\"description\":\"Entwurf\","
                   "\"expirationdate\":\"2090-01-01T00:00:00.000Z\"}")
                  .Status,
              201);
    // The body holds a zero byte and the byte 0xFF, 11 bytes in all, so the round trip shows
    // binary content coming back unchanged. The size stored in the server state must match.
    EXPECT_EQ(Call("PUT", "/users/ddata/" + Doc, QByteArray("Inhalt\0bin\xFF", 11), "application/octet-stream").Status,
              204);
    EXPECT_EQ(Call("GET", "/users/ddata/" + Doc).Body, QByteArray("Inhalt\0bin\xFF", 11));
    // The word list is built from the name and the description, each followed by CRLF.
    EXPECT_EQ(Call("GET", "/users/dindexwords/" + Doc).Body, "Antrag\r\nEntwurf\r\n");
    EXPECT_EQ(Server.State().value("userdocumentdata").toObject().value(Doc).toObject().value("size").toInt(), 11);

    EXPECT_EQ(Call("PUT", "/users/dl/" + Doc + "/500010",
                   "{\"objecttype\":\"3\",\"lastchangeddate\":\"2026-12-13T10:00:00.000Z\",\"isdeleted\":false}")
                  .Status,
              201);
    // After this one link is added the list holds two entries, so one link was already there.
    EXPECT_EQ(List("users/dl").size(), 2);

    const QString Version = "99999999-2222-3333-4444-555555555555";
    EXPECT_EQ(Call("PUT", "/users/pv/" + Version,
                   "{\"objectid\":\"600010002\",\"objecttype\":\"4\",\"creationdate\":\"2026-12-13T10:00:00.000Z\","
                   "\"lastchangeddate\":\"2026-12-13T10:00:00.000Z\",\"isdeleted\":false}")
                  .Status,
              201);
    EXPECT_EQ(Call("PUT", "/users/pvdata/" + Version, "%PDF-1.4 annotiert", "application/octet-stream").Status, 204);
    EXPECT_EQ(Call("GET", "/users/pvdata/" + Version).Body, "%PDF-1.4 annotiert");

    // Deleting with a one-element array holding an objectid removes exactly one of the four unread
    // marks.
    const QJsonArray Unread = Call("GET", "/unread").Rows();
    ASSERT_EQ(Unread.size(), 4);
    const QByteArray Clear = "[\"" + Unread[0].toObject().value("objectid").toString().toLatin1() + "\"]";
    EXPECT_EQ(Call("DELETE", "/unread", Clear).Status, 200);
    EXPECT_EQ(Call("GET", "/unread").Rows().size(), 3);
}

TEST_F(DemoServerWrite, SecondScenarioChangesRemovesAndAddsOnTheServer) {
    const QJsonArray Meetings = List("meetings");
    // Meetings are picked by their position from the end of the state list. The third-last is the
    // one the scenario changes and the sixth-last the one it removes, as the checks below expect.
    const QString Changed = Meetings[Meetings.size() - 3].toObject().value("id").toString();
    const QString Removed = Meetings[Meetings.size() - 6].toObject().value("id").toString();
    const qsizetype Items = Call("GET", "/meetings/" + Changed + "/agendaitems").Rows().size();
    const QString OldSnap = Meetings[Meetings.size() - 3].toObject().value("snapdatetime").toString();

    EXPECT_EQ(Server.AddScenario("second"), QStringList());
    const QJsonObject Meeting = Call("GET", "/meetings/" + Changed).Json().toObject();
    EXPECT_TRUE(Meeting.value("name").toString().endsWith(QStringLiteral("(geändert)")));
    // ISO texts in the same format sort like their times, so the string comparison shows a later
    // snapdatetime.
    EXPECT_GT(Meeting.value("snapdatetime").toString(), OldSnap);
    // The changed meeting gains exactly one agenda item.
    EXPECT_EQ(Call("GET", "/meetings/" + Changed + "/agendaitems").Rows().size(), Items + 1);
    EXPECT_EQ(Call("GET", "/meetings/" + Removed).Status, 404);
    // A removed meeting answers 404 itself, and its agenda items list comes back empty.
    EXPECT_TRUE(Call("GET", "/meetings/" + Removed + "/agendaitems").Rows().isEmpty());
    EXPECT_EQ(Call("GET", "/documents?start=2020-01-01&end=2030-12-31").Rows().size(), 9);
    const QJsonObject State = Server.State();
    EXPECT_TRUE(State.value("notetexts")
                    .toObject()
                    .value("D3A00001-0000-4000-8000-000000000001")
                    .toString()
                    .startsWith(QStringLiteral("Auf dem Server geänderte Notiz")));

    // Reset restores the sample state, so the removed meeting answers 200 again.
    Server.Reset();
    EXPECT_EQ(Call("GET", "/meetings/" + Removed).Status, 200);
}

TEST_F(DemoServerWrite, FaultScenariosBreakExactlyTheirTarget) {
    // Six faults are set together, and each must hit only its own target: other lists, /committees
    // and the second folder row stay well formed.
    Server.SetScenarios({"content-404", "version=8", "session-timeout=61", "wrong-userid", "malformed-json=clients",
                         "bad-member=users/f"});
    const QJsonObject Info = Call("GET", "/info").Json().toObject();
    EXPECT_EQ(Info.value("version").toInt(), 8);
    EXPECT_EQ(Info.value("sessiontimeout").toInt(), 61);
    EXPECT_NE(Info.value("userid").toString(), "4711");
    QJsonParseError Error;
    QJsonDocument::fromJson(Call("GET", "/clients").Body, &Error);
    EXPECT_NE(Error.error, QJsonParseError::NoError);
    const QJsonArray Folders = Call("GET", "/users/f").Rows();
    ASSERT_GE(Folders.size(), 2);
    // bad-member corrupts only the first row's objecttype and lastchangeddate. Its id still equals
    // the id in the stored state.
    EXPECT_EQ(Folders[0].toObject().value("objecttype").toString(), "x");
    EXPECT_EQ(Folders[0].toObject().value("lastchangeddate").toString(), "kein Datum");
    EXPECT_EQ(Folders[0].toObject().value("id"), List("users/f")[0].toObject().value("id"));
    EXPECT_TRUE(Folders[1].toObject().value("objecttype").isDouble());
    EXPECT_EQ(Call("GET", "/committees").Rows().size(), 5);
    // The server state lists the contents covered by the content-404 fault. Each one is fetched
    // through the path for its type, and must give 404.
    for (const QJsonValue Fault : Server.State().value("faultcontent").toArray()) {
        const QString Id = Fault.toObject().value("id").toString();
        const QString Path = Fault.toObject().value("type").toString() == "agendaitem" ? "/agendaitems/" + Id + "/pdf"
                                                                                       : "/documents/" + Id;
        EXPECT_EQ(Call("GET", Path).Status, 404) << qPrintable(Path);
    }
    // This agenda item PDF is not among the faulted contents, so it still answers 200.
    EXPECT_EQ(Call("GET", "/agendaitems/600010002/pdf").Status, 200);
    Server.SetScenarios({"content-498"});
    EXPECT_EQ(Call("GET", "/agendaitems/600010001/pdf").Status, 498);
    // A scenario that needs a value but has none, or that names an unknown list, makes the process
    // wrapper throw.
    EXPECT_THROW(Server.AddScenario("version"), std::runtime_error);
    EXPECT_THROW(Server.AddScenario("malformed-json=nichts"), std::runtime_error);
}

TEST(DemoServerScale, GeneratesTheRequestedMeetingsItemsAndDocumentSizes) {
    // Scale "3,4,2,50000" gives 3 meetings, 4 agenda items per meeting (12) and 2 documents per
    // item (24), and documents of at least 50000 bytes, as the checks below count.
    TDemoServerProcess Server(Options("2026-12-13", "3,4,2,50000"));
    const QJsonObject Lists = Server.State().value("lists").toObject();
    EXPECT_EQ(Lists.value("meetings").toArray().size(), 3);
    EXPECT_EQ(Lists.value("agendaitems").toArray().size(), 12);
    const QJsonArray Docs = Lists.value("agendaitems/documents").toArray();
    ASSERT_EQ(Docs.size(), 24);
    TRequest R;
    R.Authorization = BasicAuth(Server.User(), Server.Password());
    const TAnswer Doc =
        Http(Server.ApiUrl() + "/agendaitems/documents/" + Docs[5].toObject().value("id").toString(), R);
    // The size must lie between 50000 and 50100, so only a small overhead is allowed, and the file
    // must still end in %%EOF.
    EXPECT_GE(Doc.Body.size(), 50000);
    EXPECT_LT(Doc.Body.size(), 50100);
    EXPECT_TRUE(Doc.Body.trimmed().endsWith("%%EOF"));
    // Slow delivery sends the same bytes in pieces.
    Server.AddScenario("slow-downloads=5");
    EXPECT_EQ(Http(Server.ApiUrl() + "/agendaitems/documents/" + Docs[5].toObject().value("id").toString(), R).Body,
              Doc.Body);
}

TEST(DemoServerScale, SmallestScaleStillCarriesTheUserData) {
    // Even with one meeting and no items, the list of user documents still holds its 2 entries.
    TDemoServerProcess Server(Options("2026-12-13", "1,0,0,0"));
    const QJsonObject Lists = Server.State().value("lists").toObject();
    EXPECT_EQ(Lists.value("meetings").toArray().size(), 1);
    EXPECT_TRUE(Lists.value("agendaitems").toArray().isEmpty());
    EXPECT_EQ(Lists.value("users/d").toArray().size(), 2);
}

// Checks a detached DER CMS signature over AData against the certificates in ACaFile. It returns
// false when the signature does not parse, the CA file cannot be loaded, or verification fails.
// Purpose ANY lets the chain pass without a code-signing purpose, and CMS_BINARY compares the
// bytes unchanged, with no line-ending conversion.
bool VerifyDetached(const QByteArray& AData, const QByteArray& ASignature, const QString& ACaFile) {
    std::unique_ptr<BIO, decltype(&BIO_free)> Sig(BIO_new_mem_buf(ASignature.constData(), int(ASignature.size())),
                                                  BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> Data(BIO_new_mem_buf(AData.constData(), int(AData.size())), BIO_free);
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> Cms(d2i_CMS_bio(Sig.get(), nullptr),
                                                                          CMS_ContentInfo_free);
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> Store(X509_STORE_new(), X509_STORE_free);
    if (!Cms || X509_STORE_load_file(Store.get(), ACaFile.toLocal8Bit().constData()) != 1)
        return false;
    X509_STORE_set_purpose(Store.get(), X509_PURPOSE_ANY);
    return CMS_verify(Cms.get(), nullptr, Store.get(), Data.get(), nullptr, CMS_BINARY) == 1;
}

TEST(DemoServerTls, ServesHttpsWithItsCaForLoopbackNamesAndSignsTheInstaller) {
    TDemoServerOptions Tls;
    Tls.Tls = true;
    TDemoServerProcess Server(Tls);
    // In TLS mode the base URL is https on the loopback address.
    ASSERT_TRUE(Server.BaseUrl().startsWith("https://127.0.0.1:"));
    ASSERT_TRUE(QFile::exists(Server.CaFile()));
    TRequest Trusted;
    Trusted.CaFile = Server.CaFile();
    // The CA certificate can also be downloaded, and its bytes must equal the CA file.
    const TAnswer Store = Http(Server.BaseUrl() + "/SSL-Zertifikate.cer", Trusted);
    ASSERT_EQ(Store.Status, 200);
    QFile Ca(Server.CaFile());
    ASSERT_TRUE(Ca.open(QIODevice::ReadOnly));
    EXPECT_EQ(Store.Body, Ca.readAll());
    const QString LocalhostUrl = QStringLiteral("https://localhost:%1/").arg(Server.Port());
    EXPECT_EQ(Http(LocalhostUrl, Trusted).Status, 200);
    Trusted.Authorization = BasicAuth(Server.User(), Server.Password());
    EXPECT_EQ(Http(Server.ApiUrl() + "/info", Trusted).Status, 200);

    const QString Update = Server.BaseUrl() + "/download/tavolind/update.txt";
    const QList<QByteArray> Lines = Http(Update, Trusted).Body.split('\n');
    QMap<QByteArray, QByteArray> Values;
    // update.txt holds key=value lines. Each line is split at its first '=' and the value is
    // trimmed, which also drops a trailing CR.
    for (const QByteArray& Line : Lines)
        Values.insert(Line.left(Line.indexOf('=')), Line.mid(Line.indexOf('=') + 1).trimmed());
    EXPECT_EQ(Values.value("version"), "1.0.1.0");
    ASSERT_FALSE(Values.value("file").isEmpty());
    // The installer URL is the url value, a slash and the file value.
    const QString Installer = QString::fromUtf8(Values.value("url") + "/" + Values.value("file"));
    const QByteArray Bytes = Http(Installer, Trusted).Body;
    const QByteArray Signature = Http(Installer + ".sig", Trusted).Body;
    EXPECT_TRUE(VerifyDetached(Bytes, Signature, Server.CaFile()));
    // Appending a single byte to the data must break the signature.
    EXPECT_FALSE(VerifyDetached(Bytes + "x", Signature, Server.CaFile()));
    // update-unsigned takes away the signature file, so its download gives 404.
    Server.AddScenario("update-unsigned");
    EXPECT_EQ(Http(Installer + ".sig", Trusted).Status, 404);
}

} // namespace
