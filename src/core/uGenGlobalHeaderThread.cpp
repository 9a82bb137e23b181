/*
 * Creates a new encryption header for a password on its own thread. The constructor keeps the
 * password, run() builds a cipher and derives the header as hexadecimal text, and GlobalHeader()
 * returns it. FLock guards both the password and the result. The destructor waits for run() before
 * overwriting the password with zeros.
 */
#include "uGenGlobalHeaderThread.h"

#include "uEncryptionSupport.h"

TGenGlobalHeaderThread::TGenGlobalHeaderThread(const QString& aPassword, bool aResetAllDataOnTerminate,
                                               QObject* AParent)
    : QThread(AParent), FPassword(aPassword), FResetAllDataOnTerminate(aResetAllDataOnTerminate) {}

TGenGlobalHeaderThread::~TGenGlobalHeaderThread() {
    // Waiting first ensures run() has stopped reading the password before it is wiped.
    wait();
    const std::lock_guard lock(FLock);
    FPassword.fill(u'\0');
}

QString TGenGlobalHeaderThread::GlobalHeader() const {
    const std::lock_guard lock(FLock);
    return FGlobalHeader;
}

void TGenGlobalHeaderThread::run() {
    QString header;
    try {
        TCipherData cipher(1048576);
        const std::lock_guard lock(FLock);
        // The lock is held across the derivation because it reads FPassword.
        header = TCipherData::TBytesToHex(cipher.NewGlobalHeader(FPassword));
    } catch (const std::exception&) {
        // a failure leaves the header empty
    }
    const std::lock_guard lock(FLock);
    // An empty string is stored when derivation threw.
    FGlobalHeader = header;
}
