#pragma once
// TSQLTextSet: a set of texts for the SQL function in_textset(:set, value) of every TSQLiteDatabase
// connection: true when the value's UTF-8 text is in the set, false for NULL. The set travels as a bound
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
