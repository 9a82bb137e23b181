/*
 * Sets up the list tests' core. The constructor creates a private runtime folder and a data folder
 * inside a temporary folder, then builds the core with a clock that reads FNow. It runs the
 * first-time password set-up, logs in and opens a second encrypted connection to the active
 * instance's database. Restart closes that connection first, then frees and recreates the core on
 * the same data folder. ClearData resets the data that tests sharing the folder leave behind, and
 * the Make functions build records with fixed defaults.
 */
#include "uListTestCore.h"

#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uCodepage1252.h"
#include "uProcessUntil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>

#include <stdexcept>

const QString TListTestCore::Password = QStringLiteral("Korrekt-Pferd-Batterie-42");

TListTestCore::TListTestCore() {
    // A failed temporary folder would leave every path below unusable, so construction stops here.
    if (!FDir.isValid())
        throw std::runtime_error("no temporary folder");
    QDir().mkpath(FDir.filePath(QStringLiteral("run")));
    // The runtime folder points into the temporary folder, so whatever the core puts there stays
    // with this test.
    qputenv("XDG_RUNTIME_DIR", FDir.filePath(QStringLiteral("run")).toUtf8());
    FBaseDir = FDir.filePath(QStringLiteral("base"));
    CreateCore();
    // The password set-up finishes asynchronously. ProcessUntil waits up to 60000 ms for
    // asDatabaseCreatedOrReset before logging in.
    BaseSystem().StartGeneratePassword(Password, false);
    if (!ProcessUntil([] { return BaseSystem().AppState() == TAppState::asDatabaseCreatedOrReset; }, 60000))
        throw std::runtime_error("timeout while waiting for the core");
    BaseSystem().Login(Password);
    // OpenSide opens this instance's database, both here and after Restart.
    FInstanceID = BaseSystem().ActiveInstance().FID;
    OpenSide();
}

TListTestCore::~TListTestCore() {
    // The second connection closes before the core is freed. FreeBaseSystem is skipped when no
    // QCoreApplication exists any more.
    FSide.reset();
    if (QCoreApplication::instance())
        FreeBaseSystem();
}

void TListTestCore::CreateCore() {
    // Refresh and the first callback are ignored; status messages go to Statuses.
    TBaseSystem& core = CreateBaseSystem([] {}, [](TRefreshType, const QString&) {},
                                         [this](const QString& AMessage, TStatusType, TStatusTargets) {
                                             Statuses.append(AMessage);
                                         },
                                         FBaseDir);
    // The lambda reads FNow on every call, so SetNow takes effect immediately without recreating
    // the core.
    core.SetClock([this] { return FNow; });
    // Logging in then does not start the core's background work while a test stores and reads
    // data.
    core.SetLoginStartsBackgroundWork(false);
}

void TListTestCore::OpenSide() {
    FSideCipher = std::make_unique<TCipherData>(1048576);
    TDBMeta meta(nullptr);
    meta.SetDatabaseFilename(BaseSystem().DataDir() + QStringLiteral("meta.s3db"));
    // The global header is stored hex-encoded in the GLOBALHEADER field of meta.s3db. Decrypting
    // it with the app password gives the second connection the keys of the core's data, and a
    // wrong password throws.
    if (!FSideCipher->DecryptGlobalHeader(
            Password, TCipherData::HexToTBytes(meta.GetMetaFieldValue(QStringLiteral("GLOBALHEADER"), QString()))))
        throw std::runtime_error("header not readable");
    FSide = std::make_unique<TDBData>(FInstanceID, BaseSystem().DataDir(), FSideCipher.get());
}

void TListTestCore::AddWords(const QString& AObjectID, TObjectType AObjectType, const QString& AText) {
    // The text is handed over as Windows-1252 bytes in a read-only buffer.
    QByteArray bytes = EncodeWindows1252(AText);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    FSide->AddWordsToWordList(buffer, AObjectID, AObjectType);
}

void TListTestCore::Restart() {
    // The word list is saved before the connection is dropped, so the recreated core finds the
    // words from AddWords when it opens the database.
    FSide->SaveWordList();
    FSide.reset();
    FreeBaseSystem();
    CreateCore();
    // No new password set-up is needed: the data folder already holds the database, so logging in
    // is enough.
    BaseSystem().Login(Password);
    OpenSide();
}

void TListTestCore::ClearData() {
    // Notes are deleted through the core and unread markers through the second connection. Then
    // the filter is cleared and the meeting window goes back to 14 days past and 14 days future.
    FSide->DeleteAllDataWithoutUserData();
    TNoteList notes;
    BaseSystem().GetNoteList(notes);
    for (const TNote& n : std::as_const(notes))
        BaseSystem().DeleteNote(n.FID);
    TUnreadItemList unread;
    FSide->GetUnreadItemList(unread, QString(), false, false);
    for (const TUnreadItem& u : std::as_const(unread))
        FSide->DeleteUnreadItem(u.FID, u.FObjectType);
    BaseSystem().MutableSettings().Filter.Clear();
    BaseSystem().MutableSettings().ShowMeetingsDaysPast = 14;
    BaseSystem().MutableSettings().ShowMeetingsDaysFuture = 14;
}

TMeeting TListTestCore::MakeMeeting(const QString& AID, const QString& AName, TDateTime ADate,
                                    const QString& ACommitteeID, TSyncState ASyncState) {
    // Client "1", start 18:30, state msEinladung and committee name "Gremium <id>". The last sync
    // and snapshot times equal the meeting date.
    TMeeting m;
    m.FID = AID;
    m.FName = AName;
    m.FClientID = QStringLiteral("1");
    m.FMeetingDate = ADate;
    m.FAbsolutestarttime = TDateTime::EncodeTime(18, 30, 0);
    m.FMeetingstate = TMeetingState::msEinladung;
    m.FCommitteeID = ACommitteeID;
    m.FCommitteeName = QStringLiteral("Gremium %1").arg(ACommitteeID);
    m.FSyncState = ASyncState;
    m.FLastSync = ADate;
    m.FSnapdatetime = ADate;
    return m;
}

TAgendaItem TListTestCore::MakeAgendaItem(const QString& AID, const QString& AMeetingID, const QString& AName,
                                          const QString& ANumbering) {
    TAgendaItem a;
    a.FID = AID;
    a.FName = AName;
    a.FClientID = QStringLiteral("1");
    a.FMeetingID = AMeetingID;
    a.FNumbering = ANumbering;
    a.FCommitteeName = QStringLiteral("Rat");
    a.FCommitteeID = QStringLiteral("1");
    // The meeting date is always 10.05.2024 and the global ID is "G-" followed by AID, whatever
    // meeting AMeetingID names.
    a.FMeetingdate = TDateTime::EncodeDate(2024, 5, 10);
    a.FGlobalid = QStringLiteral("G-") + AID;
    a.FSyncState = TSyncState::ssSuccessful;
    return a;
}

TWebFolder TListTestCore::MakeWebFolder(const QString& AID, const QString& AName, const QString& AParentID,
                                        bool AProtected) {
    // Client "1", dated 01.05.2024.
    return TWebFolder::Create(AID, AName, QStringLiteral("1"), AParentID, AProtected,
                              TDateTime::EncodeDate(2024, 5, 1));
}

TWebDocument TListTestCore::MakeWebDocument(const QString& AID, const QString& AName, const QString& AFolderID,
                                            TDateTime ADate) {
    // Extension ".pdf", and "w" followed by AID in the sixth argument. ADate fills all three date
    // arguments.
    return TWebDocument::Create(AID, AName, QStringLiteral("1"), ADate, QStringLiteral(".pdf"),
                                QStringLiteral("w") + AID, ADate, ADate, QString(), AFolderID);
}
