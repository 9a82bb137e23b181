#pragma once
// Server records with the usual defaults, for tests that store data as a synchronisation would.

#include "uDataObjects.h"

namespace TestRecords {

TMeeting Meeting(const QString& AID, const QString& AName, TDateTime ADate,
                 const QString& ACommitteeID = QStringLiteral("1"), TSyncState ASyncState = TSyncState::ssSuccessful);
TAgendaItem AgendaItem(const QString& AID, const QString& AMeetingID, const QString& AName, const QString& ANumbering);
TWebFolder WebFolder(const QString& AID, const QString& AName, const QString& AParentID, bool AProtected = false);
TWebDocument WebDocument(const QString& AID, const QString& AName, const QString& AFolderID,
                         TDateTime ADate = TDateTime::EncodeDate(2024, 4, 1));

} // namespace TestRecords
