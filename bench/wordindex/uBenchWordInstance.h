#pragma once
// The synthetic council instance of the word-index benchmarks: 300,000 distinct German-looking words,
// 50,000 objects (5,000 meetings, 20,000 agenda items, 10,000 meeting documents, 10,000 agenda item
// documents, 5,000 web documents of client "c1") with 40 words each, about 2 million mappings. The same
// seed gives the same instance. Used by bench_wordindex and bench_searchwindow.

#include <QRandomGenerator>
#include <QStringList>

class TDBData;

namespace BenchWordInstance {
inline constexpr int WordCount = 300000;
inline constexpr int ObjectCount = 50000;
inline constexpr int WordsPerObject = 40;
inline constexpr quint32 Seed = 20240501;

// WordCount distinct words from syllables (some with umlauts and ß inside), drawn from ARandom.
QStringList MakeVocabulary(QRandomGenerator& ARandom);
// Stores the objects and indexes their words into ADB (created tables, a cipher), drawing from ARandom
// after MakeVocabulary; does not save the word list.
void Fill(TDBData& ADB, const QStringList& AVocabulary, QRandomGenerator& ARandom);
} // namespace BenchWordInstance
