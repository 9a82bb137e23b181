// The body's organizations as committees and parliamentary groups, its persons with their memberships as
// the person directory (functions from the membership's role).

#include "uOParlSyncThread.h"

#include "uDatabase.h"
#include "uOParlIdMap.h"

namespace {
// Status lines of this file go to the default targets; StatusTargetsDefault itself is defined
// elsewhere.
const TStatusTargets BarLog = StatusTargetsDefault;

// Parliamentary groups are the organizations the data call so.
bool IsParty(const QJsonObject& AOrganization) {
    // The comparison is exact and case-sensitive, and either field is enough. For example,
    // organizationType "Gremium" with classification "Fraktion" still counts as a party.
    const QLatin1String party("Fraktion");
    return OParl::Text(AOrganization, "organizationType") == party ||
           OParl::Text(AOrganization, "classification") == party;
}

// A membership that ended before today no longer places the person in the directory.
bool IsCurrent(const QJsonObject& AMembership) {
    // A missing or unparsable endDate gives an invalid date, which counts as current. An endDate
    // equal to today also still counts.
    const QDate end = QDate::fromString(OParl::Text(AMembership, "endDate"), Qt::ISODate);
    return !end.isValid() || end >= QDate::currentDate();
}

// Roles are no OParl objects; their local IDs come from a key that cannot be a server URL.
QString RoleKey(const QString& ARole) { return QStringLiteral("tavolind:role:") + ARole; }
} // namespace

bool TOParlSyncThread::SyncOrganizations() {
    // Kept in FCurrentObjectText so that later warnings, such as those of StoreFile, can name what
    // was being synced.
    FCurrentObjectText = QStringLiteral("Sync %1 %2").arg(FInst.FID, ObjectTypeCaption(TObjectType::otCommittee));
    SetStatus(FCurrentObjectText, TStatusType::stInfo, BarLog);
    TPartyList localParties;
    // FParties is seeded with the parties already stored. A run of changes lists only changed
    // organizations, and SyncPersons must still tell an unchanged party from a committee.
    FDataSQL->GetPartyList(localParties, QString(), false);
    for (const TParty& p : std::as_const(localParties))
        FParties.insert(p.FID);
    QSet<QString> seen;
    ReadList(OParl::Text(FBody, "organization"), [&](const QJsonObject& AOrg) {
        const QString url = OParl::Text(AOrg, "id");
        // Entries without an id or of another type are skipped, by returning true like every other
        // entry here.
        if (url.isEmpty() || OParl::TypeOf(AOrg) != QLatin1String("Organization"))
            return true;
        if (OParl::IsDeleted(AOrg)) {
            // FindLocalID is used here, and its result is checked for empty, so that only an
            // object that is already mapped has records to remove. Both kinds are deleted because
            // the record may be of either kind.
            const QString id = FIds->FindLocalID(url);
            if (!id.isEmpty()) {
                FDataSQL->DeleteCommittee(id);
                FDataSQL->DeleteParty(id);
                FParties.remove(id);
            }
            return true;
        }
        const QString id = FIds->LocalID(url);
        seen.insert(id);
        QString name = OParl::Text(AOrg, "name");
        if (name.isEmpty())
            name = OParl::Text(AOrg, "shortName");
        // An organization can change kind between runs. The record of the other kind under the
        // same ID goes first, so an ID sits in only one table and FParties stays in step with the
        // party table.
        if (IsParty(AOrg)) {
            FDataSQL->DeleteCommittee(id);
            FDataSQL->SaveParty(TParty::Create(id, name, FClientID, QString(), {}, {}, {}, {}));
            FParties.insert(id);
        } else {
            FDataSQL->DeleteParty(id);
            FDataSQL->SaveCommittee(TCommittee::Create(id, name, FClientID, QString(), {}, {}, {}, {}));
            FParties.remove(id);
        }
        return true;
    });
    // Stopping before the pruning matters: a list read only in part must never be taken as
    // complete, or every organization not yet read would be deleted.
    if (Terminated())
        return false;
    if (FSince.isEmpty()) { // a complete list: what it no longer holds is gone
        TCommitteeList committees;
        FDataSQL->GetCommitteeList(committees, QString(), false);
        for (const TCommittee& c : std::as_const(committees))
            if (!seen.contains(c.FID))
                FDataSQL->DeleteCommittee(c.FID);
        // localParties is the snapshot taken before the list was read. Parties added in this run
        // are in seen, so they are never pruned here.
        for (const TParty& p : std::as_const(localParties))
            if (!seen.contains(p.FID)) {
                FDataSQL->DeleteParty(p.FID);
                FParties.remove(p.FID);
            }
    }
    return true;
}

// Maps a role text to a stable local ID through RoleKey; for example, "Vorsitz" gives the key
// "tavolind:role:Vorsitz". The function record is saved again on every call, with the role as name
// and both further texts.
QString TOParlSyncThread::FunctionID(const QString& ARole) {
    QString id = FIds->LocalID(RoleKey(ARole));
    FDataSQL->SaveFunction(TFunction::Create(id, ARole, FClientID, QString(), ARole, ARole));
    return id;
}

bool TOParlSyncThread::SyncPersons() {
    FCurrentObjectText = QStringLiteral("Sync %1 %2").arg(FInst.FID, ObjectTypeCaption(TObjectType::otPerson));
    SetStatus(FCurrentObjectText, TStatusType::stInfo, BarLog);
    // The links of every person as stored, so that those the server no longer lists can go.
    QHash<QString, QList<TPersonCommitteeLink>> committeeLinks;
    QHash<QString, QList<TPersonPartyLink>> partyLinks;
    QHash<QString, QList<TPersonFunctionLink>> functionLinks;
    {
        TPersonCommitteeLinkList c;
        FDataSQL->GetPersonCommitteeLinkList(c);
        for (const auto& l : std::as_const(c))
            committeeLinks[l.FPersonID].append(l);
        TPersonPartyLinkList p;
        FDataSQL->GetPersonPartyLinkList(p);
        for (const auto& l : std::as_const(p))
            partyLinks[l.FPersonID].append(l);
        TPersonFunctionLinkList f;
        FDataSQL->GetPersonFunctionLinkList(f);
        for (const auto& l : std::as_const(f))
            functionLinks[l.FPersonID].append(l);
    }
    // take removes the person's entry, so a second call for the same person deletes nothing more.
    // This is why the pruning at the end never touches the links of a person already handled in
    // the loop.
    const auto dropLinks = [&](const QString& APersonID) {
        for (const auto& l : committeeLinks.take(APersonID))
            FDataSQL->DeletePersonCommitteeLink(l.FPersonID, l.FCommitteeID);
        for (const auto& l : partyLinks.take(APersonID))
            FDataSQL->DeletePersonPartyLink(l.FPersonID, l.FPartyID);
        for (const auto& l : functionLinks.take(APersonID))
            FDataSQL->DeletePersonFunctionLink(l.FPersonID, l.FFunctionID);
    };
    QSet<QString> seen;
    ReadList(OParl::Text(FBody, "person"), [&](const QJsonObject& APerson) {
        const QString url = OParl::Text(APerson, "id");
        if (url.isEmpty() || OParl::TypeOf(APerson) != QLatin1String("Person"))
            return true;
        if (OParl::IsDeleted(APerson)) {
            const QString id = FIds->FindLocalID(url);
            if (!id.isEmpty()) {
                dropLinks(id);
                FDataSQL->DeletePerson(id);
            }
            return true;
        }
        const QString id = FIds->LocalID(url);
        seen.insert(id);
        TPerson p;
        p.FID = id;
        p.FDisplayName = OParl::Text(APerson, "name");
        p.FForename = OParl::Text(APerson, "givenName");
        p.FSurname = OParl::Text(APerson, "familyName");
        // For example, no name with givenName "Anna" and an empty familyName gives "Anna", because
        // trimmed drops the lone space.
        if (p.FDisplayName.isEmpty())
            p.FDisplayName = (p.FForename + u' ' + p.FSurname).trimmed();
        p.FTitle = OParl::Texts(APerson, "title").join(u' ');
        p.FSalutationType = OParl::Text(APerson, "formOfAddress");
        const QJsonObject location = APerson.value(QLatin1String("locationObject")).toObject();
        p.FStreet = OParl::Text(location, "streetAddress");
        p.FZip = OParl::Text(location, "postalCode");
        p.FCity = OParl::Text(location, "locality");
        // Only the first two addresses and numbers are kept. value(i) gives an empty string when
        // the list is shorter.
        const QStringList mails = OParl::Texts(APerson, "email");
        const QStringList phones = OParl::Texts(APerson, "phone");
        p.FEmail1 = mails.value(0);
        p.FEmail2 = mails.value(1);
        p.FPhone1 = phones.value(0);
        p.FPhone2 = phones.value(1);
        FDataSQL->SavePerson(p);

        // Every stored link of the person is deleted, then rebuilt from the current memberships
        // below. Links of ended memberships therefore disappear.
        dropLinks(id);
        // A person holding the same role in two organizations gets one function link only.
        QSet<QString> functions;
        for (const QJsonValue v : APerson.value(QLatin1String("membership")).toArray()) {
            const QJsonObject m = v.toObject();
            const QString orgUrl = OParl::Text(m, "organization");
            // Memberships without an organization, deleted ones, and ones that have ended are left
            // out.
            if (orgUrl.isEmpty() || OParl::IsDeleted(m) || !IsCurrent(m))
                continue;
            // LocalID gives an ID even for an organization this run has not stored.
            const QString org = FIds->LocalID(orgUrl);
            const QString role = OParl::Text(m, "role").trimmed();
            const QString function = role.isEmpty() ? QString() : FunctionID(role);
            if (!function.isEmpty() && !functions.contains(function)) {
                functions.insert(function);
                FDataSQL->SavePersonFunctionLink(TPersonFunctionLink::Create(id, function));
            }
            // FParties, as SyncOrganizations leaves it, decides the kind of link. A party
            // membership carries no function. A committee membership carries the function and the
            // represented group, and that group only when onBehalfOf maps to a known party.
            if (FParties.contains(org)) {
                FDataSQL->SavePersonPartyLink(TPersonPartyLink::Create(id, org));
            } else {
                const QString onBehalfOf = FIds->FindLocalID(OParl::Text(m, "onBehalfOf"));
                FDataSQL->SavePersonCommitteeLink(TPersonCommitteeLink::Create(
                    id, org, function, FParties.contains(onBehalfOf) ? onBehalfOf : QString()));
            }
        }
        return true;
    });
    if (Terminated())
        return false;
    // Only a complete list (no FSince) proves that an unlisted person is gone.
    if (FSince.isEmpty()) {
        TPersonList persons;
        FDataSQL->GetPersonList(persons, QString());
        for (const TPerson& p : std::as_const(persons))
            if (!seen.contains(p.FID)) {
                dropLinks(p.FID);
                FDataSQL->DeletePerson(p.FID);
            }
    }
    return true;
}
