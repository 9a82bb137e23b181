/*
 * Serves the demo API over HTTP or HTTPS with cpp-httplib: JSON lists, document contents and word
 * lists, note and user writes, an update download with a CMS signature, the CA certificate and
 * admin endpoints. All of it is backed by a TDemoStore and a TDemoPki held by reference. Every
 * request first passes PreRoute, which answers pre-built static contents and applies latency, the
 * loopback rule for /admin/, and the locked, unauthorized, credential and cookie checks for /api/.
 * Route handlers then answer through SendList, which adds the malformed-json and bad-member
 * faults; SendContent and SendReply, which trickle bodies under slow-downloads; and the busy
 * counter. The constructor builds the server and all routes; Bind must succeed before Run, which
 * blocks until Stop.
 */
#include "uDemoServer.h"

#include "uDemoOParl.h"
#include "uDemoPki.h"
#include "uDemoStore.h"
#include "uDemoWire.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStringList>

#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <regex>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace {

using httplib::Request;
using httplib::Response;

QString Q(const std::string &AText)
{
  return QString::fromStdString(AText);
}

// Index 1 is the first capture group of the route's pattern. The two-id write routes also read
// index 2.
QString Match(const Request &AReq, int AIndex)
{
  return Q(AReq.matches[AIndex].str());
}

// The IPv4-mapped IPv6 form is included because a dual-stack socket reports an IPv4 peer that way.
bool IsLoopback(const std::string &AAddress)
{
  return AAddress == "127.0.0.1" || AAddress == "::1" || AAddress == "::ffff:127.0.0.1";
}

void SetText(Response &ARes, int AStatus, const QByteArray &ABody, const char *AType)
{
  ARes.status = AStatus;
  ARes.set_content(ABody.constData(), size_t(ABody.size()), AType);
}

// Turns a JSON list answer into the broken forms of the fault scenarios.
QByteArray Faulty(const QJsonValue &AValue, const std::optional<QString> &AMalformed,
                  const std::optional<QString> &ABadMember, const QString &AList)
{
  QJsonValue Value = AValue;
  // Only the single object, or the first row of an array, is altered, and only when bad-member
  // names this list. For example {"id":5,"lastchanged":"…"} becomes {"id":"x","lastchanged":"kein
  // Datum"}.
  if (ABadMember && *ABadMember == AList) {
    auto Break = [](QJsonObject ARow) {
      for (auto It = ARow.begin(); It != ARow.end(); ++It) {
        const QString Key = It.key();
        // The number test comes first, so a numeric field whose key contains "date" becomes "x"
        // rather than the date text.
        if (It.value().isDouble())
          It.value() = QStringLiteral("x");
        else if (Key.contains("date") || Key.contains("time") || Key == "lastchanged")
          It.value() = QStringLiteral("kein Datum");
      }
      return ARow;
    };
    if (Value.isObject())
      Value = Break(Value.toObject());
    else if (Value.isArray() && !Value.toArray().isEmpty()) {
      QJsonArray Rows = Value.toArray();
      Rows[0] = Break(Rows[0].toObject());
      Value = Rows;
    }
  }
  // Anything that is not an object goes through the array branch. A non-array value converts to an
  // empty array and is written as "[]".
  QByteArray Text = Value.isObject() ? JsonText(Value.toObject()) : JsonText(Value.toArray());
  if (AMalformed && *AMalformed == AList)
    Text = Text.left(Text.size() / 2) + "#";
  return Text;
}

const char *const ImprintHtml =
    "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Impressum</title></head><body>"
    "<h1>Impressum</h1><p>Stadt Musterstadt<br>Rathausplatz 1<br>12345 Musterstadt</p>"
    "<p>Vertreten durch den Bürgermeister. Dies ist ein Demo-Server von Tavolind.</p></body></html>";
const char *const PrivacyHtml =
    "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Datenschutz</title></head><body>"
    "<h1>Datenschutzerklärung</h1><p>Der Demo-Server speichert Daten nur im Arbeitsspeicher; "
    "beim Beenden sind alle Änderungen verloren.</p></body></html>";

// Content and word-list paths (the routes registered by TImpl::Content).
bool IsContentPath(const std::string &APath)
{
  // This must cover exactly the routes registered through TImpl::Content plus the OParl file
  // access path. PreRoute skips its latency sleep for these paths because their handlers sleep
  // themselves, so both places must be changed together.
  static const std::regex Pattern(
      R"(/api/(agendaitems/documents/[^/]+(/indexwords)?|agendaitems/[^/]+/(pdf|indexwords)|)"
      R"(meetings/documents/[^/]+(/indexwords)?|documents/[^/]+(/indexwords)?|)"
      R"(users/(ddata|dindexwords|pvdata)/[^/]+)|/oparl/v1/file/[amp]/[0-9]+/access)");
  // regex_match requires the whole path to match, so an extra segment after a content path is not
  // treated as content.
  return std::regex_match(APath, Pattern);
}

} // namespace

struct TDemoServer::TImpl {
  TDemoStore &Store;
  TDemoPki &Pki;
  TDemoServerConfig Config;
  std::unique_ptr<httplib::Server> Http;
  std::unique_ptr<TDemoOParl> OParl;
  int Port = 0;
  // A random 64-bit value in hex is drawn once per server instance. A cookie from an earlier run
  // therefore no longer matches and gets replaced.
  const std::string SessionToken = QByteArray::number(QRandomGenerator::system()->generate64(), 16).toStdString();

  TImpl(TDemoStore &AStore, TDemoPki &APki, const TDemoServerConfig &AConfig)
      : Store(AStore), Pki(APki), Config(AConfig)
  {
  }

  void SendList(Response &ARes, const QString &AList, const QJsonValue &AValue)
  {
    SetText(ARes, 200, Faulty(AValue, Store.Scenario("malformed-json"), Store.Scenario("bad-member"), AList),
            "application/json; charset=utf-8");
  }

  // Content requests being answered right now (the busy scenario refuses a second one).
  std::atomic<int> ContentInFlight{0};

  // A content answer: straight from the shared bytes in memory, in one large write.
  void SendContent(Response &ARes, const TDemoReply &AReply)
  {
    // Non-200 replies and the slow-downloads case go through SendReply. Otherwise the provider
    // hands out everything from AOffset to the end in one write.
    if (AReply.Status != 200 || Store.Scenario("slow-downloads"))
      return SendReply(ARes, AReply);
    const QByteArray Body = AReply.Body;
    ARes.status = 200;
    ARes.set_content_provider(size_t(Body.size()), AReply.ContentType.toStdString(),
                              [Body](size_t AOffset, size_t, httplib::DataSink &ASink) {
                                return ASink.write(Body.constData() + AOffset, size_t(Body.size()) - AOffset);
                              });
  }

  void SendReply(Response &ARes, const TDemoReply &AReply)
  {
    const auto Slow = Store.Scenario("slow-downloads");
    if (AReply.Status != 200 || !Slow) {
      SetText(ARes, AReply.Status, AReply.Body, AReply.ContentType.constData());
      return;
    }
    // Known length (no chunking), so the client can report progress while the pieces trickle in.
    const int PauseMs = Slow->isEmpty() ? 200 : Slow->toInt();
    const QByteArray Body = AReply.Body;
    ARes.status = 200;
    ARes.set_content_provider(size_t(Body.size()), AReply.ContentType.toStdString(),
                              [Body, PauseMs](size_t AOffset, size_t, httplib::DataSink &ASink) {
                                // For a 40 KiB body the pieces are 16, 16 and 8 KiB at offsets 0,
                                // 16 KiB and 32 KiB. The pause runs before the second and third
                                // piece only, adding 2 × PauseMs in total.
                                const size_t Piece = std::min<size_t>(size_t(16) * 1024, size_t(Body.size()) - AOffset);
                                if (AOffset > 0)
                                  std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs));
                                return ASink.write(Body.constData() + AOffset, Piece);
                              });
  }

  void Content(const char *APattern, TDemoContentKind AKind, bool AWordList)
  {
    Http->Get(APattern, [this, AKind, AWordList](const Request &AReq, Response &ARes) {
      // Counted until the answer is built; with --latency the requests of a parallel client overlap.
      const int Others = ContentInFlight.fetch_add(1);
      // The guard decrements on every way out of the handler, the 503 answer included.
      const auto Release = qScopeGuard([this] { ContentInFlight.fetch_sub(1); });
      Store.NoteContentInFlight(Others + 1);
      // The first request of a burst is never refused; only a request that overlaps another one is
      // answered with 503, and only while busy is active.
      if (Others > 0 && Store.Scenario("busy")) {
        ARes.set_header("Retry-After", "1");
        return SetText(ARes, 503, "Server ausgelastet", "text/plain; charset=utf-8");
      }
      // The sleep lies inside the counted section, so that parallel requests overlap and can
      // trigger busy. This is why PreRoute leaves content paths out of its own sleep.
      if (Config.LatencyMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(Config.LatencyMs));
      SendContent(ARes, Store.Content(AKind, Match(AReq, 1), AWordList));
    });
  }

  void Put(const char *APattern, const std::function<TDemoReply(const Request &)> &AHandler)
  {
    // Write answers also pass through SendReply, so a 200 answer to a PUT is trickled as well
    // while slow-downloads is active.
    Http->Put(APattern, [this, AHandler](const Request &AReq, Response &ARes) { SendReply(ARes, AHandler(AReq)); });
  }

  // --static-contents: request path -> answer, made once; read-only while the server runs.
  std::unordered_map<std::string, TDemoReply> StaticContents;

  bool SendStatic(const Request &AReq, Response &ARes)
  {
    const auto It = StaticContents.find(AReq.path);
    if (It == StaticContents.end())
      return false;
    // A kept-alive client sends the same header every time: each worker thread remembers the last accepted one.
    thread_local std::string Accepted;
    // Answers from this map skip latency, verbose logging, the locked, unauthorized and cookie
    // checks and the busy count.
    const std::string &Header = AReq.get_header_value("Authorization");
    QString User, Password;
    // A header equal to the one this thread cached earlier skips decoding. Any other header must
    // decode and match the configured user and password before it is cached.
    if (Header != Accepted) {
      if (!DecodeBasicAuth(QByteArray::fromStdString(Header), User, Password) || User != Config.User ||
          Password != Config.Password)
        return false; // the usual way answers 401
      Accepted = Header;
    }
    const TDemoReply &Reply = It->second;
    if (Reply.Status != 200) {
      SetText(ARes, Reply.Status, Reply.Body, Reply.ContentType.constData());
      return true;
    }
    const QByteArray Body = Reply.Body;
    ARes.status = 200;
    ARes.set_content_provider(size_t(Body.size()), Reply.ContentType.toStdString(),
                              [Body](size_t AOffset, size_t, httplib::DataSink &ASink) {
                                return ASink.write(Body.constData() + AOffset, size_t(Body.size()) - AOffset);
                              });
    return true;
  }

  httplib::Server::HandlerResponse PreRoute(const Request &AReq, Response &ARes)
  {
    // This runs first, so a static hit bypasses everything else in PreRoute and all route
    // handlers.
    if (!StaticContents.empty() && SendStatic(AReq, ARes))
      return httplib::Server::HandlerResponse::Handled;
    // Every answer waits (contents wait in their handler, so that the busy scenario sees them overlap).
    if (Config.LatencyMs > 0 && !IsContentPath(AReq.path))
      std::this_thread::sleep_for(std::chrono::milliseconds(Config.LatencyMs));
    if (Config.Verbose)
      std::fprintf(stderr, "%s %s\n", AReq.method.c_str(), AReq.path.c_str());
    // rfind with position 0 is a prefix test. Admin routes are refused for any peer that is not
    // loopback.
    if (AReq.path.rfind("/admin/", 0) == 0 && !IsLoopback(AReq.remote_addr)) {
      SetText(ARes, 403, "admin only on loopback", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Paths outside /api/ need no credentials: the start page, the certificate, the update files,
    // OParl and admin requests from loopback.
    if (AReq.path.rfind("/api/", 0) != 0)
      return httplib::Server::HandlerResponse::Unhandled;
    // locked is checked before the credentials, so a request with a wrong password also gets 418.
    if (Store.Scenario("locked")) {
      SetText(ARes, 418, "Benutzerkonto gesperrt", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    QString User, Password;
    const bool Valid =
        DecodeBasicAuth(QByteArray::fromStdString(AReq.get_header_value("Authorization")), User, Password);
    // unauthorized answers 401 even when the credentials are valid.
    if (Store.Scenario("unauthorized") || !Valid || User != Config.User || Password != Config.Password) {
      ARes.set_header("WWW-Authenticate", "Basic realm=\"RIS\"");
      SetText(ARes, 401, "Anmeldung fehlgeschlagen", "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    // A session cookie as real servers set it; require-cookie makes the client prove it returns cookies.
    const std::string Cookie = "RISSESSION=" + SessionToken;
    // The check is a substring search in the Cookie header. A missing cookie is set on the answer,
    // and /api/info is exempt from require-cookie so that the client has a way to obtain the
    // cookie first.
    if (AReq.get_header_value("Cookie").find(Cookie) == std::string::npos) {
      ARes.set_header("Set-Cookie", Cookie + "; Path=/api; HttpOnly");
      if (AReq.path != "/api/info" && Store.Scenario("require-cookie")) {
        SetText(ARes, 401, "Sitzung abgelaufen", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  std::optional<std::pair<QDate, QDate>> Window(const Request &AReq)
  {
    const QDate From = QDate::fromString(Q(AReq.get_param_value("start")), Qt::ISODate);
    const QDate Until = QDate::fromString(Q(AReq.get_param_value("end")), Qt::ISODate);
    // A missing or unparsable start or end yields nullopt, which the meetings and documents routes
    // answer with 400.
    if (!From.isValid() || !Until.isValid())
      return std::nullopt;
    return std::make_pair(From, Until);
  }

  QByteArray UpdateInstaller() const
  {
    // The installer bytes depend on UpdateVersion, so its signature changes with the version too.
    return "#!/bin/sh\n# Tavolind Demo-Installer " + Config.UpdateVersion.toUtf8() + "\nexit 0\n";
  }

  QString BaseUrl() const
  {
    QString Host = Config.Host;
    if (Host.contains(QLatin1Char(':')))
      Host = "[" + Host + "]";
    return QStringLiteral("%1://%2:%3").arg(Config.Tls ? "https" : "http", Host).arg(Port);
  }

  QString InstallerName() const { return QStringLiteral("Tavolind-Setup-%1.bin").arg(Config.UpdateVersion); }

  void Routes();
};

void TDemoServer::TImpl::Routes()
{
  httplib::Server &S = *Http;
  // The pre-routing handler runs for every request before route matching, so all of PreRoute's
  // checks apply to the OParl routes too.
  S.set_pre_routing_handler([this](const Request &AReq, Response &ARes) { return PreRoute(AReq, ARes); });

  OParl = std::make_unique<TDemoOParl>(Store, Config.Tls, Config.LatencyMs);
  OParl->Register(S);

  // Instance start page (the proxy test fetches it) and the certificate server.
  S.Get("/", [](const Request &, Response &ARes) {
    SetText(ARes, 200, "<!DOCTYPE html><html><body><h1>Ratsinformationssystem (Demo)</h1></body></html>",
            "text/html; charset=utf-8");
  });
  S.Get("/SSL-Zertifikate.cer",
        [this](const Request &, Response &ARes) { SetText(ARes, 200, Pki.CaPem(), "application/x-x509-ca-cert"); });

  // Update server.
  S.Get("/download/tavolind/update.txt", [this](const Request &, Response &ARes) {
    // Lines end with CRLF. update-invalid drops only the file line, leaving the version and url
    // lines in place.
    QByteArray Text =
        "version=" + Config.UpdateVersion.toUtf8() + "\r\nurl=" + (BaseUrl() + "/download/tavolind").toUtf8() + "\r\n";
    if (!Store.Scenario("update-invalid"))
      Text += "file=" + InstallerName().toUtf8() + "\r\n";
    SetText(ARes, 200, Text, "text/plain; charset=utf-8");
  });
  S.Get("/download/tavolind/([^/]+)", [this](const Request &AReq, Response &ARes) {
    const QString Name = Match(AReq, 1);
    // The installer goes through SendReply, so slow-downloads also trickles the update download.
    if (Name == InstallerName()) {
      SendReply(ARes, TDemoReply{200, UpdateInstaller(), "application/octet-stream"});
    } else if (Name == InstallerName() + ".sig" && !Store.Scenario("update-unsigned")) {
      // update-bad-signature signs the installer bytes with a suffix appended, so the signature
      // does not match the bytes actually served. update-unsigned makes the .sig name fall through
      // to 404.
      const QByteArray Signed =
          Store.Scenario("update-bad-signature") ? UpdateInstaller() + "manipuliert" : UpdateInstaller();
      SetText(ARes, 200, Pki.SignDetached(Signed), "application/pkcs7-signature");
    } else {
      SetText(ARes, 404, "nicht gefunden", "text/plain");
    }
  });

  // Lists.
  S.Get("/api/info", [this](const Request &, Response &ARes) { SendList(ARes, "info", Store.Info()); });
  S.Get("/api/config", [this](const Request &, Response &ARes) { SendList(ARes, "config", Store.Config()); });
  S.Get("/api/info/navitems",
        [this](const Request &, Response &ARes) { SendList(ARes, "info/navitems", Store.NavItems()); });
  // Each name serves three purposes: the path suffix, the label that Faulty matches, and the key
  // passed to Store.Rows.
  for (const char *List : {"clients", "committees", "functions", "parties", "persons", "persons/functions",
                           "persons/parties", "persons/committees", "folders", "unread", "comments", "users/f",
                           "users/d", "users/fd", "users/dl", "users/pv"}) {
    const QString Name = QString::fromLatin1(List);
    S.Get("/api/" + std::string(List),
          [this, Name](const Request &, Response &ARes) { SendList(ARes, Name, Store.Rows(Name)); });
  }
  S.Get("/api/meetings", [this](const Request &AReq, Response &ARes) {
    const auto W = Window(AReq);
    if (!W)
      return SetText(ARes, 400, "start und end erwartet (yyyy-mm-dd)", "text/plain; charset=utf-8");
    SendList(ARes, "meetings", Store.MeetingsBetween(W->first, W->second));
  });
  S.Get("/api/documents", [this](const Request &AReq, Response &ARes) {
    const auto W = Window(AReq);
    if (!W)
      return SetText(ARes, 400, "start und end erwartet (yyyy-mm-dd)", "text/plain; charset=utf-8");
    SendList(ARes, "documents", Store.WebDocumentsBetween(W->first, W->second));
  });
  // The id is passed to the store as text, and an unknown id answers 404.
  S.Get(R"(/api/meetings/([^/]+))", [this](const Request &AReq, Response &ARes) {
    const auto Row = Store.Meeting(Match(AReq, 1));
    if (!Row)
      return SetText(ARes, 404, "Sitzung nicht gefunden", "text/plain; charset=utf-8");
    SendList(ARes, "meetings/{id}", *Row);
  });
  // The fault label and the store key differ here: "meetings/{id}/agendaitems" is the label, while
  // "agendaitems" together with the meeting id selects the rows.
  S.Get(R"(/api/meetings/([^/]+)/agendaitems)", [this](const Request &AReq, Response &ARes) {
    SendList(ARes, "meetings/{id}/agendaitems", Store.Rows("agendaitems", Match(AReq, 1)));
  });
  S.Get(R"(/api/meetings/([^/]+)/documents)", [this](const Request &AReq, Response &ARes) {
    SendList(ARes, "meetings/{id}/documents", Store.Rows("meetings/documents", Match(AReq, 1)));
  });
  S.Get(R"(/api/agendaitems/([^/]+)/documents)", [this](const Request &AReq, Response &ARes) {
    SendList(ARes, "agendaitems/{id}/documents", Store.Rows("agendaitems/documents", Match(AReq, 1)));
  });
  S.Get("/api/logo", [this](const Request &, Response &ARes) { SendList(ARes, "logo", Store.Logo()); });

  // Contents and word lists.
  Content(R"(/api/agendaitems/documents/([^/]+))", TDemoContentKind::AgendaItemDocument, false);
  Content(R"(/api/agendaitems/documents/([^/]+)/indexwords)", TDemoContentKind::AgendaItemDocument, true);
  Content(R"(/api/agendaitems/([^/]+)/pdf)", TDemoContentKind::AgendaItemPdf, false);
  Content(R"(/api/agendaitems/([^/]+)/indexwords)", TDemoContentKind::AgendaItemPdf, true);
  Content(R"(/api/meetings/documents/([^/]+))", TDemoContentKind::MeetingDocument, false);
  Content(R"(/api/meetings/documents/([^/]+)/indexwords)", TDemoContentKind::MeetingDocument, true);
  Content(R"(/api/documents/([^/]+))", TDemoContentKind::WebDocument, false);
  Content(R"(/api/documents/([^/]+)/indexwords)", TDemoContentKind::WebDocument, true);
  Content(R"(/api/users/ddata/([^/]+))", TDemoContentKind::UserDocument, false);
  Content(R"(/api/users/dindexwords/([^/]+))", TDemoContentKind::UserDocument, true);
  Content(R"(/api/users/pvdata/([^/]+))", TDemoContentKind::PDFVersion, false);
  // Note texts and the logo image are not routed through Content, so they are not counted for
  // busy, but slow-downloads still applies to them.
  S.Get(R"(/api/comments/([^/]+))",
        [this](const Request &AReq, Response &ARes) { SendReply(ARes, Store.NoteText(Match(AReq, 1))); });
  S.Get("/api/logo/data", [this](const Request &, Response &ARes) {
    SendReply(ARes, {200, Store.LogoData(), "image/png"});
  });
  S.Get("/api/info/impressumhtml",
        [](const Request &, Response &ARes) { SetText(ARes, 200, ImprintHtml, "text/html; charset=utf-8"); });
  S.Get("/api/info/datenschutzhtml",
        [](const Request &, Response &ARes) { SetText(ARes, 200, PrivacyHtml, "text/html; charset=utf-8"); });
  S.Get("/api/users/info", [this](const Request &, Response &ARes) {
    SetText(ARes, 200, Store.CommitteeDates(), "text/plain; charset=utf-8");
  });

  // Writes.
  auto Body = [](const Request &AReq) { return QByteArray::fromStdString(AReq.body); };
  Put(R"(/api/comments/([^/]+))", [this, Body](const Request &R) { return Store.PutNote(Match(R, 1), Body(R)); });
  S.Delete(R"(/api/comments/([^/]+))",
           [this](const Request &AReq, Response &ARes) { SendReply(ARes, Store.DeleteNote(Match(AReq, 1))); });
  S.Delete("/api/unread",
           [this, Body](const Request &AReq, Response &ARes) { SendReply(ARes, Store.DeleteUnread(Body(AReq))); });
  Put(R"(/api/users/f/([^/]+))", [this, Body](const Request &R) { return Store.PutUserFolder(Match(R, 1), Body(R)); });
  Put(R"(/api/users/d/([^/]+))",
      [this, Body](const Request &R) { return Store.PutUserDocument(Match(R, 1), Body(R)); });
  Put(R"(/api/users/ddata/([^/]+))",
      [this, Body](const Request &R) { return Store.PutUserDocumentData(Match(R, 1), Body(R)); });
  Put(R"(/api/users/fd/([^/]+)/([^/]+))",
      [this, Body](const Request &R) { return Store.PutMembership(Match(R, 1), Match(R, 2), Body(R)); });
  Put(R"(/api/users/dl/([^/]+)/([^/]+))",
      [this, Body](const Request &R) { return Store.PutDocumentLink(Match(R, 1), Match(R, 2), Body(R)); });
  Put(R"(/api/users/pv/([^/]+))", [this, Body](const Request &R) { return Store.PutPDFVersion(Match(R, 1), Body(R)); });
  Put(R"(/api/users/pvdata/([^/]+))",
      [this, Body](const Request &R) { return Store.PutPDFVersionData(Match(R, 1), Body(R)); });
}

TDemoServer::TDemoServer(TDemoStore &AStore, TDemoPki &APki, const TDemoServerConfig &AConfig)
    : FImpl(std::make_unique<TImpl>(AStore, APki, AConfig))
{
  // On a TLS server the setup callback raises the minimum protocol to TLS 1.1 and installs the
  // certificates. A false result from ConfigureServerContext makes is_valid fail and triggers the
  // throw below.
  if (AConfig.Tls) {
    TDemoPki *Pki = &APki;
    FImpl->Http = std::make_unique<httplib::SSLServer>([Pki](SSL_CTX &ACtx) {
      SSL_CTX_set_min_proto_version(&ACtx, TLS1_1_VERSION);
      return Pki->ConfigureServerContext(&ACtx);
    });
  } else {
    FImpl->Http = std::make_unique<httplib::Server>();
  }
  if (!FImpl->Http->is_valid())
    throw std::runtime_error("TLS context could not be set up");
  // Request bodies up to 512 MiB are accepted, which covers the uploads of user documents and PDF
  // versions.
  FImpl->Http->set_payload_max_length(size_t(512) * 1024 * 1024);
  // Clients keep their connections for a whole run; each kept-alive connection holds a worker thread.
  FImpl->Http->set_keep_alive_max_count(1000000);
  // The pool has 32 workers. Since each kept-alive connection holds one, further connections queue
  // until a worker is free.
  FImpl->Http->new_task_queue = [] { return new httplib::ThreadPool(32); };
  // Small answers on a kept-alive connection would otherwise wait for the peer's delayed ACK (~40 ms each).
  FImpl->Http->set_tcp_nodelay(true);
  // Routes must run after Http exists, because it dereferences Http and registers the pre-routing
  // handler on it.
  FImpl->Routes();
  // The static map is filled once, after the routes. It is only read afterwards, so worker threads
  // look it up without a lock.
  if (AConfig.StaticContents)
    for (const auto &[Path, Reply] : AStore.ContentPaths())
      FImpl->StaticContents.emplace(Path.toStdString(), Reply);

  httplib::Server &S = *FImpl->Http;
  // The admin routes are registered here because they call TDemoServer::Admin through this.
  // PreRoute limits them to loopback peers.
  S.Get("/admin/state", [this](const Request &, Response &ARes) {
    QByteArray Out;
    const int Status = Admin("state", {}, Out);
    SetText(ARes, Status, Out, "application/json; charset=utf-8");
  });
  S.Get("/admin/scenario", [this](const Request &, Response &ARes) {
    QByteArray Out;
    SetText(ARes, Admin("scenario", "list", Out), Out, "application/json; charset=utf-8");
  });
  S.Post("/admin/scenario", [this](const Request &AReq, Response &ARes) {
    QByteArray Out;
    int Status = 400;
    // Every verb present is run, in the order set, add, remove, and the last one run decides the
    // status and output. For example, "?add=busy&remove=locked" returns the result of the remove.
    for (const char *Verb : {"set", "add", "remove"})
      if (AReq.has_param(Verb))
        Status = Admin("scenario", QString::fromLatin1(Verb) + " " + Q(AReq.get_param_value(Verb)), Out);
    // Out is still empty only when no verb was given.
    if (Status == 400 && Out.isEmpty())
      Out = "expected ?set=A,B, ?add=X or ?remove=X";
    SetText(ARes, Status, Out, Status == 200 ? "application/json; charset=utf-8" : "text/plain; charset=utf-8");
  });
  S.Post("/admin/reset", [this](const Request &, Response &ARes) {
    QByteArray Out;
    SetText(ARes, Admin("reset", {}, Out), Out, "application/json; charset=utf-8");
  });
}

TDemoServer::~TDemoServer() = default;

int TDemoServer::Bind()
{
  const std::string Host = FImpl->Config.Host.toStdString();
  // With port 0 the system picks a free port, which bind_to_any_port returns, or -1 on failure. A
  // fixed port yields that port on success or -1.
  FImpl->Port = FImpl->Config.Port == 0
                    ? FImpl->Http->bind_to_any_port(Host)
                    : (FImpl->Http->bind_to_port(Host, FImpl->Config.Port) ? FImpl->Config.Port : -1);
  if (FImpl->Port <= 0)
    throw std::runtime_error("cannot listen on " + Host + ":" + std::to_string(FImpl->Config.Port));
  return FImpl->Port;
}

void TDemoServer::Run()
{
  // This blocks the calling thread until Stop, and it relies on a successful Bind.
  FImpl->Http->listen_after_bind();
}

void TDemoServer::Stop()
{
  FImpl->Http->stop();
}

QString TDemoServer::BaseUrl() const
{
  return FImpl->BaseUrl();
}

// The admin HTTP routes use this to run a command and get back an HTTP status, with the body
// written to AOut.
int TDemoServer::Admin(const QString &ACommand, const QString &AArgument, QByteArray &AOut)
{
  TDemoStore &Store = FImpl->Store;
  auto ScenarioList = [&] {
    return JsonText(QJsonObject{{"scenarios", QJsonArray::fromStringList(Store.Scenarios())}});
  };
  if (ACommand == "state") {
    AOut = JsonText(Store.Dump());
    return 200;
  }
  if (ACommand == "reset") {
    Store.Reset();
    AOut = ScenarioList();
    return 200;
  }
  if (ACommand != "scenario") {
    AOut = "unknown command";
    return 400;
  }
  // The first word is the verb and the trimmed rest is the value. For example, "set busy,locked"
  // gives the verb "set" and two scenarios.
  const QString Verb = AArgument.section(QLatin1Char(' '), 0, 0);
  const QString Value = AArgument.section(QLatin1Char(' '), 1).trimmed();
  QString Error;
  if (Verb == "add")
    Error = Store.AddScenario(Value);
  else if (Verb == "remove")
    Store.RemoveScenario(Value);
  else if (Verb == "set")
    Error = Store.SetScenarios(Value.split(QLatin1Char(','), Qt::SkipEmptyParts));
  else if (Verb != "list")
    Error = QStringLiteral("unknown scenario command %1").arg(Verb);
  if (!Error.isEmpty()) {
    AOut = Error.toUtf8();
    return 400;
  }
  // Every successful scenario command, "list" included, answers with the scenarios currently
  // active.
  AOut = ScenarioList();
  return 200;
}
