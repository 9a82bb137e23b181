/*
 * Builds server records with fixed defaults: client "1", fixed dates and, for agenda items, the
 * committee "Rat". Folders and documents go through the types' own Create functions, and the other
 * two are filled field by field.
 */
#include "uTestRecords.h"

namespace TestRecords {

TMeeting Meeting(const QString& AID, const QString& AName, TDateTime ADate, const QString& ACommitteeID,
                 TSyncState ASyncState) {
    TMeeting m;
    m.FID = AID;
    m.FName = AName;
    // Every record built here belongs to client "1".
    m.FClientID = QStringLiteral("1");
    m.FMeetingDate = ADate;
    // Start time is always 18:30, and the meeting is in the invitation state.
    m.FAbsolutestarttime = TDateTime::EncodeTime(18, 30, 0);
    m.FMeetingstate = TMeetingState::msEinladung;
    m.FCommitteeID = ACommitteeID;
    m.FCommitteeName = QStringLiteral("Gremium %1").arg(ACommitteeID);
    m.FSyncState = ASyncState;
    // The last sync and snapshot times are set to the meeting date.
    m.FLastSync = ADate;
    m.FSnapdatetime = ADate;
    return m;
}

TAgendaItem AgendaItem(const QString& AID, const QString& AMeetingID, const QString& AName, const QString& ANumbering) {
    TAgendaItem a;
    a.FID = AID;
    a.FName = AName;
    a.FClientID = QStringLiteral("1");
    a.FMeetingID = AMeetingID;
    a.FNumbering = ANumbering;
    a.FCommitteeName = QStringLiteral("Rat");
    a.FCommitteeID = QStringLiteral("1");
    a.FMeetingdate = TDateTime::EncodeDate(2024, 5, 10);
    // Global ID is derived from the ID, e.g. "A7" gives "G-A7".
    a.FGlobalid = QStringLiteral("G-") + AID;
    a.FSyncState = TSyncState::ssSuccessful;
    return a;
}

TWebFolder WebFolder(const QString& AID, const QString& AName, const QString& AParentID, bool AProtected) {
    return TWebFolder::Create(AID, AName, QStringLiteral("1"), AParentID, AProtected,
                              TDateTime::EncodeDate(2024, 5, 1));
}

TWebDocument WebDocument(const QString& AID, const QString& AName, const QString& AFolderID, TDateTime ADate) {
    // ADate is passed three times; ".pdf" and "w" + ID are fixed, e.g. ID "5" gives "w5".
    return TWebDocument::Create(AID, AName, QStringLiteral("1"), ADate, QStringLiteral(".pdf"),
                                QStringLiteral("w") + AID, ADate, ADate, QString(), AFolderID);
}

} // namespace TestRecords
