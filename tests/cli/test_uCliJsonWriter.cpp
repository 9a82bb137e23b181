// The JSON of `tavolind-cli search --json` written directly must be byte for byte what QJsonDocument prints
// for the same objects (the output format that scripts rely on): texts that need escaping or have no UTF-8
// form, dates around the changes of daylight-saving time, every record kind with the extra members.
#include "uCliJsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Texts that take every branch of the escaping.
QStringList AwkwardTexts() {
    // The list holds a null and an empty string, a plain one, and quote, backslash and slash. It
    // also has the named control escapes, DEL, two- and three-byte UTF-8 characters around the
    // 0x7ff/0x800 border, and characters outside the BMP that take surrogate pairs.
    QStringList texts{QString(),
                      QStringLiteral(""),
                      QStringLiteral("Haushalt 2026"),
                      QStringLiteral("\"zitiert\" \\ und / Schrägstrich"),
                      QStringLiteral("Zeile\nZeile\r\tTab\b\f"),
                      QStringLiteral("\u007f Entf, \u00e4\u00f6\u00fc\u00df, \u20ac, \u0800, \u07ff"),
                      QStringLiteral("Smiley \U0001F600 und \U00010000")};
    // All 32 characters below 0x20 go into one text, so the control characters that have no short
    // escape are covered too.
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    texts << controls;
    // These are broken surrogates: a lone high or low half, a low half before a high one, two
    // highs before a low, and a high half at the end. They have no UTF-8 form, so the writer must
    // reproduce whatever QJsonDocument prints for them.
    const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
    texts << QString(high) << QString(low) << QStringLiteral("a") + high + QStringLiteral("b") << QString(low) + high
          << QString(high) + high + low << QStringLiteral("Ende ") + high;
    return texts;
}

// The seconds are always zero; only the milliseconds can be given.
TDateTime Local(int AYear, int AMonth, int ADay, int AHour, int AMinute, int AMsec = 0) {
    return TDateTime::EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0, AMsec);
}

// Empty, ordinary, with milliseconds, in the hour skipped in spring and the one repeated in autumn, early.
const TDateTime Dates[] = {TDateTime(),
                           Local(2026, 3, 2, 18, 30),
                           Local(2021, 7, 1, 10, 0, 789),
                           Local(2021, 3, 28, 2, 30),
                           Local(2021, 10, 31, 2, 30),
                           Local(1899, 12, 30, 0, 0),
                           Local(1970, 1, 1, 0, 0, 400)};

// What the search printed through QJsonDocument: the record's object plus the extra members.
struct TExpected {
    // Array keeps the expected objects in the order in which the writer received the same records.
    QJsonArray Array;
    // Add builds the record's ToJson object plus objecttype. The snippet and page members are
    // added only when a snippet is given, so the page value is ignored otherwise.
    template <typename TRecord> void Add(const TRecord& A, int AType, const QString* ASnippet, int APage) {
        QJsonObject o = ToJson(A);
        o.insert(QStringLiteral("objecttype"), AType);
        if (ASnippet) {
            o.insert(QStringLiteral("snippet"), *ASnippet);
            o.insert(QStringLiteral("page"), APage);
        }
        Array.append(o);
    }
};

// AddBoth feeds one record with the same extra members to both sides in the same order. The final
// comparison is byte for byte, so every record written must also appear in the expected array.
template <typename TRecord>
void AddBoth(TExpected& AExpected, TCliJsonArrayWriter& AWriter, const TRecord& A, int AType,
             const QString* ASnippet = nullptr, int APage = 0) {
    AExpected.Add(A, AType, ASnippet, APage);
    AWriter.BeginObject(A);
    AWriter.AddNumber("objecttype", AType);
    if (ASnippet) {
        AWriter.AddText("snippet", *ASnippet);
        AWriter.AddNumber("page", APage);
    }
    AWriter.EndObject();
}

// Comparing std::string values lets gtest print both differing texts when the expectation fails.
std::string Text(const QByteArray& ABytes) { return ABytes.toStdString(); }

} // namespace

TEST(CliJsonWriter, EveryTextIsWrittenAsQtEscapesIt) {
    for (const QString& text : AwkwardTexts()) {
        QByteArray ours;
        AppendJsonString(ours, text);
        // A single text inside a compact array prints as "[" + escaped string + "]", so the
        // writer's output is wrapped in the same brackets before comparing. The failure message
        // shows only the text's length.
        const QByteArray qt = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        EXPECT_EQ(Text("[" + ours + "]"), Text(qt)) << text.size();
    }
}

TEST(CliJsonWriter, NoRecordsIsAnEmptyArray) {
    QByteArray ours;
    // When no record is begun, Finish alone must produce exactly the indented printing of an empty
    // array.
    TCliJsonArrayWriter writer(ours);
    writer.Finish();
    EXPECT_EQ(Text(ours), Text(QJsonDocument(QJsonArray()).toJson(QJsonDocument::Indented)));
}

// Every kind of record the search finds, each with awkward texts in every text member, dates in every date
// member (each value twice, so the kept texts of dates are used too), with and without a snippet.
TEST(CliJsonWriter, EveryRecordKindIsWrittenAsQJsonDocumentPrintsIt) {
    const QStringList texts = AwkwardTexts();
    // The text and date helpers wrap around with a modulo, so different offsets such as n+3 give
    // each member a different value in the same round.
    const auto text = [&](int ANumber) { return texts[ANumber % texts.size()]; };
    const auto date = [](int ANumber) { return Dates[ANumber % std::size(Dates)]; };
    QByteArray ours;
    TExpected expected;
    {
        TCliJsonArrayWriter writer(ours);
        // The round count is twice the longer list. The texts number 7 fixed, 1 control and 6
        // surrogate cases, which is 14, against 7 dates. That gives 28 rounds, so each text
        // appears twice at each offset and each date four times.
        const int rounds = int(std::max<qsizetype>(texts.size(), qsizetype(std::size(Dates)))) * 2;
        for (int n = 0; n < rounds; ++n) {
            const QString snippet = text(n + 3) + QStringLiteral(" «Treffer»");
            // Odd rounds carry a snippet and even rounds do not, so every record kind is written
            // in both shapes.
            const QString* withSnippet = n % 2 ? &snippet : nullptr;
            TMeeting m;
            m.FID = text(n), m.FName = text(n + 1), m.FClientID = text(n + 2), m.FNum = text(n + 3);
            m.FCommitteeName = text(n + 4), m.FCommitteeID = text(n + 5), m.FLocationName = text(n + 6);
            m.FMeetingDate = date(n), m.FPublicstarttime = date(n + 1), m.FNonepublicstarttime = date(n + 2);
            m.FPublicendtime = date(n + 3), m.FNonepublicendtime = date(n + 4), m.FAbsolutestarttime = date(n + 5);
            m.FExpirationdate = date(n + 6), m.FSnapdatetime = date(n + 7), m.FLastSync = date(n + 8);
            // The counts are written with both signs, and the state ordinals cycle through 0..2
            // and 0..1.
            m.FPublicPart = n, m.FNonepublicPart = -n, m.FMeetingstate = MeetingStateFromOrdinal(n % 3);
            m.FSyncState = SyncStateFromOrdinal(n % 2);
            // The freetext slots are numbered from 1 up to and including FreetextCount.
            for (int i = 1; i <= TMeeting::FreetextCount; ++i) {
                m.FreetextCaption(i) = text(n + i);
                m.FreetextContent(i) = text(n + 2 * i);
            }
            AddBoth(expected, writer, m, 3, withSnippet, n + 1);

            TAgendaItem a;
            a.FID = text(n + 1), a.FName = text(n), a.FNumbering = text(n + 2), a.FConordertype = text(n + 3);
            a.FEditor = text(n + 4), a.FGlobalid = text(n + 5), a.FInternalFilename = text(n + 6);
            // The first round writes INT_MAX and INT_MIN. INT_MIN is written as -2147483647 - 1
            // because the literal 2147483648 does not fit in an int before it is negated.
            a.FRestricted = n % 2, a.FConorder_order = 2147483647 - n, a.FOrderinmeeting = -2147483647 - 1 + n;
            a.FMeetingdate = date(n), a.FSnapdatetime = date(n + 1), a.FLastSync = date(n + 2);
            AddBoth(expected, writer, a, 4, withSnippet, 3);

            TWebDocument w;
            w.FID = text(n + 2), w.FName = text(n + 3), w.FDescription = text(n + 4), w.FFileext = text(n);
            w.FDocumentdate = date(n + 3), w.FLastSync = date(n), w.FSnapDatetime = date(n + 1);
            AddBoth(expected, writer, w, 5, withSnippet, 1);

            TMeetingDocument md;
            md.FID = text(n + 3), md.FName = text(n + 5), md.FIsprotected = n % 2, md.FMeetingID = text(n + 1);
            md.FSnapdatetime = date(n + 4), md.FLastSync = date(n + 5);
            AddBoth(expected, writer, md, 6, withSnippet, 2);

            TAgendaItemDocument ad;
            ad.FID = text(n + 4), ad.FName = text(n + 6), ad.FAgendaitemid = text(n), ad.FOrder = n;
            ad.FDocumentdate = date(n + 6), ad.FSnapdatetime = date(n), ad.FLastSync = date(n + 2);
            AddBoth(expected, writer, ad, 7, withSnippet, 9);

            TNote note;
            note.FID = text(n + 5), note.FName = text(n + 2), note.FObjectID = text(n + 1), note.FClientID = text(n);
            note.FObjectType = TObjectType::otAgendaItem, note.FNote = text(n + 7), note.FIsDeleted = n % 2 == 0;
            note.FCreationDateTime = date(n + 1), note.FLastChangeDateTime = date(n + 2);
            AddBoth(expected, writer, note, 9, withSnippet, 4);

            TUserDocument u;
            u.FID = text(n + 6), u.FName = text(n + 4), u.FDescription = text(n + 1), u.FIsDeleted = n % 2 == 1;
            u.FCreationDatetime = date(n + 2), u.FLastChangeDateTime = date(n + 3), u.FExpirationDate = date(n + 4);
            AddBoth(expected, writer, u, 10, withSnippet, 7);
        }
        // Finish closes the array inside the block, before ours is compared below.
        writer.Finish();
    }
    // The expected array is printed indented, because the writer's output, as
    // NoRecordsIsAnEmptyArray also checks, follows the indented layout.
    const QByteArray qt = QJsonDocument(expected.Array).toJson(QJsonDocument::Indented);
    EXPECT_EQ(Text(ours), Text(qt));
}
