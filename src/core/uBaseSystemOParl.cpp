// OParl instances: their kind and body, kept in the instance's own database.
#include "uBaseSystem.h"

#include "uDatabase.h"

bool TBaseSystem::IsOParlInstance(const TInstance& AInst) {
    TDBData* db = DBOfInstance(AInst.FID);
    // An instance without a database counts as not OParl instead of raising.
    return db && ReadInstanceKind(*db) == TInstanceKind::ikOParl;
}

QString TBaseSystem::GetInstanceOParlBody(const TInstance& AInst) {
    TDBData* db = DBOfInstance(AInst.FID);
    return db ? ReadOParlBody(*db) : QString();
}

QList<TOParlBody> TBaseSystem::ReadOParlBodies(const QString& AUrl) {
    // Each call builds its own client from the proxy settings and the cipher.
    TOParlClient client(AUrl, FSettings.Proxy, *FCipher);
    return client.ReadBodies(AUrl);
}

TOParlBody TBaseSystem::ResolveOParlBody(const QString& AUrl, const QString& AChoice) {
    return ChooseOParlBody(ReadOParlBodies(AUrl), AChoice);
}

TInstance TBaseSystem::CreateNewOParlInstance(const QString& AName, const QString& AUrl, const QString& ABodyUrl) {
    TInstance inst = CreateNewInstance(AName, AUrl, QString(), QString());
    SetInstanceKind(inst, TInstanceKind::ikOParl, ABodyUrl);
    return inst;
}

void TBaseSystem::SetInstanceKind(const TInstance& AInst, TInstanceKind AKind, const QString& ABodyUrl) {
    TDBData* db = DBOfInstance(AInst.FID);
    if (!db)
        throw EBaseSystem(QStringLiteral("Die Instanz %1 hat keine Datenbank.").arg(AInst.FID));
    // Threads stop before the kind and body of the instance are rewritten.
    StopThreads(false);
    // A body URL is kept only for the OParl kind. Switching an OParl instance to another kind
    // stores an empty body and so also forgets its changes.
    const QString body = AKind == TInstanceKind::ikOParl ? ABodyUrl : QString();
    // Another server or body: the next run reads everything and removes what the old one had.
    if (ReadInstanceKind(*db) != AKind || ReadOParlBody(*db) != body)
        ForgetOParlChanges(*db);
    // The kind and the body are written after any forgetting, so the next run sees the new values.
    WriteInstanceKind(*db, AKind);
    WriteOParlBody(*db, body);
}
