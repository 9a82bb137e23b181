/*
 * Builds the lines of the instance/client pop-up by switching the core through each instance in
 * turn, and activates a clicked line. Because LoadInstanceLines changes the core's active instance
 * while it reads, a guard object puts the previous instance and client back when the function
 * leaves.
 */
#include "uInstanceList.h"

#include "uBaseSystem.h"

bool OnlyOneInstanceAndClient(TBaseSystem& ACore) {
    TInstanceList instances;
    ACore.GetInstanceList(instances);
    if (instances.size() > 1)
        return false;
    TClientList clients;
    ACore.GetClientList(clients);
    return clients.size() <= 1;
}

QList<TInstanceLine> LoadInstanceLines(TBaseSystem& ACore) {
    QList<TInstanceLine> lines;
    const TInstance previousInstance = ACore.ActiveInstance();
    // An empty client ID is stored as "-1", the same ID the "<< Alle >>" line carries, so that
    // line counts as selected when no single client was active.
    const QString previousClient = ACore.ActiveClient().FID.isEmpty() ? QStringLiteral("-1") : ACore.ActiveClient().FID;
    TInstanceList instances;
    ACore.GetInstanceList(instances);
    // Restores the active instance and client even when reading one instance fails.
    struct TRestore {
        TBaseSystem& Core;
        const TInstance& Instance;
        const QString& Client;
        ~TRestore() {
            // Nothing is restored when no instance was active before; errors while restoring are
            // swallowed so the destructor does not throw.
            if (Instance.FID.isEmpty())
                return;
            try {
                Core.SetActiveInstance(Instance);
                Core.SetActiveClientByID(Client);
            } catch (...) {
            }
        }
    } restore{ACore, previousInstance, previousClient};

    for (const TInstance& inst : instances) {
        lines.append({TInstanceLine::ilHeader, QStringLiteral("Instanz: ") + inst.FName, inst.FID, QString(), false});
        ACore.SetActiveInstance(inst);
        TClientList clients;
        ACore.GetClientList(clients);
        const bool isActive = inst.FID == previousInstance.FID;
        if (clients.isEmpty()) {
            lines.append({TInstanceLine::ilEmpty, QStringLiteral("<< Leer >>"), inst.FID, QString(), false});
            continue;
        }
        if (clients.size() > 1)
            lines.append({TInstanceLine::ilAllClients, QStringLiteral("<< Alle >>"), inst.FID, QStringLiteral("-1"),
                          isActive && previousClient == QStringLiteral("-1")});
        for (const TClient& client : clients)
            lines.append({TInstanceLine::ilClient, client.FName, inst.FID, client.FID,
                          isActive && (client.FID == previousClient || clients.size() == 1)});
    }
    return lines;
}

void ActivateInstanceLine(TBaseSystem& ACore, const TInstanceLine& ALine) {
    ACore.SetActiveInstance(ACore.GetInstanceById(ALine.InstanceID));
    ACore.SetActiveClientByID(ALine.ClientID);
}
