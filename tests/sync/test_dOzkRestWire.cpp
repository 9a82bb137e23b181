// Wire format of the REST client: credentials, dates, JSON bodies, list answers into typed tables.

#include "dOzkRestColumns.h"
#include "dOzkRestWire.h"
#include "uErrors.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace OzkWire;

namespace {

// The expected strings follow from standard Base64 over the converted bytes: two bytes give three
// characters and one '=' pad, e.g. 61 00 splits into the 6-bit groups 011000 010000 000000, which
// read as Y, Q, A.
TEST(OzkWire, EncBase64OfUtf16LE) {
    // "a" is 61 00 in UTF-16LE; the umlaut is E4 00.
    EXPECT_EQ(EncBase64(QStringLiteral("a"), QStringConverter::Utf16LE), QStringLiteral("YQA="));
    EXPECT_EQ(EncBase64(QStringLiteral("ä"), QStringConverter::Utf16LE), QStringLiteral("5AA="));
    // An empty input gives an empty result, with no padding characters.
    EXPECT_EQ(EncBase64(QString(), QStringConverter::Utf16LE), QString());
    // Long input: no line breaks.
    EXPECT_FALSE(EncBase64(QString(200, QLatin1Char('x')), QStringConverter::Utf16LE).contains(QLatin1Char('\n')));
}

// Local times are converted to UTC with a fixed ".000Z" tail. In January, 10:30:00.500 local minus
// one hour gives 09:30, and the 500 ms are gone.
TEST(OzkWire, DatesBothDirections) {
    // TZ=Europe/Berlin: winter +1 h, summer +2 h; milliseconds are dropped.
    EXPECT_EQ(DateTimeToWire(TDateTime::EncodeDateTime(2021, 1, 15, 10, 30, 0, 500)),
              QStringLiteral("2021-01-15T09:30:00.000Z"));
    // July is summer time, so two hours come off: 12:00 local becomes 10:00Z.
    EXPECT_EQ(DateTimeToWire(TDateTime::EncodeDateTime(2021, 7, 1, 12, 0, 0)),
              QStringLiteral("2021-07-01T10:00:00.000Z"));
    EXPECT_EQ(WireToDateTime(QStringLiteral("2021-01-15T09:30:00.000Z")),
              TDateTime::EncodeDateTime(2021, 1, 15, 10, 30, 0));
    // Without zone designator the text is UTC.
    EXPECT_EQ(WireToDateTime(QStringLiteral("2021-07-01T10:00:00")), TDateTime::EncodeDateTime(2021, 7, 1, 12, 0, 0));
    // A fraction in the text is dropped on reading as well, so .789 still yields the whole second
    // 12:00:00.
    EXPECT_EQ(WireToDateTime(QStringLiteral("2021-07-01T10:00:00.789Z")),
              TDateTime::EncodeDateTime(2021, 7, 1, 12, 0, 0));
    // The server's zero dates read as 1980, the rest of the value kept.
    EXPECT_EQ(WireToDateTime(QStringLiteral("1899-12-30T00:00:00Z")), TDateTime::EncodeDateTime(1980, 12, 30, 1, 0, 0));
    // Only the year is replaced; the time still gets the zone shift, so 10:00Z becomes 11:00 local
    // in January.
    EXPECT_EQ(WireToDateTime(QStringLiteral("1900-01-01T10:00:00Z")), TDateTime::EncodeDateTime(1980, 1, 1, 11, 0, 0));
    // Empty text, non-date text and out-of-range fields (month 13, day 45, hour 99) all throw
    // EConvertError. The streamed string labels the failing case.
    for (const char* bad : {"", "kein Datum", "2021-13-45T99:00:00Z"})
        EXPECT_THROW(WireToDateTime(QString::fromLatin1(bad)), EConvertError) << bad;
}

TEST(OzkWire, CommitteeDates) {
    // The input is CRLF-separated key=value lines whose times have no zone; they are read as UTC
    // like wire dates. The blank line at the end yields no entry, so two entries remain.
    const auto dates = ParseCommitteeDates("c1=2021-01-15 09:30:00\r\nc2=1900-01-01 10:00:00\r\n\r\n");
    ASSERT_EQ(dates.size(), 2);
    EXPECT_EQ(dates[0].first, QStringLiteral("c1"));
    EXPECT_EQ(dates[0].second, TDateTime::EncodeDateTime(2021, 1, 15, 10, 30, 0));
    // Committee dates follow the same 1900-to-1980 rule and the same +1 h winter shift as
    // WireToDateTime.
    EXPECT_EQ(dates[1].second, TDateTime::EncodeDateTime(1980, 1, 1, 11, 0, 0));
    // A line without '=' is an error, not an entry that gets skipped.
    EXPECT_THROW(ParseCommitteeDates("c1 2021-01-15 09:30:00\r\n"), EConvertError);
    EXPECT_THROW(ParseCommitteeDates("c1=gestern\r\n"), EConvertError);
}

TEST(OzkWire, JsonBodiesArePureAsciiInOrder) {
    TAsciiJsonWriter json;
    json.AddString(QStringLiteral("name"), QStringLiteral("a\"b\\c/d\b\t\n\f\r\x01\x7f"));
    json.AddString(QStringLiteral("text"), QStringLiteral("Größe €") + QChar(0xD83D) + QChar(0xDE00));
    json.AddBoolean(QStringLiteral("isdeleted"), true);
    json.AddBoolean(QStringLiteral("other"), false);
    const QByteArray text = json.ToJson();
    EXPECT_EQ(text, QByteArray(R"({"name":"a\"b\\c\/d\b\t\n\f\r\u0001)") + '\x7f' +
                        R"(","text":"Gr\u00F6\u00DFe \u20AC\uD83D\uDE00","isdeleted":true,"other":false})");
    // Each byte of the body is checked to be below 128.
    for (const char c : text)
        EXPECT_TRUE(uchar(c) < 128);
    // Any JSON reader gets the original texts back.
    const QJsonObject parsed = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(parsed.value(QStringLiteral("text")).toString(),
              QStringLiteral("Größe €") + QChar(0xD83D) + QChar(0xDE00));
    // StringArray uses the same escaping; an empty list gives "[]".
    EXPECT_EQ(TAsciiJsonWriter::StringArray({QStringLiteral("a"), QStringLiteral("ü")}),
              QByteArray(R"(["a","\u00FC"])"));
    EXPECT_EQ(TAsciiJsonWriter::StringArray({}), QByteArray("[]"));
}

TEST(RestColumns, MeetingHasFreeTexts) {
    const QList<TFieldDef> columns = RestColumns(TRestList::rlMeeting);
    // 22 fixed columns come first, then 15 caption/content pairs. Content n sits at index 22 +
    // 2*(n-1) + 1, so content 15 is at 51.
    ASSERT_EQ(columns.size(), 22 + 30);
    EXPECT_EQ(columns[3].Name, QStringLiteral("meetingdate"));
    EXPECT_EQ(columns[3].DataType, TFieldType::ftDateTime);
    EXPECT_EQ(columns[22].Name, QStringLiteral("freetext1caption"));
    EXPECT_EQ(columns[51].Name, QStringLiteral("freetext15content"));
    EXPECT_EQ(columns[51].Size, 5000);
    const QList<TFieldDef> info = RestColumns(TRestList::rlInfo);
    EXPECT_EQ(info[3].Name, QStringLiteral("userid"));
    EXPECT_EQ(info[3].Size, 20);
}

class JsonRows : public ::testing::Test {
protected:
    // gtest builds a fresh fixture per test, so each test starts with an empty table that has the
    // comment-list columns.
    void SetUp() override { FTable.SetFieldDefs(RestColumns(TRestList::rlComments)); }
    TMemTable FTable;
};

TEST_F(JsonRows, ArrayAndSingleObject) {
    // Fields are matched to columns by name, and unknown keys such as "extra" are ignored. The
    // second element uses a number for a text column and strings for the boolean and integer
    // columns.
    AppendJsonRows(R"([{"id":"n1","objectid":"m1","creationdate":"2021-01-15T09:30:00Z",
                       "lastchangeddate":"2021-01-15T09:30:00Z","isdeleted":true,"objecttype":3,"extra":1},
                      {"id":7,"creationdate":"2021-01-15T09:30:00Z","lastchangeddate":"2021-01-15T09:30:00Z",
                       "isdeleted":"true","objecttype":"9"}])",
                   FTable);
    ASSERT_EQ(FTable.RecordCount(), 2);
    EXPECT_EQ(FTable.AsString(0, QStringLiteral("id")), QStringLiteral("n1"));
    EXPECT_TRUE(FTable.AsBoolean(0, QStringLiteral("isdeleted")));
    EXPECT_EQ(FTable.AsInteger(0, QStringLiteral("objecttype")), 3);
    EXPECT_EQ(FTable.AsDateTime(0, QStringLiteral("creationdate")), TDateTime::EncodeDateTime(2021, 1, 15, 10, 30, 0));
    EXPECT_EQ(FTable.AsString(1, QStringLiteral("id")), QStringLiteral("7")); // number as text
    EXPECT_EQ(FTable.AsString(1, QStringLiteral("name")), QString());         // absent string
    // The string "true" is not the JSON literal true, so it reads as false.
    EXPECT_FALSE(FTable.AsBoolean(1, QStringLiteral("isdeleted")));           // only the literal true
    EXPECT_EQ(FTable.AsInteger(1, QStringLiteral("objecttype")), 9);          // numeric text
    // A single object is a list of one, appended to the rows already there.
    AppendJsonRows(R"({"id":"n3","creationdate":"2021-01-15T09:30:00Z","lastchangeddate":"2021-01-15T09:30:00Z",
                       "objecttype":0})",
                   FTable);
    // Rows are appended, not replaced: two existing rows plus one gives three.
    EXPECT_EQ(FTable.RecordCount(), 3);
}

TEST_F(JsonRows, MalformedAnswersFailWithoutRows) {
    // Dates and the integer are required, while an absent text reads as empty; the cases below
    // rely on this.
    const char* valid = R"("creationdate":"2021-01-15T09:30:00Z","lastchangeddate":"2021-01-15T09:30:00Z")";
    const QByteArray cases[] = {
        "[{\"id\":",                                                         // broken JSON
        "\"text\"",                                                          // neither list nor object
        "[1,2]",                                                             // elements that are no objects
        QByteArray("[{") + valid + "}]",                                     // integer missing
        QByteArray("[{") + valid + ",\"objecttype\":\"drei\"}]",             // integer malformed
        QByteArray("[{") + valid + ",\"objecttype\":1.5}]",                  // not an integer
        QByteArray("[{") + valid + ",\"objecttype\":99999999999}]",          // out of range
        R"([{"lastchangeddate":"2021-01-15T09:30:00Z","objecttype":1}])",    // date missing
        QByteArray("[{") + valid + ",\"objecttype\":1,\"name\":{\"a\":1}}]", // object for a text
        QByteArray("[{") + valid + ",\"objecttype\":1},{\"id\":1}]",         // the second element fails
    };
    for (const QByteArray& json : cases) {
        EXPECT_THROW(AppendJsonRows(json, FTable), EConvertError) << json.constData();
        // The table stays empty even in the last case, where the first element is valid. A failing
        // answer adds no rows at all.
        EXPECT_EQ(FTable.RecordCount(), 0) << json.constData();
    }
    // The error message names the column whose value could not be converted.
    try {
        AppendJsonRows(QByteArray("[{") + valid + ",\"objecttype\":\"drei\"}]", FTable);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("objecttype"))) << e.what();
    }
}

TEST_F(JsonRows, LongTextsCutToColumnSize) {
    AppendJsonRows(
        QByteArray(R"({"name":")") + QByteArray(300, 'x') +
            R"(","creationdate":"2021-01-15T09:30:00Z","lastchangeddate":"2021-01-15T09:30:00Z","objecttype":1})",
        FTable);
    // A text longer than the column is cut to the column size (255 here) instead of raising an
    // error.
    EXPECT_EQ(FTable.AsString(0, QStringLiteral("name")).size(), 255);
}

TEST(MemTable, ClearDropsColumnsAndWrongAccessIsAProgrammingError) {
    TMemTable table;
    table.SetFieldDefs(RestColumns(TRestList::rlLogo));
    AppendJsonRows(R"([{"lastchanged":"2021-01-15T09:30:00Z"}])", table);
    // Reading a date column as text, a row past the end (row 1 of one row) and an unknown column
    // all throw EAssertionFailed, not EConvertError.
    EXPECT_THROW(table.AsString(0, QStringLiteral("lastchanged")), EAssertionFailed);
    EXPECT_THROW(table.AsDateTime(1, QStringLiteral("lastchanged")), EAssertionFailed);
    EXPECT_THROW(table.AsDateTime(0, QStringLiteral("nothere")), EAssertionFailed);
    // Clear removes the column definitions as well as the rows.
    table.Clear();
    EXPECT_FALSE(table.HasFieldDefs());
    EXPECT_EQ(table.RecordCount(), 0);
}

} // namespace
