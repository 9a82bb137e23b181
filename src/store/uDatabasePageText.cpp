// Page texts: which stored files the full-text job reads, and where a search result's page texts lie.
#include "uDatabase.h"

#include "uPageTextFile.h"
#include "uSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {
// Download status markers and other names that are no file of ours.
bool IsStoredFile(const QString& AInstanceDir, const QString& AName) {
    // Only names other than these three reach the disk check, which accepts a regular file and
    // nothing else, so a folder of that name counts as not stored.
    if (AName.isEmpty() || AName == QStringLiteral("404") || AName == QStringLiteral("498"))
        return false;
    // Any std::exception from building or checking the path becomes false, so GetFulltextSources
    // can test every row's name without handling errors itself.
    try {
        return QFileInfo(InternalNameToDiskPath(AInstanceDir, AName)).isFile();
    } catch (const std::exception&) {
        return false; // a name that cannot be a path of the instance folder
    }
}
} // namespace

// Builds one candidate per row of five document tables, with deleted user documents left out. The
// candidate swaps in its object's newest PDF version when that version's file exists. Only
// candidates whose final source file is on disk are returned. Example: an agenda item document
// stored as "x" whose newest version file is missing keeps "x" with FromVersion false, and is
// dropped too if "x" is missing.
QList<TDBData::TFulltextSource> TDBData::GetFulltextSources() {
    QList<TFulltextSource> sources;
    // The page text name always comes from the object's own path, never from the source file, so
    // swapping in a version later leaves the page text target unchanged.
    const auto add = [&](TObjectType AType, const QString& AID, const QString& AObjectFilename, const QString& AFile) {
        sources.append(TFulltextSource{AType, AID, PageTextFilename(AObjectFilename), AFile, false});
    };
    Query(QStringLiteral("select id, clientid, meetingid, internalfilename from agendaitem"), {},
          [&](const TSQLiteRow& r) {
              add(TObjectType::otAgendaItem, r.Text(0), GetAgendaItemFilename(r.Text(1), r.Text(2), r.Text(0)),
                  r.Text(3));
          });
    Query(QStringLiteral("select id, clientid, internalfilename from webdocument"), {}, [&](const TSQLiteRow& r) {
        add(TObjectType::otWebDocument, r.Text(0), GetWebDocumentFilename(r.Text(1), r.Text(0)), r.Text(2));
    });
    Query(QStringLiteral("select id, clientid, meetingid, internalfilename from documentmeeting"), {},
          [&](const TSQLiteRow& r) {
              add(TObjectType::otMeetingDocument, r.Text(0),
                  GetMeetingDocumentFilename(r.Text(1), r.Text(2), r.Text(0)), r.Text(3));
          });
    Query(QStringLiteral("select id, clientid, meetingid, agendaitemid, internalfilename from documentagendaitem"), {},
          [&](const TSQLiteRow& r) {
              add(TObjectType::otAgendaItemDocument, r.Text(0),
                  GetAgendaItemDocumentFilename(r.Text(1), r.Text(2), r.Text(3), r.Text(0)), r.Text(4));
          });
    // Only user documents are filtered on isdeleted; every row of the other four tables becomes a
    // candidate.
    Query(QStringLiteral("select id, internalfilename from userdocument where isdeleted = 0"), {},
          [&](const TSQLiteRow& r) {
              add(TObjectType::otUserDocument, r.Text(0), GetUserDocumentFilename(r.Text(0)), r.Text(1));
          });

    // The newest version of an object is what the reader opens (the list is ordered by last change).
    TPDFVersionList versions;
    GetPDFVersionList(versions, true);
    QHash<QPair<int, QString>, QString> newest;
    // QHash::insert replaces the value of an existing key, so when an object has several versions
    // the one left in the map is the one that comes last in the list.
    for (const TPDFVersion& v : std::as_const(versions))
        newest.insert({int(v.FObjectType), v.FObjectID}, v.FInternalFilename);
    const QString dir = GetInstanceDir();
    QList<TFulltextSource> stored;
    stored.reserve(sources.size());
    for (TFulltextSource& s : sources) {
        // The key pairs the object type with the ID, so equal IDs in different tables find
        // different versions.
        const auto v = newest.constFind({int(s.ObjectType), s.ObjectID});
        // A version whose file is absent is ignored, and the object's own internal file stays the
        // source.
        if (v != newest.cend() && IsStoredFile(dir, *v)) {
            s.SourceName = *v;
            s.FromVersion = true;
        }
        // The check repeats after the swap because without a usable version the object's own name
        // may still be a status marker or a file that is not downloaded.
        if (IsStoredFile(dir, s.SourceName))
            stored.append(std::move(s));
    }
    return stored;
}

// Returns the page text names of an object and its documents in reading order, without checking
// the disk. An agenda item gives its own name, then its documents by order_. A meeting gives its
// meeting documents, then every agenda item document grouped by agenda item id. A user document
// needs no lookup, so its name comes back even when no row exists. Other IDs with no row and
// unlisted types give an empty list.
QStringList TDBData::PageTextNames(TObjectType AObjectType, const QString& AID) {
    QStringList names;
    // ACondition on the agenda item documents "d" (joined to their agenda items "a" when it names them):
    // every condition goes through an index (agenda item documents have none on the meeting).
    const auto itemDocuments = [&](const QString& AFrom, const QString& ACondition) {
        // The %1 and %2 pieces come only from fixed strings in this function, and the ID is bound
        // to :id through the parameter list.
        Query(QStringLiteral("select d.id, d.clientid, d.meetingid, d.agendaitemid from %1 where %2 "
                             "order by d.agendaitemid, d.order_")
                  .arg(AFrom, ACondition),
              {AID}, [&](const TSQLiteRow& r) {
                  names.append(
                      PageTextFilename(GetAgendaItemDocumentFilename(r.Text(1), r.Text(2), r.Text(3), r.Text(0))));
              });
    };
    const QString documents = QStringLiteral("documentagendaitem d");
    switch (AObjectType) {
    case TObjectType::otUserDocument:
        names.append(PageTextFilename(GetUserDocumentFilename(AID)));
        break;
    case TObjectType::otWebDocument:
        Query(QStringLiteral("select clientid from webdocument where id = :id"), {AID},
              [&](const TSQLiteRow& r) { names.append(PageTextFilename(GetWebDocumentFilename(r.Text(0), AID))); });
        break;
    case TObjectType::otMeetingDocument:
        Query(QStringLiteral("select clientid, meetingid from documentmeeting where id = :id"), {AID},
              [&](const TSQLiteRow& r) {
                  names.append(PageTextFilename(GetMeetingDocumentFilename(r.Text(0), r.Text(1), AID)));
              });
        break;
    case TObjectType::otAgendaItemDocument:
        itemDocuments(documents, QStringLiteral("d.id = :id"));
        break;
    case TObjectType::otAgendaItem:
        Query(QStringLiteral("select clientid, meetingid from agendaitem where id = :id"), {AID},
              [&](const TSQLiteRow& r) {
                  names.append(PageTextFilename(GetAgendaItemFilename(r.Text(0), r.Text(1), AID)));
              });
        itemDocuments(documents, QStringLiteral("d.agendaitemid = :id"));
        break;
    case TObjectType::otMeeting:
        // Sorting on isprotected puts rows with the lower value first, for example 0 before 1.
        Query(QStringLiteral("select id, clientid from documentmeeting where meetingid = :id order by isprotected"),
              {AID}, [&](const TSQLiteRow& r) {
                  names.append(PageTextFilename(GetMeetingDocumentFilename(r.Text(1), AID, r.Text(0))));
              });
        itemDocuments(QStringLiteral("agendaitem a join documentagendaitem d on d.agendaitemid = a.id"),
                      QStringLiteral("a.meetingid = :id"));
        break;
    // A meeting's own file gets no page text name here, only its documents do.
    default:
        break;
    }
    return names;
}

// Lists every .pt file under the instance folder and its subfolders as a path relative to that
// folder. Slashes become backslashes so the results match the stored names built by the path
// helpers. Example: a file found at "<instance>/c1/m2/x.pt" gives "c1\m2\x.pt".
QSet<QString> TDBData::PageTextFiles() {
    QSet<QString> names;
    const QDir dir(GetInstanceDir());
    QDirIterator files(dir.path(), {QStringLiteral("*.pt")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        names.insert(dir.relativeFilePath(files.next()).replace(QLatin1Char('/'), QLatin1Char('\\')));
    return names;
}
