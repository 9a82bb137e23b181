#pragma once
// TGenGlobalHeaderThread: makes a new encryption header for a password with its own cipher, away from
// the user-interface thread (the key derivation takes noticeable time).
// Ownership: created by the core; deletes itself (deleteLater) after its completion was delivered.
// Thread: construct and read the results on the owner thread after finished(). Errors: a failure leaves
// GlobalHeader empty.

#include <QString>
#include <QThread>

class TGenGlobalHeaderThread : public QThread {
    Q_OBJECT
public:
    TGenGlobalHeaderThread(const QString& aPassword, bool aResetAllDataOnTerminate, QObject* AParent = nullptr);
    ~TGenGlobalHeaderThread() override;

    QString GlobalHeader() const { return FGlobalHeader; } // hexadecimal text
    bool ResetAllDataOnTerminate() const { return FResetAllDataOnTerminate; }

protected:
    void run() override;

private:
    QString FPassword;
    bool FResetAllDataOnTerminate;
    QString FGlobalHeader;
};
