// The unread marks: the server creates them, the user clears them locally, the next run clears them on
// the server.

#include "uSyncThread.h"

#include "dOzkRest.h"
#include "uDatabase.h"

namespace {
// "/unread" numbers its object types on its own: 0 meeting, 1 agenda item.
TObjectType UnreadObjectType(int AWireType) {
    switch (AWireType) {
    case 0:
        return TObjectType::otMeeting;
    case 1:
        return TObjectType::otAgendaItem;
    default:
        return TObjectType::otNONE;
    }
}
} // namespace

bool TSyncThread::ProcessUnreadItems() {
    TUnreadItemList local;
    FDataSQL->GetUnreadItemList(local, QString(), false, true);
    QStringList idsToClear;
    bool changed = false;
    const TMemTable& t = *FTable;
    for (int row = 0; row < t.RecordCount(); ++row) {
        if (Terminated())
            return false;
        const QString id = t.AsString(row, QStringLiteral("objectid"));
        const TObjectType type = UnreadObjectType(t.AsInteger(row, QStringLiteral("objecttype")));
        const TDateTime operationTime = t.AsDateTime(row, QStringLiteral("operationdatetime"));
        const auto found = std::find_if(local.begin(), local.end(), [&](const TUnreadItem& AItem) {
            return AItem.FID == id && AItem.FObjectType == type;
        });
        if (found != local.end() && found->FIsRead && !(operationTime > found->FOpDateTime)) {
            idsToClear.append(id); // read here: cleared on the server, removed locally below
            continue;
        }
        if (found != local.end())
            local.erase(found);
        FDataSQL->SaveUnreadItem(TUnreadItem::Create(
            id, type, t.AsString(row, QStringLiteral("name")), t.AsString(row, QStringLiteral("clientid")),
            t.AsString(row, QStringLiteral("operation")), operationTime, false));
        changed = true;
    }
    for (const TUnreadItem& item : std::as_const(local)) {
        FDataSQL->DeleteUnreadItem(item.FID, item.FObjectType);
        changed = true;
    }
    bool result = true;
    if (!idsToClear.isEmpty()) {
        try {
            FRESTConnection->DeleteUnreadObjects(idsToClear);
            result = IsResponseCode(200);
        } catch (const std::exception& e) {
            ReportException(e);
            result = false;
        }
    }
    if (changed)
        Refresh(TRefreshType::rtUnreadItemList);
    return result;
}
