/*
 * Display-free rules for the personal category and document lists. FolderListEntries builds the
 * folder list line by line from the user's folders and the meetings, adding synthetic standard and
 * meeting categories. UserDocumentSourceOf maps a category ID to a source, and
 * GetUserDocumentListOfFolder then fetches that source from the core. The rest are small helpers:
 * whether a folder line can be edited, sort order, name normalisation, the selection after a link
 * removal, dropped files and a photo file name.
 */
#include "uUserFolderLists.h"

#include "uMeetingListGroups.h"
#include "uSupport.h"

#include <QUrl>

#include <algorithm>

namespace UserFolderLists {

QList<TUserFolder> StandardFolders(TDateTime ANow) {
    // "-1" as the object ID marks categories that are not bound to any object.
    const QString none = QStringLiteral("-1");
    return {
        TUserFolder::Create(VirtualFolders::AllDocuments, QStringLiteral("Alle Dokumente"), none, TObjectType::otNONE,
                            ANow, ANow, false),
        TUserFolder::Create(VirtualFolders::WithoutCategory, QStringLiteral("Dokumente ohne Kategorie"), none,
                            TObjectType::otNONE, ANow, ANow, false),
        TUserFolder::Create(VirtualFolders::InMeetingsPrefix, QStringLiteral("Dokumente in Sitzungen"), none,
                            TObjectType::otMeeting, ANow, ANow, false),
        TUserFolder::Create(VirtualFolders::InNotes, QStringLiteral("Dokumente in Notizen"), none, TObjectType::otNote,
                            ANow, ANow, false),
    };
}

TUserFolder MeetingFolder(const TMeeting& AMeeting, TDateTime ANow) {
    return TUserFolder::Create(VirtualFolders::InMeetingsPrefix + AMeeting.FID,
                               QStringLiteral("%1, %2").arg(AMeeting.FName, FormatDateText(AMeeting.FMeetingDate)),
                               AMeeting.FID, TObjectType::otMeeting, ANow, ANow, false);
}

QList<TUserFolderListEntry> FolderListEntries(TUserFolderList AFolders, const TMeetingList& AMeetings,
                                              bool AFilterEnabled, bool AShowUserFoldersOnly, TDateTime ANow) {
    QList<TUserFolderListEntry> entries;
    // Header lines carry only text and category lines only a folder, so the frames can tell the
    // two apart by the Header flag.
    const auto header = [&entries](const QString& AText) { entries.append({true, AText, {}}); };
    const auto line = [&entries](const TUserFolder& AFolder) { entries.append({false, QString(), AFolder}); };

    if (!AShowUserFoldersOnly) {
        const QList<TUserFolder> standard = StandardFolders(ANow);
        header(QStringLiteral("Standard-Kategorien (%1)").arg(standard.size()));
        for (const TUserFolder& f : standard)
            line(f);
    }
    // Taken before the postbox is removed: if the postbox is the only folder, the list still shows
    // "Eigene Kategorien (0)" rather than "Keine Kategorien".
    const bool hadFolders = !AFolders.isEmpty();
    // At most one postbox; it never counts as an own category.
    const auto postbox = std::find_if(AFolders.begin(), AFolders.end(),
                                      [](const TUserFolder& f) { return f.FObjectType == TObjectType::otPostbox; });
    if (postbox != AFolders.end()) {
        if (!AShowUserFoldersOnly) {
            header(QStringLiteral("Postfach"));
            line(*postbox);
        }
        // The postbox is erased even when it is hidden, so with AShowUserFoldersOnly it never
        // appears among the own categories.
        AFolders.erase(postbox);
    }
    if (hadFolders) {
        header(QStringLiteral("Eigene Kategorien (%1)").arg(AFolders.size()));
        // A stable sort keeps the store's order among names that are equal when case is ignored.
        std::stable_sort(AFolders.begin(), AFolders.end(), [](const TUserFolder& a, const TUserFolder& b) {
            return a.FName.compare(b.FName, Qt::CaseInsensitive) < 0;
        });
        for (const TUserFolder& f : std::as_const(AFolders))
            line(f);
    } else if (AShowUserFoldersOnly) {
        header(QStringLiteral("Keine Kategorien"));
    }
    // The meeting section is left out entirely when there are no meetings; the suffix marks
    // whether the meeting filter is on.
    if (!AShowUserFoldersOnly && !AMeetings.isEmpty()) {
        header(QStringLiteral("Dokumente nach Sitzungen (%1)%2")
                   .arg(AMeetings.size())
                   .arg(MeetingFilterSuffix(AFilterEnabled)));
        for (const TMeeting& m : AMeetings)
            line(MeetingFolder(m, ANow));
    }
    return entries;
}

bool FolderEditable(const TBaseObject& AFolderLine) {
    // The "-1" ID, virtual category IDs and the postbox all stay read-only.
    return AFolderLine.ObjectType == TObjectType::otUserFolder && AFolderLine.ObjectID != QLatin1String("-1") &&
           !TBaseSystem::IsVirtualUserFolder(AFolderLine.ObjectID) && AFolderLine.ObjectType2 != TObjectType::otPostbox;
}

TUserDocumentSource UserDocumentSourceOf(const QString& AFolderID) {
    // Exact IDs are checked before the prefix. The standard "Dokumente in Sitzungen" entry uses
    // the bare prefix as its ID, so it also maps to udsByMeeting, with object ID "-1".
    if (AFolderID == VirtualFolders::AllDocuments)
        return TUserDocumentSource::udsAll;
    if (AFolderID == VirtualFolders::WithoutCategory)
        return TUserDocumentSource::udsWithoutFolder;
    if (AFolderID == VirtualFolders::InNotes)
        return TUserDocumentSource::udsInNotes;
    if (AFolderID.startsWith(VirtualFolders::InMeetingsPrefix))
        return TUserDocumentSource::udsByMeeting;
    // Every other ID, real user folders and the postbox included, reads by folder ID.
    return TUserDocumentSource::udsByFolder;
}

void GetUserDocumentListOfFolder(TBaseSystem& ACore, TUserDocumentList& AList, const QString& AFolderID,
                                 const QString& AFolderObjectID, TObjectType AFolderObjectType) {
    switch (UserDocumentSourceOf(AFolderID)) {
    case TUserDocumentSource::udsAll:
        ACore.GetUserDocumentList(AList);
        break;
    case TUserDocumentSource::udsWithoutFolder:
        ACore.GetUserDocumentListWithoutFolder(AList);
        break;
    case TUserDocumentSource::udsInNotes:
        ACore.GetUserDocumentListByObject(AList, QStringLiteral("-1"), TObjectType::otNote);
        break;
    case TUserDocumentSource::udsByMeeting:
        // "-1" for the standard category: every meeting-related document.
        ACore.GetUserDocumentListByMeetingAndSubObjects(AList, AFolderObjectID);
        break;
    case TUserDocumentSource::udsByFolder:
        ACore.GetUserDocumentListByUserFolderID(AList, AFolderID, AFolderObjectType);
        break;
    }
}

bool SortsByName(TObjectType AFolderObjectType) { return AFolderObjectType != TObjectType::otPostbox; }

QString NormalizedName(const QString& AText) {
    QString name = AText;
    // Example: "Neue\r\nKategorie " becomes "Neue  Kategorie"; inner blanks are kept and only the
    // ends are trimmed.
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return name.trimmed();
}

TLinkRemoval PlanLinkRemoval(const QList<bool>& ASubLines, int ARow) {
    TLinkRemoval plan;
    // An out-of-range row leaves both rows at -1.
    if (ARow < 0 || ARow >= ASubLines.size())
        return plan;
    // Example: ASubLines = [false, true, true] and ARow 2 give OwnerRow 0 and SelectRow 1; ARow 0
    // gives -1 for both.
    for (int r = ARow - 1; r >= 0; --r)
        if (!ASubLines[r]) {
            plan.OwnerRow = r;
            break;
        }
    plan.SelectRow = ARow > 0 ? ARow - 1 : -1;
    return plan;
}

QStringList DroppedFiles(const QMimeData* AMimeData) {
    QStringList files;
    if (!AMimeData || !AMimeData->hasUrls())
        return files;
    // URLs that are not local files are skipped silently, so a drag of only web links yields an
    // empty list.
    for (const QUrl& url : AMimeData->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

QString PhotoFileName(TDateTime ANow) {
    // The timestamp goes down to the second; GetUniqueFileName keeps a second photo within the
    // same second from reusing the name.
    return GetUniqueFileName(
        GetTempDir() +
        QStringLiteral("Photo_%1.pdf").arg(ANow.ToQDateTime().toString(QStringLiteral("dd.MM.yyyy_HH.mm.ss"))));
}

} // namespace UserFolderLists
