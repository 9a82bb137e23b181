/*
 * Serves the demo store's rows as an OParl API through the httplib routes that Register installs.
 * Each request rebuilds its JSON from Store.Rows: bodies come from clients, organizations from
 * committees and parties, persons from their membership links, meetings embed agenda items and
 * File objects, and papers come from agenda items. Lists go through SendPage for modified_since
 * filtering and paging, and single objects go through SendObject or Send. The size and checksums
 * of a File come from DigestOf, which caches hashes under DigestLock. The "oparl-fault" scenario
 * is read again on each call, and FileFault picks the per-file distortion that both File and the
 * access route apply.
 */
#include "uDemoOParl.h"

#include "uDemoStore.h"
#include "uDemoWire.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using httplib::Request;
using httplib::Response;

// Used as the oparlVersion value and as the prefix of every type, so Object("Meeting", ...) gets
// type Schema + "Meeting".
const QString Schema = QStringLiteral("https://schema.oparl.org/1.1/");
const char *const Json = "application/json; charset=utf-8";
// Upper bound for limit in SendPage, whatever the client asks for.
constexpr int MaxPageSize = 10;

// Converts httplib's std::string parameters and headers to QString, reading them as UTF-8.
QString Q(const std::string &AText)
{
  return QString::fromStdString(AText);
}

// Turns a wire date/time into UTC ISO text. When ParseWireDateTime fails the result is an empty
// string, and that empty string is what ends up in created, modified, start or end.
QString Iso(const QString &AWire)
{
  const auto Value = ParseWireDateTime(AWire);
  return Value ? Value->toUTC().toString(Qt::ISODate) : QString();
}

// Digests of served contents, by the shared bytes they were made from (a changed content is new bytes).
struct TDigest {
  // Data and Size record which buffer the hashes were made from. The comparison is by address and
  // length, not by content, so a new buffer always causes a rehash.
  const char *Data = nullptr;
  qsizetype Size = 0;
  QString Sha512;
  QString Sha1;
};

} // namespace

// Holds every route handler and the state they share: the store, the scheme for id URLs, the file
// latency, the in-flight counter and the digest cache.
class TDemoOParlApi {
public:
  TDemoOParlApi(TDemoStore &AStore, bool ATls, int ALatencyMs) : Store(AStore), Tls(ATls), LatencyMs(ALatencyMs) {}

  void Register(httplib::Server &S);

private:
  TDemoStore &Store;
  bool Tls;
  int LatencyMs;
  // Atomic because httplib runs handlers on several threads at once; the access route reads it to
  // tell whether other file answers overlap this one.
  std::atomic<int> FilesInFlight{0}; // file answers being built right now
  std::mutex DigestLock;
  // Keyed by the kind letter followed by the id, so a meeting document and a PDF with the same id
  // get separate entries.
  QHash<QString, TDigest> Digests;

  // The scenario value is split at '+', so "html+loop" turns on both faults; when the scenario is
  // unset the list is empty and every Fault() check is false.
  QStringList Faults() const
  {
    const auto Value = Store.Scenario("oparl-fault");
    return Value ? Value->split(QLatin1Char('+')) : QStringList();
  }
  // Needs an exact entry match and re-reads the scenario on each call, so a fault switched in the
  // store takes effect on the next request.
  bool Fault(const char *AKind) const { return Faults().contains(QLatin1String(AKind)); }

  static QString Base(const Request &AReq, bool ATls)
  {
    return QStringLiteral("%1://%2/oparl/v1").arg(ATls ? "https" : "http", Q(AReq.get_header_value("Host")));
  }

  // Writes compact JSON with status 200 and a header that allows any origin; it applies no faults.
  static void Send(Response &ARes, const QJsonObject &AObject)
  {
    const QByteArray Body = QJsonDocument(AObject).toJson(QJsonDocument::Compact);
    ARes.status = 200;
    ARes.set_header("Access-Control-Allow-Origin", "*");
    ARes.set_content(Body.constData(), size_t(Body.size()), Json);
  }

  // Object-level faults go here. "html" returns first, so it wins over "notype" and "wrongtype"
  // and gives a status-200 HTML page instead of JSON. "notype" drops the type, and "wrongtype"
  // claims every object is a Person.
  void SendObject(Response &ARes, QJsonObject AObject)
  {
    if (Fault("html")) {
      const QByteArray Html = "<!DOCTYPE html><html><body><h1>Wartungsarbeiten</h1></body></html>";
      ARes.status = 200;
      ARes.set_content(Html.constData(), size_t(Html.size()), "text/html; charset=utf-8");
      return;
    }
    if (Fault("notype"))
      AObject.remove("type");
    else if (Fault("wrongtype"))
      AObject.insert("type", Schema + "Person");
    Send(ARes, AObject);
  }

  // The skeleton that every OParl object starts from: its URL as id and its schema type.
  QJsonObject Object(const char *AType, const QString &AId) const { return {{"id", AId}, {"type", Schema + AType}}; }

  // Rows of a demo list belonging to body ABody (clientid).
  QList<QJsonObject> RowsOf(const QString &AList, const QString &ABody) const
  {
    // A row without clientid counts for every body. clientid is compared as text through
    // toVariant, so a numeric 1 matches the body "1".
    QList<QJsonObject> Out;
    for (const QJsonValue V : Store.Rows(AList)) {
      const QJsonObject Row = V.toObject();
      if (!Row.contains("clientid") || Row.value("clientid").toVariant().toString() == ABody)
        Out.append(Row);
    }
    return Out;
  }

  // Linear scan of clients. It returns an empty name for an unknown id, and the body routes treat
  // that empty name as 404, so a client whose name is empty is also reported as missing.
  QString BodyName(const QString &ABody) const
  {
    for (const QJsonValue V : Store.Rows("clients"))
      if (V.toObject().value("id").toString() == ABody)
        return V.toObject().value("name").toString();
    return {};
  }

  QJsonObject Body(const QString &B, const QString &ABody) const
  {
    const QString Url = B + "/body/" + ABody;
    QJsonObject O = Object("Body", Url);
    const QString Name = BodyName(ABody);
    O.insert("system", B + "/system");
    O.insert("name", Name);
    O.insert("shortName", Name.section(' ', -1));
    O.insert("website", QStringLiteral("https://www.%1.example/").arg(Name.section(' ', -1).toLower()));
    O.insert("contactEmail", QStringLiteral("ris@%1.example").arg(Name.section(' ', -1).toLower()));
    O.insert("contactName", QStringLiteral("Sitzungsdienst"));
    // Each of these list URLs is Url + "/" + name. The list route fills only organization, person,
    // meeting and paper, so the other names get an empty page.
    for (const char *List :
         {"organization", "person", "meeting", "paper", "agendaItem", "consultation", "file", "membership"})
      O.insert(List, Url + "/" + List);
    O.insert("locationList", Url + "/location");
    O.insert("legislativeTermList", Url + "/legislativeTerm");
    O.insert("legislativeTerm", QJsonArray());
    O.insert("created", "2020-01-01T00:00:00Z");
    O.insert("modified", "2020-01-01T00:00:00Z");
    return O;
  }

  QList<QJsonObject> Organizations(const QString &B, const QString &ABody) const
  {
    QList<QJsonObject> Out;
    // Committees get the prefix "c" and parties "p", so both tables share one organization URL
    // space without clashes: committee 5 becomes organization/c5 and party 5 becomes
    // organization/p5.
    for (const auto &[List, Kind, Classification, Prefix] :
         {std::tuple{"committees", "Gremium", "Ausschuss", "c"}, std::tuple{"parties", "Fraktion", "Fraktion", "p"}}) {
      for (const QJsonObject &Row : RowsOf(List, ABody)) {
        QJsonObject O = Object("Organization", B + "/organization/" + Prefix + Row.value("id").toString());
        O.insert("body", B + "/body/" + ABody);
        O.insert("name", Row.value("name"));
        O.insert("organizationType", Kind);
        O.insert("classification", Classification);
        O.insert("created", "2020-01-01T00:00:00Z");
        O.insert("modified", "2020-01-01T00:00:00Z");
        Out.append(O);
      }
    }
    return Out;
  }

  QList<QJsonObject> Persons(const QString &B, const QString &ABody) const
  {
    // Maps function ids to names, used as the role of committee memberships.
    QHash<QString, QString> FunctionNames;
    for (const QJsonValue V : Store.Rows("functions"))
      FunctionNames.insert(V.toObject().value("id").toString(), V.toObject().value("name").toString());
    // Only committees and parties of this body are used, so links to another body's groups are
    // skipped.
    QSet<QString> Committees, Parties;
    for (const QJsonObject &Row : RowsOf("committees", ABody))
      Committees.insert(Row.value("id").toString());
    for (const QJsonObject &Row : RowsOf("parties", ABody))
      Parties.insert(Row.value("id").toString());
    QHash<QString, QJsonArray> Memberships;
    for (const QJsonValue V : Store.Rows("persons/committees")) {
      const QJsonObject L = V.toObject();
      const QString Committee = L.value("committeeid").toString();
      if (!Committees.contains(Committee))
        continue;
      const QString Person = L.value("personid").toString();
      // The id combines the committee and the person, for example c5-12, so each pair gets one
      // membership URL. onBehalfOf is set only when the link's party also belongs to this body.
      QJsonObject M = Object("Membership", B + "/membership/c" + Committee + "-" + Person);
      M.insert("organization", B + "/organization/c" + Committee);
      M.insert("role", FunctionNames.value(L.value("functionid").toString()));
      M.insert("votingRight", true);
      M.insert("startDate", "2021-11-01");
      const QString Party = L.value("partyid").toString();
      if (Parties.contains(Party))
        M.insert("onBehalfOf", B + "/organization/p" + Party);
      Memberships[Person].append(M);
    }
    for (const QJsonValue V : Store.Rows("persons/parties")) {
      const QJsonObject L = V.toObject();
      // In persons/parties rows the party is read from the "id" field, while the person comes from
      // personid.
      const QString Party = L.value("id").toString();
      if (!Parties.contains(Party))
        continue;
      const QString Person = L.value("personid").toString();
      QJsonObject M = Object("Membership", B + "/membership/p" + Party + "-" + Person);
      M.insert("organization", B + "/organization/p" + Party);
      M.insert("role", QStringLiteral("Mitglied"));
      M.insert("startDate", "2021-11-01");
      Memberships[Person].append(M);
    }
    // A past membership that no longer counts.
    QList<QJsonObject> Out;
    for (const QJsonValue V : Store.Rows("persons")) {
      const QJsonObject P = V.toObject();
      const QString Id = P.value("id").toString();
      // A person is listed only with at least one membership in this body, which is how persons
      // get assigned to bodies.
      if (!Memberships.contains(Id))
        continue;
      QJsonObject O = Object("Person", B + "/person/" + Id);
      O.insert("body", B + "/body/" + ABody);
      O.insert("name", P.value("forename").toString() + " " + P.value("surname").toString());
      O.insert("givenName", P.value("forename"));
      O.insert("familyName", P.value("surname"));
      O.insert("formOfAddress", P.value("salutationtype"));
      // title becomes a one-element array and is left out when empty; emails and phones skip empty
      // fields, so they can be empty arrays.
      if (!P.value("title").toString().isEmpty())
        O.insert("title", QJsonArray{P.value("title")});
      QJsonArray Mails, Phones;
      for (const char *K : {"email1", "email2"})
        if (!P.value(K).toString().isEmpty())
          Mails.append(P.value(K));
      for (const char *K : {"phone1", "phone2"})
        if (!P.value(K).toString().isEmpty())
          Phones.append(P.value(K));
      O.insert("email", Mails);
      O.insert("phone", Phones);
      // The location goes in twice: as its id under "location" and as the full object under
      // "locationObject".
      QJsonObject Location = Object("Location", B + "/location/person" + Id);
      Location.insert("streetAddress", P.value("street"));
      Location.insert("postalCode", P.value("zip"));
      Location.insert("locality", P.value("city"));
      O.insert("location", Location.value("id"));
      O.insert("locationObject", Location);
      O.insert("membership", Memberships.value(Id));
      O.insert("created", "2020-01-01T00:00:00Z");
      O.insert("modified", "2020-01-01T00:00:00Z");
      Out.append(O);
    }
    return Out;
  }

  // "m" means a meeting document and "a" an agenda item document. Any other letter gives the
  // agenda item PDF, and the access route allows only "p" besides these.
  static TDemoContentKind KindOf(const QString &AKind)
  {
    return AKind == "m"   ? TDemoContentKind::MeetingDocument
           : AKind == "a" ? TDemoContentKind::AgendaItemDocument
                          : TDemoContentKind::AgendaItemPdf;
  }

  TDigest DigestOf(const QString &AKind, const QString &AId)
  {
    // Fetches the same content the access route streams (third argument false), so the advertised
    // size and checksums describe the bytes actually served. The fetch happens before the lock is
    // taken.
    const TDemoReply Reply = Store.Content(KindOf(AKind), AId, false);
    std::lock_guard Guard(DigestLock);
    const QString Key = AKind + AId;
    TDigest &D = Digests[Key];
    // Hashes again only when the store now hands out a different buffer or size; otherwise the
    // cached hex strings are reused.
    if (D.Data != Reply.Body.constData() || D.Size != Reply.Body.size()) {
      D.Data = Reply.Body.constData();
      D.Size = Reply.Body.size();
      D.Sha512 = QString::fromLatin1(QCryptographicHash::hash(Reply.Body, QCryptographicHash::Sha512).toHex());
      D.Sha1 = QString::fromLatin1(QCryptographicHash::hash(Reply.Body, QCryptographicHash::Sha1).toHex());
    }
    // Returns a copy, so no reference into the map outlives the lock.
    return D;
  }

  // The file faults hit the invitations of the first meetings of the first body. "sha1" gives the
  // invitations of the fifth and sixth meeting of the first body only a SHA-1 checksum: a wrong one, then
  // the right one.
  QString FileFault(const QString &AKind, const QString &AId) const
  {
    // Only meeting documents ("m") ever get a file fault.
    if (AKind != "m")
      return {};
    const QStringList F = Faults();
    static const char *const ByMeeting[] = {"empty", "size", "missing", "checksum"};
    const QJsonArray Meetings = Store.Rows("meetings");
    for (int I = 0; I < 4 && I < Meetings.size(); ++I)
      if (AId == "8" + Meetings[I].toObject().value("id").toString().mid(1) + "01" && F.contains(ByMeeting[I]))
        return ByMeeting[I];
    if (F.contains("sha1")) {
      // The "sha1" fault uses positions 4 and 5 of body "1"'s own meetings, not of the whole list.
      const QList<QJsonObject> First = RowsOf("meetings", "1");
      for (int I = 4; I < 6 && I < First.size(); ++I)
        if (AId == "8" + First[I].value("id").toString().mid(1) + "01")
          return I == 4 ? QStringLiteral("sha1-wrong") : QStringLiteral("sha1");
    }
    // "foreign" targets the second document (suffix "02") of the first meeting. "hostile" targets
    // the first document, but it is checked last, so an active "empty" fault on that same file
    // wins.
    if (F.contains("foreign") && !Meetings.isEmpty() &&
        AId == "8" + Meetings[0].toObject().value("id").toString().mid(1) + "02")
      return "foreign";
    if (F.contains("hostile") && !Meetings.isEmpty() &&
        AId == "8" + Meetings[0].toObject().value("id").toString().mid(1) + "01")
      return "hostile";
    return {};
  }

  QJsonObject File(const QString &B, const QString &AKind, const QJsonObject &ARow, const QString &AModified)
  {
    const QString Id = ARow.value("id").toString();
    // The kind letter is part of the URL, and the access route reads it back to choose the
    // content.
    const QString Url = B + "/file/" + AKind + "/" + Id;
    QJsonObject O = Object("File", Url);
    const TDigest D = DigestOf(AKind, Id);
    // Papers are named "Vorlage" followed by their reference. Other files take the row's name.
    const QString Name = AKind == "p" ? QStringLiteral("Vorlage %1").arg(ARow.value("conorderid").toString())
                                      : ARow.value("name").toString();
    O.insert("name", Name);
    O.insert("fileName", Id + ".pdf");
    O.insert("mimeType", "application/pdf");
    // Stored as a double because JSON numbers in QJsonValue are doubles.
    O.insert("size", double(D.Size));
    O.insert("sha512Checksum", D.Sha512);
    O.insert("sha1Checksum", D.Sha1);
    O.insert("accessUrl", Url + "/access");
    O.insert("downloadUrl", Url + "/access?download=1");
    if (!ARow.value("documentdate").toString().isEmpty())
      O.insert("date", Iso(ARow.value("documentdate").toString()).left(10));
    // The text comes from the content's word list (third argument true), decoded as windows-1252;
    // it is left out when the store does not answer 200.
    const TDemoReply Words = Store.Content(KindOf(AKind), Id, true);
    if (Words.Status == 200)
      O.insert("text", QString(QStringDecoder("windows-1252").decode(Words.Body)));
    O.insert("created", AModified);
    // modified prefers the row's own lastchanged over the value passed in by the caller.
    O.insert("modified", ARow.contains("lastchanged") ? Iso(ARow.value("lastchanged").toString()) : AModified);
    const QString F = FileFault(AKind, Id);
    // "empty" advertises size 0 with the SHA-512 of empty input, matching the zero-byte answer of
    // the access route, while the SHA-1 stays the real one. "size" adds 100 bytes, and "checksum"
    // gives an all-zero hash.
    if (F == "empty")
      O.insert("size", 0),
          O.insert("sha512Checksum",
                   QString::fromLatin1(QCryptographicHash::hash({}, QCryptographicHash::Sha512).toHex()));
    else if (F == "size")
      O.insert("size", double(D.Size + 100));
    else if (F == "checksum")
      O.insert("sha512Checksum", QString(128, QLatin1Char('0')));
    else if (F == "sha1")
      O.remove("sha512Checksum");
    else if (F == "sha1-wrong")
      O.remove("sha512Checksum"), O.insert("sha1Checksum", QString(40, QLatin1Char('0')));
    else if (F == "foreign")
      O.insert("accessUrl", "http://files.example.invalid/oparl/" + Id + ".pdf"), O.remove("downloadUrl");
    else if (F == "hostile")
      O.insert("fileName", "../../../../etc/passwd"), O.insert("name", "..\\..\\Einladung\x01\x1b[31m/../x");
    return O;
  }

  // AIndex is the meeting's position within its body, so the hostile name goes only on each body's
  // first meeting.
  QJsonObject Meeting(const QString &B, const QJsonObject &M, int AIndex)
  {
    const QString Id = M.value("id").toString();
    const QString Modified = Iso(M.value("snapdatetime").toString());
    QJsonObject O = Object("Meeting", B + "/meeting/" + Id);
    O.insert("name", M.value("name"));
    if (AIndex == 0 && Fault("hostile"))
      O.insert("name", QString(10000, QLatin1Char('A')) + "\x07\x1b[2J../../" + M.value("name").toString());
    O.insert("meetingState",
             M.value("state").toInt() == 0 ? QStringLiteral("eingeladen") : QStringLiteral("durchgeführt"));
    O.insert("cancelled", false);
    O.insert("start", Iso(M.value("publicstarttime").toString()));
    O.insert("end", Iso(M.value("publicendtime").toString()));
    QJsonObject Location = Object("Location", B + "/location/meeting" + Id);
    Location.insert("description", M.value("locationname"));
    O.insert("location", Location);
    O.insert("organization", QJsonArray{B + "/organization/c" + M.value("committeeid").toString()});
    QJsonArray Aux;
    const QJsonArray Docs = Store.Rows("meetings/documents", Id);
    // The first meeting document becomes the invitation and the rest become auxiliary files. A
    // meeting without documents has no invitation key.
    for (int K = 0; K < Docs.size(); ++K) {
      const QJsonObject F = File(B, "m", Docs[K].toObject(), Modified);
      if (K == 0)
        O.insert("invitation", F);
      else
        Aux.append(F);
    }
    if (!Aux.isEmpty())
      O.insert("auxiliaryFile", Aux);
    QJsonArray Items;
    for (const QJsonValue V : Store.Rows("agendaitems", Id)) {
      const QJsonObject A = V.toObject();
      const QString ItemId = A.value("id").toString();
      QJsonObject I = Object("AgendaItem", B + "/agendaItem/" + ItemId);
      I.insert("meeting", O.value("id"));
      I.insert("number", A.value("numbering"));
      // order counts from 0 within this meeting.
      I.insert("order", Items.size());
      I.insert("name", A.value("name"));
      I.insert("public", !A.value("restricted").toBool());
      // The consultation URL reuses the agenda item id, just as the paper does, so the
      // consultation and paper routes can serve it by that id.
      I.insert("consultation", B + "/consultation/" + ItemId);
      QJsonArray ItemAux;
      for (const QJsonValue D : Store.Rows("agendaitems/documents", ItemId))
        ItemAux.append(File(B, "a", D.toObject(), Modified));
      if (!ItemAux.isEmpty())
        I.insert("auxiliaryFile", ItemAux);
      I.insert("created", Modified);
      // created takes the meeting's snapshot time, while modified takes the item's own opdatetime.
      I.insert("modified", Iso(A.value("opdatetime").toString()));
      Items.append(I);
    }
    O.insert("agendaItem", Items);
    O.insert("created", Modified);
    O.insert("modified", Modified);
    return O;
  }

  // The paper behind agenda item ARow, with its consultation as a list shows it (no agendaItem and
  // meeting: the standard asks for those only when the consultation is fetched on its own).
  QJsonObject Paper(const QString &B, const QJsonObject &ARow)
  {
    const QString Id = ARow.value("id").toString();
    const QString Modified = Iso(ARow.value("opdatetime").toString());
    QJsonObject O = Object("Paper", B + "/paper/" + Id);
    O.insert("body", B + "/body/" + ARow.value("clientid").toVariant().toString());
    O.insert("name", ARow.value("name"));
    O.insert("reference", ARow.value("conorderid"));
    O.insert("paperType", ARow.value("conordertype"));
    // The main file is built from the agenda item row itself as kind "p", so its id is the agenda
    // item id.
    O.insert("mainFile", File(B, "p", ARow, Modified));
    QJsonObject Consultation = Object("Consultation", B + "/consultation/" + Id);
    Consultation.insert("organization", QJsonArray{B + "/organization/c" + ARow.value("committeeid").toString()});
    Consultation.insert("authoritative", true);
    Consultation.insert("role", QStringLiteral("Entscheidung"));
    Consultation.insert("created", Modified);
    Consultation.insert("modified", Modified);
    O.insert("consultation", QJsonArray{Consultation});
    O.insert("created", Modified);
    O.insert("modified", Modified);
    return O;
  }

  QList<QJsonObject> Papers(const QString &B, const QString &ABody)
  {
    QList<QJsonObject> Out;
    for (const QJsonObject &A : RowsOf("agendaitems", ABody))
      Out.append(Paper(B, A));
    return Out;
  }

  QList<QJsonObject> Meetings(const QString &B, const QString &ABody)
  {
    QList<QJsonObject> Out;
    int Index = 0;
    // Index counts only this body's meetings, which makes it the AIndex position passed to
    // Meeting.
    for (const QJsonObject &M : RowsOf("meetings", ABody))
      Out.append(Meeting(B, M, Index++));
    // Removed meetings are appended to every body's list as stubs with only id, deleted and
    // timestamps. SendPage drops them unless modified_since is given.
    const auto Removed = Store.RemovedMeetings();
    for (auto It = Removed.cbegin(); It != Removed.cend(); ++It) {
      QJsonObject O = Object("Meeting", B + "/meeting/" + It.key());
      O.insert("deleted", true);
      O.insert("created", "2020-01-01T00:00:00Z");
      O.insert("modified", It.value().toUTC().toString(Qt::ISODate));
      Out.append(O);
    }
    return Out;
  }

  // One page of AItems: modified_since (deleted objects only with it), limit and page kept in links.next.
  void SendPage(const Request &AReq, Response &ARes, const QString &AListUrl, const QList<QJsonObject> &AItems)
  {
    const QString Since = Q(AReq.get_param_value("modified_since"));
    const QDateTime SinceTime = QDateTime::fromString(Since, Qt::ISODate);
    QList<QJsonObject> Items;
    for (const QJsonObject &O : AItems) {
      const bool Deleted = O.value("deleted").toBool();
      // Without modified_since, only objects that are not deleted are listed. With it, every
      // object modified at or after that time is listed, deleted ones included.
      if (Since.isEmpty() ? !Deleted : QDateTime::fromString(O.value("modified").toString(), Qt::ISODate) >= SinceTime)
        Items.append(O);
    }
    // At most ten elements a page whatever limit asks for, so that clients meet several pages.
    const int Limit =
        std::clamp(AReq.has_param("limit") ? Q(AReq.get_param_value("limit")).toInt() : 10, 1, MaxPageSize);
    // A page that is missing or not numeric becomes 1. A page past the end still answers 200, with
    // empty data.
    const int Page = std::max(1, AReq.has_param("page") ? Q(AReq.get_param_value("page")).toInt() : 1);
    // Rounds up, so 23 items at limit 10 give 3 pages; an empty list still reports 1 page.
    const int Pages = std::max(1, int((Items.size() + Limit - 1) / Limit));
    QJsonArray Data;
    for (qsizetype I = qsizetype(Page - 1) * Limit; I < Items.size() && I < qsizetype(Page) * Limit; ++I)
      Data.append(Items[I]);
    const auto PageUrl = [&](int AN) {
      // limit and modified_since are repeated in every link, the latter percent-encoded, so
      // following pages keep the same filter and page size.
      QString Url = AListUrl + QStringLiteral("?limit=%1&page=%2").arg(Limit).arg(AN);
      if (!Since.isEmpty())
        Url += "&modified_since=" + QString::fromLatin1(QUrl::toPercentEncoding(Since));
      return Url;
    };
    QJsonObject Links{{"first", PageUrl(1)}, {"self", PageUrl(Page)}, {"last", PageUrl(Pages)}};
    // next exists only before the last page. The "loop" fault makes the last meeting page point
    // back to page 1.
    if (Page < Pages)
      Links.insert("next", PageUrl(Page + 1));
    else if (Fault("loop") && AListUrl.endsWith("/meeting"))
      Links.insert("next", PageUrl(1)); // a server that starts over
    Send(ARes, {{"data", Data},
                {"pagination", QJsonObject{{"totalElements", Items.size()},
                                           {"elementsPerPage", Limit},
                                           {"currentPage", Page},
                                           {"totalPages", Pages}}},
                {"links", Links}});
  }
};

void TDemoOParlApi::Register(httplib::Server &S)
{
  // The entry point: the System object, which links to the paged bodies list.
  S.Get("/oparl/v1/system", [this](const Request &AReq, Response &ARes) {
    const QString B = Base(AReq, Tls);
    QJsonObject O = Object("System", B + "/system");
    O.insert("oparlVersion", Schema);
    O.insert("body", B + "/bodies");
    O.insert("name", QStringLiteral("Tavolind Demo-RIS (OParl)"));
    O.insert("contactEmail", QStringLiteral("oparl@demo.tavolind.example"));
    O.insert("contactName", QStringLiteral("Betrieb Demo-RIS"));
    O.insert("website", QStringLiteral("https://demo.tavolind.example/"));
    O.insert("license", QStringLiteral("https://creativecommons.org/licenses/by/4.0/"));
    O.insert("created", "2020-01-01T00:00:00Z");
    O.insert("modified", "2020-01-01T00:00:00Z");
    SendObject(ARes, O);
  });
  // One Body per client row, paged like every other list.
  S.Get("/oparl/v1/bodies", [this](const Request &AReq, Response &ARes) {
    const QString B = Base(AReq, Tls);
    QList<QJsonObject> Bodies;
    for (const QJsonValue V : Store.Rows("clients"))
      Bodies.append(Body(B, V.toObject().value("id").toString()));
    SendPage(AReq, ARes, B + "/bodies", Bodies);
  });
  S.Get(R"(/oparl/v1/body/([^/]+))", [this](const Request &AReq, Response &ARes) {
    const QString Id = Q(AReq.matches[1].str());
    // Returns 404 with no body when the client id is unknown.
    if (BodyName(Id).isEmpty())
      return void(ARes.status = 404);
    SendObject(ARes, Body(Base(AReq, Tls), Id));
  });
  // The list name must be letters only. Names other than the four handled ones give a valid, empty
  // page.
  S.Get(R"(/oparl/v1/body/([^/]+)/([A-Za-z]+))", [this](const Request &AReq, Response &ARes) {
    const QString B = Base(AReq, Tls);
    const QString Id = Q(AReq.matches[1].str());
    const QString List = Q(AReq.matches[2].str());
    if (BodyName(Id).isEmpty())
      return void(ARes.status = 404);
    QList<QJsonObject> Items;
    if (List == "organization")
      Items = Organizations(B, Id);
    else if (List == "person")
      Items = Persons(B, Id);
    else if (List == "meeting")
      Items = Meetings(B, Id);
    else if (List == "paper")
      Items = Papers(B, Id);
    SendPage(AReq, ARes, B + "/body/" + Id + "/" + List, Items);
  });
  S.Get(R"(/oparl/v1/meeting/([0-9]+))", [this](const Request &AReq, Response &ARes) {
    const QString B = Base(AReq, Tls);
    const QString Id = Q(AReq.matches[1].str());
    // Builds every body's full meeting list, file digests included, to find one meeting. Removed
    // meetings match too and come back as deleted stubs.
    for (const QJsonValue V : Store.Rows("clients")) {
      const QString Body = V.toObject().value("id").toString();
      for (const QJsonObject &O : Meetings(B, Body))
        if (O.value("id").toString() == B + "/meeting/" + Id)
          return SendObject(ARes, O);
    }
    ARes.status = 404;
  });
  S.Get(R"(/oparl/v1/consultation/([0-9]+))", [this](const Request &AReq, Response &ARes) {
    const QString B = Base(AReq, Tls);
    const QString Id = Q(AReq.matches[1].str());
    // Built from the id alone, with no lookup, so any numeric id answers 200. It goes through
    // Send, so object faults do not apply.
    QJsonObject O = Object("Consultation", B + "/consultation/" + Id);
    O.insert("paper", B + "/paper/" + Id);
    O.insert("agendaItem", B + "/agendaItem/" + Id);
    O.insert("role", QStringLiteral("Entscheidung"));
    O.insert("authoritative", true);
    Send(ARes, O);
  });
  S.Get(R"(/oparl/v1/paper/([0-9]+))", [this](const Request &AReq, Response &ARes) {
    const QString Id = Q(AReq.matches[1].str());
    // Searches all agenda items regardless of body and uses Send, so object faults do not apply
    // here either.
    for (const QJsonValue V : Store.Rows("agendaitems"))
      if (V.toObject().value("id").toString() == Id)
        return Send(ARes, Paper(Base(AReq, Tls), V.toObject()));
    ARes.status = 404;
  });
  S.Get(R"(/oparl/v1/file/([amp])/([0-9]+)/access)", [this](const Request &AReq, Response &ARes) {
    // Counted until the answer is built; with a latency the requests of a parallel client overlap.
    const int Others = FilesInFlight.fetch_add(1);
    // Decrements on every return path, including the 503 and 404 answers.
    const auto Release = qScopeGuard([this] { FilesInFlight.fetch_sub(1); });
    // Reports how many file answers are running, this one included, to the store.
    Store.NoteContentInFlight(Others + 1);
    // The busy scenario refuses only while another file answer is in progress. It answers 503 with
    // Retry-After 1.
    if (Others > 0 && Store.Scenario("busy")) {
      ARes.set_header("Retry-After", "1");
      const QByteArray Text = "Server ausgelastet";
      ARes.status = 503;
      return ARes.set_content(Text.constData(), size_t(Text.size()), "text/plain; charset=utf-8");
    }
    if (LatencyMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(LatencyMs));
    const QString Kind = Q(AReq.matches[1].str());
    const QString Id = Q(AReq.matches[2].str());
    const QString F = FileFault(Kind, Id);
    // "missing" gives 404 even though the File object still advertises the file.
    if (F == "missing")
      return void(ARes.status = 404);
    TDemoReply Reply = Store.Content(KindOf(Kind), Id, false);
    // A store status other than 200 is passed through unchanged, with an empty body.
    if (Reply.Status != 200)
      return void(ARes.status = Reply.Status);
    ARes.status = 200;
    if (F == "empty")
      return ARes.set_content("", 0, "application/pdf");
    if (AReq.has_param("download"))
      ARes.set_header("Content-Disposition", ("attachment; filename=\"" + Id + ".pdf\"").toStdString());
    // The shared bytes stay alive as long as the answer needs them.
    auto Keep = std::make_shared<QByteArray>(Reply.Body);
    // Keep is captured by value in the provider, so the bytes live until httplib has sent every
    // range it asks for.
    ARes.set_content_provider(size_t(Keep->size()), "application/pdf",
                              [Keep](size_t AOffset, size_t ALength, httplib::DataSink &ASink) {
                                return ASink.write(Keep->constData() + AOffset, ALength);
                              });
  });
}

// The API object is built once here and reached only through FApi.
TDemoOParl::TDemoOParl(TDemoStore &AStore, bool ATls, int ALatencyMs)
    : FApi(std::make_unique<TDemoOParlApi>(AStore, ATls, ALatencyMs))
{
}

TDemoOParl::~TDemoOParl() = default;

// Forwards to the API object. Its handlers capture this object's API pointer, which is why the
// header requires it to outlive the server.
void TDemoOParl::Register(httplib::Server &AServer)
{
  FApi->Register(AServer);
}
