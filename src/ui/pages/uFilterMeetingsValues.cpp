/*
 * Converts the meeting filter dialog's values to and from stored text: the committee choice
 * becomes a string of quoted IDs, and the meeting state becomes an index into a fixed list of four
 * choices.
 */
#include "uFilterMeetingsValues.h"

#include "uFilterSettings.h"

namespace FilterMeetingsValues {

namespace {
// The order here is the order of the combo box items. Index 0 must stay msAlle, because both
// lookups fall back to it.
constexpr TMeetingState ChoiceStates[] = {TMeetingState::msAlle, TMeetingState::msEinladung,
                                          TMeetingState::msNiederschrift, TMeetingState::msAbgeschlossen};
constexpr int ChoiceCount = static_cast<int>(std::size(ChoiceStates));
} // namespace

QString CommitteeIDListText(const QStringList& ACheckedIDs) {
    if (ACheckedIDs.isEmpty())
        return TFilterSettings::AllCommittees;
    QString text;
    for (const QString& id : ACheckedIDs)
        text += QStringLiteral(",\"") + id + QLatin1Char('"');
    return text;
}

// The quotes are part of the match, so ID 1 is not found in the list text ,"12".
bool IsCommitteeChecked(const QString& ACommitteeIDList, const QString& ACommitteeID) {
    return ACommitteeIDList == TFilterSettings::AllCommittees ||
           ACommitteeIDList.contains(QLatin1Char('"') + ACommitteeID + QLatin1Char('"'));
}

QStringList MeetingStateChoices() {
    QStringList choices;
    for (TMeetingState state : ChoiceStates)
        choices << MeetingStateCaption(state); // msAlle reads "[Alle]"
    return choices;
}

int MeetingStateChoiceIndex(TMeetingState AState) {
    for (int i = 0; i < ChoiceCount; ++i)
        if (ChoiceStates[i] == AState)
            return i;
    return 0;
}

TMeetingState MeetingStateOfChoice(int AIndex) {
    return (AIndex >= 0 && AIndex < ChoiceCount) ? ChoiceStates[AIndex] : TMeetingState::msAlle;
}

} // namespace FilterMeetingsValues
