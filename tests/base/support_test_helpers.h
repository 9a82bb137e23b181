#pragma once
// Helpers of the support routine tests: a scoped environment variable and small file utilities.

#include <QByteArray>
#include <QFile>
#include <QString>

// Sets (or, with a null value, unsets) an environment variable for the lifetime of the object.
class TScopedEnv {
public:
    TScopedEnv(const char* AName, const QByteArray& AValue)
        : FName(AName), FHad(qEnvironmentVariableIsSet(AName)), FOld(qgetenv(AName)) {
        if (AValue.isNull())
            qunsetenv(AName);
        else
            qputenv(AName, AValue);
    }
    ~TScopedEnv() {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    const char* FName;
    bool FHad;
    QByteArray FOld;
};

inline void WriteFile(const QString& APath, const QByteArray& AData) {
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly) || f.write(AData) != AData.size())
        throw std::runtime_error("cannot write test file");
}

inline QByteArray ReadFile(const QString& APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
