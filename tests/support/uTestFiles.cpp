/*
 * Reads and writes whole files through QFile. Reading turns any failure into empty bytes. Writing
 * throws when the open, the full write or the flush fails.
 */
#include "uTestFiles.h"

#include <QFile>

#include <stdexcept>

QByteArray ReadAll(const QString& AFile) {
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& AFile, const QByteArray& AContent) {
    QFile f(AFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(AContent) != AContent.size() || !f.flush())
        throw std::runtime_error("cannot write " + AFile.toStdString());
}
