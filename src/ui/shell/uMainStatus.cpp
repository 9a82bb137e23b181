/*
 * Holds the status bar's logic without any widgets: an icon state in which a shown warning or
 * error stays until a forced call removes it, the mapping from refresh types to list frame class
 * names, the routing of refreshes coming from other instances, a throttle for notifications, and
 * the status-bar texts.
 */
#include "uMainStatus.h"

bool TStatusIconState::KeepsWarningOrError(bool AForced) const {
    // A visible warning or error blocks every unforced change; forced calls always pass.
    return !AForced && FVisible && (FKind == TStatusIconKind::sikWarning || FKind == TStatusIconKind::sikError);
}

bool TStatusIconState::Show(TStatusIconKind AKind, bool AForced) {
    // Showing sikNone is a hide, so the same sticky rule applies to it.
    if (AKind == TStatusIconKind::sikNone)
        return Hide(AForced);
    if (KeepsWarningOrError(AForced))
        return false;
    // The result is true only when the visibility or the kind actually changed.
    const bool changed = !FVisible || FKind != AKind;
    FVisible = true;
    FKind = AKind;
    return changed;
}

bool TStatusIconState::Hide(bool AForced) {
    if (KeepsWarningOrError(AForced))
        return false;
    const bool changed = FVisible;
    FVisible = false;
    FKind = TStatusIconKind::sikNone;
    return changed;
}

int TStatusIconState::IconIndex() const {
    switch (FKind) {
    case TStatusIconKind::sikWarning:
        return 18;
    case TStatusIconKind::sikError:
        return 19;
    case TStatusIconKind::sikSynchronising:
        return 67;
    case TStatusIconKind::sikIndexing:
        return 14;
    case TStatusIconKind::sikNone:
        break;
    }
    // sikNone maps to -1, meaning no icon.
    return -1;
}

QString TStatusIconState::ClickMessage() const {
    if (FKind == TStatusIconKind::sikWarning)
        return Texts::WarnungenAufgetreten;
    if (FKind == TStatusIconKind::sikError)
        return Texts::FehlerAufgetreten;
    return QString();
}

QString TStatusIconState::Hint() const {
    switch (FKind) {
    case TStatusIconKind::sikWarning:
    case TStatusIconKind::sikError:
        return ClickMessage();
    case TStatusIconKind::sikSynchronising:
        return QStringLiteral("Synchronisierung läuft");
    case TStatusIconKind::sikIndexing:
        return QStringLiteral("Indizierung läuft");
    case TStatusIconKind::sikNone:
        break;
    }
    return QStringLiteral("Status");
}

void TStatusIconState::ApplyStatus(TStatusType AType, bool ASyncRunning, bool AWordRunning) {
    // Progress icons are applied unforced, so they never replace a warning or error; an error
    // status is then applied forced. Example: a warning is shown, synchronisation is running and
    // the type is stError: the sync icon is refused, then the error replaces the warning.
    if (ASyncRunning)
        Show(TStatusIconKind::sikSynchronising, false);
    else if (AWordRunning)
        Show(TStatusIconKind::sikIndexing, false);
    else
        Hide(false);
    if (AType == TStatusType::stError)
        Show(TStatusIconKind::sikError, true);
}

QStringList FrameClassesOfRefresh(TRefreshType AType) {
    switch (AType) {
    case TRefreshType::rtMeetingList:
        return {QStringLiteral("TMeetingListViewFrame"), QStringLiteral("TMeetingStartListViewFrame")};
    case TRefreshType::rtWebDocumentList:
        return {QStringLiteral("TWebDocumentListViewFrame")};
    case TRefreshType::rtUnreadItemList:
        return {QStringLiteral("TUnreadListViewFrame")};
    case TRefreshType::rtNoteList:
        return {QStringLiteral("TNoteListViewFrame")};
    case TRefreshType::rtUserFolderList:
        return {QStringLiteral("TUserFolderListViewFrame")};
    case TRefreshType::rtUserDocumentList:
        return {QStringLiteral("TUserDocumentListViewFrame")};
    case TRefreshType::rtMeetingDetails:
        return {QStringLiteral("TMeetingObjectsListViewFrame")};
    case TRefreshType::rtWebFolderList:
        return {QStringLiteral("TWebFolderListViewFrame")};
    case TRefreshType::rtAll:
    case TRefreshType::rtInstanceList:
    case TRefreshType::rtBackgroundImage:
    case TRefreshType::rtNavItems:
        break;
    }
    // Refresh types that name no list frame class give an empty list.
    return {};
}

std::optional<TRefreshType> RoutedRefresh(TRefreshType AType, const QString& AInstanceID,
                                          const QString& AActiveInstanceID) {
    // A refresh for the active instance passes unchanged; from another instance only rtAll and
    // rtInstanceList get through, both as rtInstanceList. Example: rtNoteList from another
    // instance yields nullopt.
    if (AInstanceID == AActiveInstanceID)
        return AType;
    if (AType == TRefreshType::rtAll || AType == TRefreshType::rtInstanceList)
        return TRefreshType::rtInstanceList;
    return std::nullopt;
}

bool TNotificationRule::TakeStatusNotification(qint64 AMsSinceEpoch) {
    // The first call always passes; later calls pass only once MinimumIntervalMs has elapsed, and
    // a refused call leaves the stored time unchanged.
    if (FLastStatusNotification && AMsSinceEpoch - *FLastStatusNotification < MinimumIntervalMs)
        return false;
    FLastStatusNotification = AMsSinceEpoch;
    return true;
}

QString StatusBarInstanceText(const TInstance& AInstance, const TClient& AClient, bool AOnlyOneInstanceAndClient) {
    // With a single instance and client the client name is left out; otherwise the text is
    // "instance:client".
    if (AOnlyOneInstanceAndClient)
        return AInstance.FName;
    return AInstance.FName + QLatin1Char(':') + AClient.FName;
}

QString StatusBarAccessibleName(const QString& ACaption, const QString& AValue) {
    // A value of only whitespace gives the caption alone.
    return AValue.trimmed().isEmpty() ? ACaption : ACaption + QStringLiteral(": ") + AValue;
}
