#pragma once
// A JSON array of records written straight into a byte buffer, byte for byte as QJsonDocument prints the
// same objects (ToJson plus the extra members) in its indented form: members sorted by name, four spaces per
// level, strings escaped as Qt escapes them (a lone surrogate as \uXXXX). A search prints tens of thousands
// of records: a QJsonObject per record and each date formatted through the time zone took most of its time.
// Thread: one writer per thread.

#include "uCliJson.h"

#include <QByteArray>
#include <QHash>

#include <vector>

class TCliJsonArrayWriter final : private TJsonMembers {
public:
    explicit TCliJsonArrayWriter(QByteArray& AOut); // appends "[" and a line break
    ~TCliJsonArrayWriter() override;

    // The next object: the record's members, then any extra ones, then EndObject writes it. The record and
    // the extra texts must live until EndObject.
    template <typename TRecord> void BeginObject(const TRecord& A) {
        FMembers.clear();
        JsonMembers(A, *this);
        static const std::vector<quint16> order = SortedOrder(FMembers); // a record lists fixed names
        ApplyOrder(order);
    }
    void AddText(const char* AName, const QString& AValue);
    void AddNumber(const char* AName, int AValue);
    void EndObject();
    // Closes the array ("]" and a line break); nothing may follow.
    void Finish();

private:
    enum class TKind : quint8 { Text, Number, Date };
    struct TMember {
        const char* Name;
        TKind Kind;
        int Number;
        const QString* Text;
        TDateTime Date;
    };
    void Text(const char* AName, const QString& AValue) override;
    void Number(const char* AName, int AValue) override;
    void Date(const char* AName, TDateTime AValue) override;
    static std::vector<quint16> SortedOrder(const std::vector<TMember>& AMembers);
    void ApplyOrder(const std::vector<quint16>& AOrder);
    void Insert(const TMember& AMember); // in name order
    void WriteDate(TDateTime AValue);

    QByteArray& FOut;
    std::vector<TMember> FMembers, FSorted;
    qsizetype FObjects = 0;
    // ISO texts (quoted) by the value's bits: lists repeat the same dates (a sync's time, empty ones).
    QHash<quint64, QByteArray> FDates;
};

// Appends AText as a JSON string (quoted) in the escaping of QJsonDocument.
void AppendJsonString(QByteArray& AOut, QStringView AText);
