#pragma once
// The demo server's state: sample data, server-side changes made by write requests, active scenarios.
// Every operation takes one lock, so the HTTP worker threads may call any of them at any time.

#include "uDemoData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QHash>
#include <QMap>
#include <mutex>
#include <optional>

enum class TDemoContentKind {
  AgendaItemPdf,
  AgendaItemDocument,
  MeetingDocument,
  WebDocument,
  UserDocument,
  PDFVersion
};

// Answer of an operation: an HTTP status and, for 2xx, a body.
struct TDemoReply {
  int Status = 200;
  QByteArray Body;
  QByteArray ContentType = "application/json; charset=utf-8";
};

class TDemoStore {
public:
  TDemoStore(const TDemoDataOptions &AOptions, QString AUserID);

  // Lists: rows of a table by list name ("clients", "users/fd"...); with AParent only its children.
  QJsonArray Rows(const QString &AList, const QString &AParent = {}) const;
  QJsonArray MeetingsBetween(const QDate &AFrom, const QDate &AUntil) const;
  QJsonArray WebDocumentsBetween(const QDate &AFrom, const QDate &AUntil) const;
  std::optional<QJsonObject> Meeting(const QString &AID) const;
  QMap<QString, QDateTime> RemovedMeetings() const;
  QJsonObject Info() const;
  QJsonObject Config() const;
  QJsonArray NavItems() const;
  QJsonObject Logo() const;

  // Content (or its word list) of an object; 404 when unknown, 404/498 for fault objects in those scenarios.
  TDemoReply Content(TDemoContentKind AKind, const QString &AID, bool AWordList) const;
  TDemoReply NoteText(const QString &AID) const;
  // The request paths below /api of every generated content and word list with their answers as they are
  // now (agenda items, their documents, meeting documents, web documents): the table of a static server.
  QList<std::pair<QString, TDemoReply>> ContentPaths() const;
  QByteArray LogoData() const;
  QByteArray CommitteeDates() const;

  // Write requests: the body as sent by the client; 400 on a malformed body.
  TDemoReply PutNote(const QString &AID, const QByteArray &ABody);
  TDemoReply DeleteNote(const QString &AID);
  TDemoReply DeleteUnread(const QByteArray &ABody);
  TDemoReply PutUserFolder(const QString &AID, const QByteArray &ABody);
  TDemoReply PutUserDocument(const QString &AID, const QByteArray &ABody);
  TDemoReply PutUserDocumentData(const QString &AID, const QByteArray &AData);
  TDemoReply PutMembership(const QString &AFolderID, const QString &ADocumentID, const QByteArray &ABody);
  TDemoReply PutDocumentLink(const QString &ADocumentID, const QString &AObjectID, const QByteArray &ABody);
  TDemoReply PutPDFVersion(const QString &AID, const QByteArray &ABody);
  TDemoReply PutPDFVersionData(const QString &AID, const QByteArray &AData);

  // Scenarios. Add/Set return an empty text on success, else why the scenario was refused.
  QString AddScenario(const QString &AScenario);
  QString SetScenarios(const QStringList &AScenarios);
  void RemoveScenario(const QString &AName);
  std::optional<QString> Scenario(const QString &AName) const;
  QStringList Scenarios() const;
  // Fresh sample data, no scenarios.
  void Reset();
  // A content request is being answered with AInFlight of them at once (counting itself): the dump
  // reports the most there ever were since the last reset ("maxcontentinflight").
  void NoteContentInFlight(int AInFlight);
  // Everything a test may compare against, as JSON (contents as size and SHA-256).
  QJsonObject Dump() const;

private:
  bool IsFaultObject(TDemoContentKind AKind, const QString &AID) const;
  QByteArray GeneratedContent(TDemoContentKind AKind, const QJsonObject &ARow, bool AWordList) const;
  // The generated content of a row, made once and served from memory while the row stays the same.
  QByteArray CachedContent(TDemoContentKind AKind, const QJsonObject &ARow, bool AWordList) const;
  // Makes the contents of all generated objects ahead, so that no request has to.
  void WarmContentCache() const;
  void ApplyChange(const QString &AName);
  QString AddScenarioLocked(const QString &AScenario);

  mutable std::mutex FLock;
  TDemoDataOptions FOptions;
  QString FUserID;
  TDemoData FData;
  QMap<QString, QString> FScenarios;
  int FChangeCount = 0;
  int FMaxContentInFlight = 0;
  struct TCachedContent {
    QJsonObject Row; // the row the content was made from
    QByteArray Body;
  };
  mutable QHash<QString, TCachedContent> FContentCache;
};
