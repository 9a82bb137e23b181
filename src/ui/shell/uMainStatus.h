#pragma once
// Display-free rules of the main window's status handling: the status icon (kind, forcing), the routing
// of refresh events to list-frame classes, the two-second rule of status notifications, and the texts
// of the status bar. The window (fTavolindMain) only applies their results to its widgets.

#include "uConsts.h"
#include "uDataObjects.h"
#include "uDateTime.h"

#include <QStringList>

#include <optional>

enum class TStatusIconKind { sikNone, sikWarning, sikError, sikSynchronising, sikIndexing };

// The status icon area: a warning or error stays until a forced change.
class TStatusIconState {
public:
    // Returns true when the visible state (area shown, kind) changed.
    bool Show(TStatusIconKind AKind, bool AForced);
    bool Hide(bool AForced);
    bool Visible() const { return FVisible; }
    TStatusIconKind Kind() const { return FKind; }
    // Position in the shared icon list (18, 19, 67, 14), -1 for none.
    int IconIndex() const;
    // The text shown when the area is clicked (warning or error), else empty.
    QString ClickMessage() const;
    // Tool tip and accessible name of the area: the click message, else what the icon shows.
    QString Hint() const;
    // Step 1 of every status message: synchronising, else indexing, else hide (keeping warning/error);
    // an error message forces the error icon.
    void ApplyStatus(TStatusType AType, bool ASyncRunning, bool AWordRunning);

private:
    bool KeepsWarningOrError(bool AForced) const;
    bool FVisible = false;
    TStatusIconKind FKind = TStatusIconKind::sikNone;
};

// The list-frame classes a refresh type concerns; empty for rtAll and types without list frames.
QStringList FrameClassesOfRefresh(TRefreshType AType);
// The refresh receiver's filter: the type itself for the active instance; rtInstanceList for rtAll and
// rtInstanceList of another instance; nothing otherwise.
std::optional<TRefreshType> RoutedRefresh(TRefreshType AType, const QString& AInstanceID,
                                          const QString& AActiveInstanceID);

// Status notifications: at most one per 2000 ms; static ones always.
class TNotificationRule {
public:
    static constexpr qint64 MinimumIntervalMs = 2000;
    // Whether a status notification at AMsSinceEpoch is presented; remembers the time when it is.
    bool TakeStatusNotification(qint64 AMsSinceEpoch);

private:
    std::optional<qint64> FLastStatusNotification;
};

// The instance text of the status bar: the active instance's name, or name + ":" + client name when more
// than one instance or client exists.
// Accessible name of a status bar text: the caption with the value ("Status: Startseite"), the caption
// alone while the value is blank.
QString StatusBarAccessibleName(const QString& ACaption, const QString& AValue);

QString StatusBarInstanceText(const TInstance& AInstance, const TClient& AClient, bool AOnlyOneInstanceAndClient);
