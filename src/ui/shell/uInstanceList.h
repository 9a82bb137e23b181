#pragma once
// The lines of the instance/client pop-up, read from the core. Display-free.

#include <QList>
#include <QString>

class TBaseSystem;

struct TInstanceLine {
    enum TKind { ilHeader, ilEmpty, ilAllClients, ilClient };
    TKind Kind = ilHeader;
    QString Text;
    QString InstanceID;
    QString ClientID; // "-1" for "<< Alle >>"
    bool Selected = false;
    bool Selectable() const { return Kind == ilAllClients || Kind == ilClient; }
};

// More than one instance, or more than one client in the active instance, means not.
bool OnlyOneInstanceAndClient(TBaseSystem& ACore);

// Per instance a header "Instanz: " + name, then "<< Leer >>" (no clients), "<< Alle >>" (more than one
// client) and one line per client. Each instance is made active for a moment to read its clients; the
// previously active instance and client are active again afterwards.
QList<TInstanceLine> LoadInstanceLines(TBaseSystem& ACore);

// Makes the line's instance and client active (the pop-up's click).
void ActivateInstanceLine(TBaseSystem& ACore, const TInstanceLine& ALine);
