#pragma once
// JSON objects of the records as tavolind-cli prints them: members named like the database columns,
// dates as ISO 8601 UTC text, booleans and enumerations as the stored integers. Thread: any.

#include "uDataObjects.h"

#include <QJsonObject>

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
