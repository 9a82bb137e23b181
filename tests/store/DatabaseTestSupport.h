#pragma once
// Shared set-up of the database tests: a temporary folder, one unlocked cipher for the whole run, and
// a fresh instance database per test.

#include "uDatabase.h"
#include "uEncryptionSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline TCipherData& TestCipher() {
    static TCipherData* cipher = [] {
        auto* c = new TCipherData(1048576);
        c->NewGlobalHeader(QStringLiteral("Test-Kennwort"));
        return c;
    }();
    return *cipher;
}

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FDB = std::make_unique<TDBData>(QStringLiteral("1"), FDir.path(), &TestCipher());
        FDB->CreateTables();
    }
    QString DataDir() const { return FDir.path() + QLatin1Char('/'); }
    // One text column of the first row of a select, read without decryption.
    QString RawText(const QString& ASQL, const TSQLParams& AParams = {}) {
        QString result;
        FDB->Query(ASQL, AParams, [&](const TSQLiteRow& r) { result = r.Text(0); });
        return result;
    }
    qint64 Count(const QString& ASQL, const TSQLParams& AParams = {}) {
        qint64 result = -1;
        FDB->Query(ASQL, AParams, [&](const TSQLiteRow& r) { result = r.Int(0); });
        return result;
    }

    QTemporaryDir FDir;
    std::unique_ptr<TDBData> FDB;
};

inline TDateTime DT(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return TDateTime::EncodeDateTime(y, m, d, h, n, s);
}
