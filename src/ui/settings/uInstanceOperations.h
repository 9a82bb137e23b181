#pragma once
// What the settings and instance dialogs ask of the core for instances: reading the list, saving or
// creating an instance, the connection test and the destructive operations, each with its status lines
// and refreshes and the busy indicator around the work.
// Thread: the user-interface thread. Errors: the core's (EBaseSystem with the German message, for example
// "Die letzte Instanz kann nicht gelöscht werden.") pass to the caller, which shows them.

#include "uConsts.h"
#include "uSettingInstanceModel.h"
#include "uSettingsModel.h"

#include <QList>

class TBaseSystem;

namespace InstanceTexts {
inline const QString Saving = QStringLiteral("Einstellungen der Instanz werden gespeichert...");
inline const QString Saved = QStringLiteral("Instanz %1 gespeichert.");
inline const QString Selected = QStringLiteral("Instanz %1 ausgewählt");
inline const QString Resyncing = QStringLiteral("Daten der Instanz %1 werden neu synchronisiert.");
inline const QString DataDeleted = QStringLiteral("Daten der Instanz %1 gelöscht.");
inline const QString Deleted = QStringLiteral("Instanz %1 gelöscht.");
} // namespace InstanceTexts

class TInstanceOperations {
public:
    TInstanceOperations(TBaseSystem& ACore, IAppFormActions& AActions) : FCore(ACore), FActions(AActions) {}

    // The core's instances in their order, with the last-synchronisation text and the stored user ID.
    QList<TInstanceData> ReadInstanceList();
    // Before the instance dialog opens: the proxy values on screen go to the core (connection tests use
    // them) and the background work stops.
    void PrepareInstanceDialog(const TSettingsModel& ASettings);
    // Saves an instance with ID, creates one without; the instance becomes the active one and the views
    // reset. Returns the stored record. An OParl instance's body (ABody: id URL, short name or name) is
    // looked up on its server first; a server that cannot say which body is meant changes nothing.
    TInstance SaveInstance(const TInstance& AInst, TInstanceKind AKind = TInstanceKind::ikRIS,
                           const QString& ABody = QString());
    // After a deletion: the first instance becomes the active one (none when the list is empty).
    void ActivateFirstInstance(const QList<TInstanceData>& AList);

    TConnectionTestResult TestConnection(const TInstance& AInst, const QString& AUserID);
    // An OParl server: its System or Body URL and the body named by ABody.
    TConnectionTestResult TestOParlConnection(const QString& AUrl, const QString& ABody);
    void ForceResync(const TInstance& AInst);
    void DeleteInstanceData(const TInstance& AInst);
    // EBaseSystem for the last instance; then nothing has changed.
    void DeleteInstance(const TInstance& AInst);

private:
    void Report(const QString& AMessage, TStatusTargets ATargets = StatusTargetsDefault);

    TBaseSystem& FCore;
    IAppFormActions& FActions;
};
