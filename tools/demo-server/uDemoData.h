#pragma once
// The data of one demo RIS server: wire rows per list, note texts and uploaded contents.

#include "uDemoTable.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QMap>

struct TDemoScale {
  int Meetings = 0; // 0: the regular sample data
  int ItemsPerMeeting = 0;
  int DocsPerItem = 0;
  qsizetype DocBytes = 0;
};

struct TDemoDataOptions {
  QDate Today; // anchor of all relative dates (UTC date)
  TDemoScale Scale;
};

struct TDemoData {
  TDemoTable Clients{{"id"}};
  TDemoTable Committees{{"id"}};
  TDemoTable Functions{{"id"}};
  TDemoTable Parties{{"id"}};
  TDemoTable Persons{{"id"}};
  TDemoTable PersonFunctions;
  TDemoTable PersonParties;
  TDemoTable PersonCommittees;
  TDemoTable Meetings{{"id"}};
  TDemoTable AgendaItems{{"id"}, "meetingid"};
  TDemoTable MeetingDocuments{{"id"}, "meetingid"};
  TDemoTable AgendaItemDocuments{{"id"}, "agendaitemid"};
  TDemoTable WebDocuments{{"id"}};
  TDemoTable WebFolders{{"id"}};
  TDemoTable Unread{{"objectid", "objecttype"}};
  TDemoTable Comments{{"id"}};
  TDemoTable UserFolders{{"id"}};
  TDemoTable UserDocuments{{"id"}};
  TDemoTable UserFolderDocuments{{"folderid", "documentid"}};
  TDemoTable UserDocumentLinks{{"documentid", "objectid", "objecttype"}};
  TDemoTable PDFVersions{{"id"}};

  QJsonObject Config;
  QJsonArray NavItems;
  QDateTime LogoChanged;
  QMap<QString, QDateTime> CommitteeDates; // committee ID -> date of the user's membership change
  QHash<QString, QByteArray> NoteTexts;    // note ID -> UTF-16LE text
  QHash<QString, QByteArray> UserDocumentData;
  QHash<QString, QByteArray> PDFVersionData;
  qsizetype DocBytes = 0;                   // minimum size of generated agenda item documents
  QMap<QString, QDateTime> RemovedMeetings; // meeting ID -> when a change removed it (OParl lists them deleted)

  // The tables by their list name ("clients", "users/f", ...), for dumps and fault injection.
  QMap<QString, const TDemoTable *> Named() const;
};

// Fills AData with the deterministic sample data for AOptions. Pure function of the options.
void GenerateDemoData(TDemoData &AData, const TDemoDataOptions &AOptions);

// Content generated for server-side documents (agenda item PDFs, agenda item, meeting and web documents):
// the PDF and the text it shows, from which the word list is made. Deterministic per row.
struct TDemoDocument {
  QString Title;
  QStringList Paragraphs;
};
TDemoDocument DescribeAgendaItem(const QJsonObject &ARow);
TDemoDocument DescribeDocument(const QJsonObject &ARow, const QString &AKind);
