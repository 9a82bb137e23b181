// The REST client against the demo server and an in-process fault server, over HTTP and HTTPS on
// loopback.

#include "dOzkRest.h"
#include "uDemoServerProcess.h"
#include "uEncryptionSupport.h"
#include "uFaultServer.h"
#include "uTestCerts.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// One cipher for the whole process, with a new global header for a fixed password. It is created
// on first use and never freed, and every client in this file shares it. The static initialisation
// is thread-safe, which the concurrent-construction test relies on.
const TCipherData& Cipher() {
    static TCipherData* cipher = [] {
        auto* c = new TCipherData(1048576);
        c->NewGlobalHeader(QStringLiteral("Testkennwort"));
        return c;
    }();
    return *cipher;
}

// No certificate server: instance servers are checked against the system trust store.
TRestOptions SystemTrust() {
    TRestOptions options;
    // Default-constructed certificate settings replace whatever TRestOptions starts with.
    options.Certificates = TCertificateSettings();
    return options;
}

std::unique_ptr<TdmOzkRest> Client(const TDemoServerProcess& AServer, const QString& APassword = QString(),
                                   const TRestOptions& AOptions = SystemTrust()) {
    // An empty APassword falls back to the server's own password, so only tests that pass a
    // different one see a login failure.
    return std::make_unique<TdmOzkRest>(AServer.BaseUrl(), AServer.User(),
                                        APassword.isEmpty() ? AServer.Password() : APassword, TProxySettings(),
                                        Cipher(), AOptions);
}

// Points OpenSSL's default trust location (the "system store") at a file holding APem while it lives.
class TSystemCaFile {
public:
    // Must be constructed before the client that should see the trust file, as each test here
    // does.
    TSystemCaFile(const QString& AFileName, const QByteArray& APem) {
        QFile file(AFileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(APem);
        file.close();
        ::setenv("SSL_CERT_FILE", AFileName.toLocal8Bit().constData(), 1);
    }
    // The variable is removed again so later clients in the process do not trust the test CA.
    ~TSystemCaFile() { ::unsetenv("SSL_CERT_FILE"); }
    TSystemCaFile(const TSystemCaFile&) = delete;
    TSystemCaFile& operator=(const TSystemCaFile&) = delete;
};

// ---------------------------------------------------------------------------------------------------
// Demo server over plain HTTP (loopback).

class DemoHttp : public ::testing::Test {
protected:
    // One demo server process serves the whole suite; it is started once because each start is a
    // separate program.
    static void SetUpTestSuite() { FServer = new TDemoServerProcess(); }
    static void TearDownTestSuite() {
        delete FServer;
        FServer = nullptr;
    }
    // Reset before every test so that writes and scenarios of one test do not reach the next.
    void SetUp() override { FServer->Reset(); }
    static TDemoServerProcess* FServer;
};
TDemoServerProcess* DemoHttp::FServer = nullptr;

TEST_F(DemoHttp, EveryListRequest) {
    auto rest = Client(*FServer);
    // A window of a year either side of today, so the demo meetings fall inside it.
    const TDateTime from = TDateTime::Today().AddDays(-365);
    const TDateTime until = TDateTime::Today().AddDays(365);
    TMemTable meetings;
    rest->GetMeetingList(from, until, meetings);
    ASSERT_GT(meetings.RecordCount(), 0);
    // The first meeting and its first agenda item supply the IDs that some requests below need.
    const QString meetingID = meetings.AsString(0, QStringLiteral("id"));
    TMemTable items;
    rest->GetAgendaitemsList(meetingID, items);
    ASSERT_GT(items.RecordCount(), 0);
    const QString itemID = items.AsString(0, QStringLiteral("id"));

    using TRequest = std::function<void(TMemTable&)>;
    // Each request is paired with a name that is attached to any failure message.
    const QList<QPair<const char*, TRequest>> requests = {
        {"clients", [&](TMemTable& t) { rest->GetClientList(t); }},
        {"config", [&](TMemTable& t) { rest->GetConfig(t); }},
        {"navitems", [&](TMemTable& t) { rest->GetNavitemList(t); }},
        {"committees", [&](TMemTable& t) { rest->GetCommitteeList(t); }},
        {"functions", [&](TMemTable& t) { rest->GetFunctionList(t); }},
        {"parties", [&](TMemTable& t) { rest->GetPartyList(t); }},
        {"persons", [&](TMemTable& t) { rest->GetPersonList(t); }},
        {"persons/functions", [&](TMemTable& t) { rest->GetPersonFunctionList(t); }},
        {"persons/parties", [&](TMemTable& t) { rest->GetPersonPartyList(t); }},
        {"persons/committees", [&](TMemTable& t) { rest->GetPersonCommitteeList(t); }},
        {"meeting", [&](TMemTable& t) { rest->GetMeeting(meetingID, t); }},
        {"meeting documents", [&](TMemTable& t) { rest->GetMeetingDocumentList(meetingID, t); }},
        {"agenda item documents", [&](TMemTable& t) { rest->GetAgendaItemDocumentsList(itemID, t); }},
        {"documents", [&](TMemTable& t) { rest->GetWebDocumentList(from, until, t); }},
        {"folders", [&](TMemTable& t) { rest->GetWebFolderList(t); }},
        {"unread", [&](TMemTable& t) { rest->GetUnreadObjectList(t); }},
        {"comments", [&](TMemTable& t) { rest->GetCommentList(t); }},
        {"users/f", [&](TMemTable& t) { rest->GetUserFolderList(t); }},
        {"users/d", [&](TMemTable& t) { rest->GetUserDocumentList(t); }},
        {"users/fd", [&](TMemTable& t) { rest->GetUserFolderUserDocumentList(t); }},
        {"users/dl", [&](TMemTable& t) { rest->GetUserDocumentLinkList(t); }},
        {"users/pv", [&](TMemTable& t) { rest->GetPDFVersionList(t); }},
        {"logo", [&](TMemTable& t) { rest->GetLogo(t); }},
    };
    for (const auto& [name, request] : requests) {
        TMemTable table;
        // Each request gets a fresh table; HasFieldDefs must hold even when the list comes back
        // empty.
        EXPECT_NO_THROW(request(table)) << name;
        EXPECT_EQ(rest->Http().ResponseCode(), 200) << name;
        EXPECT_TRUE(table.HasFieldDefs()) << name;
    }
    TMemTable meeting;
    rest->GetMeeting(meetingID, meeting);
    ASSERT_EQ(meeting.RecordCount(), 1);
    EXPECT_EQ(meeting.AsString(0, QStringLiteral("id")), meetingID);
    EXPECT_FALSE(meeting.AsDateTime(0, QStringLiteral("meetingdate")).IsEmpty());
    // After these requests the server's RIS version is 9, the one version ConnectionTestMessages
    // accepts.
    EXPECT_EQ(rest->RISInfo().Version, 9);
}

TEST_F(DemoHttp, ContentRequestsRewindTheStream) {
    auto rest = Client(*FServer);
    TMemTable meetings, items;
    rest->GetMeetingList(TDateTime::Today().AddDays(-365), TDateTime::Today().AddDays(365), meetings);
    ASSERT_GT(meetings.RecordCount(), 0);
    rest->GetAgendaitemsList(meetings.AsString(0, QStringLiteral("id")), items);
    ASSERT_GT(items.RecordCount(), 0);
    QBuffer pdf;
    pdf.open(QIODevice::ReadWrite);
    // The buffer's position is now at its end. The later check that pos() is 0 and the data start
    // with %PDF shows that the download writes from the start and rewinds.
    pdf.write("old content that is overwritten");
    // Find an agenda item with content (the demo data marks some as faults).
    bool found = false;
    // Stops at the first agenda item whose PDF downloads; the protocol errors of the others are
    // skipped.
    for (int i = 0; i < items.RecordCount() && !found; ++i) {
        try {
            rest->GetAgendaitemPDFBlob(items.AsString(i, QStringLiteral("id")), pdf);
            found = true;
        } catch (const EHttpProtocolError&) {
        }
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(rest->Http().ResponseCode(), 200);
    EXPECT_EQ(pdf.pos(), 0);
    EXPECT_TRUE(pdf.data().startsWith("%PDF"));

    QBuffer text;
    text.open(QIODevice::ReadWrite);
    // Impressum and committee dates are both written into the same buffer; only their success is
    // checked.
    rest->GetImpressumBlob(text);
    EXPECT_GT(text.size(), 0);
    rest->GetCommitteeDatesForUser(text);
    EXPECT_EQ(rest->Http().ResponseCode(), 200);
    QBuffer logo;
    logo.open(QIODevice::ReadWrite);
    rest->GetLogoBlob(logo);
    EXPECT_TRUE(logo.data().startsWith("\x89PNG"));

    // A 404 never lands in the caller's stream.
    QBuffer missing;
    missing.open(QIODevice::ReadWrite);
    try {
        // An ID the server does not know: the 404 arrives as EHttpProtocolError with code and
        // message, and no byte reaches the buffer.
        rest->GetWebDocumentBlob(QStringLiteral("gibt-es-nicht"), missing);
        FAIL() << "no error";
    } catch (const EHttpProtocolError& e) {
        EXPECT_EQ(e.ErrorCode(), 404);
        EXPECT_TRUE(e.Message().contains(QLatin1String("404"))) << e.what();
    }
    EXPECT_EQ(missing.size(), 0);
    EXPECT_EQ(rest->Http().ResponseCode(), 404);
}

TEST_F(DemoHttp, NoteOutsideLatin1RoundTrips) {
    auto rest = Client(*FServer);
    TMemTable meetings;
    rest->GetMeetingList(TDateTime::Today().AddDays(-365), TDateTime::Today().AddDays(365), meetings);
    ASSERT_GT(meetings.RecordCount(), 0);
    // Includes umlauts, the euro sign, Cyrillic, CJK, quotes, slash, backslash, CRLF and one
    // surrogate pair, to cover JSON escaping and UTF-16 beyond the BMP.
    const QString text =
        QStringLiteral("Größe € Привет 漢字 \"zitiert\" a/b\\c\r\nZeile 2 ") + QChar(0xD83D) + QChar(0xDE80);
    const TDateTime created = TDateTime::EncodeDateTime(2021, 7, 1, 12, 30, 15);
    rest->PutComment(QStringLiteral("N-ROUNDTRIP"), QStringLiteral("1"), meetings.AsString(0, QStringLiteral("id")),
                     TObjectType::otMeeting, QString(300, QLatin1Char('n')), text, created, created, false);
    // Either 201 or 204 is accepted for the PUT.
    EXPECT_TRUE(rest->Http().ResponseCode() == 201 || rest->Http().ResponseCode() == 204);
    QBuffer blob;
    blob.open(QIODevice::ReadWrite);
    rest->GetCommentBlob(QStringLiteral("N-ROUNDTRIP"), blob);
    const QByteArray bytes = blob.data();
    // The blob holds the note as UTF-16 bytes, so an odd length would already be broken. It is
    // read back as char16_t in the host byte order.
    ASSERT_EQ(bytes.size() % 2, 0);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2), text);

    TMemTable notes;
    rest->GetCommentList(notes);
    int row = -1;
    // Scans every row; the last row with the ID wins.
    for (int i = 0; i < notes.RecordCount(); ++i)
        if (notes.AsString(i, QStringLiteral("id")) == QStringLiteral("N-ROUNDTRIP"))
            row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(notes.AsString(row, QStringLiteral("name")).size(), 255); // cut before sending
    EXPECT_EQ(notes.AsDateTime(row, QStringLiteral("creationdate")), created);
    EXPECT_EQ(notes.AsInteger(row, QStringLiteral("objecttype")), int(TObjectType::otMeeting));

    // The note is deleted again and must answer 204.
    rest->DeleteComment(QStringLiteral("N-ROUNDTRIP"));
    EXPECT_EQ(rest->Http().ResponseCode(), 204);
}

TEST_F(DemoHttp, UserDataWrites) {
    auto rest = Client(*FServer);
    const TDateTime now = TDateTime::EncodeDateTime(2022, 3, 4, 5, 6, 7);
    // A folder with a non-ASCII name and no object link (otNONE).
    rest->PutUserFolder(QStringLiteral("F-1"), QStringLiteral("Kategorie Ä"), QString(), TObjectType::otNONE, now, now,
                        false);
    EXPECT_EQ(rest->Http().ResponseCode(), 201);
    rest->PutUserDocument(QStringLiteral("D-1"), QStringLiteral("Dokument"), QStringLiteral("pdf"),
                          QStringLiteral("Beschreibung"), now, now, TDateTime(), false);
    EXPECT_EQ(rest->Http().ResponseCode(), 201);
    QByteArray content("%PDF-1.4 test");
    QBuffer upload(&content);
    upload.open(QIODevice::ReadOnly);
    upload.seek(5); // uploads start at the beginning whatever the position
    rest->PutUserDocumentBlob(QStringLiteral("D-1"), upload);
    EXPECT_EQ(rest->Http().ResponseCode(), 204);
    rest->PutUserFolderUserDocument(QStringLiteral("F-1"), QStringLiteral("D-1"), now, false);
    EXPECT_TRUE(rest->Http().ResponseCode() == 201 || rest->Http().ResponseCode() == 204);
    TMemTable meetings;
    rest->GetMeetingList(TDateTime::Today().AddDays(-365), TDateTime::Today().AddDays(365), meetings);
    ASSERT_GT(meetings.RecordCount(), 0);
    const QString meetingID = meetings.AsString(0, QStringLiteral("id"));
    rest->PutUserDocumentLink(QStringLiteral("D-1"), meetingID, TObjectType::otMeeting, now, false);
    EXPECT_TRUE(rest->Http().ResponseCode() == 201 || rest->Http().ResponseCode() == 204);
    rest->PutPDFVersion(QStringLiteral("V-1"), meetingID, TObjectType::otMeeting, now, now, false);
    EXPECT_EQ(rest->Http().ResponseCode(), 201);
    // The same buffer is sent again without seeking back, which the start-at-the-beginning rule
    // above allows.
    rest->PutPDFVersionBlob(QStringLiteral("V-1"), upload);
    EXPECT_EQ(rest->Http().ResponseCode(), 204);

    QBuffer back;
    back.open(QIODevice::ReadWrite);
    rest->GetUserDocumentBlob(QStringLiteral("D-1"), back);
    // The whole content comes back, not the part after position 5, so the upload began at byte 0.
    EXPECT_EQ(back.data(), content);
    TMemTable documents;
    rest->GetUserDocumentList(documents);
    bool seen = false;
    for (int i = 0; i < documents.RecordCount(); ++i)
        if (documents.AsString(i, QStringLiteral("id")) == QStringLiteral("D-1")) {
            seen = true;
            // lastchangeddate comes back exactly as sent, to the second.
            EXPECT_EQ(documents.AsDateTime(i, QStringLiteral("lastchangeddate")), now);
        }
    EXPECT_TRUE(seen);

    TMemTable unread;
    rest->GetUnreadObjectList(unread);
    QStringList ids;
    for (int i = 0; i < unread.RecordCount(); ++i)
        ids << unread.AsString(i, QStringLiteral("objectid"));
    // All unread IDs go in one request; afterwards the unread list must be empty.
    rest->DeleteUnreadObjects(ids);
    EXPECT_EQ(rest->Http().ResponseCode(), 200);
    TMemTable after;
    rest->GetUnreadObjectList(after);
    EXPECT_EQ(after.RecordCount(), 0);
}

TEST_F(DemoHttp, ConnectionTestMessages) {
    struct TCase {
        QStringList Scenarios;
        QString Password;
        QString StoredUser;
        bool Ok;
        QString Expected;
    };
    // Six cases: normal, RIS version 8 (too old), version 10 (too new), wrong password, locked
    // account, and a stored user ID that differs from the server's.
    const QList<TCase> cases = {
        {{}, {}, {}, true, {}},
        {{QStringLiteral("version=8")},
         {},
         {},
         false,
         QStringLiteral("Die RIS-Version 8 ist veraltet und wird von dieser App nicht mehr unterstützt. Von der App "
                        "unterstützte RIS-Version: 9. Die RIS-Webseite muss aktualisiert werden.")},
        {{QStringLiteral("version=10")},
         {},
         {},
         false,
         QStringLiteral("Die RIS-Version 10 ist neuer und wird von dieser App noch nicht unterstützt. Von der App "
                        "unterstützte RIS-Version: 9. Bitte überprüfen Sie, ob eine neuere Version der Tavolind-App "
                        "verfügbar ist und spielen Sie diese ein.")},
        {{}, QStringLiteral("falsch"), {}, false, QStringLiteral("; Der Benutzername oder das Kennwort sind falsch.")},
        {{QStringLiteral("locked")},
         {},
         {},
         false,
         QStringLiteral("; Das Benutzerkonto ist aufgrund zuvieler fehlerhafter Anmeldeversuche gesperrt worden. Bitte "
                        "setzen Sie sich mit der Verwaltung in Verbindung, um die Sperre aufheben zu lassen.")},
        {{},
         {},
         QStringLiteral("ein-anderer"),
         false,
         QStringLiteral("Die Benutzer-ID im Web stimmt nicht mit der gespeicherten Benutzer-ID überein. Der "
                        "Benutzername darf nur geändert werden, wenn es sich um denselben RIS-Benutzer handelt!")},
    };
    for (const TCase& c : cases) {
        FServer->SetScenarios(c.Scenarios);
        auto rest = Client(*FServer, c.Password);
        // Preset, so the success case proves that TestConnection clears the message.
        QString message = QStringLiteral("vorher");
        EXPECT_EQ(rest->TestConnection(message, c.StoredUser), c.Ok) << c.Scenarios.join(',').toStdString();
        if (c.Ok)
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        else
            EXPECT_TRUE(message.endsWith(c.Expected)) << message.toStdString();
    }
    // Back to normal answers: with the server's own user ID stored the connection test passes, and
    // so does the proxy test without a proxy.
    FServer->SetScenarios({});
    auto rest = Client(*FServer);
    QString message;
    EXPECT_TRUE(rest->TestConnection(message, rest->RISInfo().UserID));
    EXPECT_TRUE(rest->TestProxyConnection(message));
}

TEST_F(DemoHttp, DisconnectAbortsASlowDownload) {
    TDemoServerOptions options;
    options.Scenarios = {QStringLiteral("slow-downloads=300")};
    // Own server with slow downloads; per the note, a full transfer would take about 8 s.
    options.Scale = QStringLiteral("1,2,1,400000"); // contents of 400 kB: about 8 s in slow pieces
    TDemoServerProcess server(options);
    auto rest = Client(server);
    TMemTable meetings, items;
    rest->GetMeetingList(TDateTime::Today().AddDays(-365), TDateTime::Today().AddDays(365), meetings);
    rest->GetAgendaitemsList(meetings.AsString(0, QStringLiteral("id")), items);
    ASSERT_GT(items.RecordCount(), 0);
    TMemTable documents;
    rest->GetAgendaItemDocumentsList(items.AsString(0, QStringLiteral("id")), documents);
    ASSERT_GT(documents.RecordCount(), 0);
    const QString documentID = documents.AsString(0, QStringLiteral("id"));

    // First run: after an abort with ignoreErrors the download returns quietly. Second run: it
    // throws EHttpError.
    for (const bool ignoreErrors : {true, false}) {
        std::atomic<int> works{0};
        qint64 announced = 0;
        bool chunked = true;
        // Reassigned on each run because it captures announced and chunked, which are locals of
        // this loop body.
        rest->Http().OnWork = [&](qint64, qint64 AContentLength, bool AChunked) {
            announced = AContentLength;
            chunked = AChunked;
            ++works;
        };
        // Waits in 10 ms steps for the first progress call, then disconnects from a second thread
        // while the download is under way.
        std::thread stopper([&] {
            while (works == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            rest->HttpDisconnect(ignoreErrors);
        });
        QBuffer sink;
        sink.open(QIODevice::ReadWrite);
        QElapsedTimer timer;
        timer.start();
        if (ignoreErrors) {
            // Silenced: returns quietly.
            EXPECT_NO_THROW(rest->GetAgendaitemDocumentBlob(documentID, sink));
        } else {
            EXPECT_THROW(rest->GetAgendaitemDocumentBlob(documentID, sink), EHttpError);
        }
        stopper.join();
        // Well under the full transfer time, so the disconnect really cut it short.
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_NE(rest->Http().ResponseCode(), 200);
        EXPECT_GT(announced, 0);
        // A positive announced length and no chunking mean the abort came after the headers of a
        // Content-Length answer.
        EXPECT_FALSE(chunked);
    }
    // Cleared before reuse: the last handler still refers to announced and chunked, which no
    // longer exist.
    rest->Http().OnWork = nullptr;
    // The object keeps working after an abort.
    TMemTable clients;
    rest->GetClientList(clients);
    EXPECT_EQ(rest->Http().ResponseCode(), 200);
}

TEST_F(DemoHttp, ProgressHandlerCanCancel) {
    auto rest = Client(*FServer);
    // The synchronisation cancels a download by disconnecting and raising its own exception.
    rest->Http().OnWork = [&rest](qint64, qint64, bool) {
        rest->HttpDisconnect(false);
        throw Exception(QStringLiteral("Download abgebrochen"));
    };
    QBuffer logo;
    logo.open(QIODevice::ReadWrite);
    try {
        rest->GetLogoBlob(logo);
        FAIL() << "no error";
    } catch (const EHttpError&) {
        // EHttpError is caught first, so only the handler's own Exception, passed through
        // unchanged, reaches the next clause.
        FAIL() << "the handler's own exception must arrive";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Download abgebrochen"));
    }
}

TEST_F(DemoHttp, MalformedAnswersOfTheServer) {
    auto rest = Client(*FServer);
    // Scenarios make the server send broken JSON for clients and a bad member in comments. Both
    // give EConvertError and leave the table empty.
    FServer->SetScenarios({QStringLiteral("malformed-json=clients")});
    TMemTable table;
    EXPECT_THROW(rest->GetClientList(table), EConvertError);
    EXPECT_EQ(table.RecordCount(), 0);
    FServer->SetScenarios({QStringLiteral("bad-member=comments")});
    TMemTable notes;
    EXPECT_THROW(rest->GetCommentList(notes), EConvertError);
    EXPECT_EQ(notes.RecordCount(), 0);
    FServer->SetScenarios({});
}

TEST(OzkRestAddress, PlainHttpOnlyForLoopback) {
    // Plain HTTP to a non-loopback host is refused while constructing, including a name that only
    // begins like a loopback address.
    for (const char* url : {"http://ris.example.org", "http://10.0.0.1:8080", "http://127.0.0.1.example.org"}) {
        try {
            TdmOzkRest rest(QString::fromLatin1(url), QStringLiteral("u"), QStringLiteral("p"), TProxySettings(),
                            Cipher(), SystemTrust());
            ADD_FAILURE() << url;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Unverschlüsselte Verbindungen"))) << e.what();
        }
    }
    EXPECT_THROW(TdmOzkRest(QStringLiteral("ftp://ris.example.org"), QStringLiteral("u"), QStringLiteral("p"),
                            TProxySettings(), Cipher(), SystemTrust()),
                 Exception);
    // Any 127.x.x.x address, localhost and ::1 are allowed. With SystemTrust() construction needs
    // no answer from port 1.
    for (const char* url : {"http://127.0.0.1:1", "http://localhost:1", "http://[::1]:1", "http://127.1.2.3:1"})
        EXPECT_NO_THROW(TdmOzkRest(QString::fromLatin1(url), QStringLiteral("u"), QStringLiteral("p"), TProxySettings(),
                                   Cipher(), SystemTrust()))
            << url;
}

// ---------------------------------------------------------------------------------------------------
// Demo server over HTTPS: certificate store from the certificate server, or the system trust store.

class DemoHttps : public ::testing::Test {
protected:
    // One TLS demo server for the suite, with no Reset before each test.
    static void SetUpTestSuite() {
        TDemoServerOptions options;
        options.Tls = true;
        FServer = new TDemoServerProcess(options);
    }
    static void TearDownTestSuite() {
        delete FServer;
        FServer = nullptr;
    }
    QString Url() const { return QStringLiteral("https://localhost:%1").arg(FServer->Port()); }
    // The demo server is also the certificate server. Its CA file is the root certificate, and the
    // cache goes into this test's own temporary folder, since FDir is a per-test member.
    TRestOptions WithCertServer() const {
        QFile ca(FServer->CaFile());
        EXPECT_TRUE(ca.open(QIODevice::ReadOnly));
        TRestOptions options;
        options.Certificates.ServerUrl = Url();
        options.Certificates.RootCertificate = ca.readAll();
        options.Certificates.CacheFile = FDir.filePath(QStringLiteral("sslcert"));
        return options;
    }
    static TDemoServerProcess* FServer;
    QTemporaryDir FDir;
};
TDemoServerProcess* DemoHttps::FServer = nullptr;

TEST_F(DemoHttps, CertificateStoreFromTheCertificateServer) {
    const TRestOptions options = WithCertServer();
    TdmOzkRest rest(Url(), FServer->User(), FServer->Password(), TProxySettings(), Cipher(), options);
    // Construction alone has downloaded the store and written the cache file.
    EXPECT_TRUE(QFileInfo::exists(options.Certificates.CacheFile));
    QString message;
    EXPECT_TRUE(rest.TestConnection(message, QString())) << message.toStdString();
    TMemTable clients;
    rest.GetClientList(clients);
    EXPECT_GT(clients.RecordCount(), 0);
    // The cache holds the store encrypted, never in the clear.
    QFile cache(options.Certificates.CacheFile);
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    // The PEM marker does not appear, so the cache does not hold the store as plain PEM.
    EXPECT_FALSE(cache.readAll().contains("BEGIN CERTIFICATE"));
}

TEST_F(DemoHttps, SystemTrustStoreWithoutCertificateServer) {
    // The demo CA is not in the system store: the connection test fails with the TLS reason.
    {
        // Scoped, so this client is gone before SSL_CERT_FILE is set below.
        TdmOzkRest rest(Url(), FServer->User(), FServer->Password(), TProxySettings(), Cipher(), SystemTrust());
        QString message;
        EXPECT_FALSE(rest.TestConnection(message, QString()));
        EXPECT_TRUE(message.startsWith(QLatin1String("SSL-Fehler"))) << message.toStdString();
    }
    // OpenSSL's default trust location may be pointed elsewhere system-wide; then the server is trusted,
    // and the host rule still applies.
    QFile ca(FServer->CaFile());
    ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
    // Set before the second client is constructed, which then trusts the demo CA through the
    // system store.
    const TSystemCaFile systemCa(FDir.filePath(QStringLiteral("system-ca.pem")), ca.readAll());
    TdmOzkRest rest(Url(), FServer->User(), FServer->Password(), TProxySettings(), Cipher(), SystemTrust());
    QString message;
    EXPECT_TRUE(rest.TestConnection(message, QString())) << message.toStdString();
}

// ---------------------------------------------------------------------------------------------------
// Fault server: certificates, cache age, concurrency, broken transfers.

class FaultTls : public ::testing::Test {
protected:
    FaultTls() {
        TTestCertificate certificate;
        certificate.DnsNames = {QStringLiteral("localhost")};
        // The test CA issues a certificate for localhost, and the fault server presents it.
        FCa.Issue(certificate, FCert, FKey);
        FServer = std::make_unique<TFaultServer>(FCert, FKey);
        FUrl = FServer->Url(QStringLiteral("localhost"));
    }
    // Certificate server and instance server are the same fault server.
    TRestOptions Options(int AClockDays = 0) const {
        TRestOptions options;
        options.Certificates.RootCertificate = FCa.CaPem();
        options.Certificates.ServerUrl = FUrl;
        options.Certificates.CacheFile = FDir.filePath(QStringLiteral("sslcert"));
        // Moves the clock by AClockDays, so the cache can be aged without waiting.
        options.Certificates.Now = [AClockDays] { return QDateTime::currentDateTimeUtc().addDays(AClockDays); };
        return options;
    }
    std::unique_ptr<TdmOzkRest> Client(int AClockDays = 0) const {
        return std::make_unique<TdmOzkRest>(FUrl, QStringLiteral("u"), QStringLiteral("p"), TProxySettings(), Cipher(),
                                            Options(AClockDays));
    }
    TTestCa FCa;
    QByteArray FCert, FKey;
    QTemporaryDir FDir;
    std::unique_ptr<TFaultServer> FServer;
    QString FUrl;
};

TEST_F(FaultTls, CacheUsedFor29DaysReplacedAfter31) {
    // The store is the right CA, so every download gives a working trust anchor.
    FServer->SetCertStore(FCa.CaPem());
    // The returned client is dropped at once; only what construction does with the cache is under
    // test.
    Client(0);
    EXPECT_EQ(FServer->CertDownloads(), 1);
    Client(29);
    EXPECT_EQ(FServer->CertDownloads(), 1);
    // At day 31 the cache is replaced, and the new store still lets the connection test pass.
    auto rest = Client(31);
    EXPECT_EQ(FServer->CertDownloads(), 2);
    QString message;
    EXPECT_TRUE(rest->TestConnection(message, QStringLiteral("U1"))) << message.toStdString();
}

TEST_F(FaultTls, ConcurrentConstructionDownloadsOneAtATime) {
    FServer->SetCertStore(FCa.CaPem());
    // With the clock 31 days ahead every cache is stale, so each client downloads, one after another.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            try {
                Client(31);
            } catch (...) {
                ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(FServer->CertDownloads(), 4);
    // A maximum of 1 shows the four downloads ran strictly one after another.
    EXPECT_EQ(FServer->MaxConcurrentCertDownloads(), 1);
}

TEST_F(FaultTls, TlsFailureReloadsTheStoreOnce) {
    // A fresh cache that trusts some other CA only.
    TTestCa other;
    FServer->SetCertStore(other.CaPem());
    // First download (1) at construction, of a store that does not trust this server.
    auto rest = Client();
    EXPECT_EQ(FServer->CertDownloads(), 1);
    // Now the certificate server hands out the right store: the connection test fetches it and passes.
    FServer->SetCertStore(FCa.CaPem());
    QString message;
    // The TLS failure reloads the store once (download 2), and with the right CA the test passes.
    EXPECT_TRUE(rest->TestConnection(message, QString())) << message.toStdString();
    EXPECT_EQ(FServer->CertDownloads(), 2);
    // A store that still does not fit: one reload, then the TLS reason.
    FServer->SetCertStore(other.CaPem());
    // Clock 31 makes the cache stale, so construction downloads (3). The connection test's TLS
    // failure reloads once (4) and then gives up with the SSL reason.
    auto second = Client(31);
    EXPECT_EQ(FServer->CertDownloads(), 3);
    EXPECT_FALSE(second->TestConnection(message, QString()));
    EXPECT_TRUE(message.startsWith(QLatin1String("SSL-Fehler"))) << message.toStdString();
    EXPECT_EQ(FServer->CertDownloads(), 4);
}

TEST_F(FaultTls, ServerCertificatesThatAreRefused) {
    struct TCase {
        const char* What;
        TTestCertificate Certificate;
        const char* Host;
    };
    TTestCertificate otherHost;
    otherHost.DnsNames = {QStringLiteral("ris.example.org")};
    TTestCertificate expired;
    expired.DnsNames = {QStringLiteral("localhost")};
    // Valid from 60 days ago until yesterday.
    expired.NotBeforeDays = -60;
    expired.NotAfterDays = -1;
    TTestCertificate wildcard;
    wildcard.DnsNames = {QStringLiteral("*.localhost")};
    // A wildcard for localhost does not cover two labels, such as a.b.localhost.
    const TCase cases[] = {
        {"another host", otherHost, "localhost"},
        {"expired", expired, "localhost"},
        {"wildcard for two labels", wildcard, "a.b.localhost"},
    };
    for (const TCase& c : cases) {
        QByteArray cert, key;
        FCa.Issue(c.Certificate, cert, key);
        // Each case gets its own fault server with that certificate.
        TFaultServer server(cert, key);
        const QString url = server.Url(QString::fromLatin1(c.Host));
        // Trust comes from the system store pointed at the test CA, so only the certificate itself decides.
        const TSystemCaFile systemCa(FDir.filePath(QStringLiteral("ca.pem")), FCa.CaPem());
        TdmOzkRest rest(url, QStringLiteral("u"), QStringLiteral("p"), TProxySettings(), Cipher(), SystemTrust());
        TMemTable table;
        // The refusal shows on the first request as ESSLError.
        EXPECT_THROW(rest.GetConfig(table), ESSLError) << c.What;
    }
    // The same wildcard is good for one extra label.
    QByteArray cert, key;
    FCa.Issue(wildcard, cert, key);
    TFaultServer server(cert, key);
    const TSystemCaFile systemCa(FDir.filePath(QStringLiteral("ca.pem")), FCa.CaPem());
    // b.localhost is one label under the wildcard, so this certificate is accepted.
    TdmOzkRest rest(server.Url(QStringLiteral("b.localhost")), QStringLiteral("u"), QStringLiteral("p"),
                    TProxySettings(), Cipher(), SystemTrust());
    QString message;
    EXPECT_TRUE(rest.TestConnection(message, QString())) << message.toStdString();
}

TEST_F(FaultTls, DownloadedStoreIsTheOnlyTrustAnchor) {
    // The system store knows the server's CA, the downloaded store does not: the server is refused.
    TTestCa other;
    FServer->SetCertStore(other.CaPem());
    const TSystemCaFile systemCa(FDir.filePath(QStringLiteral("system-ca.pem")), FCa.CaPem());
    auto rest = Client();
    TMemTable table;
    // Refused even though the system store knows the CA: with a certificate server, only the
    // downloaded store counts.
    EXPECT_THROW(rest->GetConfig(table), ESSLError);
}

class FaultHttp : public ::testing::Test {
protected:
    std::unique_ptr<TdmOzkRest> Client(int AReadTimeoutMs = 30000) {
        TRestOptions options = SystemTrust();
        options.ReadTimeoutMs = AReadTimeoutMs;
        // A user with an umlaut and a password with a colon and ß test how credentials are
        // encoded.
        return std::make_unique<TdmOzkRest>(FServer.Url(), QStringLiteral("Jürgen"), QStringLiteral("p:ß"),
                                            TProxySettings(), Cipher(), options);
    }
    TFaultServer FServer;
};

TEST_F(FaultHttp, RequestHeadersAuthenticationCookiesAndBodies) {
    auto rest = Client();
    // RISInfo is filled during construction, and that request is the first of the five seen below.
    EXPECT_EQ(rest->RISInfo().UserID, QStringLiteral("U1"));
    TMemTable table;
    EXPECT_THROW(rest->GetPDFVersionList(table), EConvertError); // "objecttype":"x"
    // The expected body has 09:30:00.000Z for this 10:30:00.500: UTC, one hour back here, and
    // without the 500 ms.
    const TDateTime when = TDateTime::EncodeDateTime(2021, 1, 15, 10, 30, 0, 500);
    rest->PutUserFolder(QStringLiteral("F/1?x"), QString(300, QChar(0x00E4)), QStringLiteral("M1"),
                        TObjectType::otMeeting, when, when, true);
    rest->DeleteUnreadObjects({QStringLiteral("a"), QStringLiteral("b")});
    rest->DeleteComment(QStringLiteral("N1"));

    const QList<TSeenRequest> seen = FServer.Requests();
    ASSERT_EQ(seen.size(), 5);
    // Both layers of the credentials: Base64 of UTF-16LE each, then Base64 of "user:password".
    auto utf16Base64 = [](const QString& AText) {
        return QByteArray(reinterpret_cast<const char*>(AText.utf16()), AText.size() * 2).toBase64();
    };
    // Because each part is Base64 first, a colon in the password cannot be confused with the
    // separator of the outer layer.
    const QByteArray expectedAuth =
        "Basic " + (utf16Base64(QStringLiteral("Jürgen")) + ':' + utf16Base64(QStringLiteral("p:ß"))).toBase64();
    for (const TSeenRequest& r : seen) {
        EXPECT_EQ(r.Headers.value(QStringLiteral("authorization")).toLatin1(), expectedAuth) << r.Path.toStdString();
        EXPECT_EQ(r.Headers.value(QStringLiteral("accept")), QStringLiteral("application/json"));
        EXPECT_TRUE(r.Headers.value(QStringLiteral("user-agent")).startsWith(QLatin1String("Tavolind 1.")));
    }
    // The first request carries no cookie; the second sends back session=abc123, which an earlier
    // answer from the server set.
    EXPECT_FALSE(seen[0].Headers.contains(QStringLiteral("cookie")));
    EXPECT_EQ(seen[1].Headers.value(QStringLiteral("cookie")), QStringLiteral("session=abc123"));

    const TSeenRequest& put = seen[2];
    EXPECT_EQ(put.Method, QStringLiteral("PUT"));
    EXPECT_EQ(put.Path, QStringLiteral("/api/users/f/F%2F1%3Fx")); // an ID is one path segment
    EXPECT_EQ(put.Headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));
    QByteArray name;
    for (int i = 0; i < 255; ++i)
        name += "\\u00E4";
    EXPECT_EQ(put.Body,
              "{\"name\":\"" + name +
                  "\",\"creationdate\":\"2021-01-15T09:30:00.000Z\",\"lastchangeddate\":"
                  "\"2021-01-15T09:30:00.000Z\",\"isdeleted\":true,\"objectid\":\"M1\",\"objecttype\":\"3\"}");
    EXPECT_EQ(seen[3].Method, QStringLiteral("DELETE"));
    // The unread IDs travel as a JSON array in the body of a DELETE.
    EXPECT_EQ(seen[3].Body, QByteArray(R"(["a","b"])"));
    EXPECT_EQ(seen[3].Headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));
    EXPECT_EQ(seen[4].Method, QStringLiteral("DELETE"));
    EXPECT_EQ(seen[4].Path, QStringLiteral("/api/comments/N1"));
    EXPECT_EQ(seen[4].Headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));
}

TEST_F(FaultHttp, ProxyWithBasicAuthentication) {
    TProxySettings proxy;
    proxy.Enabled = true;
    proxy.URL = QStringLiteral("127.0.0.1");
    // The proxy is the fault server itself, on its own port.
    proxy.Port = QUrl(FServer.Url()).port();
    proxy.Username = QStringLiteral("pu");
    proxy.Password = QStringLiteral("pp");
    // Port 1 is closed: the instance answers only through the proxy.
    TdmOzkRest rest(QStringLiteral("http://localhost:1"), QStringLiteral("u"), QStringLiteral("p"), proxy, Cipher(),
                    SystemTrust());
    QString message;
    EXPECT_TRUE(rest.TestConnection(message, QString())) << message.toStdString();
    const QList<TSeenRequest> seen = FServer.Requests();
    ASSERT_EQ(seen.size(), 2);
    // The requests name the full absolute URL, as requests sent through a proxy do.
    EXPECT_EQ(seen[0].Path, QStringLiteral("http://localhost:1/")); // the proxy test fetches the instance page
    EXPECT_EQ(seen[1].Path, QStringLiteral("http://localhost:1/api/info"));
    for (const TSeenRequest& r : seen)
        EXPECT_EQ(r.Headers.value(QStringLiteral("proxy-authorization")), QStringLiteral("Basic cHU6cHA="));

    proxy.Username.clear(); // without credentials the proxy refuses
    TdmOzkRest refused(QStringLiteral("http://localhost:1"), QStringLiteral("u"), QStringLiteral("p"), proxy, Cipher(),
                       SystemTrust());
    EXPECT_FALSE(refused.TestProxyConnection(message));
    // The refusal's status code 407 appears in the message.
    EXPECT_TRUE(message.contains(QLatin1String("407"))) << message.toStdString();
}

TEST_F(FaultHttp, BrokenTransfersEndWithClearErrors) {
    struct TCase {
        const char* What;
        std::function<void(TdmOzkRest&, TMemTable&)> Request;
        const char* MessageStart;
    };
    // Each case uses a path on which the fault server misbehaves in one way. Each must end in an
    // Exception whose message starts with the given text, leave the table empty, and take under 20
    // s.
    const TCase cases[] = {
        {"100 MB list", [](TdmOzkRest& r, TMemTable& t) { r.GetUserDocumentList(t); },
         "Die Antwort des Servers ist zu groß"},
        {"closed mid-answer", [](TdmOzkRest& r, TMemTable& t) { r.GetUserFolderList(t); },
         "Die Verbindung wurde während"},
        {"slow server", [](TdmOzkRest& r, TMemTable& t) { r.GetUserFolderUserDocumentList(t); }, "Zeitüberschreitung"},
        {"redirect loop", [](TdmOzkRest& r, TMemTable& t) { r.GetUserDocumentLinkList(t); },
         "Zu viele Weiterleitungen"},
        {"malformed JSON", [](TdmOzkRest& r, TMemTable& t) { r.GetCommentList(t); }, "Ungültige Antwort des Servers"},
        {"not a list", [](TdmOzkRest& r, TMemTable& t) { r.GetLogo(t); }, "Ungültige Antwort des Servers"},
    };
    // A read timeout of 1000 ms makes the slow-server case end quickly.
    auto rest = Client(1000);
    for (const TCase& c : cases) {
        TMemTable table;
        QElapsedTimer timer;
        timer.start();
        try {
            c.Request(*rest, table);
            ADD_FAILURE() << c.What;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.MessageStart))) << c.What << ": " << e.what();
        }
        EXPECT_EQ(table.RecordCount(), 0) << c.What;
        EXPECT_LT(timer.elapsed(), 20000) << c.What;
    }
    // After HttpDisconnect(true) the same failures are silent.
    rest->HttpDisconnect(true);
    TMemTable table;
    // Silenced: the broken comment list returns without an exception and with an empty table.
    EXPECT_NO_THROW(rest->GetCommentList(table));
    EXPECT_EQ(table.RecordCount(), 0);
}

// A plain-HTTP server on loopback that closes its first ADrops connections as soon as their request has
// arrived, without any answer, and answers later ones with a one-element list.
class TDroppingServer {
public:
    explicit TDroppingServer(int ADrops) : FDrops(ADrops) {
        // Port 0 in the zeroed address lets the system pick a free port, and getsockname then
        // reads which one.
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(FSocket, 8) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("dropping server cannot listen");
        FPort = ntohs(address.sin_port);
        // The thread starts only after the port is known, so Url() is valid as soon as
        // construction returns.
        FThread = std::thread([this] { Serve(); });
    }
    ~TDroppingServer() {
        // Serve checks FStop at least every 50 ms, so the join returns shortly; the listening
        // socket is closed only after that.
        FStop = true;
        FThread.join();
        ::close(FSocket);
    }
    TDroppingServer(const TDroppingServer&) = delete;
    TDroppingServer& operator=(const TDroppingServer&) = delete;

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
    int Connections() const { return FConnections; }

private:
    void Serve() {
        while (!FStop) {
            // Polls for 50 ms at a time, so the stop flag is seen even when no client comes.
            pollfd listening{FSocket, POLLIN, 0};
            if (::poll(&listening, 1, 50) <= 0)
                continue;
            const int client = ::accept(FSocket, nullptr, nullptr);
            if (client < 0)
                continue;
            // A 5 s receive timeout, so a client that sends nothing cannot block the loop for
            // good.
            const timeval timeout{5, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            std::string head;
            char buffer[4096];
            // Reads only up to the blank line that ends the headers; any body is ignored.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                head.append(buffer, size_t(n));
            }
            // Counts the connection first, so the first FDrops connections are closed with no
            // answer at all.
            if (++FConnections > FDrops) {
                const std::string body = R"([{"id":"c1","name":"Musterstadt","visibilitystate":1}])";
                // Content-Length and Connection: close frame the answer, and MSG_NOSIGNAL keeps a
                // client that has already gone from raising SIGPIPE.
                const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    const int FDrops;
    int FSocket = -1;
    int FPort = 0;
    // Atomic, because the test thread reads it while Serve writes it.
    std::atomic<int> FConnections{0};
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

TEST(OzkRestClosedWithoutAnswer, ListRequestsAreRepeatedOnce) {
    {
        // One dropped connection: the list request is repeated once and succeeds, using two
        // connections.
        TDroppingServer server(1);
        TdmOzkRest rest(server.Url(), QStringLiteral("u"), QStringLiteral("p"), TProxySettings(), Cipher(),
                        SystemTrust());
        TMemTable clients;
        rest.GetClientList(clients);
        ASSERT_EQ(clients.RecordCount(), 1);
        EXPECT_EQ(clients.AsString(0, QStringLiteral("name")), QStringLiteral("Musterstadt"));
        EXPECT_EQ(server.Connections(), 2);
    }
    // Every connection is dropped: after one repetition the request fails with
    // EConnClosedGracefully.
    TDroppingServer server(1000);
    TdmOzkRest rest(server.Url(), QStringLiteral("u"), QStringLiteral("p"), TProxySettings(), Cipher(), SystemTrust());
    TMemTable clients;
    EXPECT_THROW(rest.GetClientList(clients), EConnClosedGracefully);
    EXPECT_EQ(clients.RecordCount(), 0);
    EXPECT_EQ(server.Connections(), 2); // one repetition, not more
    // Content requests are not repeated.
    QBuffer logo;
    logo.open(QIODevice::ReadWrite);
    EXPECT_THROW(rest.GetLogoBlob(logo), EConnClosedGracefully);
    // The logo download uses just one more connection, so content requests are not repeated.
    EXPECT_EQ(server.Connections(), 3);
}

TEST_F(DemoHttp, StreamThatRefusesTheBytes) {
    auto rest = Client(*FServer);
    QByteArray bytes;
    QBuffer readOnly(&bytes);
    // A read-only buffer refuses the downloaded bytes; the error says the answer could not be
    // stored, and nothing is written into the array.
    readOnly.open(QIODevice::ReadOnly);
    try {
        rest->GetLogoBlob(readOnly);
        FAIL() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Die Antwort des Servers konnte nicht gespeichert werden")))
            << e.what();
    }
    EXPECT_TRUE(bytes.isEmpty());
}

} // namespace
