/*
 * Builds the list lines (TListViewLine) for each kind of object the lists show: meetings, agenda
 * items, documents, folders, notes, document links, unread changes, person groups and persons.
 * Every builder goes through DataLine, which sets the icon, text, detail and an identity made of
 * the object and, where there is one, its parent object. Compact lines keep the text short, mostly
 * leave the detail empty and get marker icons from SetMarkers, which queries BaseSystem for notes,
 * PDF versions and linked documents. Non-compact document lines look up their meeting or agenda
 * item, and a lookup that throws EObject_NotFoundByID_Error still yields a line with a shorter
 * detail instead of failing. Search snippets are added afterwards by AddSnippet.
 */
#include "uListViewLines.h"

#include "uBaseSystem.h"
#include "uSupport.h"
#include "uUserFolderLists.h"

namespace ListLines {

namespace {

// The second ID DataLine gives to lines that name no parent object, paired with otNONE as the
// second type.
const QString NoID = QStringLiteral("-1");

// Fills only image, text, detail and identity; Purpose, Compact and the marker images keep their
// TListViewLine defaults, so callers set those afterwards where needed.
TListViewLine DataLine(int AImage, const QString& AText, const QString& ADetail, TObjectType AType, const QString& AID,
                       const QString& AID2 = NoID, TObjectType AType2 = TObjectType::otNONE) {
    TListViewLine l;
    l.ImageIndex = AImage;
    l.Text = AText;
    l.Detail = ADetail;
    // The second ID and type name the parent object (the meeting of a meeting document, the agenda
    // item of an agenda-item document, the object of a note or folder).
    l.Identity = TBaseObject{AID, AType, AID2, AType2};
    return l;
}

// Line breaks in names and note texts become spaces, so the text part of a non-compact line stays
// on one line.
QString OneLine(const QString& AText) { return ReplaceLineBreaks(AText, QStringLiteral(" ")); }

// "Sitzung <committee> vom <date>" of a meeting that may have vanished (nullptr).
QString MeetingText(const TMeeting* AMeeting) {
    // With nullptr both placeholders are empty and the result is "Sitzung  vom ", so a document
    // whose meeting is gone still gets a detail.
    return QStringLiteral("Sitzung %1 vom %2")
        .arg(AMeeting ? AMeeting->FCommitteeName : QString(), AMeeting ? DateText(AMeeting->FMeetingDate) : QString());
}

QString AgendaItemDetail(const TAgendaItem& AItem) {
    // Uses the non-compact number form, so in gimBothID the number and global ID are joined by ",
    // " on the same line.
    return QStringLiteral("Sitzung %1 vom %2, TOP %3 %4")
        .arg(AItem.FCommitteeName, DateText(AItem.FMeetingdate),
             NumberText(AItem, BaseSystem().Settings().GlobalIDMode, false), AItem.VisibilityAsText());
}

} // namespace

QString DateText(TDateTime AValue) { return FormatDateText(AValue); }

// Worked example with numbering "3" and global ID "G7": gimBothID gives "3\nG7" when compact and
// "3, G7" otherwise; with an empty global ID it gives "3". gimOnlyGlobalID returns the global ID
// even when it is empty.
QString NumberText(const TAgendaItem& AItem, TGlobalIDMode AMode, bool ACompact) {
    switch (AMode) {
    case TGlobalIDMode::gimOnlyGlobalID:
        return AItem.FGlobalid;
    case TGlobalIDMode::gimBothID:
        if (AItem.FGlobalid.isEmpty())
            return AItem.FNumbering;
        return AItem.FNumbering + (ACompact ? QStringLiteral("\n") : QStringLiteral(", ")) + AItem.FGlobalid;
    case TGlobalIDMode::gimDefaultOnlyTopID:
        // The default mode leaves the switch and returns the numbering alone, as any value not
        // listed does.
        break;
    }
    return AItem.FNumbering;
}

QString CountText(int ACount, const QString& ASingular, const QString& APlural) {
    // Zero and negative counts both give "Leer" instead of "0 Dokumente"; 1 gives "1 Dokument", 4
    // gives "4 Dokumente".
    if (ACount <= 0)
        return QStringLiteral("Leer");
    if (ACount == 1)
        return QStringLiteral("1 ") + ASingular;
    return QStringLiteral("%1 %2").arg(ACount).arg(APlural);
}

TListViewLine Header(const QString& AText) {
    // A header line has only a purpose and text: no icon and a default identity.
    TListViewLine l;
    l.Purpose = TListItemPurpose::Header;
    l.Text = AText;
    return l;
}

TListViewLine Meeting(const TMeeting& AMeeting, bool ACompact) {
    const QString date = DateText(AMeeting.FMeetingDate);
    TListViewLine l;
    // Compact lines put name and date into the text, leave the detail empty and show markers;
    // otherwise the name is the text and date, time and state form the detail.
    if (ACompact) {
        l = DataLine(ListIcons::Meeting, date.isEmpty() ? AMeeting.FName : AMeeting.FName + QStringLiteral(", ") + date,
                     QString(), TObjectType::otMeeting, AMeeting.FID);
        SetMarkers(l, AMeeting.FID, TObjectType::otMeeting);
    } else {
        // A missing date or start time leaves its part out instead of printing " Uhr" alone.
        const QString time = FormatTimeText(false, AMeeting.FAbsolutestarttime);
        QString when = date;
        if (!time.isEmpty())
            when += (when.isEmpty() ? QString() : QStringLiteral(" ")) + time + QStringLiteral(" Uhr");
        QString detail = when.isEmpty() ? AMeeting.MeetingStateAsText()
                                        : when + QStringLiteral(", ") + AMeeting.MeetingStateAsText();
        // Every sync state except ssSuccessful is appended between "<<" and ">>".
        if (AMeeting.FSyncState != TSyncState::ssSuccessful)
            detail += QStringLiteral(" << ") + AMeeting.MeetingSyncStateAsText() + QStringLiteral(" >>");
        l = DataLine(ListIcons::Meeting, AMeeting.FName, detail, TObjectType::otMeeting, AMeeting.FID);
    }
    l.Compact = ACompact;
    return l;
}

TListViewLine AgendaItem(const TAgendaItem& AItem, bool ACompact) {
    TListViewLine l;
    if (ACompact) {
        // Compact agenda-item lines have no icon (-1), and the compact number form puts number and
        // global ID on separate lines of the detail in gimBothID.
        l = DataLine(-1, AItem.FName, NumberText(AItem, BaseSystem().Settings().GlobalIDMode, true),
                     TObjectType::otAgendaItem, AItem.FID);
        SetMarkers(l, AItem.FID, TObjectType::otAgendaItem);
    } else {
        l = DataLine(ListIcons::AgendaItem, OneLine(AItem.FName), AgendaItemDetail(AItem), TObjectType::otAgendaItem,
                     AItem.FID);
    }
    l.Compact = ACompact;
    return l;
}

TListViewLine WebDocument(const TWebDocument& ADoc) {
    // The document date is always shown, even when DateText returns an empty string; the
    // description is appended only when present.
    QString detail = QStringLiteral("Dokument-Datum: %1").arg(DateText(ADoc.FDocumentdate));
    if (!ADoc.FDescription.isEmpty())
        detail += QStringLiteral(", Beschreibung: ") + ADoc.FDescription;
    return DataLine(ListIcons::Document, ADoc.FName, detail, TObjectType::otWebDocument, ADoc.FID);
}

TListViewLine MeetingDocument(const TMeetingDocument& ADoc, const TMeeting* AMeeting) {
    return DataLine(ListIcons::Document, ADoc.FName, MeetingText(AMeeting), TObjectType::otMeetingDocument, ADoc.FID,
                    ADoc.FMeetingID, TObjectType::otMeeting);
}

// Only non-compact lines look up the meeting; a missing meeting falls back to the pointer overload
// with nullptr, and the cast picks that overload.
TListViewLine MeetingDocument(const TMeetingDocument& ADoc, bool ACompact) {
    if (!ACompact) {
        try {
            // The meeting is a local copy; the pointer overload reads it during the call only, and
            // the returned line holds just the strings built from it.
            const TMeeting m = BaseSystem().GetMeetingById(ADoc.FMeetingID);
            return MeetingDocument(ADoc, &m);
        } catch (const EObject_NotFoundByID_Error&) {
            return MeetingDocument(ADoc, static_cast<const TMeeting*>(nullptr));
        }
    }
    TListViewLine l = DataLine(ListIcons::Document, ADoc.FName, QString(), TObjectType::otMeetingDocument, ADoc.FID,
                               ADoc.FMeetingID, TObjectType::otMeeting);
    // Markers are looked up for the document itself, not for its meeting.
    SetMarkers(l, ADoc.FID, TObjectType::otMeetingDocument);
    l.Compact = true;
    return l;
}

TListViewLine AgendaItemDocument(const TAgendaItemDocument& ADoc, const TAgendaItem* AItem) {
    return DataLine(ListIcons::Document, ADoc.FName, AItem ? AgendaItemDetail(*AItem) : QString(),
                    TObjectType::otAgendaItemDocument, ADoc.FID, ADoc.FAgendaitemid, TObjectType::otAgendaItem);
}

// Mirrors the meeting-document pair: non-compact lines look up the agenda item, and a missing one
// leaves the detail empty.
TListViewLine AgendaItemDocument(const TAgendaItemDocument& ADoc, bool ACompact) {
    if (!ACompact) {
        try {
            const TAgendaItem item = BaseSystem().GetAgendaItemById(ADoc.FAgendaitemid);
            return AgendaItemDocument(ADoc, &item);
        } catch (const EObject_NotFoundByID_Error&) {
            return AgendaItemDocument(ADoc, static_cast<const TAgendaItem*>(nullptr));
        }
    }
    TListViewLine l = DataLine(ListIcons::Document, ADoc.FName, QString(), TObjectType::otAgendaItemDocument, ADoc.FID,
                               ADoc.FAgendaitemid, TObjectType::otAgendaItem);
    SetMarkers(l, ADoc.FID, TObjectType::otAgendaItemDocument);
    l.Compact = true;
    return l;
}

// The parent ID and type come from the caller and go into the identity unchanged; compact lines
// get markers but no detail.
TListViewLine UserDocument(const TUserDocument& ADoc, bool ACompact, const QString& AParentID,
                           TObjectType AParentType) {
    QString detail;
    if (!ACompact) {
        detail = QStringLiteral("Erstellt: %1").arg(FormatDateTimeText(false, ADoc.FCreationDatetime));
        if (!ADoc.FDescription.isEmpty())
            detail += QStringLiteral(", Beschreibung: ") + ADoc.FDescription;
    }
    TListViewLine l = DataLine(ListIcons::UserDocument, ADoc.FName, detail, TObjectType::otUserDocument, ADoc.FID,
                               AParentID, AParentType);
    if (ACompact)
        SetMarkers(l, ADoc.FID, TObjectType::otUserDocument);
    l.Compact = ACompact;
    return l;
}

TListViewLine UserFolder(const TUserFolder& AFolder) {
    TUserDocumentList docs;
    // Counts the documents the folder holds for its object; the count is only used for the detail
    // text.
    UserFolderLists::GetUserDocumentListOfFolder(BaseSystem(), docs, AFolder.FID, AFolder.FObjectID,
                                                 AFolder.FObjectType);
    int icon = ListIcons::UserFolder;
    switch (UserFolderLists::UserDocumentSourceOf(AFolder.FID)) {
    case UserFolderLists::TUserDocumentSource::udsInNotes:
        icon = ListIcons::Note;
        break;
    case UserFolderLists::TUserDocumentSource::udsByMeeting:
        icon = ListIcons::Meeting;
        break;
    // Only folders whose object is a postbox get their own icon; folders of other objects keep the
    // plain folder icon.
    case UserFolderLists::TUserDocumentSource::udsByFolder:
        if (AFolder.FObjectType == TObjectType::otPostbox)
            icon = ListIcons::Postbox;
        break;
    default:
        break;
    }
    return DataLine(icon, AFolder.FName,
                    CountText(static_cast<int>(docs.size()), QStringLiteral("Dokument"), QStringLiteral("Dokumente")),
                    TObjectType::otUserFolder, AFolder.FID, AFolder.FObjectID, AFolder.FObjectType);
}

TListViewLine Note(const TNote& ANote, bool ACompact) {
    // Both variants use the same times text; FormatDateTimeText receives !ACompact, so compact and
    // non-compact lines format the times differently.
    const QString times = QStringLiteral("Notiz erstellt: %1, geändert: %2")
                              .arg(FormatDateTimeText(!ACompact, ANote.FCreationDateTime),
                                   FormatDateTimeText(!ACompact, ANote.FLastChangeDateTime));
    TListViewLine l;
    // Compact note lines show the times as text and no detail; non-compact ones show "<object
    // caption>: <note text>" with the times as detail. Notes never get markers.
    if (ACompact)
        l = DataLine(ListIcons::Note, times, QString(), TObjectType::otNote, ANote.FID, ANote.FObjectID,
                     ANote.FObjectType);
    else
        l = DataLine(ListIcons::Note,
                     QStringLiteral("%1: %2").arg(ObjectTypeCaption(ANote.FObjectType), OneLine(ANote.FNote)), times,
                     TObjectType::otNote, ANote.FID, ANote.FObjectID, ANote.FObjectType);
    l.Compact = ACompact;
    return l;
}

TListViewLine UserDocumentLink(const TUserDocumentLink& ALink, bool ACompact) {
    TBaseSystem& core = BaseSystem();
    const QString caption = ObjectTypeCaption(ALink.FObjectType);
    TListViewLine l;
    // Each known linked type is drawn by its own builder; other types show the object ID as text
    // with the type caption as detail, and a lookup that finds nothing gives the not-found line.
    try {
        switch (ALink.FObjectType) {
        case TObjectType::otMeeting:
            l = Meeting(core.GetMeetingById(ALink.FObjectID), ACompact);
            break;
        case TObjectType::otAgendaItem:
            l = AgendaItem(core.GetAgendaItemById(ALink.FObjectID), ACompact);
            break;
        case TObjectType::otWebDocument:
            l = WebDocument(core.GetWebDocumentById(ALink.FObjectID));
            break;
        case TObjectType::otMeetingDocument:
            l = MeetingDocument(core.GetMeetingDocumentById(ALink.FObjectID), ACompact);
            break;
        case TObjectType::otAgendaItemDocument:
            l = AgendaItemDocument(core.GetAgendaItemDocumentById(ALink.FObjectID), ACompact);
            break;
        case TObjectType::otNote:
            l = Note(core.GetNoteById(ALink.FObjectID), ACompact);
            break;
        default:
            l = DataLine(-1, ALink.FObjectID, caption, TObjectType::otNONE, QString());
            break;
        }
    } catch (const EObject_NotFoundByID_Error&) {
        l = DataLine(ListIcons::NotFound, QStringLiteral("Verlinktes Objekt nicht gefunden"), caption,
                     TObjectType::otNONE, QString());
    }
    // Whatever builder ran, the identity is replaced so the line stands for the link (document ID,
    // otUserDocumentLink) with the linked object as its second part, not for the object itself.
    l.Identity = TBaseObject{ALink.FDocumentID, TObjectType::otUserDocumentLink, ALink.FObjectID, ALink.FObjectType};
    return l;
}

TListViewLine UnreadItem(const TUnreadItem& AItem) {
    // The detail reads "<caption>, <operation> am <date and time> Uhr"; agenda items also get
    // their meeting appended.
    QString detail =
        QStringLiteral("%1, %2 am %3 Uhr")
            .arg(ObjectTypeCaption(AItem.FObjectType), AItem.FOp, FormatDateTimeText(true, AItem.FOpDateTime));
    if (AItem.FObjectType == TObjectType::otAgendaItem) {
        try {
            const TAgendaItem item = BaseSystem().GetAgendaItemById(AItem.FID);
            detail =
                QStringLiteral("%1, Sitzung %2 vom %3").arg(detail, item.FCommitteeName, DateText(item.FMeetingdate));
        } catch (const EObject_NotFoundByID_Error&) {
            // The agenda item went away since it was marked; the line still names the change.
        }
    }
    // Every type other than an agenda item gets the meeting icon.
    const int icon = AItem.FObjectType == TObjectType::otAgendaItem ? ListIcons::AgendaItem : ListIcons::Meeting;
    return DataLine(icon, AItem.FName, detail, AItem.FObjectType, AItem.FID);
}

TListViewLine WebFolder(const TWebFolder& AFolder, int ALevel) {
    TWebDocumentList docs;
    // The standard all-documents folder counts every web document; other folders count only their
    // own.
    if (AFolder.FID == StandardFolders::AllWebDocuments)
        BaseSystem().GetWebDocumentList(docs);
    else
        BaseSystem().GetWebDocumentListByWebFolderID(docs, AFolder.FID);
    // Two spaces per level, negative levels treated as 0, put before both text and detail so they
    // stay aligned: level 2 gives four spaces.
    const QString indent(qsizetype{2} * qMax(0, ALevel), QLatin1Char(' '));
    return DataLine(
        AFolder.FIsProtected ? ListIcons::WebFolderProtected : ListIcons::WebFolder, indent + AFolder.FName,
        indent + CountText(static_cast<int>(docs.size()), QStringLiteral("Dokument"), QStringLiteral("Dokumente")),
        TObjectType::otWebFolder, AFolder.FID);
}

namespace {
// Shared by committees, functions and parties; the detail is the person count, "Leer" for none.
TListViewLine PersonGroup(int AIcon, const QString& AName, TObjectType AType, const QString& AID, int APersons) {
    return DataLine(AIcon, AName, CountText(APersons, QStringLiteral("Person"), QStringLiteral("Personen")), AType,
                    AID);
}
} // namespace

TListViewLine Committee(const TCommittee& ACommittee) {
    TPersonList persons;
    BaseSystem().GetPersonListByCommitteeID(persons, ACommittee.FID);
    return PersonGroup(ListIcons::Committee, ACommittee.FName, TObjectType::otCommittee, ACommittee.FID,
                       static_cast<int>(persons.size()));
}

TListViewLine Function(const TFunction& AFunction) {
    TPersonList persons;
    BaseSystem().GetPersonListByFunctionID(persons, AFunction.FID);
    return PersonGroup(ListIcons::Function, AFunction.FName, TObjectType::otFunction, AFunction.FID,
                       static_cast<int>(persons.size()));
}

TListViewLine Party(const TParty& AParty) {
    TPersonList persons;
    BaseSystem().GetPersonListByPartyID(persons, AParty.FID);
    return PersonGroup(ListIcons::Party, AParty.FName, TObjectType::otParty, AParty.FID,
                       static_cast<int>(persons.size()));
}

TListViewLine Person(const TPerson& APerson) {
    return DataLine(ListIcons::Person, APerson.FDisplayName, QString(), TObjectType::otPerson, APerson.FID);
}

// Image2Index shows notes and PDF versions, Image3Index linked documents; each call runs three
// list queries, and one more for agenda items and meetings with no linked user documents.
void SetMarkers(TListViewLine& ALine, const QString& AObjectID, TObjectType AObjectType) {
    TBaseSystem& core = BaseSystem();
    TNoteList notes;
    TPDFVersionList versions;
    TUserDocumentList linked;
    core.GetNoteListByObject(notes, AObjectID, AObjectType);
    core.GetPDFVersionList(versions, AObjectID, AObjectType);
    core.GetUserDocumentListByObject(linked, AObjectID, AObjectType);
    // Both present gives the combined icon; -1 clears a marker left by an earlier value of the
    // line.
    if (!notes.isEmpty() && !versions.isEmpty())
        ALine.Image2Index = ListIcons::NotesAndVersions;
    else if (!versions.isEmpty())
        ALine.Image2Index = ListIcons::Versions;
    else if (!notes.isEmpty())
        ALine.Image2Index = ListIcons::Note;
    else
        ALine.Image2Index = -1;

    bool documents = !linked.isEmpty();
    // Agenda items and meetings also count their own attached documents when no user document is
    // linked to them.
    if (!documents && AObjectType == TObjectType::otAgendaItem) {
        TAgendaItemDocumentList own;
        core.GetAgendaItemDocumentListByAgendaItemId(own, AObjectID);
        documents = !own.isEmpty();
    } else if (!documents && AObjectType == TObjectType::otMeeting) {
        TMeetingDocumentList own;
        core.GetMeetingDocumentListByMeetingId(own, AObjectID);
        documents = !own.isEmpty();
    }
    ALine.Image3Index = documents ? ListIcons::LinkedDocuments : -1;
}

bool MayHaveSnippet(TObjectType AType) {
    // True only for the six types listed; notes, folders, persons and every other type give false.
    switch (AType) {
    case TObjectType::otMeeting:
    case TObjectType::otAgendaItem:
    case TObjectType::otWebDocument:
    case TObjectType::otMeetingDocument:
    case TObjectType::otAgendaItemDocument:
    case TObjectType::otUserDocument:
        return true;
    default:
        return false;
    }
}

void AddSnippet(TListViewLine& ALine, const TSnippet& ASnippet) {
    const QString text = ASnippet.PageText() + QStringLiteral(": ") + ASnippet.Marked();
    // Each snippet becomes its own line of the detail as "<page text>: <marked text>"; an empty
    // detail becomes just the snippet, and repeated calls stack lines.
    ALine.Detail = ALine.Detail.isEmpty() ? text : ALine.Detail + u'\n' + text;
}

} // namespace ListLines
