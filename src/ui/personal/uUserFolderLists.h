#pragma once
// The display-free rules of the personal folder and document lists: the standard and meeting categories,
// the order of the folder list, where the documents of a category come from, names the user types, and
// where the selection goes when a link line is removed. The frames only turn these into lines.
//
// Thread: user-interface thread (the core's). Errors: core errors pass on.

#include "uBaseSystem.h"
#include "uDataObjects.h"

#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>

// One line of the folder list: a header or a category.
struct TUserFolderListEntry {
    bool Header = false;
    QString Text; // header text
    TUserFolder Folder;
};

namespace UserFolderLists {

// The four standard categories in list order ("Alle Dokumente", "Dokumente ohne Kategorie", "Dokumente in
// Sitzungen", "Dokumente in Notizen"), stamped ANow, for display only.
QList<TUserFolder> StandardFolders(TDateTime ANow);
// The category of one meeting: the meeting prefix + meeting ID, "<name>, <dd.mm.yyyy>", bound to the meeting.
TUserFolder MeetingFolder(const TMeeting& AMeeting, TDateTime ANow);

// The lines of the folder list in order: standard categories, the first postbox, the user's own categories
// sorted by name (case-insensitive), the meeting categories in the order given. With AShowUserFoldersOnly
// only the own categories ("Keine Kategorien" when there are none at all).
QList<TUserFolderListEntry> FolderListEntries(TUserFolderList AFolders, const TMeetingList& AMeetings,
                                              bool AFilterEnabled, bool AShowUserFoldersOnly, TDateTime ANow);

// Whether a folder line may be renamed or deleted: not a virtual category, not the postbox.
bool FolderEditable(const TBaseObject& AFolderLine);

// Where the documents of a category come from.
enum class TUserDocumentSource { udsAll, udsWithoutFolder, udsInNotes, udsByMeeting, udsByFolder };
TUserDocumentSource UserDocumentSourceOf(const QString& AFolderID);
// The documents of a category (folder ID, its object ID and type), as the list shows them.
void GetUserDocumentListOfFolder(TBaseSystem& ACore, TUserDocumentList& AList, const QString& AFolderID,
                                 const QString& AFolderObjectID, TObjectType AFolderObjectType);
// The postbox keeps the store's order (newest change first); every other category is sorted by name.
bool SortsByName(TObjectType AFolderObjectType);

// A name as typed into an input box: line breaks and other control characters become spaces, the ends are
// trimmed. Empty when nothing but blanks remains (the caller refuses it).
QString NormalizedName(const QString& AText);

// Removing the link line ARow of an expandable list (ASubLines: per row whether it is a sub-line): the row of
// the document line it belongs to (nearest line above that is not a sub-line, -1 for none) and the row to
// select before the removal (the line above, -1 when the link is the first line).
struct TLinkRemoval {
    int OwnerRow = -1;
    int SelectRow = -1;
};
TLinkRemoval PlanLinkRemoval(const QList<bool>& ASubLines, int ARow);

// The local files a drag carries, in the order given (none: the drag is not accepted).
QStringList DroppedFiles(const QMimeData* AMimeData);

// The temporary file of a picture taken at ANow: GetTempDir() + "Photo_dd.mm.yyyy_hh.nn.ss.pdf", made unique.
QString PhotoFileName(TDateTime ANow);

} // namespace UserFolderLists
