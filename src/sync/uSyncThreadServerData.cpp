// Server-data phases without documents: configuration, clients, navigation texts, the person directory,
// web folders and the background image. The server is always right for these.

#include "uSyncThread.h"

#include "dOzkRest.h"
#include "uDatabase.h"
#include "uSupport.h"

#include <QFile>
#include <QTemporaryFile>

namespace {
const TStatusTargets BarLog = StatusTargetsDefault;

// Mirrors one directory list: stores rows that are new or differ (or every row with AAlwaysStore), then
// deletes the local records the server no longer lists.
template <typename TRecord, typename TKeyOf, typename TBuild, typename TSave, typename TDelete>
void MirrorList(QList<TRecord> ALocal, int ARowCount, TKeyOf AKeyOf, TBuild ABuild, TSave ASave, TDelete ADelete,
                bool AAlwaysStore) {
    // ALocal is a copy that shrinks as server rows match it; what remains afterwards is deleted.
    // Local {A,B} against server {A,C}: A is compared, C saved, B deleted.
    for (int row = 0; row < ARowCount; ++row) {
        const TRecord record = ABuild(row);
        const auto key = AKeyOf(record);
        // A linear search per row by key equality; a key the server lists twice is found only the
        // first time, so the second row is saved too.
        const auto found =
            std::find_if(ALocal.begin(), ALocal.end(), [&](const TRecord& r) { return AKeyOf(r) == key; });
        // Equal records are skipped unless AAlwaysStore is set; equality is the record type's
        // operator==.
        if (AAlwaysStore || found == ALocal.end() || !(*found == record))
            ASave(record);
        if (found != ALocal.end())
            ALocal.erase(found);
    }
    for (const TRecord& record : ALocal)
        ADelete(record);
}
} // namespace

// Only the first row counts, and an empty answer keeps the stored mode. The meta fields are
// written and the instance list refreshed only when mode or header changed.
bool TSyncThread::ProcessConfig() {
    if (FTable->RecordCount() == 0)
        return true;
    const int mode = FTable->AsInteger(0, QStringLiteral("globalidmode"));
    const QString header = FTable->AsString(0, QStringLiteral("globalidmodetablehead"));
    if (mode == FDataSQL->GetMetaFieldValueAsInt(QStringLiteral("GLOBALIDMODE"), 0) &&
        header == FDataSQL->GetMetaFieldValue(QStringLiteral("GLOBALIDMODEHEADER"), QString()))
        return true;
    FDataSQL->SetMetaFieldValue(QStringLiteral("GLOBALIDMODE"), mode);
    FDataSQL->SetMetaFieldValue(QStringLiteral("GLOBALIDMODEHEADER"), header);
    Refresh(TRefreshType::rtInstanceList);
    return true;
}

// Like CheckServerID, but reports the bad ID (cut to 120 characters) as a status error and returns
// false instead of throwing.
bool TSyncThread::CheckFileID(const QString& AID) {
    if (IsSafeFileNamePart(AID))
        return true;
    SetStatus(QStringLiteral("%1: Fehler: Ungültige ID vom Server: \"%2\"").arg(FCurrentObjectText, AID.left(120)),
              TStatusType::stError, BarLog);
    return false;
}

// Saves every client row with an acceptable ID and removes it from the local list; local clients
// left over are deleted with their folders. Any rejected ID makes the phase return false, but the
// remaining rows are still processed.
bool TSyncThread::ProcessClients() {
    TClientList local;
    FDataSQL->GetClientList(local);
    bool result = true;
    for (int row = 0; row < FTable->RecordCount(); ++row) {
        const QString id = FTable->AsString(row, QStringLiteral("id"));
        // The client ID names the client's folder.
        if (!CheckFileID(id)) {
            result = false;
            continue;
        }
        FDataSQL->SaveClient(TClient::Create(id, FTable->AsString(row, QStringLiteral("name"))));
        local.removeIf([&id](const TClient& c) { return c.FID == id; });
    }
    bool removed = false;
    for (const TClient& client : local) {
        // The folder is removed only for a safe ID, so a stored unsafe ID never builds a path; the
        // database record goes either way.
        if (IsSafeFileNamePart(client.FID))
            RemoveInstanceFolder(GetClientDir(client.FID));
        FDataSQL->DeleteClient(client.FID, true);
        removed = true;
    }
    // Removing a client refreshes everything, otherwise only the instance list.
    Refresh(removed ? TRefreshType::rtAll : TRefreshType::rtInstanceList);
    return result;
}

bool TSyncThread::ProcessNavItems() {
    // This phase checks for termination first and returns false, which clears FRunFlag in
    // RunPhase.
    if (Terminated())
        return false;
    for (int row = 0; row < FTable->RecordCount(); ++row) {
        const QString text = FTable->AsString(row, QStringLiteral("text"));
        // Only rows with id 5, 7 or 12 are stored, each in its own meta field; other ids are
        // ignored, and stored texts for ids absent from the answer stay unchanged.
        switch (FTable->AsInteger(row, QStringLiteral("id"))) {
        case 5:
            FDataSQL->SetMetaFieldValue(QStringLiteral("NAVITEMMEETINGS"), text);
            break;
        case 7:
            FDataSQL->SetMetaFieldValue(QStringLiteral("NAVITEMDOCUMENTS"), text);
            break;
        case 12:
            FDataSQL->SetMetaFieldValue(QStringLiteral("NAVITEMUNREADITEMS"), text);
            break;
        default:
            break;
        }
    }
    Refresh(TRefreshType::rtNavItems);
    return true;
}

// Committees, functions, persons and the three link lists store only new or changed rows; parties
// pass AAlwaysStore and are saved on every run.
bool TSyncThread::ProcessCommittees() {
    TCommitteeList local;
    FDataSQL->GetCommitteeList(local, QString(), false);
    const TMemTable& t = *FTable;
    MirrorList(
        local, t.RecordCount(), [](const TCommittee& r) { return r.FID; },
        [&t](int row) {
            const auto s = [&](const char* c) { return t.AsString(row, QString::fromLatin1(c)); };
            return TCommittee::Create(s("id"), s("name"), s("clientid"), s("printorder"), s("chairmanid"),
                                      s("chairmandeputy1id"), s("chairmandeputy2id"), s("chairmandeputy3id"));
        },
        [this](const TCommittee& r) { FDataSQL->SaveCommittee(r); },
        [this](const TCommittee& r) { FDataSQL->DeleteCommittee(r.FID); }, false);
    return true;
}

bool TSyncThread::ProcessFunctions() {
    TFunctionList local;
    FDataSQL->GetFunctionList(local, QString(), false);
    const TMemTable& t = *FTable;
    MirrorList(
        local, t.RecordCount(), [](const TFunction& r) { return r.FID; },
        [&t](int row) {
            const auto s = [&](const char* c) { return t.AsString(row, QString::fromLatin1(c)); };
            return TFunction::Create(s("id"), s("name"), s("clientid"), s("printorder"), s("malename"),
                                     s("femalename"));
        },
        [this](const TFunction& r) { FDataSQL->SaveFunction(r); },
        [this](const TFunction& r) { FDataSQL->DeleteFunction(r.FID); }, false);
    return true;
}

bool TSyncThread::ProcessParties() {
    TPartyList local;
    FDataSQL->GetPartyList(local, QString(), false);
    const TMemTable& t = *FTable;
    MirrorList(
        local, t.RecordCount(), [](const TParty& r) { return r.FID; },
        [&t](int row) {
            const auto s = [&](const char* c) { return t.AsString(row, QString::fromLatin1(c)); };
            return TParty::Create(s("id"), s("name"), s("clientid"), s("printorder"), s("chairmanid"),
                                  s("chairmandeputy1id"), s("chairmandeputy2id"), s("chairmandeputy3id"));
        },
        [this](const TParty& r) { FDataSQL->SaveParty(r); }, [this](const TParty& r) { FDataSQL->DeleteParty(r.FID); },
        true);
    return true;
}

bool TSyncThread::ProcessPersons() {
    TPersonList local;
    FDataSQL->GetPersonList(local, QString());
    const TMemTable& t = *FTable;
    MirrorList(
        local, t.RecordCount(), [](const TPerson& r) { return r.FID; },
        [&t](int row) {
            const auto s = [&](const char* c) { return t.AsString(row, QString::fromLatin1(c)); };
            return TPerson::Create(s("id"), s("displayname"), s("forename"), s("surname"), s("title"),
                                   s("salutationtype"), s("salutationtypepostaladdress"), s("city"), s("street"),
                                   s("zip"), s("email1"), s("email2"), s("fax1"), s("fax2"), s("mobile1"), s("mobile2"),
                                   s("phone1"), s("phone2"));
        },
        [this](const TPerson& r) { FDataSQL->SavePerson(r); },
        [this](const TPerson& r) { FDataSQL->DeletePerson(r.FID); }, false);
    return true;
}

bool TSyncThread::ProcessPersonFunctionLinks() {
    TPersonFunctionLinkList local;
    FDataSQL->GetPersonFunctionLinkList(local);
    // A link has no ID of its own: it is matched by the pair of person ID and function ID, so a
    // changed pair counts as one deletion and one new link.
    const TMemTable& t = *FTable;
    MirrorList(
        local, t.RecordCount(), [](const TPersonFunctionLink& r) { return std::pair(r.FPersonID, r.FFunctionID); },
        [&t](int row) {
            // The function ID comes from the row's id column, the person ID from personid.
            return TPersonFunctionLink::Create(t.AsString(row, QStringLiteral("personid")),
                                               t.AsString(row, QStringLiteral("id")));
        },
        [this](const TPersonFunctionLink& r) { FDataSQL->SavePersonFunctionLink(r); },
        [this](const TPersonFunctionLink& r) { FDataSQL->DeletePersonFunctionLink(r.FPersonID, r.FFunctionID); },
        false);
    return true;
}

bool TSyncThread::ProcessPersonPartyLinks() {
    TPersonPartyLinkList local;
    FDataSQL->GetPersonPartyLinkList(local);
    const TMemTable& t = *FTable;
    MirrorList(
        local, t.RecordCount(), [](const TPersonPartyLink& r) { return std::pair(r.FPersonID, r.FPartyID); },
        [&t](int row) {
            // As with function links, the party ID is the row's id column.
            return TPersonPartyLink::Create(t.AsString(row, QStringLiteral("personid")),
                                            t.AsString(row, QStringLiteral("id")));
        },
        [this](const TPersonPartyLink& r) { FDataSQL->SavePersonPartyLink(r); },
        [this](const TPersonPartyLink& r) { FDataSQL->DeletePersonPartyLink(r.FPersonID, r.FPartyID); }, false);
    return true;
}

bool TSyncThread::ProcessPersonCommitteeLinks() {
    TPersonCommitteeLinkList local;
    FDataSQL->GetPersonCommitteeLinkList(local);
    // Keyed by person and committee only, so a row differing just in functionid or partyid never
    // causes a deletion; whether it is saved again depends on the record's operator==.
    const TMemTable& t = *FTable;
    MirrorList(
        local, t.RecordCount(), [](const TPersonCommitteeLink& r) { return std::pair(r.FPersonID, r.FCommitteeID); },
        [&t](int row) {
            const auto s = [&](const char* c) { return t.AsString(row, QString::fromLatin1(c)); };
            return TPersonCommitteeLink::Create(s("personid"), s("committeeid"), s("functionid"), s("partyid"));
        },
        [this](const TPersonCommitteeLink& r) { FDataSQL->SavePersonCommitteeLink(r); },
        [this](const TPersonCommitteeLink& r) { FDataSQL->DeletePersonCommitteeLink(r.FPersonID, r.FCommitteeID); },
        false);
    return true;
}

// Mirrors the folder list by hand instead of with MirrorList: a folder counts as unchanged when
// name, parent, client and protection match, so the timestamp taken from Now never forces a save
// on its own.
bool TSyncThread::ProcessWebFolders() {
    TWebFolderList local;
    FDataSQL->GetWebFolderList(local, QString());
    for (int row = 0; row < FTable->RecordCount(); ++row) {
        // A stop mid-list returns before the deletion pass, so a stopped run never deletes local
        // folders.
        if (Terminated())
            return false;
        const TMemTable& t = *FTable;
        const TWebFolder folder =
            TWebFolder::Create(t.AsString(row, QStringLiteral("id")), t.AsString(row, QStringLiteral("name")),
                               t.AsString(row, QStringLiteral("clientid")), t.AsString(row, QStringLiteral("parentid")),
                               t.AsBoolean(row, QStringLiteral("isprotected")), TDateTime::Now());
        const auto found =
            std::find_if(local.begin(), local.end(), [&](const TWebFolder& f) { return f.FID == folder.FID; });
        const bool same = found != local.end() && found->FName == folder.FName &&
                          found->FParentID == folder.FParentID && found->FClientID == folder.FClientID &&
                          found->FIsProtected == folder.FIsProtected;
        if (!same)
            FDataSQL->SaveWebFolder(folder);
        if (found != local.end())
            local.erase(found);
    }
    for (const TWebFolder& folder : local)
        FDataSQL->DeleteWebFolder(folder.FID);
    Refresh(TRefreshType::rtWebFolderList);
    // The refresh runs even if a stop arrived after the loop; the result is then false.
    return !Terminated();
}

// Downloads the background image when the server's lastchanged (first row only) is newer than
// LASTLOGOCHANGEDATE or Logo.png is missing; with stopped downloads or an empty list nothing is
// fetched and the phase counts as done.
bool TSyncThread::ProcessLogo() {
    if (Terminated())
        return false;
    if (FStopDownloadingFiles || FTable->RecordCount() == 0)
        return true;
    FCurrentObjectText = QStringLiteral("Sync %1 Hintergrundbild").arg(FInst.FID);
    const QString target = FInstanceDir + QStringLiteral("Logo.png");
    const TDateTime lastChanged = FTable->AsDateTime(0, QStringLiteral("lastchanged"));
    // Before any logo was stored the date defaults to 1900-01-01, so any later lastchanged
    // triggers a download.
    const TDateTime stored =
        FDataSQL->GetMetaFieldValueAsDateTime(QStringLiteral("LASTLOGOCHANGEDATE"), QStringLiteral("1900-01-01"));
    if (!(lastChanged > stored) && QFile::exists(target))
        return true;
    try {
        // The download goes to a temporary file, which QTemporaryFile removes when it leaves
        // scope, so a failed download leaves nothing behind.
        QTemporaryFile temp(GetTempDir() + QStringLiteral("Logo.XXXXXX.png"));
        if (!temp.open())
            throw EInOutError(
                QStringLiteral("Temporäre Datei konnte nicht angelegt werden: %1").arg(temp.errorString()));
        FRESTConnection->GetLogoBlob(temp);
        // A non-200 answer or a stop returns before the existing Logo.png is touched.
        if (!IsResponseCode(200) || Terminated())
            return false;
        FStats.AddDownloaded(false, temp.size());
        // The old image is removed even when the new body is empty; then no Logo.png exists but
        // the date is still stored, and the next run fetches again because the file is missing.
        WipeAndDeleteFile(target);
        if (temp.size() > 0) {
            temp.close();
            // The image is shown before login, so it is kept unencrypted; copy under a temporary name first.
            const QString part = target + QStringLiteral(".part");
            QFile::remove(part);
            // QFile::rename does not overwrite, which is why the target is removed first; the
            // .part file is removed again if copy or rename fails.
            if (!QFile::copy(temp.fileName(), part) || !QFile::rename(part, target)) {
                QFile::remove(part);
                throw EInOutError(QStringLiteral("Datei konnte nicht gespeichert werden: %1").arg(target));
            }
        }
        FDataSQL->SetMetaFieldValue(QStringLiteral("LASTLOGOCHANGEDATE"), lastChanged);
        Refresh(TRefreshType::rtBackgroundImage);
        return true;
    } catch (const EHttpProtocolError& e) {
        SetStatus(
            QStringLiteral("Sync: Fehler: HTTPStatusCode=%1, %2 (Hintergrundbild)").arg(e.ErrorCode()).arg(e.Message()),
            TStatusType::stError, BarLog);
    } catch (const std::exception& e) {
        if (!Terminated()) {
            const auto* ex = dynamic_cast<const Exception*>(&e);
            SetStatus(QStringLiteral("Sync: Fehler: (Hintergrundbild)") +
                          (ex ? ex->Message() : QString::fromLocal8Bit(e.what())),
                      TStatusType::stError, BarLog);
        }
    }
    return false;
}
