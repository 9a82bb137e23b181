// Feeds untrusted settings to the login: the named settings values of the meta database and of the
// instance database ("TAG=VALUE" lines; "I:" before the tag puts the value into the instance database),
// then logs in (which reads and converts them all), derives the date ranges the synchronisation and the
// meeting list use, reads the meeting list with the stored filter and logs out. Values are put back
// after each input.

#include "uBaseSystem.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uFuzzSupport.h"
#include "uLoggedInCore.h"

#include <QCoreApplication>

#include <memory>
#include <optional>

namespace {

const QString Password = QStringLiteral("Fuzz-Kennwort-lang-2024");

struct TState {
    std::unique_ptr<TLoggedInCore> Harness;
    TBaseSystem* Core = nullptr;
    std::unique_ptr<TDBMeta> Meta;
    std::unique_ptr<TDBData> Instance;
};

TState& State() {
    static TState state;
    return state;
}

// A stored value with its previous content, to be put back.
struct TChange {
    TSQLiteDatabase* Database;
    QString Tag;
    std::optional<QString> Old;
};

std::optional<QString> StoredValue(TSQLiteDatabase& aDatabase, const QString& aTag) {
    std::optional<QString> value;
    aDatabase.Query(QStringLiteral("select value from meta where tag = :tag"), {aTag},
                    [&](const TSQLiteRow& aRow) { value = aRow.Text(0); });
    return value;
}

void Store(TSQLiteDatabase& aDatabase, const QString& aTag, const std::optional<QString>& aValue) {
    if (aValue)
        aDatabase.SetMetaFieldValue(aTag, *aValue);
    else
        aDatabase.ExecuteSQL(QStringLiteral("delete from meta where tag = :tag"), {aTag});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    // Headers of the fuzz set-up only: the settings, not the key derivation, are under test.
    TCipherData::SetWrittenIterationExponentForTests(1);
    TState& s = State();
    s.Harness = std::make_unique<TLoggedInCore>(TLoggedInCoreOptions().Password(Password));
    s.Core = &s.Harness->Core();
    const QString instance = s.Core->ActiveInstance().FID;
    s.Core->Logout();
    s.Meta = std::make_unique<TDBMeta>(nullptr);
    s.Meta->SetDatabaseFilename(s.Core->DataDir() + QStringLiteral("meta.s3db"));
    s.Instance = std::make_unique<TDBData>(instance, s.Core->DataDir(), nullptr);

    namespace K = SettingsKeys;
    QByteArray seed;
    for (const QString& tag :
         {K::SyncMeetingsMonthsPast, K::SyncMeetingsMonthsFuture, K::SyncDocsMonthsPast, K::SyncDocsMonthsFuture,
          K::ShowMeetingsDaysPast, K::SyncInterval, K::SyncParallelTransfers, K::LockAppTimeout, K::ProxyPort})
        seed += tag.toLatin1() + "=12\n";
    for (const QString& tag : {K::SyncMeetingsFrom, K::SyncMeetingsTo, K::SyncDocsFrom, K::SyncDocsTo})
        seed += tag.toLatin1() + "=2024-05-10T12:00:00.000Z\n";
    for (const QString& tag : {K::SyncMeetingsByRelativeTimerange, K::SyncOnLogin, K::ProxyEnabled})
        seed += tag.toLatin1() + "=-1\n";
    seed += K::ProxyURL.toLatin1() + "=http://proxy:8080\n";
    WriteFuzzSeed(QStringLiteral("global"), seed);
    QByteArray filter;
    for (const QString& tag :
         {K::FilterMeetingsMonthsPast, K::FilterMeetingsMonthsFuture, K::FilterMeetingsMeetingState, K::GlobalIDMode})
        filter += "I:" + tag.toLatin1() + "=2\n";
    for (const QString& tag : {K::FilterMeetingsFrom, K::FilterMeetingsTo})
        filter += "I:" + tag.toLatin1() + "=2024-01-31T23:00:00.000Z\n";
    for (const QString& tag : {K::FilterMeetingsByRelativeTimerange, K::FilterMeetingsByDate,
                               K::FilterMeetingsByCommitteeID, K::FilterHideMeetingsWithoutContent})
        filter += "I:" + tag.toLatin1() + "=0\n";
    filter += "I:" + K::FilterMeetingsCommitteeIDList.toLatin1() + "=[Alle]\n";
    WriteFuzzSeed(QStringLiteral("instance"), filter);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    TState& s = State();
    QList<TChange> changes;
    for (const QString& line : QString::fromUtf8(FuzzBytes(aData, aSize)).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        QString tag = line.left(equals).toUpper();
        TSQLiteDatabase* database = s.Meta.get();
        if (tag.startsWith(QStringLiteral("I:"))) {
            tag.remove(0, 2);
            database = s.Instance.get();
        }
        // The key, the versions and the instance list are no settings.
        if (tag.isEmpty() || tag == QStringLiteral("GLOBALHEADER") || tag == QStringLiteral("METAVERSION"))
            continue;
        changes.append({database, tag, StoredValue(*database, tag)});
        database->SetMetaFieldValue(tag, line.mid(equals + 1));
    }
    try {
        s.Core->Login(Password);
        const TSettings& settings = s.Core->Settings();
        for (const TDateRangeSettings* range :
             {&settings.Sync.MeetingsDateRange, &settings.Sync.DocsDateRange, &settings.Filter.MeetingsDateRange}) {
            range->CalculateFrom();
            range->CalculateUntil();
        }
        TMeetingList meetings;
        s.Core->GetMeetingListWithUserDocuments(meetings, settings.Filter);
        s.Core->Logout();
    } catch (const Exception&) {
        // A refused login or value is a handled outcome.
        s.Core->Logout();
    }
    for (auto it = changes.crbegin(); it != changes.crend(); ++it)
        Store(*it->Database, it->Tag, it->Old);
    return 0;
}
