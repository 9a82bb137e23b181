// Feeds untrusted records as the server sends them through the path the synchronisation takes: the
// JSON answer into table rows, the rows into person and committee records stored in (and read back from)
// an instance database with encrypted columns, a person's committee links, and a meeting into the
// calendar export (times, UID, escaped and folded lines). The first byte selects the record kind.

#include "dOzkRestColumns.h"
#include "uCalendarExport.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uErrors.h"
#include "uFuzzSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

// Shared by every input: one cipher, a temporary folder and the instance database kept in that
// folder. The database is given a pointer to Cipher, and members are destroyed in reverse order,
// so DB goes before Cipher and Dir.
struct TState {
    TCipherData Cipher{1048576};
    QTemporaryDir Dir;
    std::unique_ptr<TDBData> DB;
};

// A function-local static, built on first use, so LLVMFuzzerInitialize and every input work on the
// same cipher and database.
TState& State() {
    static TState state;
    return state;
}

// The index is the record kind taken from the first byte, and it must match the switch in
// LLVMFuzzerTestOneInput. For example, a first byte of 6 gives 6 % 4 = 2, so the rows are stored
// as person-committee links.
const TRestList Lists[] = {TRestList::rlPersons, TRestList::rlCommittees, TRestList::rlPersonCommittees,
                           TRestList::rlMeeting};

// Saves every row as a person, then reads the list back and deletes each person it returns.
// Reading back also runs the stored values through the database's read path.
void StorePersons(TDBData& aDB, const TMemTable& aTable) {
    for (int row = 0; row < aTable.RecordCount(); ++row) {
        // Reads one column of the current row by its name.
        const auto s = [&](const char* c) { return aTable.AsString(row, QString::fromLatin1(c)); };
        aDB.SavePerson(TPerson::Create(s("id"), s("displayname"), s("forename"), s("surname"), s("title"),
                                       s("salutationtype"), s("salutationtypepostaladdress"), s("city"), s("street"),
                                       s("zip"), s("email1"), s("email2"), s("fax1"), s("fax2"), s("mobile1"),
                                       s("mobile2"), s("phone1"), s("phone2")));
    }
    TPersonList persons;
    aDB.GetPersonList(persons, QString());
    for (const TPerson& person : persons)
        aDB.DeletePerson(person.FID);
}

// Works like StorePersons for committees: it saves every row, reads the list back and deletes each
// entry.
void StoreCommittees(TDBData& aDB, const TMemTable& aTable) {
    for (int row = 0; row < aTable.RecordCount(); ++row) {
        const auto s = [&](const char* c) { return aTable.AsString(row, QString::fromLatin1(c)); };
        aDB.SaveCommittee(TCommittee::Create(s("id"), s("name"), s("clientid"), s("printorder"), s("chairmanid"),
                                             s("chairmandeputy1id"), s("chairmandeputy2id"), s("chairmandeputy3id")));
    }
    TCommitteeList committees;
    aDB.GetCommitteeList(committees, QString(), false);
    for (const TCommittee& committee : committees)
        aDB.DeleteCommittee(committee.FID);
}

// Each link is deleted by its person and committee ids right after it is saved.
void StoreLinks(TDBData& aDB, const TMemTable& aTable) {
    for (int row = 0; row < aTable.RecordCount(); ++row) {
        const auto s = [&](const char* c) { return aTable.AsString(row, QString::fromLatin1(c)); };
        aDB.SavePersonCommitteeLink(
            TPersonCommitteeLink::Create(s("personid"), s("committeeid"), s("functionid"), s("partyid")));
        aDB.DeletePersonCommitteeLink(s("personid"), s("committeeid"));
    }
}

// Builds a meeting from each row and derives its times and UID. Only meetings that have a meeting
// date go into the calendar built at the end.
void ExportMeeting(const TMemTable& aTable) {
    QList<TCalendarMeeting> meetings;
    for (int row = 0; row < aTable.RecordCount(); ++row) {
        const auto s = [&](const char* c) { return aTable.AsString(row, QString::fromLatin1(c)); };
        const auto d = [&](const char* c) { return aTable.AsDateTime(row, QString::fromLatin1(c)); };
        TMeeting m;
        m.FID = s("id");
        m.FName = s("name");
        m.FClientID = s("clientid");
        m.FMeetingDate = d("meetingdate");
        m.FPublicstarttime = d("publicstarttime");
        m.FPublicendtime = d("publicendtime");
        m.FNonepublicstarttime = d("nonepublicstarttime");
        m.FNonepublicendtime = d("nonepublicendtime");
        m.FAbsolutestarttime = d("absolutestarttime");
        m.FCommitteeName = s("committeename");
        m.FLocationName = s("locationname");
        MeetingTimesOf(m);
        // The UID is computed here only to run it on every row; the result is dropped. The base
        // address has a mixed-case host and a port.
        CalendarEventUID(QStringLiteral("https://Ris.Example.de:8443/ratsinfo/"), m.FID);
        if (!m.FMeetingDate.IsEmpty())
            meetings.append({m, {}});
    }
    BuildMeetingCalendar(QStringLiteral("https://ris.example.de/"), QStringLiteral("Stadtrat"), meetings,
                         TDateTime::EncodeDateTime(2024, 5, 10, 12, 0, 0));
}

// Builds one seed row with a value of the declared type for each column. The string mixes a
// semicolon, a comma, quotes and umlauts. Column types outside the four cases get no value.
QJsonObject Sample(TRestList aList) {
    QJsonObject row;
    for (const TFieldDef& def : RestColumns(aList)) {
        switch (def.DataType) {
        case TFieldType::ftString:
            row.insert(def.Name, QStringLiteral("Müller; Köln, \"Rat\""));
            break;
        case TFieldType::ftInteger:
            row.insert(def.Name, 2);
            break;
        case TFieldType::ftBoolean:
            row.insert(def.Name, true);
            break;
        case TFieldType::ftDateTime:
            row.insert(def.Name, QStringLiteral("2024-10-27T00:30:00.000Z"));
            break;
        }
    }
    // Inserted after the loop, so "id" holds this string whatever type its column was given.
    row.insert(QStringLiteral("id"), QStringLiteral("4711"));
    return row;
}

} // namespace

// The global header is created before the database gets the cipher, and the tables are created
// once for all inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TCipherData::SetWrittenIterationExponentForTests(1);
    TState& s = State();
    s.Cipher.NewGlobalHeader(QStringLiteral("Fuzz-Kennwort"));
    s.DB = std::make_unique<TDBData>(QStringLiteral("1"), s.Dir.path(), &s.Cipher);
    s.DB->CreateTables();
    // Each seed starts with its own index byte, so it reaches its own kind. For example,
    // "records3" starts with byte 3 and goes to the calendar export.
    for (int i = 0; i < int(std::size(Lists)); ++i)
        WriteFuzzSeed(QStringLiteral("records%1").arg(i),
                      char(i) + QJsonDocument(QJsonArray{Sample(Lists[i])}).toJson(QJsonDocument::Compact));
    return 0;
}

// An empty input is skipped because there is no byte to choose the kind. The table takes the
// columns of the chosen list.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize == 0)
        return 0;
    const int kind = aData[0] % int(std::size(Lists));
    TMemTable table;
    table.SetFieldDefs(RestColumns(Lists[kind]));
    // A conversion error stops the input before the database is touched.
    try {
        AppendJsonRows(FuzzBytes(aData + 1, aSize - 1), table);
    } catch (const EConvertError&) {
        return 0; // a malformed answer is refused as a whole
    }
    TDBData& db = *State().DB;
    // Only Exception is caught here. Any other exception leaves the function.
    try {
        switch (kind) {
        case 0:
            StorePersons(db, table);
            break;
        case 1:
            StoreCommittees(db, table);
            break;
        case 2:
            StoreLinks(db, table);
            break;
        default:
            ExportMeeting(table);
            break;
        }
    } catch (const Exception&) {
        // A record the store refuses is reported by the synchronisation as an error of that object.
    }
    return 0;
}
