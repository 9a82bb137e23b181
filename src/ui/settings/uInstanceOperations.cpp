/*
 * Carries out the instance operations of the settings dialogs against the core and reports them to
 * the user through the form actions. Each operation wraps its core call in a TPleaseWait whose
 * scope ends before the status line is written. Saving, deletion and the dialog preparation stop
 * the background threads first. Connection tests return an outcome and text instead of throwing.
 * Other errors from the core pass to the caller unchanged.
 */
#include "uInstanceOperations.h"

#include "uBaseSystem.h"
#include "uErrors.h"
#include "uPleaseWait.h"

void TInstanceOperations::Report(const QString& AMessage, TStatusTargets ATargets) {
    FActions.Status(AMessage, TStatusType::stInfo, ATargets);
}

QList<TInstanceData> TInstanceOperations::ReadInstanceList() {
    TInstanceList instances;
    FCore.GetInstanceList(instances);
    QList<TInstanceData> list;
    list.reserve(instances.size());
    for (const TInstance& inst : instances) {
        const bool oparl = FCore.IsOParlInstance(inst);
        // The OParl body is asked of the core only for OParl instances; a RIS row keeps an empty
        // body.
        list.append({inst, InstanceResyncTimeText(FCore.GetInstanceLastSyncDate(inst)), FCore.GetInstanceUserID(inst),
                     oparl ? TInstanceKind::ikOParl : TInstanceKind::ikRIS,
                     oparl ? FCore.GetInstanceOParlBody(inst) : QString()});
    }
    return list;
}

void TInstanceOperations::PrepareInstanceDialog(const TSettingsModel& ASettings) {
    TPleaseWait wait(FActions);
    ASettings.SaveProxySettings(FCore);
    // Stopping the threads is the last step, after the proxy values on screen have reached the
    // core.
    FCore.StopThreads(false);
}

TInstance TInstanceOperations::SaveInstance(const TInstance& AInst, TInstanceKind AKind, const QString& ABody) {
    TInstance stored = AInst;
    {
        TPleaseWait wait(FActions);
        FCore.StopThreads(false);
        // The body is resolved before anything is stored, so an exception here leaves the function
        // with no instance created or saved.
        const QString bodyUrl =
            AKind == TInstanceKind::ikOParl ? FCore.ResolveOParlBody(AInst.FRISURL, ABody).Url : QString();
        Report(InstanceTexts::Saving, {TStatusTarget::sltStatusbar});
        // An empty ID means a new instance; the core's returned record, with its new ID, replaces
        // the copy for the steps below.
        if (AInst.FID.isEmpty())
            stored = FCore.CreateNewInstance(AInst.FName, AInst.FRISURL, AInst.FRISUsername, AInst.FRISPassword);
        else
            FCore.SaveInstance(AInst);
        // The kind is written when OParl is chosen or the stored instance was OParl, so switching
        // an OParl instance back to RIS also reaches the core; a plain RIS instance that stays RIS
        // skips the call.
        if (AKind == TInstanceKind::ikOParl || FCore.IsOParlInstance(stored))
            FCore.SetInstanceKind(stored, AKind, bodyUrl);
        FCore.SetActiveInstance(stored);
        // These calls run inside the wait scope; the two status lines below follow only after it
        // has ended.
        FActions.RefreshResetOnly(TRefreshType::rtAll);
    }
    Report(InstanceTexts::Saved.arg(stored.FName));
    Report(Texts::InstanzEinstellungenGespeichert);
    return stored;
}

void TInstanceOperations::ActivateFirstInstance(const QList<TInstanceData>& AList) {
    if (AList.isEmpty())
        return;
    FCore.SetActiveInstance(AList.first().Instance);
    Report(InstanceTexts::Selected.arg(AList.first().Instance.FName));
}

TConnectionTestResult TInstanceOperations::TestConnection(const TInstance& AInst, const QString& AUserID) {
    TPleaseWait wait(FActions);
    try {
        FCore.TestConnection(AInst, AUserID);
    } catch (const std::exception& e) {
        // Only std::exception and its subclasses become a failed result; the text joins the
        // exception text with the hint about connection data and proxy.
        return {false, QStringLiteral("Fehler: %1\n\n%2").arg(ExceptionText(e), InstanceTexts::ConnectionErrorHint)};
    }
    return {true, SettingTexts::ConnectionOk};
}

TConnectionTestResult TInstanceOperations::TestOParlConnection(const QString& AUrl, const QString& ABody) {
    TPleaseWait wait(FActions);
    try {
        const TOParlBody body = FCore.ResolveOParlBody(AUrl, ABody);
        // A successful test also names the body the server resolved, so the user sees which body
        // was matched.
        return {true, SettingTexts::ConnectionOk + QStringLiteral("\n\n") + InstanceTexts::BodyCaption +
                          QStringLiteral(": ") + body.Name};
    } catch (const std::exception& e) {
        return {false, QStringLiteral("Fehler: %1\n\n%2").arg(ExceptionText(e), InstanceTexts::ConnectionErrorHint)};
    }
}

void TInstanceOperations::ForceResync(const TInstance& AInst) {
    {
        TPleaseWait wait(FActions);
        FCore.ForceResync(AInst);
    }
    Report(InstanceTexts::Resyncing.arg(AInst.FName));
}

void TInstanceOperations::DeleteInstanceData(const TInstance& AInst) {
    {
        TPleaseWait wait(FActions);
        FCore.DeleteInstanceDataWithoutUserData(AInst);
    }
    Report(InstanceTexts::DataDeleted.arg(AInst.FName));
    FActions.RefreshResetOnly(TRefreshType::rtAll);
}

void TInstanceOperations::DeleteInstance(const TInstance& AInst) {
    {
        TPleaseWait wait(FActions);
        FCore.StopThreads(false);
        // The threads are stopped first, inside the same wait scope, so the deletion does not run
        // alongside them; the core refuses the last instance.
        FCore.DeleteInstanceExceptLastOne(AInst);
    }
    Report(InstanceTexts::Deleted.arg(AInst.FName));
    FActions.RefreshResetOnly(TRefreshType::rtAll);
}
