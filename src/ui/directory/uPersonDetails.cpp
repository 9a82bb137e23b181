/*
 * Builds the detail text of a directory person from plain text parts. PersonChairRoles,
 * PersonAddressLine and BuildPersonDetail work only on the records they are given.
 * TPersonDetailSource reads the persons of one context and their related function, party and
 * committee records through the core. It caches each record by id, including ids whose record was
 * not found, so a long person list asks the core once per id.
 */
#include "uPersonDetails.h"

#include "uBaseSystem.h"

namespace {

// Skips empty parts and puts the separator only between parts: "" + "A" gives "A", then + "B"
// gives "A, B".
void AppendPart(QString& ADetail, const QString& APart, const QString& ASeparator) {
    if (APart.isEmpty())
        return;
    if (!ADetail.isEmpty())
        ADetail += ASeparator;
    ADetail += APart;
}

// Both an empty id and "-1" count as no link.
bool IsGivenID(const QString& AID) { return !AID.isEmpty() && AID != QStringLiteral("-1"); }

} // namespace

bool IsFemalePerson(const TPerson& APerson) { return APerson.FSalutationType == QStringLiteral("Frau"); }

QString PersonFunctionName(const TPerson& APerson, const TFunction& AFunction) {
    return IsFemalePerson(APerson) ? AFunction.FFemaleName : AFunction.FMaleName;
}

QStringList PersonChairRoles(const TPerson& APerson, const QString& AChairmanID, const QString& ADeputy1ID,
                             const QString& ADeputy2ID, const QString& ADeputy3ID) {
    const bool female = IsFemalePerson(APerson);
    QStringList roles;
    // Without this check, a person with an empty id would match every empty chair or deputy id of
    // the group.
    if (APerson.FID.isEmpty())
        return roles;
    if (APerson.FID == AChairmanID)
        roles << (female ? QStringLiteral("Vorsitzende") : QStringLiteral("Vorsitzender"));
    const QString deputy =
        female ? QStringLiteral("%1. Vertreterin d. Vorsitzenden") : QStringLiteral("%1. Vertreter d. Vorsitzenden");
    const QString deputies[] = {ADeputy1ID, ADeputy2ID, ADeputy3ID};
    // Each deputy slot is checked separately, so one person can hold several roles. With FID "7",
    // chairman "7" and deputy 2 "7", a male person gets "Vorsitzender" and "2. Vertreter d.
    // Vorsitzenden".
    for (int i = 0; i < 3; ++i)
        if (APerson.FID == deputies[i])
            roles << deputy.arg(i + 1);
    return roles;
}

QString PersonAddressLine(const TPerson& APerson) {
    // A partial address gives no line at all rather than a line with gaps.
    if (APerson.FStreet.isEmpty() || APerson.FZip.isEmpty() || APerson.FCity.isEmpty())
        return QString();
    return QStringLiteral("%1, %2 %3").arg(APerson.FStreet, APerson.FZip, APerson.FCity);
}

QString BuildPersonDetail(const TPerson& APerson, const QStringList& ARoleParts) {
    QString detail;
    for (const QString& part : ARoleParts)
        AppendPart(detail, part, QStringLiteral(", "));
    // The first address or contact part is separated from the roles by a line break, not by ", ".
    // Roles ["A", "B"] and one e-mail "m" give "A, B", a line break, then "m".
    for (const QString& part : {PersonAddressLine(APerson), APerson.FEmail1, APerson.FEmail2, APerson.FPhone1,
                                APerson.FPhone2, APerson.FMobile1, APerson.FMobile2})
        AppendPart(detail, part, PersonDetailLineBreak);
    return detail;
}

TPersonDetailSource::TPersonDetailSource(TBaseSystem& ACore, const QString& AContextID, TObjectType AContextType)
    : FCore(ACore), FContextID(AContextID), FContextType(AContextType) {}

void TPersonDetailSource::GetPersons(TPersonList& AList) {
    // The list is cleared first, so a context type other than these three leaves it empty.
    AList.clear();
    switch (FContextType) {
    case TObjectType::otCommittee:
        FCore.GetPersonListByCommitteeID(AList, FContextID);
        break;
    case TObjectType::otFunction:
        FCore.GetPersonListByFunctionID(AList, FContextID);
        break;
    case TObjectType::otParty:
        FCore.GetPersonListByPartyID(AList, FContextID);
        break;
    default:
        break;
    }
}

// A record that vanished since the list was read (a synchronisation deleted it) just contributes no part.
template <typename TRecord>
const TRecord* TPersonDetailSource::Cached(QHash<QString, std::optional<TRecord>>& ACache, const QString& AID,
                                           TRecord (TBaseSystem::*AGet)(const QString&)) {
    auto it = ACache.find(AID);
    if (it == ACache.end()) {
        std::optional<TRecord> record;
        try {
            record = (FCore.*AGet)(AID);
        } catch (const EObject_NotFoundByID_Error&) {
        }
        // A miss is stored as an empty optional, so an id that was not found is not looked up
        // again for the next person.
        it = ACache.insert(AID, record);
    }
    return it->has_value() ? &**it : nullptr;
}

QStringList TPersonDetailSource::RoleParts(const TPerson& APerson) {
    QStringList parts;
    if (FContextType == TObjectType::otCommittee) {
        QString functionID, partyID;
        // Fills the function and party ids that link this person to the committee; the checks
        // below skip ids that are empty or "-1".
        FCore.GetPersonLinkIDsByCommitteeID(functionID, partyID, APerson.FID, FContextID);
        if (IsGivenID(functionID))
            if (const TFunction* function = Cached(FFunctions, functionID, &TBaseSystem::GetFunctionById))
                parts << PersonFunctionName(APerson, *function);
        if (IsGivenID(partyID))
            if (const TParty* party = Cached(FParties, partyID, &TBaseSystem::GetPartyById))
                parts << party->FName;
        // The chair roles come last, after the function and the party; the committee is looked up
        // by the context id and cached once for all persons.
        if (const TCommittee* committee = Cached(FCommittees, FContextID, &TBaseSystem::GetCommitteeById))
            parts << PersonChairRoles(APerson, *committee);
    } else if (FContextType == TObjectType::otParty) {
        // In a party context only the chair roles are shown; a function context yields no role
        // parts.
        if (const TParty* party = Cached(FParties, FContextID, &TBaseSystem::GetPartyById))
            parts << PersonChairRoles(APerson, *party);
    }
    return parts;
}
