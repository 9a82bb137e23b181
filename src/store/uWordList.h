#pragma once
// TWordList: the word list of the full-text index, every distinct word (upper case) with its word ID.
// Kept sorted case-insensitively (Qt::CaseInsensitive order), with a hashed case-insensitive lookup and a
// substring search over an index range. Saved as "WORD=ID" lines in Windows-1252.
// Ownership: a value held by TDBData. Thread: not synchronised; TDBData guards it with its word-list lock.
// The const members (Find, Search, At, Count) may run in several threads at once once PrepareSearch ran.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The lines of a text; CR LF, LF and CR end a line; a final line break adds no empty line.
QList<QStringView> SplitLines(QStringView AText);

struct TWordEntry {
    QString Word; // upper case
    qint64 ID = 0;
};

class TWordList {
public:
    // The word as the index stores it: every character upper-cased on its own (ä becomes Ä, ß stays ß);
    // a character whose upper case has no Windows-1252 byte stays as it is, so the word survives the file.
    static QString NormalizeWord(QStringView AWord);

    qsizetype Count() const { return qsizetype(FEntries.size()); }
    bool IsEmpty() const { return FEntries.empty(); }
    // The entry at a position of the sorted list (valid after Sort or PrepareSearch).
    const TWordEntry& At(qsizetype AIndex) const { return FEntries[size_t(AIndex)].Entry; }

    // The ID of the entry whose word equals AWord ignoring case; 0 when there is none.
    qint64 Find(QStringView AWord) const;
    // Adds entries in one step; an entry whose word is already present (ignoring case), also twice in
    // AEntries, is ignored (the first one wins). Words are taken as they are. The new entries are sorted in
    // by the next Sort, so a run of additions costs one merge.
    void Add(const std::vector<TWordEntry>& AEntries);
    // Sorts entries added since the last call into the list.
    void Sort();
    // Removes every entry whose ID is not in AUsedIDs; returns how many were removed.
    qsizetype RemoveUnused(const QSet<qint64>& AUsedIDs);
    void Clear();

    // The entries as "WORD=ID" lines in list order, each ended by CR LF, in Windows-1252 (sorts first).
    QByteArray ToText();
    // Replaces the entries by the lines of AText (Windows-1252; CR LF, LF or CR). A line is split at its
    // last '=' (words may contain '='); lines without a positive decimal ID after it are skipped.
    void FromText(const QByteArray& AText);

    // Sorts and builds the search data after changes; call before Search (not thread-safe itself).
    void PrepareSearch();
    // For every entry i in [AFrom, ATo] (clipped to the list) and every sub-term s in order: when the word
    // contains s ignoring case, the entry's ID and ",". Empty sub-terms match nothing.
    QString Search(const QStringList& ASubTerms, qsizetype AFrom, qsizetype ATo) const;

private:
    struct TItem {
        TWordEntry Entry;
        QString Key; // case-folded word: Qt::CaseInsensitive equality and order are those of the keys
    };
    static QString Fold(QStringView AText);
    // The positive ID after a line's '=', or 0.
    static qint64 ParseID(QByteArrayView AText);
    // Adds one entry unless its word is present (ignoring case); does not sort.
    void Insert(const QString& AWord, qint64 AID);
    qsizetype EntryAt(qsizetype AOffset) const;

    std::vector<TItem> FEntries;        // [0, FSortedCount) sorted by key, then additions
    size_t FSortedCount = 0;
    QHash<QString, qint64> FIndex;      // key -> ID
    // Search data: the case-folded words joined by '\n' and the start offset of each (plus the end).
    QString FFolded;
    std::vector<qsizetype> FOffsets;
    bool FSearchReady = false;
};
