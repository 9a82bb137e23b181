#pragma once
// TMemTable: the in-memory table with typed columns into which the REST client loads list answers.
// A plain value object, used by one thread at a time.

#include "uDateTime.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <variant>

enum class TFieldType : std::uint8_t { ftString, ftInteger, ftBoolean, ftDateTime };

struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0; // longest text of a string column (characters); 0 for the other types
};

class TMemTable {
public:
    using TValue = std::variant<QString, int, bool, TDateTime>;

    // Column definitions; a table without them is defined by the next list request that fills it.
    bool HasFieldDefs() const { return !FFieldDefs.isEmpty(); }
    const QList<TFieldDef>& FieldDefs() const { return FFieldDefs; }
    // Replaces the columns and drops all rows.
    void SetFieldDefs(const QList<TFieldDef>& AFieldDefs);
    // Closes the table: drops rows and column definitions, so it can serve another request.
    void Clear();

    int RecordCount() const { return int(FRows.size()); }
    // Column position of AField (case-insensitive), or -1.
    int FieldIndex(const QString& AField) const;

    // Values of row ARow; an unknown column, a row out of range or a type mismatch is a programming
    // error (EAssertionFailed).
    QString AsString(int ARow, const QString& AField) const;
    int AsInteger(int ARow, const QString& AField) const;
    bool AsBoolean(int ARow, const QString& AField) const;
    TDateTime AsDateTime(int ARow, const QString& AField) const;

    // Appends one row; AValues must match the columns in number and type (EAssertionFailed otherwise).
    void AppendRow(const QList<TValue>& AValues);

private:
    const TValue& Value(int ARow, const QString& AField) const;

    QList<TFieldDef> FFieldDefs;
    QList<QList<TValue>> FRows;
};
