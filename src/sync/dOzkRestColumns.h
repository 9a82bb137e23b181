#pragma once
// The list answers of the RIS REST interface: their columns and the conversion of a JSON answer into
// table rows. Internal to the REST client; pure functions, thread-safe.

#include "dOzkRestTable.h"

#include <QByteArray>

enum class TRestList : std::uint8_t {
    rlInfo,
    rlConfig,
    rlClients,
    rlNavItems,
    rlCommittees,
    rlFunctions,
    rlParties,
    rlPersons,
    rlPersonFunctions,
    rlPersonParties,
    rlPersonCommittees,
    rlMeetings,
    rlMeeting,
    rlAgendaItems,
    rlMeetingDocuments,
    rlAgendaItemDocuments,
    rlWebDocuments,
    rlWebFolders,
    rlUnread,
    rlComments,
    rlUserFolders,
    rlUserDocuments,
    rlUserFolderUserDocuments,
    rlUserDocumentLinks,
    rlPDFVersions,
    rlLogo
};

// The columns of one list answer, in order.
QList<TFieldDef> RestColumns(TRestList AList);

// Appends one row per element of AJson (an array of objects, or one object) to ATable, whose columns
// must be set. Members are read by column type; nothing is appended when any element fails.
// Errors: EConvertError naming the element and member (malformed JSON, a value of the wrong kind,
// a missing or malformed integer or date-time).
void AppendJsonRows(const QByteArray& AJson, TMemTable& ATable);
