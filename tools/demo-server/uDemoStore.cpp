/*
 * Holds the demo server's data, creates it from the options at construction and on Reset, and
 * answers the REST handlers' reads and writes. Public methods take FLock. The helpers
 * IsFaultObject, GeneratedContent and CachedContent read or change shared state without locking,
 * so they run either under a caller's lock or from the constructor. Generated PDFs and word lists
 * are cached by kind, word-list flag and id, and the stored row is compared to tell whether an
 * entry is stale. Write bodies are checked by TBody and then upserted into the tables. A scenario
 * is either stored as a flag that changes later answers, or applied once to the data by
 * ApplyChange.
 */
#include "uDemoStore.h"

#include <QStringDecoder>

#include "uDemoContent.h"
#include "uDemoScenario.h"
#include "uDemoWire.h"

#include <QCryptographicHash>
#include <QJsonDocument>

namespace {

// Builds a plain-text UTF-8 reply with the given status; an empty text gives an empty body.
TDemoReply Status(int AStatus, const QString &AText = {})
{
  TDemoReply R;
  R.Status = AStatus;
  R.Body = AText.toUtf8();
  R.ContentType = "text/plain; charset=utf-8";
  return R;
}

// Builds a reply that carries only a body and its content type; no status is set here.
TDemoReply Bytes(QByteArray ABody, QByteArray AContentType)
{
  TDemoReply R;
  R.Body = std::move(ABody);
  R.ContentType = std::move(AContentType);
  return R;
}

// A write body: every member a JSON string except isdeleted (Boolean); objecttype a decimal string.
class TBody {
public:
  // On a parse failure the error is recorded, but the empty object from Doc.object() is still
  // kept. Every getter then fails too, but Fail keeps only the first error, so the answer stays
  // "body is not a JSON object".
  explicit TBody(const QByteArray &AText)
  {
    QJsonParseError Error;
    const QJsonDocument Doc = QJsonDocument::fromJson(AText, &Error);
    if (Error.error != QJsonParseError::NoError || !Doc.isObject())
      FError = QStringLiteral("body is not a JSON object");
    FObject = Doc.object();
  }
  // Returns the member's string, or an empty string when it is missing or not a string, and
  // records the failure. Getters never abort, so callers build a whole row first and check Error()
  // once.
  QString Text(const char *AName)
  {
    const QJsonValue V = FObject.value(QLatin1String(AName));
    if (!V.isString())
      Fail(AName);
    return V.toString();
  }
  // Parses the wire date and writes it back out, so what gets stored is in WireDateTime's form and
  // not the client's spelling. Returns an empty string when the date is missing or unparsable.
  QString Date(const char *AName)
  {
    const auto Value = ParseWireDateTime(Text(AName));
    if (!Value)
      Fail(AName);
    return Value ? WireDateTime(*Value) : QString();
  }
  // Needs a real JSON Boolean; the string "true" fails.
  bool Flag(const char *AName)
  {
    const QJsonValue V = FObject.value(QLatin1String(AName));
    if (!V.isBool())
      Fail(AName);
    return V.toBool();
  }
  // Needs a decimal string from 0 to 22: "7" gives 7, while "23", "-1" or "x" fail. On failure the
  // value is still returned (0 for a non-number), but the caller discards the row because Error()
  // is set.
  int ObjectType(const char *AName)
  {
    bool Ok = false;
    const int Type = Text(AName).toInt(&Ok);
    if (!Ok || Type < 0 || Type > 22)
      Fail(AName);
    return Type;
  }
  const QString &Error() const { return FError; }

private:
  // Only the first failure is kept, so a 400 names the first bad member in the order the caller
  // read them.
  void Fail(const char *AName)
  {
    if (FError.isEmpty())
      FError = QStringLiteral("member %1 missing or malformed").arg(QLatin1String(AName));
  }
  QJsonObject FObject;
  QString FError;
};

// Maps Upsert's result to the answer: 201 when the row is new, 204 when it replaced one.
TDemoReply Stored(bool ANew)
{
  return Status(ANew ? 201 : 204);
}

// Copies only the listed members. Inserting the undefined value of a missing member leaves that
// key out of the result.
QJsonObject Project(const QJsonObject &ARow, const QStringList &AMembers)
{
  QJsonObject Out;
  for (const QString &M : AMembers)
    Out.insert(M, ARow.value(M));
  return Out;
}

// Compares calendar dates only, with both ends inclusive: a value late in the evening of AUntil
// still counts. A missing or unparsable value never matches.
bool DateWithin(const QJsonValue &AValue, const QDate &AFrom, const QDate &AUntil)
{
  const auto Value = ParseWireDateTime(AValue.toString());
  return Value && Value->date() >= AFrom && Value->date() <= AUntil;
}

// Current UTC time with the milliseconds dropped: 10:15:30.742 becomes 10:15:30.
QDateTime NowSeconds()
{
  QDateTime Now = QDateTime::currentDateTimeUtc();
  Now.setTime(QTime(Now.time().hour(), Now.time().minute(), Now.time().second()));
  return Now;
}

// Size and hex SHA-256 of binary data, so Dump can report uploaded files without including their
// bytes.
QJsonObject Digest(const QByteArray &AData)
{
  return {{"size", AData.size()},
          {"sha256", QString::fromLatin1(QCryptographicHash::hash(AData, QCryptographicHash::Sha256).toHex())}};
}

} // namespace

// Creates the data and then builds every generated content up front. The lock is not taken,
// because no other thread can reach the object yet.
TDemoStore::TDemoStore(const TDemoDataOptions &AOptions, QString AUserID)
    : FOptions(AOptions), FUserID(std::move(AUserID))
{
  GenerateDemoData(FData, FOptions);
  WarmContentCache();
}

// An unknown list name gives an empty array. A null AParent returns all rows, while any non-null
// string, even an empty one, goes to Children.
QJsonArray TDemoStore::Rows(const QString &AList, const QString &AParent) const
{
  std::lock_guard Guard(FLock);
  const TDemoTable *Table = FData.Named().value(AList);
  if (!Table)
    return {};
  QJsonArray Out;
  for (const QJsonObject &Row : AParent.isNull() ? Table->Rows() : Table->Children(AParent))
    Out.append(Row);
  return Out;
}

QMap<QString, QDateTime> TDemoStore::RemovedMeetings() const
{
  std::lock_guard Guard(FLock);
  return FData.RemovedMeetings;
}

// Returns only id, committeeid and snapdatetime for meetings whose meetingdate lies in the range.
QJsonArray TDemoStore::MeetingsBetween(const QDate &AFrom, const QDate &AUntil) const
{
  std::lock_guard Guard(FLock);
  QJsonArray Out;
  for (const QJsonObject &Row : FData.Meetings.Rows())
    if (DateWithin(Row.value("meetingdate"), AFrom, AUntil))
      Out.append(Project(Row, {"id", "committeeid", "snapdatetime"}));
  return Out;
}

QJsonArray TDemoStore::WebDocumentsBetween(const QDate &AFrom, const QDate &AUntil) const
{
  std::lock_guard Guard(FLock);
  QJsonArray Out;
  for (const QJsonObject &Row : FData.WebDocuments.Rows())
    if (DateWithin(Row.value("documentdate"), AFrom, AUntil))
      Out.append(Row);
  return Out;
}

std::optional<QJsonObject> TDemoStore::Meeting(const QString &AID) const
{
  std::lock_guard Guard(FLock);
  return FData.Meetings.Find(AID);
}

// Scenarios override the answered values. "version=…" and "session-timeout=…" replace the defaults
// 9 and 30, and a non-numeric value turns into 0 through toInt. "wrong-userid" swaps the
// configured user id for 9999.
QJsonObject TDemoStore::Info() const
{
  std::lock_guard Guard(FLock);
  return {{"version", FScenarios.value("version", "9").toInt()},
          {"sessiontimeout", FScenarios.value("session-timeout", "30").toInt()},
          {"liccustomername", QStringLiteral("Stadt Musterstadt (Demo)")},
          {"userid", FScenarios.contains("wrong-userid") ? QStringLiteral("9999") : FUserID}};
}

QJsonObject TDemoStore::Config() const
{
  std::lock_guard Guard(FLock);
  return FData.Config;
}

QJsonArray TDemoStore::NavItems() const
{
  std::lock_guard Guard(FLock);
  return FData.NavItems;
}

QJsonObject TDemoStore::Logo() const
{
  std::lock_guard Guard(FLock);
  return {{"lastchanged", WireDateTime(FData.LogoChanged)}};
}

// Builds the image on every call, from fixed sizes and without the lock, because it does not read
// FData.
QByteArray TDemoStore::LogoData() const
{
  return MakeDemoPng(96, 48);
}

// Writes one "key=yyyy-MM-dd HH:mm:ss" line per committee, converted to UTC and ending in CRLF, in
// the map's key order. An empty map gives an empty body.
QByteArray TDemoStore::CommitteeDates() const
{
  std::lock_guard Guard(FLock);
  QByteArray Out;
  for (auto It = FData.CommitteeDates.cbegin(); It != FData.CommitteeDates.cend(); ++It)
    Out += It.key().toUtf8() + "=" + It.value().toUTC().toString("yyyy-MM-dd HH:mm:ss").toLatin1() + "\r\n";
  return Out;
}

// Reads FData without locking, so callers must hold FLock. An agenda item is a fault object
// whenever its orderinmeeting is 1, which makes one per meeting; a web document is one only if it
// is the first row.
bool TDemoStore::IsFaultObject(TDemoContentKind AKind, const QString &AID) const
{
  // The first agenda item of every meeting and the first web document.
  if (AKind == TDemoContentKind::AgendaItemPdf) {
    const auto Row = FData.AgendaItems.Find(AID);
    return Row && Row->value("orderinmeeting").toInt() == 1;
  }
  if (AKind == TDemoContentKind::WebDocument)
    return !FData.WebDocuments.Rows().isEmpty() && FData.WebDocuments.Rows().first().value("id").toString() == AID;
  return false;
}

// Chooses the text that describes the row by kind; the default branch covers web documents. Only
// agenda item documents are padded up to FData.DocBytes. A word list is built from the same title
// and paragraphs as the PDF.
QByteArray TDemoStore::GeneratedContent(TDemoContentKind AKind, const QJsonObject &ARow, bool AWordList) const
{
  TDemoDocument Doc;
  qsizetype MinBytes = 0;
  switch (AKind) {
  case TDemoContentKind::AgendaItemPdf:
    Doc = DescribeAgendaItem(ARow);
    break;
  case TDemoContentKind::AgendaItemDocument:
    Doc = DescribeDocument(ARow, QStringLiteral("Anlage zur Beschlussvorlage"));
    MinBytes = FData.DocBytes;
    break;
  case TDemoContentKind::MeetingDocument:
    Doc = DescribeDocument(ARow, QStringLiteral("Sitzungsdokument"));
    break;
  default:
    Doc = DescribeDocument(ARow, QStringLiteral("Veröffentlichung im Ratsinformationssystem"));
    break;
  }
  if (AWordList)
    return MakeWordList(Doc.Title + "\n" + Doc.Paragraphs.join("\n"));
  return MakeDemoPdf(Doc.Title, Doc.Paragraphs, MinBytes);
}

// The key joins the kind's numeric value, "w" or "c", and the id: a word list for kind value 1 and
// id 4711 gives "1w4711". An entry is reused only if its stored row equals ARow, so a row changed
// by ApplyChange gets its content built again and replaced. FContentCache is changed inside a
// const method, so FLock must be held, apart from during construction.
QByteArray TDemoStore::CachedContent(TDemoContentKind AKind, const QJsonObject &ARow, bool AWordList) const
{
  const QString Key = QString::number(int(AKind)) + (AWordList ? "w" : "c") + ARow.value("id").toVariant().toString();
  auto It = FContentCache.constFind(Key);
  if (It != FContentCache.constEnd() && It->Row == ARow)
    return It->Body;
  QByteArray Body = GeneratedContent(AKind, ARow, AWordList);
  FContentCache.insert(Key, TCachedContent{ARow, Body});
  return Body;
}

// Builds both the PDF and the word list for every row of the four generated kinds. User documents
// and PDF versions are uploaded bytes and are never cached.
void TDemoStore::WarmContentCache() const
{
  const std::pair<TDemoContentKind, const TDemoTable *> Tables[] = {
      {TDemoContentKind::AgendaItemPdf, &FData.AgendaItems},
      {TDemoContentKind::AgendaItemDocument, &FData.AgendaItemDocuments},
      {TDemoContentKind::MeetingDocument, &FData.MeetingDocuments},
      {TDemoContentKind::WebDocument, &FData.WebDocuments}};
  for (const auto &[Kind, Table] : Tables)
    for (const QJsonObject &Row : Table->Rows())
      for (bool WordList : {false, true})
        CachedContent(Kind, Row, WordList);
}

// Builds the path-to-reply table used for static contents. Ids are gathered under FLock and the
// lock is released before Content is called, because Content takes FLock itself. The replies fix
// whatever content scenarios are active at this moment.
QList<std::pair<QString, TDemoReply>> TDemoStore::ContentPaths() const
{
  const struct {
    TDemoContentKind Kind;
    const char *Content;
    const char *Words;
  } Kinds[] = {
      {TDemoContentKind::AgendaItemPdf, "/api/agendaitems/%1/pdf", "/api/agendaitems/%1/indexwords"},
      {TDemoContentKind::AgendaItemDocument, "/api/agendaitems/documents/%1",
       "/api/agendaitems/documents/%1/indexwords"},
      {TDemoContentKind::MeetingDocument, "/api/meetings/documents/%1", "/api/meetings/documents/%1/indexwords"},
      {TDemoContentKind::WebDocument, "/api/documents/%1", "/api/documents/%1/indexwords"}};
  // Index K ties Ids, Tables and Kinds together, so all three must list the four kinds in the same
  // order.
  QStringList Ids[4];
  {
    std::lock_guard Guard(FLock);
    const TDemoTable *Tables[] = {&FData.AgendaItems, &FData.AgendaItemDocuments, &FData.MeetingDocuments,
                                  &FData.WebDocuments};
    for (int K = 0; K < 4; ++K)
      for (const QJsonObject &Row : Tables[K]->Rows())
        Ids[K] << Row.value("id").toVariant().toString();
  }
  QList<std::pair<QString, TDemoReply>> Paths;
  for (int K = 0; K < 4; ++K)
    for (const QString &Id : Ids[K]) {
      Paths.append({QString::fromLatin1(Kinds[K].Content).arg(Id), Content(Kinds[K].Kind, Id, false)});
      Paths.append({QString::fromLatin1(Kinds[K].Words).arg(Id), Content(Kinds[K].Kind, Id, true)});
    }
  return Paths;
}

// A content-404 or content-498 scenario answers its status for fault objects before any row is
// looked up. Generated kinds come from the cache; user documents and PDF versions return their
// uploaded bytes.
TDemoReply TDemoStore::Content(TDemoContentKind AKind, const QString &AID, bool AWordList) const
{
  std::lock_guard Guard(FLock);
  // The status is the last three characters of the scenario name, e.g. "content-498" gives 498. If
  // both scenarios are active, 404 is checked first and wins.
  for (const char *Fault : {"content-404", "content-498"})
    if (FScenarios.contains(Fault) && IsFaultObject(AKind, AID))
      return Status(QByteArray(Fault).right(3).toInt(), QStringLiteral("Inhalt nicht verfügbar"));
  const QByteArray Pdf = "application/pdf";
  const QByteArray Words = "text/plain; charset=windows-1252";
  const QByteArray Binary = "application/octet-stream";
  std::optional<QJsonObject> Row;
  switch (AKind) {
  case TDemoContentKind::AgendaItemPdf:
    Row = FData.AgendaItems.Find(AID);
    break;
  case TDemoContentKind::AgendaItemDocument:
    Row = FData.AgendaItemDocuments.Find(AID);
    break;
  case TDemoContentKind::MeetingDocument:
    Row = FData.MeetingDocuments.Find(AID);
    break;
  case TDemoContentKind::WebDocument:
    Row = FData.WebDocuments.Find(AID);
    break;
  case TDemoContentKind::UserDocument: {
    Row = FData.UserDocuments.Find(AID);
    // The document needs both a row that is not deleted and uploaded data; a row whose data was
    // never PUT answers 404.
    if (!Row || Row->value("isdeleted").toBool() || !FData.UserDocumentData.contains(AID))
      return Status(404, QStringLiteral("Dokument nicht gefunden"));
    const QByteArray Data = FData.UserDocumentData.value(AID);
    if (AWordList) {
      // Like a real server, the words of the content too, where the demo can read it: plain UTF-8 text.
      QString Text = Row->value("name").toString() + " " + Row->value("description").toString();
      QStringDecoder Utf8(QStringDecoder::Utf8);
      const QString Content = Utf8.decode(Data);
      // The content is added only for a .txt file that decodes as UTF-8 without errors and holds
      // no NUL byte. Otherwise the words come from the name and description alone.
      if (Row->value("fileext").toString().compare(".txt", Qt::CaseInsensitive) == 0 && !Utf8.hasError() &&
          !Data.contains('\0'))
        Text += "\n" + Content;
      return Bytes(MakeWordList(Text), Words);
    }
    return Bytes(Data, Binary);
  }
  case TDemoContentKind::PDFVersion:
    Row = FData.PDFVersions.Find(AID);
    if (!Row || Row->value("isdeleted").toBool() || !FData.PDFVersionData.contains(AID))
      return Status(404, QStringLiteral("Version nicht gefunden"));
    return Bytes(FData.PDFVersionData.value(AID), Pdf);
  }
  // Reached for the four generated kinds, and for any other kind, which leaves Row empty and so
  // answers 404.
  if (!Row)
    return Status(404, QStringLiteral("Dokument nicht gefunden"));
  return Bytes(CachedContent(AKind, *Row, AWordList), AWordList ? Words : Pdf);
}

// Returns the stored bytes as they are, i.e. the UTF-16LE text decoded by PutNote.
TDemoReply TDemoStore::NoteText(const QString &AID) const
{
  std::lock_guard Guard(FLock);
  if (!FData.NoteTexts.contains(AID))
    return Status(404, QStringLiteral("Notiz nicht gefunden"));
  return Bytes(FData.NoteTexts.value(AID), "application/octet-stream");
}

// Every member is read before any check, in the order written, so the 400 names the first bad one.
// The id must match the path, and data must be strict Base64 of an even number of bytes: "QQA="
// decodes to 2 bytes and is accepted, "QQ==" decodes to 1 and is rejected. Text and row are stored
// under one lock.
TDemoReply TDemoStore::PutNote(const QString &AID, const QByteArray &ABody)
{
  TBody B(ABody);
  const QString Id = B.Text("id");
  QJsonObject Row{{"id", AID},
                  {"objectid", B.Text("objectid")},
                  {"name", B.Text("name")},
                  {"clientid", B.Text("clientid")},
                  {"objecttype", B.ObjectType("objecttype")}};
  const QString Data = B.Text("data");
  Row.insert("creationdate", B.Date("creationdate"));
  Row.insert("lastchangeddate", B.Date("lastchangeddate"));
  Row.insert("isdeleted", B.Flag("isdeleted"));
  auto Text = QByteArray::fromBase64Encoding(Data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!B.Error().isEmpty())
    return Status(400, B.Error());
  if (Id != AID)
    return Status(400, QStringLiteral("id differs from the path"));
  if (!Text || Text.decoded.size() % 2 != 0)
    return Status(400, QStringLiteral("data is not Base64 of UTF-16LE text"));
  std::lock_guard Guard(FLock);
  FData.NoteTexts.insert(AID, Text.decoded);
  return Stored(FData.Comments.Upsert(Row));
}

// A soft delete that returns 204 each time. A note that is already deleted keeps its earlier
// change time, and its text is removed in either case.
TDemoReply TDemoStore::DeleteNote(const QString &AID)
{
  std::lock_guard Guard(FLock);
  auto Note = FData.Comments.Find(AID);
  if (!Note)
    return Status(404, QStringLiteral("Notiz nicht gefunden"));
  // Kept as deleted with a fresh change time, so other devices learn of the deletion.
  if (!Note->value("isdeleted").toBool()) {
    Note->insert("isdeleted", true);
    Note->insert("lastchangeddate", WireDateTime(NowSeconds()));
    FData.Comments.Upsert(*Note);
  }
  FData.NoteTexts.remove(AID);
  return Status(204);
}

// Invalid JSON and non-arrays fail the same way, and one non-string entry rejects the whole
// request before anything changes. Ids are matched against objectid; unknown ids are ignored, and
// the answer is 200 even when nothing was removed.
TDemoReply TDemoStore::DeleteUnread(const QByteArray &ABody)
{
  const QJsonDocument Doc = QJsonDocument::fromJson(ABody);
  if (!Doc.isArray())
    return Status(400, QStringLiteral("body is not a JSON array"));
  QSet<QString> Ids;
  // The init-statement keeps the array alive while the loop walks it.
  for (const QJsonArray Rows = Doc.array(); const QJsonValue V : Rows) {
    if (!V.isString())
      return Status(400, QStringLiteral("array holds a non-string"));
    Ids.insert(V.toString());
  }
  std::lock_guard Guard(FLock);
  FData.Unread.RemoveIf([&](const QJsonObject &R) { return Ids.contains(R.value("objectid").toString()); });
  return Status(200);
}

// A folder can be marked deleted only while no live membership points to a live document.
// Memberships whose document is missing or deleted do not block it.
TDemoReply TDemoStore::PutUserFolder(const QString &AID, const QByteArray &ABody)
{
  TBody B(ABody);
  const QJsonObject Row{{"id", AID},
                        {"name", B.Text("name")},
                        {"creationdate", B.Date("creationdate")},
                        {"lastchangeddate", B.Date("lastchangeddate")},
                        {"isdeleted", B.Flag("isdeleted")},
                        {"objectid", B.Text("objectid")},
                        {"objecttype", B.ObjectType("objecttype")}};
  if (!B.Error().isEmpty())
    return Status(400, B.Error());
  std::lock_guard Guard(FLock);
  if (Row.value("isdeleted").toBool()) {
    // A folder that still holds documents cannot be deleted.
    for (const QJsonObject &M : FData.UserFolderDocuments.Rows()) {
      if (M.value("folderid").toString() != AID || M.value("isdeleted").toBool())
        continue;
      const auto Doc = FData.UserDocuments.Find(M.value("documentid").toString());
      if (Doc && !Doc->value("isdeleted").toBool())
        return Status(409, QStringLiteral("Kategorie enthält noch Dokumente"));
    }
  }
  return Stored(FData.UserFolders.Upsert(Row));
}

// expirationdate is checked but not stored. Marking the row deleted drops its uploaded bytes, so
// if the row is later revived, Content answers 404 until the data is PUT again.
TDemoReply TDemoStore::PutUserDocument(const QString &AID, const QByteArray &ABody)
{
  TBody B(ABody);
  const QJsonObject Row{{"id", AID},
                        {"name", B.Text("name")},
                        {"fileext", B.Text("fileext")},
                        {"creationdate", B.Date("creationdate")},
                        {"lastchangeddate", B.Date("lastchangeddate")},
                        {"isdeleted", B.Flag("isdeleted")},
                        {"description", B.Text("description")}};
  // Called only for the check: a malformed or missing expiration date still rejects the body.
  B.Date("expirationdate");
  if (!B.Error().isEmpty())
    return Status(400, B.Error());
  std::lock_guard Guard(FLock);
  if (Row.value("isdeleted").toBool())
    FData.UserDocumentData.remove(AID);
  return Stored(FData.UserDocuments.Upsert(Row));
}

// The metadata row has to be PUT first; data for an unknown or deleted document answers 404.
// Earlier bytes are replaced.
TDemoReply TDemoStore::PutUserDocumentData(const QString &AID, const QByteArray &AData)
{
  std::lock_guard Guard(FLock);
  const auto Row = FData.UserDocuments.Find(AID);
  if (!Row || Row->value("isdeleted").toBool())
    return Status(404, QStringLiteral("Dokument nicht gefunden"));
  FData.UserDocumentData.insert(AID, AData);
  return Status(204);
}

// Neither the folder nor the document is checked for existence; the row is stored as given.
TDemoReply TDemoStore::PutMembership(const QString &AFolderID, const QString &ADocumentID, const QByteArray &ABody)
{
  TBody B(ABody);
  const QJsonObject Row{{"folderid", AFolderID},
                        {"documentid", ADocumentID},
                        {"lastchangeddate", B.Date("lastchangeddate")},
                        {"isdeleted", B.Flag("isdeleted")}};
  if (!B.Error().isEmpty())
    return Status(400, B.Error());
  std::lock_guard Guard(FLock);
  return Stored(FData.UserFolderDocuments.Upsert(Row));
}

TDemoReply TDemoStore::PutDocumentLink(const QString &ADocumentID, const QString &AObjectID, const QByteArray &ABody)
{
  TBody B(ABody);
  const QJsonObject Row{{"documentid", ADocumentID},
                        {"objectid", AObjectID},
                        {"objecttype", B.ObjectType("objecttype")},
                        {"lastchangeddate", B.Date("lastchangeddate")},
                        {"isdeleted", B.Flag("isdeleted")}};
  if (!B.Error().isEmpty())
    return Status(400, B.Error());
  std::lock_guard Guard(FLock);
  return Stored(FData.UserDocumentLinks.Upsert(Row));
}

// Follows the same rules as user documents: marking a version deleted drops its uploaded PDF
// bytes.
TDemoReply TDemoStore::PutPDFVersion(const QString &AID, const QByteArray &ABody)
{
  TBody B(ABody);
  const QJsonObject Row{{"id", AID},
                        {"objectid", B.Text("objectid")},
                        {"objecttype", B.ObjectType("objecttype")},
                        {"creationdate", B.Date("creationdate")},
                        {"lastchangeddate", B.Date("lastchangeddate")},
                        {"isdeleted", B.Flag("isdeleted")}};
  if (!B.Error().isEmpty())
    return Status(400, B.Error());
  std::lock_guard Guard(FLock);
  if (Row.value("isdeleted").toBool())
    FData.PDFVersionData.remove(AID);
  return Stored(FData.PDFVersions.Upsert(Row));
}

// The version row has to exist and not be deleted before its bytes are accepted.
TDemoReply TDemoStore::PutPDFVersionData(const QString &AID, const QByteArray &AData)
{
  std::lock_guard Guard(FLock);
  const auto Row = FData.PDFVersions.Find(AID);
  if (!Row || Row->value("isdeleted").toBool())
    return Status(404, QStringLiteral("Version nicht gefunden"));
  FData.PDFVersionData.insert(AID, AData);
  return Status(204);
}

// Takes the lock and delegates; SetScenarios calls AddScenarioLocked directly because it already
// holds FLock.
QString TDemoStore::AddScenario(const QString &AScenario)
{
  std::lock_guard Guard(FLock);
  return AddScenarioLocked(AScenario);
}

// Returns the parse error, or an empty string on success. A scenario marked IsChange in the
// catalogue is applied to the data at once and never stored. Any other scenario is stored as name
// to value, and adding it again overwrites its value.
QString TDemoStore::AddScenarioLocked(const QString &AScenario)
{
  QString Name, Value;
  QString Error = ParseDemoScenario(AScenario, Name, Value);
  if (!Error.isEmpty())
    return Error;
  for (const TDemoScenarioInfo &Info : DemoScenarioCatalogue())
    if (Info.Name == Name && Info.IsChange) {
      ApplyChange(Name);
      return {};
    }
  FScenarios.insert(Name, Value);
  return {};
}

// Every entry is parsed before anything changes, so one bad entry leaves the current scenarios as
// they were. Clearing removes only the stored flags. Data changes from earlier change scenarios
// remain, and any change scenario in the list is applied again.
QString TDemoStore::SetScenarios(const QStringList &AScenarios)
{
  std::lock_guard Guard(FLock);
  QString Name, Value;
  for (const QString &S : AScenarios) {
    QString Error = ParseDemoScenario(S, Name, Value);
    if (!Error.isEmpty())
      return Error;
  }
  FScenarios.clear();
  for (const QString &S : AScenarios)
    AddScenarioLocked(S);
  return {};
}

// Accepts "name" or "name=value" and removes by the part before '='. Change scenarios are never
// stored, so removing one has no effect.
void TDemoStore::RemoveScenario(const QString &AName)
{
  std::lock_guard Guard(FLock);
  FScenarios.remove(AName.section(QLatin1Char('='), 0, 0));
}

std::optional<QString> TDemoStore::Scenario(const QString &AName) const
{
  std::lock_guard Guard(FLock);
  auto It = FScenarios.constFind(AName);
  if (It == FScenarios.constEnd())
    return std::nullopt;
  return *It;
}

// Each scenario as "name", or "name=value" when it has a value, in the map's key order.
QStringList TDemoStore::Scenarios() const
{
  std::lock_guard Guard(FLock);
  QStringList Out;
  for (auto It = FScenarios.cbegin(); It != FScenarios.cend(); ++It)
    Out << (It.value().isEmpty() ? It.key() : It.key() + "=" + It.value());
  return Out;
}

// Rebuilds the data from the same options and clears scenarios, counters and cache. The cache is
// then warmed again, all under one lock, so no request sees a half-reset store.
void TDemoStore::Reset()
{
  std::lock_guard Guard(FLock);
  FData = TDemoData();
  GenerateDemoData(FData, FOptions);
  FScenarios.clear();
  FChangeCount = 0;
  FMaxContentInFlight = 0;
  FContentCache.clear();
  WarmContentCache();
}

// Keeps the highest count reported since start or since the last Reset.
void TDemoStore::NoteContentInFlight(int AInFlight)
{
  std::lock_guard Guard(FLock);
  FMaxContentInFlight = std::max(FMaxContentInFlight, AInFlight);
}

// Runs with FLock held. Each call, including "second" itself, raises FChangeCount, which keeps new
// ids unique. From zero, "second" takes it to 1, then its parts to 2, 3, 4 (web document id 9104)
// and 5. A branch whose row-count guard fails changes only the counter. Meetings are chosen by
// their position from the end of the row list.
void TDemoStore::ApplyChange(const QString &AName)
{
  ++FChangeCount;
  const QString Now = WireDateTime(NowSeconds());
  const QList<QJsonObject> &Meetings = FData.Meetings.Rows();
  if (AName == "second") {
    for (const char *Part : {"meeting-changed", "meeting-removed", "webdoc-added", "note-changed"})
      ApplyChange(QString::fromLatin1(Part));
  } else if (AName == "meeting-changed" && Meetings.size() >= 3) {
    // The third meeting from the end (an upcoming one) gets a new snapshot, name, agenda item and unread mark.
    QJsonObject M = Meetings[Meetings.size() - 3];
    const QString Id = M.value("id").toString();
    M.insert("name", M.value("name").toString() + QStringLiteral(" (geändert)"));
    M.insert("snapdatetime", Now);
    M.insert("opdatetime", Now);
    FData.Meetings.Upsert(M);
    QList<QJsonObject> Items = FData.AgendaItems.Children(Id);
    if (!Items.isEmpty()) {
      QJsonObject Added = Items.last();
      const int Order = Items.size() + 1;
      // The new id is the first six characters of the last item's id followed by 900 plus the
      // count: prefix "123456" with count 2 gives "123456902". Order is the item count plus one,
      // which places the new item after the existing ones.
      Added.insert("id", Added.value("id").toString().left(6) + QString::number(900 + FChangeCount));
      Added.insert("name", QStringLiteral("Dringlichkeitsantrag: Sanierung der Stadthalle"));
      Added.insert("numbering", QString::number(Order));
      Added.insert("orderinmeeting", Order);
      Added.insert("restricted", false);
      Added.insert("opdatetime", Now);
      FData.AgendaItems.Upsert(Added);
    }
    // The unread mark uses the meeting id both as objectid and as meetingid, with objecttype 0 for
    // a meeting.
    FData.Unread.Upsert({{"objectid", Id},
                         {"meetingid", Id},
                         {"objecttype", 0},
                         {"objecttypename", QStringLiteral("Sitzung")},
                         {"name", M.value("name")},
                         {"operation", QStringLiteral("Geändert")},
                         {"operationdatetime", Now},
                         {"clientname", M.value("clientname")},
                         {"clientid", M.value("clientid")}});
  } else if (AName == "meeting-removed" && Meetings.size() >= 6) {
    // The sixth meeting from the end: not referenced by the sample notes, links or versions.
    const QString Id = Meetings[Meetings.size() - 6].value("id").toString();
    auto OfMeeting = [&](const QJsonObject &R) { return R.value("meetingid").toString() == Id; };
    // Dependent agenda items, documents and unread marks are removed with the meeting, and
    // RemovedMeetings records when this happened.
    FData.Meetings.RemoveIf([&](const QJsonObject &R) { return R.value("id").toString() == Id; });
    FData.RemovedMeetings.insert(Id, NowSeconds());
    FData.AgendaItems.RemoveIf(OfMeeting);
    FData.MeetingDocuments.RemoveIf(OfMeeting);
    FData.AgendaItemDocuments.RemoveIf(OfMeeting);
    FData.Unread.RemoveIf(OfMeeting);
  } else if (AName == "meeting-added" && Meetings.size() >= 4) {
    // A special meeting on the day after the fourth meeting from the end, without agenda items.
    QJsonObject M = Meetings[Meetings.size() - 4];
    // The special meeting is dated one day after the source meeting and keeps its time of day;
    // when that date cannot be parsed, the current time plus a day is used. The id is "59"
    // followed by the count padded to four digits, so count 7 gives "590007". All other members
    // are copied from the source meeting.
    const QDateTime Date = ParseWireDateTime(M.value("meetingdate").toString()).value_or(NowSeconds()).addDays(1);
    M.insert("id", QStringLiteral("59%1").arg(FChangeCount, 4, 10, QLatin1Char('0')));
    M.insert("name", QStringLiteral("Sondersitzung: %1").arg(M.value("committeename").toString()));
    for (const char *Key : {"meetingdate", "publicstarttime", "absolutestarttime", "nonepublicstarttime"})
      M.insert(Key, WireDateTime(Date));
    M.insert("snapdatetime", Now);
    M.insert("opdatetime", Now);
    FData.Meetings.Upsert(M);
  } else if (AName == "document-replaced" && Meetings.size() >= 3) {
    // The invitation of the third meeting from the end gets new content (its row changes) and the
    // meeting a new snapshot time.
    QJsonObject M = Meetings[Meetings.size() - 3];
    // Only the first document of the meeting is changed; if the meeting has none, the snapshot
    // time stays as it was.
    const QList<QJsonObject> Docs = FData.MeetingDocuments.Children(M.value("id").toString());
    if (!Docs.isEmpty()) {
      QJsonObject Doc = Docs.first();
      Doc.insert("name", QStringLiteral("Einladung (neue Fassung %1)").arg(FChangeCount));
      Doc.insert("lastchanged", Now);
      FData.MeetingDocuments.Upsert(Doc);
      M.insert("snapdatetime", Now);
      FData.Meetings.Upsert(M);
    }
  } else if (AName == "paper-changed" && Meetings.size() >= 2) {
    // The paper of the first agenda item of the second meeting from the end gets a new version (its
    // content and change time follow the row); the meeting keeps its snapshot time.
    const QList<QJsonObject> Items = FData.AgendaItems.Children(Meetings[Meetings.size() - 2].value("id").toString());
    if (!Items.isEmpty()) {
      QJsonObject Item = Items.first();
      Item.insert("editor", QStringLiteral("Rechtsamt (Neufassung %1)").arg(FChangeCount));
      Item.insert("opdatetime", Now);
      FData.AgendaItems.Upsert(Item);
    }
  } else if (AName == "webdoc-added") {
    const QDateTime Day = NowSeconds();
    // The id is 9100 plus the count, so each added web document gets its own id.
    FData.WebDocuments.Upsert({{"id", QString::number(9100 + FChangeCount)},
                               {"name", QStringLiteral("Bekanntmachung Bürgerversammlung")},
                               {"clientid", "1"},
                               {"clientname", QStringLiteral("Stadt Musterstadt")},
                               {"documentdate", Now},
                               {"isprotected", false},
                               {"clientvisibilitystate", 1},
                               {"fileext", ".pdf"},
                               {"lastchanged", Now},
                               {"description", QStringLiteral("Einladung zur Bürgerversammlung im Rathaus")},
                               {"folderid", "301"}});
  } else if (AName == "note-changed" && !FData.Comments.Rows().isEmpty()) {
    // The first note gets a fresh change time and new UTF-16LE text, and is revived if it was
    // deleted.
    QJsonObject Note = FData.Comments.Rows().first();
    Note.insert("lastchangeddate", Now);
    Note.insert("isdeleted", false);
    FData.Comments.Upsert(Note);
    FData.NoteTexts.insert(Note.value("id").toString(),
                           ToUtf16LE(QStringLiteral("Auf dem Server geänderte Notiz (%1).").arg(FChangeCount)));
  } else if (AName == "committee-date") {
    // Every committee date is set to the current time, so CommitteeDates reports a change for each
    // committee.
    for (auto It = FData.CommitteeDates.begin(); It != FData.CommitteeDates.end(); ++It)
      It.value() = NowSeconds();
  }
}

// A full snapshot for the admin "state" command. Note texts are decoded from UTF-16LE, and
// uploaded files appear only as size and hash. faultcontent lists the fault objects whether or not
// a content scenario is active.
QJsonObject TDemoStore::Dump() const
{
  std::lock_guard Guard(FLock);
  QJsonObject Lists;
  const auto Named = FData.Named();
  for (auto It = Named.cbegin(); It != Named.cend(); ++It) {
    QJsonArray Rows;
    for (const QJsonObject &Row : It.value()->Rows())
      Rows.append(Row);
    Lists.insert(It.key(), Rows);
  }
  QJsonObject Notes, UserData, VersionData, Dates;
  for (auto It = FData.NoteTexts.cbegin(); It != FData.NoteTexts.cend(); ++It)
    Notes.insert(It.key(), FromUtf16LE(It.value()));
  for (auto It = FData.UserDocumentData.cbegin(); It != FData.UserDocumentData.cend(); ++It)
    UserData.insert(It.key(), Digest(It.value()));
  for (auto It = FData.PDFVersionData.cbegin(); It != FData.PDFVersionData.cend(); ++It)
    VersionData.insert(It.key(), Digest(It.value()));
  for (auto It = FData.CommitteeDates.cbegin(); It != FData.CommitteeDates.cend(); ++It)
    Dates.insert(It.key(), WireDateTime(It.value()));
  QJsonArray Faults;
  for (const QJsonObject &Row : FData.AgendaItems.Rows())
    if (IsFaultObject(TDemoContentKind::AgendaItemPdf, Row.value("id").toString()))
      Faults.append(QJsonObject{{"type", "agendaitem"}, {"id", Row.value("id")}});
  if (!FData.WebDocuments.Rows().isEmpty())
    Faults.append(QJsonObject{{"type", "document"}, {"id", FData.WebDocuments.Rows().first().value("id")}});
  QJsonArray Active;
  for (auto It = FScenarios.cbegin(); It != FScenarios.cend(); ++It)
    Active.append(It.value().isEmpty() ? It.key() : It.key() + "=" + It.value());
  return {{"today", FOptions.Today.toString(Qt::ISODate)},
          {"userid", FUserID},
          {"scenarios", Active},
          {"changes", FChangeCount},
          {"maxcontentinflight", FMaxContentInFlight},
          {"config", FData.Config},
          {"navitems", FData.NavItems},
          {"logochanged", WireDateTime(FData.LogoChanged)},
          {"committeedates", Dates},
          {"lists", Lists},
          {"notetexts", Notes},
          {"userdocumentdata", UserData},
          {"pdfversiondata", VersionData},
          {"faultcontent", Faults}};
}
