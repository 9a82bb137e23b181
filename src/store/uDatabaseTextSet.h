#pragma once
// TSQLTextSet: a set of texts for the SQL functions of every TSQLiteDatabase connection
// in_textset(:set, value) (true when the value's UTF-8 text is in the set, false for NULL) and the
// aggregate count_in_textset(:set, value) (how many of the values are in the set). The set travels as a bound
// pointer (SQLite's pointer passing: QVariant::fromValue(const TSQLTextSet*) in TSQLParams), so tens of
// thousands of IDs are one value that is never parsed, and statement text cannot forge one. It must
// outlive the statement's run; Contains is called under the statement lock of the running connection.

#include <QMetaType>

#include <string_view>

class TSQLTextSet {
public:
    virtual ~TSQLTextSet() = default;
    virtual bool Contains(std::string_view AText) const = 0;
};
Q_DECLARE_METATYPE(const TSQLTextSet*)
