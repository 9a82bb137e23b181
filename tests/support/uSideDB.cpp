/*
 * Opens an instance database over a connection of its own: the delegating constructor uses the
 * core's data folder and active instance. The main constructor reads the GLOBALHEADER value from
 * meta.s3db, decodes it from hex and decrypts it with the password into its own cipher. Only then
 * does it build TDBData around that cipher.
 */
#include "uSideDB.h"

#include "uBaseSystem.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"

#include <stdexcept>

TSideDB::TSideDB(const QString& ADataDir, const QString& APassword, const QString& AInstanceID)
    : FCipher(std::make_unique<TCipherData>(1048576)) {
    TDBMeta meta(nullptr);
    meta.SetDatabaseFilename(ADataDir + QStringLiteral("meta.s3db"));
    // A wrong password throws here, before FDB exists, so no database object is left half-built.
    if (!FCipher->DecryptGlobalHeader(
            APassword, TCipherData::HexToTBytes(meta.GetMetaFieldValue(QStringLiteral("GLOBALHEADER"), QString()))))
        throw std::runtime_error("second connection: the encryption header is not readable");
    // FDB keeps a raw pointer to the cipher. FCipher is declared before FDB, so it is built first
    // and destroyed after it.
    FDB = std::make_unique<TDBData>(AInstanceID, ADataDir, FCipher.get());
}

TSideDB::TSideDB(TBaseSystem& ACore, const QString& APassword)
    : TSideDB(ACore.DataDir(), APassword, ACore.ActiveInstance().FID) {}

// Defined here, where TCipherData and TDBData are complete types, which the unique_ptr members
// need to delete them.
TSideDB::~TSideDB() = default;

QString TSideDB::InstanceID() const { return FDB->InstanceID(); }
