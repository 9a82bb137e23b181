#pragma once
// The values of the meeting filter dialog as texts: the stored committee list and the meeting-state
// choices. Thread: any. Errors: none.

#include "uConsts.h"

#include <QString>
#include <QStringList>

namespace FilterMeetingsValues {

// The stored list of chosen committees: "," + "\"ID\"" for each, appended; "[Alle]" when none is chosen.
QString CommitteeIDListText(const QStringList& ACheckedIDs);
// Whether the committee is chosen in a stored list ("[Alle]" chooses every committee).
bool IsCommitteeChecked(const QString& ACommitteeIDList, const QString& ACommitteeID);

// The choices of the state combo box in order: "[Alle]", then the captions of msEinladung,
// msNiederschrift and msAbgeschlossen.
QStringList MeetingStateChoices();
// The choice shown for a stored state (msAlle: "[Alle]").
int MeetingStateChoiceIndex(TMeetingState AState);
// The state of a choice; no choice (-1) or "[Alle]" is msAlle.
TMeetingState MeetingStateOfChoice(int AIndex);

} // namespace FilterMeetingsValues
