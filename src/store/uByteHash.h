#pragma once
// HashBytes: FNV-1a over a short byte string (a word, an object ID), for the open-addressing tables of the
// word index. The last step folds the high bits into the low ones, which the tables' masks select.

#include <QtGlobal>

#include <string_view>

inline quint64 HashBytes(std::string_view ABytes, quint64 ASeed = 0) {
    quint64 hash = 14695981039346656037ull ^ ASeed;
    for (const char c : ABytes)
        hash = (hash ^ quint8(c)) * 1099511628211ull;
    return hash ^ (hash >> 29);
}
