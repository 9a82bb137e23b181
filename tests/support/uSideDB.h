#pragma once
// A second connection to an instance database with a cipher of its own, opened by the app password, as
// another program (a synchronisation) would write it. Throws std::runtime_error when the encryption header
// cannot be read with APassword.

#include <QString>

#include <memory>

class TBaseSystem;
class TCipherData;
class TDBData;

class TSideDB {
public:
    // The instance AInstanceID in the data folder ADataDir (with '/' at the end, as TBaseSystem::DataDir()).
    TSideDB(const QString& ADataDir, const QString& APassword, const QString& AInstanceID);
    // The core's active instance.
    TSideDB(TBaseSystem& ACore, const QString& APassword);
    ~TSideDB();
    TSideDB(const TSideDB&) = delete;
    TSideDB& operator=(const TSideDB&) = delete;

    TDBData& DB() { return *FDB; }
    TCipherData& Cipher() { return *FCipher; }
    QString InstanceID() const;

private:
    std::unique_ptr<TCipherData> FCipher;
    std::unique_ptr<TDBData> FDB;
};
