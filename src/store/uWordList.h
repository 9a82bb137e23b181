#pragma once
// TWordList: the word list of the full-text index, every distinct word (upper case) with its word ID.
// Sorted case-insensitively (the order of the case-folded words), with a hashed case-insensitive lookup and a
// substring search. Saved as "WORD=ID" lines in Windows-1252.
//
// Storage: the words live as Windows-1252 bytes in one block (no object per word), beside their case-folded
// bytes; a word is a slot (offset, length, ID) in the order it was added. A trigram index over the folded
// bytes (postings of slots per trigram bucket) answers the substring search; words added after the index
// was built are posted into a chained index of their own until there are enough of them to rebuild the
// main one. Fragments of one or two characters scan all folded bytes (a few megabytes, one memchr/memmem
// pass).
// Ownership: a value held by TDBData. Thread: not synchronised; TDBData guards it with its word-list lock.
// The const members (Find, Search, At, Count) may run in several threads at once after PrepareSearch.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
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

    qsizetype Count() const { return qsizetype(FSlots.size()); }
    bool IsEmpty() const { return FSlots.empty(); }
    // The entry at a position of the sorted list (valid after Sort or PrepareSearch).
    TWordEntry At(qsizetype AIndex) const;

    // The ID of the entry whose word equals AWord ignoring case; 0 when there is none.
    qint64 Find(QStringView AWord) const;
    // Adds entries in one step; an entry whose word is already present (ignoring case), also twice in
    // AEntries, is ignored (the first one wins). Words are stored in Windows-1252 (a character without a
    // byte there becomes '?', as in the file); empty words and words with line breaks are skipped.
    // New entries are sorted in by the next Sort, so a run of additions costs one merge.
    void Add(const std::vector<TWordEntry>& AEntries);
    // Sorts entries added since the last call into the list.
    void Sort();
    // Removes every entry whose ID is not in AUsedIDs; returns how many were removed.
    qsizetype RemoveUnused(const QSet<qint64>& AUsedIDs);
    void Clear();

    // The entries as "WORD=ID" lines in list order, each ended by CR LF, in Windows-1252 (sorts first).
    QByteArray ToText();
    // Replaces the entries by the lines of AText (Windows-1252; CR LF, LF or CR) in one pass without an
    // allocation per line. A line is split at its last '=' (words may contain '='); lines without a
    // positive decimal ID after it are skipped. Leaves the list ready for Search (prepared, indexed).
    void FromText(QByteArrayView AText);

    // Sorts and brings the search data up to date after changes; call before Search (not thread-safe itself).
    void PrepareSearch();
    // For every entry in list order and every sub-term s in order: when the word contains s ignoring case,
    // the entry's ID and ",". Empty sub-terms and sub-terms with line breaks match nothing.
    QString Search(const QStringList& ASubTerms) const;

    // Bytes held by the list itself (words, slots, lookup, order) and by its search data (folded words,
    // list positions, trigram index), for the memory budget of the index.
    size_t ListBytes() const;
    size_t IndexBytes() const;

private:
    struct TSlot {
        quint32 Offset; // into FText and FFolded
        quint32 Length;
        qint64 ID;
    };
    // Appends one word (Windows-1252 bytes) unless present; true when added.
    bool Insert(const char* AWord, qsizetype ALength, qint64 AID);
    quint32 Lookup(const char* AFolded, qsizetype ALength, quint64 AHash) const; // slot + 1, or 0
    // Rehashes into a table for at least AMinSlots words (and all present ones).
    void GrowTable(size_t AMinSlots);
    bool Less(quint32 ALeft, quint32 ARight) const;
    // Rebuilds the trigram index over all slots (and empties the additions' index).
    void BuildIndex();
    // Posts the slots added since the last call into the additions' index.
    void IndexAdditions();
    // One bit per list position, and one bit per 64 positions that holds any: a rare fragment's few hits are
    // read without passing over the whole list.
    struct THits {
        std::vector<quint64> Bits;
        std::vector<quint64> Touched;
    };
    // Marks the list positions of the words whose folded word contains the folded fragment.
    void Collect(const QByteArray& AFragment, THits& AHits) const;
    void ScanRange(const QByteArray& AFragment, qsizetype AFrom, qsizetype ATo, THits& AHits) const;
    void Mark(THits& AHits, quint32 ASlot) const;
    quint32 SlotAt(qsizetype AOffset) const;

    QByteArray FText;            // stored words, each followed by '\n'
    QByteArray FFolded;          // the same, case-folded byte by byte
    std::vector<TSlot> FSlots;   // in the order added
    std::vector<quint32> FTable; // open-addressing hash of the folded words: slot + 1, 0 = empty
    std::vector<quint32> FOrder; // slots, [0, FSortedCount) sorted, then additions
    size_t FSortedCount = 0;

    // Search data.
    std::vector<quint32> FRank; // slot -> position in the sorted list
    bool FRankValid = false;
    std::vector<quint32> FBucketStart; // trigram bucket -> first posting (plus the end)
    std::vector<quint32> FPostings;    // slots, ascending per bucket
    quint32 FIndexedSlots = 0;         // slots [0, FIndexedSlots) are in the index
    // Slots [FIndexedSlots, FAddedSlots): per bucket a chain of postings, newest first, so a search after an
    // indexing run reads postings instead of scanning the added words.
    struct TAddedPosting {
        quint32 Slot;
        quint32 Next; // posting + 1, 0 = end of the chain
    };
    std::vector<quint32> FAddedHead; // bucket -> posting + 1, 0 = none (allocated with the first addition)
    std::vector<TAddedPosting> FAdded;
    quint32 FAddedSlots = 0;
};
