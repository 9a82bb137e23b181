#pragma once
// The detail text of a person in the directory: the role in the chosen committee, party or function
// (function by salutation, party, chair roles), the postal address and every e-mail address and phone
// number; and the print order of the directory's groups.
// Thread: the user-interface thread (TPersonDetailSource reads through the core). Errors: the core's.

#include "uConsts.h"
#include "uDataObjects.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <optional>

class TBaseSystem;

// The directory's platform line break between the address and contact parts of a detail.
inline const QString PersonDetailLineBreak = QStringLiteral("\n");

// Whether the person is addressed as a woman (salutation "Frau").
bool IsFemalePerson(const TPerson& APerson);
// The function's name in the person's form: FFemaleName for "Frau", otherwise FMaleName.
QString PersonFunctionName(const TPerson& APerson, const TFunction& AFunction);
// The chair roles the person holds in a committee or party, in the order chair, deputies 1 to 3.
QStringList PersonChairRoles(const TPerson& APerson, const QString& AChairmanID, const QString& ADeputy1ID,
                             const QString& ADeputy2ID, const QString& ADeputy3ID);
template <typename TRecord> QStringList PersonChairRoles(const TPerson& APerson, const TChairedGroup<TRecord>& AGroup) {
    return PersonChairRoles(APerson, AGroup.FChairmanID, AGroup.FChairmanDeputy1ID, AGroup.FChairmanDeputy2ID,
                            AGroup.FChairmanDeputy3ID);
}
// "street, zip city" when all three are given, else empty.
QString PersonAddressLine(const TPerson& APerson);
// The role parts joined by ", ", then the address line, the e-mail addresses and the phone numbers, each
// on its own line; empty parts are left out.
QString BuildPersonDetail(const TPerson& APerson, const QStringList& ARoleParts);

// The directory order: print order immediately followed by the name, compared as text ignoring case
// ("10" sorts before "9"). Stable, so equal keys keep the store's order.
template <typename TRecord> void SortByPrintOrder(QList<TRecord>& AList) {
    std::stable_sort(AList.begin(), AList.end(), [](const TRecord& A, const TRecord& B) {
        return QString::compare(A.FPrintOrder + A.FName, B.FPrintOrder + B.FName, Qt::CaseInsensitive) < 0;
    });
}

// Reads what the details of the persons of one committee, party or function need, each record once.
class TPersonDetailSource {
public:
    TPersonDetailSource(TBaseSystem& ACore, const QString& AContextID, TObjectType AContextType);
    // The persons of the context in the store's order; none for any other context type.
    void GetPersons(TPersonList& AList);
    QStringList RoleParts(const TPerson& APerson);
    QString Detail(const TPerson& APerson) { return BuildPersonDetail(APerson, RoleParts(APerson)); }

private:
    template <typename TRecord>
    const TRecord* Cached(QHash<QString, std::optional<TRecord>>& ACache, const QString& AID,
                          TRecord (TBaseSystem::*AGet)(const QString&));

    TBaseSystem& FCore;
    QString FContextID;
    TObjectType FContextType;
    QHash<QString, std::optional<TFunction>> FFunctions;
    QHash<QString, std::optional<TParty>> FParties;
    QHash<QString, std::optional<TCommittee>> FCommittees;
};
