#pragma once
// Shared pieces of the cipher tests: reference files and a keyed cipher made once per test program.

#include "uEncryptionSupport.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <memory>

inline QByteArray ReadReferenceFile(const QString& aName) {
    QFile file(QStringLiteral(TAVOLIND_SOURCE_DIR "/tests/security/data/") + aName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << aName.toStdString();
    return file.readAll();
}

inline const QString& TestPassword() {
    static const QString password = QStringLiteral("Kennwort für Tests");
    return password;
}

// The header of the reference files (data/make_vectors.py).
inline QByteArray ReferenceHeader() {
    return TCipherData::HexToTBytes(QString::fromLatin1(ReadReferenceFile(QStringLiteral("reference_header.hex"))));
}

// A cipher opened on the reference header with the given block size; the key derivation runs once per size.
inline const TCipherData& ReferenceCipher(int aBlockSize = 1048576) {
    static std::map<int, std::unique_ptr<TCipherData>> ciphers;
    auto& cipher = ciphers[aBlockSize];
    if (!cipher) {
        cipher = std::make_unique<TCipherData>(aBlockSize);
        if (!cipher->DecryptGlobalHeader(TestPassword(), ReferenceHeader()))
            ADD_FAILURE() << "reference header does not open";
    }
    return *cipher;
}

inline std::string Text(const QString& s) { return s.toStdString(); }
