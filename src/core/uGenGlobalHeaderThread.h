#pragma once
// TGenGlobalHeaderThread: makes a new encryption header for a password with its own cipher, away from
// the user-interface thread (the key derivation takes noticeable time).
// Ownership: created by the core; deletes itself (deleteLater) after its completion was delivered.
// Thread: construct and read the results on the owner thread after finished(). Errors: a failure leaves
// GlobalHeader empty.

#include <QString>
#include <QThread>

#include <mutex>

class TGenGlobalHeaderThread : public QThread {
    Q_OBJECT
public:
    TGenGlobalHeaderThread(const QString& aPassword, bool aResetAllDataOnTerminate, QObject* AParent = nullptr);
    ~TGenGlobalHeaderThread() override;

    QString GlobalHeader() const; // hexadecimal text
    bool ResetAllDataOnTerminate() const { return FResetAllDataOnTerminate; }

protected:
    void run() override;

private:
    // The result reaches the owner through Qt's queued finished(); the lock makes that hand-over visible
    // to the thread sanitizer as well (Qt's own event queue is not instrumented).
    mutable std::mutex FLock;
    QString FPassword;
    const bool FResetAllDataOnTerminate;
    QString FGlobalHeader;
};
