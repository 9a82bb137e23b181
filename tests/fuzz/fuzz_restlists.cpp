// Feeds untrusted server answers to the REST client's decoders: the JSON list answers of every list
// (rows and their typed columns: persons, committees, meetings and the rest), the committee-date text of
// "/users/info" and the wire date-times. The first byte selects the list; the rest is the answer.

#include "dOzkRestColumns.h"
#include "dOzkRestWire.h"
#include "uErrors.h"
#include "uFuzzSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int ListCount = int(TRestList::rlLogo) + 1;

// One row with a typical value per column, as the server sends it.
QJsonObject SampleRow(TRestList aList, int aNumber) {
    QJsonObject row;
    for (const TFieldDef& def : RestColumns(aList)) {
        switch (def.DataType) {
        case TFieldType::ftString:
            row.insert(def.Name, QStringLiteral("Wert %1 äß\\n").arg(aNumber));
            break;
        case TFieldType::ftInteger:
            row.insert(def.Name, aNumber);
            break;
        case TFieldType::ftBoolean:
            row.insert(def.Name, aNumber % 2 == 0);
            break;
        case TFieldType::ftDateTime:
            row.insert(def.Name, QStringLiteral("2024-05-1%1T12:30:00.000Z").arg(aNumber));
            break;
        }
    }
    return row;
}

// Every value of every row, read as the synchronisation reads it.
void ReadAll(const TMemTable& aTable) {
    for (int row = 0; row < aTable.RecordCount(); ++row) {
        for (const TFieldDef& def : aTable.FieldDefs()) {
            switch (def.DataType) {
            case TFieldType::ftString:
                aTable.AsString(row, def.Name);
                break;
            case TFieldType::ftInteger:
                aTable.AsInteger(row, def.Name);
                break;
            case TFieldType::ftBoolean:
                aTable.AsBoolean(row, def.Name);
                break;
            case TFieldType::ftDateTime:
                OzkWire::DateTimeToWire(aTable.AsDateTime(row, def.Name));
                break;
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (int list = 0; list < ListCount; ++list) {
        const auto l = TRestList(list);
        const QByteArray rows =
            QJsonDocument(QJsonArray{SampleRow(l, 1), SampleRow(l, 2)}).toJson(QJsonDocument::Compact);
        WriteFuzzSeed(QStringLiteral("list%1").arg(list), char(list) + rows);
    }
    WriteFuzzSeed(QStringLiteral("dates"),
                  char(ListCount) + QByteArray("A1=2024-05-10 12:00:00\nB2=1899-12-30 00:00:00\n"));
    WriteFuzzSeed(QStringLiteral("wiredate"), char(ListCount + 1) + QByteArray("2024-03-31T01:59:59.999+02:00"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize == 0)
        return 0;
    const QByteArray input = FuzzBytes(aData + 1, aSize - 1);
    const int selector = aData[0] % (ListCount + 2);
    try {
        if (selector < ListCount) {
            TMemTable table;
            table.SetFieldDefs(RestColumns(TRestList(selector)));
            AppendJsonRows(input, table);
            ReadAll(table);
        } else if (selector == ListCount) {
            for (const auto& [id, date] : OzkWire::ParseCommitteeDates(input))
                OzkWire::DateTimeToWire(date);
        } else {
            OzkWire::DateTimeToWire(OzkWire::WireToDateTime(QString::fromUtf8(input)));
        }
    } catch (const EConvertError&) {
        // The expected outcome for malformed answers.
    }
    return 0;
}
