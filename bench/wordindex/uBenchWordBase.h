#pragma once
// A base folder (app password, meta database, one instance) holding the synthetic council instance of
// uBenchWordInstance.h, for the benchmarks that log in through the application core: bench_searchwindow
// (the window) and bench_firstsearch (tavolind-cli and a fresh process's first search).

#include <QString>

namespace BenchWordBase {
inline const QString Password = QStringLiteral("bench-Kennwort-lang-2024");
// Makes the base folder ABase (empty or missing): app password, meta database and one instance with a
// server address nobody answers; returns the instance's ID.
QString Prepare(const QString& ABase);
// Builds the base folder ABase (empty or missing) and returns the instance's ID. The word list is saved and
// "INDEXSTATE" is 2; the mappings are stored as the index builder stores them.
QString Build(const QString& ABase);
} // namespace BenchWordBase
