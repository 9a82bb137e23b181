#pragma once
// TUnmappedReads: the reads of a scope go around the memory map of the database file. Pages read through
// the map stay resident in the process while the connection maps the file, so a pass over the mapping
// table, or a search reading tens of thousands of rows, put a council's 140 MB file into the program's
// memory. The map size in force before is restored at the end of the scope; a scope that finds the map
// off (inside another, or beside one on another thread) leaves it. Reads without the map are slower,
// never different. Thread: that of the scope; statements of other threads meanwhile read unmapped too.

#include "uDatabaseSQLite.h"

class TUnmappedReads {
public:
    explicit TUnmappedReads(TSQLiteDatabase& ADB);
    ~TUnmappedReads();
    TUnmappedReads(const TUnmappedReads&) = delete;
    TUnmappedReads& operator=(const TUnmappedReads&) = delete;

private:
    TSQLiteDatabase& FDB;
    qint64 FMapSize = 0;
};
