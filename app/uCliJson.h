#pragma once
// JSON objects of the records as tavolind-cli prints them: members named like the database columns,
// dates as ISO 8601 UTC text, booleans and enumerations as the stored integers. Thread: any.

#include "uDataObjects.h"

#include <QJsonObject>

// Receives the members of a record one by one, in the order the record lists them (not sorted). Names are
// static texts (plain ASCII).
class TJsonMembers {
public:
    virtual ~TJsonMembers() = default;
    virtual void Text(const char* AName, const QString& AValue) = 0;
    virtual void Number(const char* AName, int AValue) = 0;
    virtual void Date(const char* AName, TDateTime AValue) = 0; // printed as ISO 8601 UTC text
};

// The members of the records a search finds, for ToJson and for writing long lists directly
// (uCliJsonWriter.h).
void JsonMembers(const TMeeting& A, TJsonMembers& AOut);
void JsonMembers(const TAgendaItem& A, TJsonMembers& AOut);
void JsonMembers(const TWebDocument& A, TJsonMembers& AOut);
void JsonMembers(const TMeetingDocument& A, TJsonMembers& AOut);
void JsonMembers(const TAgendaItemDocument& A, TJsonMembers& AOut);
void JsonMembers(const TNote& A, TJsonMembers& AOut);
void JsonMembers(const TUserDocument& A, TJsonMembers& AOut);

QJsonObject ToJson(const TInstance& A); // never the credentials
QJsonObject ToJson(const TMeeting& A);
QJsonObject ToJson(const TAgendaItem& A);
QJsonObject ToJson(const TWebDocument& A);
QJsonObject ToJson(const TWebFolder& A);
QJsonObject ToJson(const TMeetingDocument& A);
QJsonObject ToJson(const TAgendaItemDocument& A);
QJsonObject ToJson(const TUnreadItem& A);
QJsonObject ToJson(const TNote& A);
QJsonObject ToJson(const TUserFolder& A);
QJsonObject ToJson(const TUserDocument& A);
QJsonObject ToJson(const TCommittee& A);
QJsonObject ToJson(const TParty& A);
QJsonObject ToJson(const TFunction& A);
QJsonObject ToJson(const TPerson& A);
