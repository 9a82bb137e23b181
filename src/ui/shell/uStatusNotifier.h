#pragma once
// Named desktop notifications ("StatusNotification", "StaticNotification"): presenting a name again
// replaces its earlier notification, withdrawing closes it. TDBusNotificationCenter speaks the
// freedesktop notification service on the session bus (silent, no actions); tests install their own.

#include <QHash>
#include <QString>

class INotificationCenter {
public:
    virtual ~INotificationCenter() = default;
    // Whether a notification service is there at all.
    virtual bool Available() = 0;
    // Raises Exception when the service refuses.
    virtual void Present(const QString& AName, const QString& ATitle, const QString& ABody) = 0;
    virtual void Withdraw(const QString& AName) = 0;
};

class TDBusNotificationCenter : public INotificationCenter {
public:
    // AAppName: the sender name shown by the desktop.
    explicit TDBusNotificationCenter(const QString& AAppName);
    bool Available() override;
    void Present(const QString& AName, const QString& ATitle, const QString& ABody) override;
    void Withdraw(const QString& AName) override;

    static const QString Service;
    static const QString Path;
    static const QString Interface;

private:
    QString FAppName;
    QHash<QString, uint> FIds; // name -> id given by the service (its replaces_id next time)
};
