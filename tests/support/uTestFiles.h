#pragma once
// Whole files for test fixtures.

#include <QByteArray>
#include <QString>

// The file's bytes; empty when it cannot be read.
QByteArray ReadAll(const QString& AFile);
// Writes (replaces) the file; throws std::runtime_error when it cannot be written, which fails the test.
void WriteAll(const QString& AFile, const QByteArray& AContent);
