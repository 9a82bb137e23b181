#include "uGenGlobalHeaderThread.h"

#include "uEncryptionSupport.h"

TGenGlobalHeaderThread::TGenGlobalHeaderThread(const QString& aPassword, bool aResetAllDataOnTerminate,
                                               QObject* AParent)
    : QThread(AParent), FPassword(aPassword), FResetAllDataOnTerminate(aResetAllDataOnTerminate) {}

TGenGlobalHeaderThread::~TGenGlobalHeaderThread() {
    wait();
    FPassword.fill(u'\0');
}

void TGenGlobalHeaderThread::run() {
    FGlobalHeader.clear();
    try {
        TCipherData cipher(1048576);
        FGlobalHeader = TCipherData::TBytesToHex(cipher.NewGlobalHeader(FPassword));
    } catch (const std::exception&) {
        FGlobalHeader.clear();
    }
}
