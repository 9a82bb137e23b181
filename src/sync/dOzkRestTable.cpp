/*
 * Stores rows as lists of variants checked against the column definitions. AppendRow verifies the
 * count and the type of each value, and the typed getters look a column up by name, then check the
 * row index and the variant alternative; any failure raises an assertion.
 */
#include "dOzkRestTable.h"

#include "uErrors.h"

void TMemTable::SetFieldDefs(const QList<TFieldDef>& AFieldDefs) {
    FFieldDefs = AFieldDefs;
    // Rows built for the old columns would no longer match the new ones, so they are dropped.
    FRows.clear();
}

void TMemTable::Clear() {
    FFieldDefs.clear();
    FRows.clear();
}

// Linear scan; when two names differ only in case, the first one wins.
int TMemTable::FieldIndex(const QString& AField) const {
    for (int i = 0; i < FFieldDefs.size(); ++i)
        if (FFieldDefs[i].Name.compare(AField, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TMemTable::TValue& TMemTable::Value(int ARow, const QString& AField) const {
    const int column = FieldIndex(AField);
    TAVOLIND_ASSERT(column >= 0, QStringLiteral("TMemTable: Feld '%1' nicht gefunden").arg(AField));
    TAVOLIND_ASSERT(ARow >= 0 && ARow < FRows.size(), QStringLiteral("TMemTable: Zeile %1 ungültig").arg(ARow));
    return FRows[ARow][column];
}

// Shared by the As getters: get_if yields null when the cell holds a different alternative.
template <typename T> static const T& Typed(const TMemTable::TValue& AValue, const QString& AField) {
    const T* value = std::get_if<T>(&AValue);
    TAVOLIND_ASSERT(value != nullptr, QStringLiteral("TMemTable: Feld '%1' hat einen anderen Typ").arg(AField));
    return *value;
}

QString TMemTable::AsString(int ARow, const QString& AField) const {
    return Typed<QString>(Value(ARow, AField), AField);
}

int TMemTable::AsInteger(int ARow, const QString& AField) const { return Typed<int>(Value(ARow, AField), AField); }

bool TMemTable::AsBoolean(int ARow, const QString& AField) const { return Typed<bool>(Value(ARow, AField), AField); }

TDateTime TMemTable::AsDateTime(int ARow, const QString& AField) const {
    return Typed<TDateTime>(Value(ARow, AField), AField);
}

void TMemTable::AppendRow(const QList<TValue>& AValues) {
    TAVOLIND_ASSERT(AValues.size() == FFieldDefs.size(), QStringLiteral("TMemTable: falsche Spaltenzahl"));
    // TFieldType lists the types in the order of the TValue alternatives.
    for (int i = 0; i < AValues.size(); ++i)
        TAVOLIND_ASSERT(AValues[i].index() == std::size_t(FFieldDefs[i].DataType),
                        QStringLiteral("TMemTable: falscher Typ in Spalte '%1'").arg(FFieldDefs[i].Name));
    FRows.append(AValues);
}
