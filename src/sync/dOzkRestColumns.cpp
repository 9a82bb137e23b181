/*
 * Builds the column layouts of the REST list tables from short text specs and turns JSON answers
 * into rows of those tables. RestColumns parses the spec of one list kind, and for a single
 * meeting it adds 30 free-text columns. AppendJsonRows takes the answer as either an array or a
 * single object. For every element it reads each column by name through ReadMember, which checks
 * the value against the column's type. All elements are converted before any row is appended, so a
 * malformed answer throws EConvertError and leaves the table as it was; the table must already
 * have its columns.
 */
#include "dOzkRestColumns.h"

#include "dOzkRestWire.h"
#include "uErrors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace {

// Columns written as "name type[size]": s = string (255 characters unless a size follows),
// i = integer, b = Boolean, d = date-time.
QList<TFieldDef> ParseColumns(const char* ASpec) {
    QList<TFieldDef> result;
    // Empty pieces, such as after a trailing comma, are dropped. Each item is trimmed and then
    // split on single spaces, so "id s" gives name "id" and type "s", while two spaces inside an
    // item would fail the size check.
    const QStringList items = QString::fromLatin1(ASpec).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const QStringList parts = item.trimmed().split(QLatin1Char(' '));
        TAVOLIND_ASSERT(parts.size() == 2 && !parts[1].isEmpty(), QStringLiteral("Spalte: ") + item);
        TFieldDef def;
        def.Name = parts[0];
        switch (parts[1][0].toLatin1()) {
        case 's':
            def.DataType = TFieldType::ftString;
            // A size after the letter wins: "userid s20" gives Size 20 and "nameadditional s4000"
            // gives 4000; a bare "s" takes OzkWire::MaxBodyTextLength.
            def.Size = parts[1].size() > 1 ? parts[1].mid(1).toInt() : OzkWire::MaxBodyTextLength;
            break;
        case 'i':
            def.DataType = TFieldType::ftInteger;
            break;
        case 'b':
            def.DataType = TFieldType::ftBoolean;
            break;
        case 'd':
            def.DataType = TFieldType::ftDateTime;
            break;
        default:
            TAVOLIND_ASSERT(false, QStringLiteral("Spaltentyp: ") + item);
        }
        result.append(def);
    }
    return result;
}

// Committees and parties share one layout, and so do person functions and person parties. A value
// matched by no case falls through to an empty spec, which ParseColumns turns into no columns.
const char* ColumnSpec(TRestList AList) {
    switch (AList) {
    case TRestList::rlInfo:
        return "version i, sessiontimeout i, liccustomername s, userid s20";
    case TRestList::rlConfig:
        return "globalidmode i, globalidmodetablehead s";
    case TRestList::rlClients:
        return "id s, name s, visibilitystate i";
    case TRestList::rlNavItems:
        return "id i, text s, url s";
    case TRestList::rlCommittees:
    case TRestList::rlParties:
        return "id s, name s, clientid s, printorder s, chairmanid s, chairmandeputy1id s, "
               "chairmandeputy2id s, chairmandeputy3id s";
    case TRestList::rlFunctions:
        return "id s, name s, clientid s, malename s, femalename s, printorder s";
    case TRestList::rlPersons:
        return "id s, displayname s, forename s, surname s, title s, salutationtype s, "
               "salutationtypepostaladdress s, city s, email1 s, email2 s, fax1 s, fax2 s, mobile1 s, "
               "mobile2 s, phone1 s, phone2 s, street s, zip s";
    case TRestList::rlPersonFunctions:
    case TRestList::rlPersonParties:
        return "personid s, id s";
    case TRestList::rlPersonCommittees:
        return "personid s, committeeid s, functionid s, partyid s";
    case TRestList::rlMeetings:
        return "id s, committeeid s, snapdatetime d";
    case TRestList::rlMeeting:
        return "id s, clientid s, name s, meetingdate d, publicpart b, nonepublicpart b, clientname s, "
               "state i, committeeid s, publicstarttime d, publicendtime d, nonepublicstarttime d, "
               "nonepublicendtime d, absolutestarttime d, sendnotifications b, num s, expirationdate d, "
               "snapdatetime d, opdatetime d, op i, committeename s, locationname s";
    case TRestList::rlAgendaItems:
        return "id s, clientid s, name s, meetingid s, committeeid s, numbering s, conordertype s, "
               "restricted b, conorderid s, conorder_order i, editor s, orderinmeeting i, agendaitemtype s, "
               "meetingdate d, numberingsnapshot s, numberingsnapshotorder i, pageno s, globalid s, inpart i, "
               "attendee i, entitledToVote i, consultants i, publizierungsumfang i, nameadditional s4000, "
               "bereitstellungsumfangangemeldet b, bereitstellungsumfanggast b, op i, opdatetime d, "
               "committeename s";
    case TRestList::rlMeetingDocuments:
        return "id s, meetingid s, name s, isprotected b, fileext s, clientid s";
    case TRestList::rlAgendaItemDocuments:
        return "id s, agendaitemid s, clientid s, meetingid s, name s, documentdate d, fileext s, order i";
    case TRestList::rlWebDocuments:
        return "id s, name s, clientid s, clientname s, documentdate d, isprotected b, clientvisibilitystate i, "
               "fileext s, lastchanged d, description s1000, folderid s";
    case TRestList::rlWebFolders:
        return "id s, clientid s, name s, isprotected b, parentid s";
    case TRestList::rlUnread:
        return "objectid s, meetingid s, objecttype i, objecttypename s, name s1000, operation s, "
               "operationdatetime d, clientname s, clientid s";
    case TRestList::rlComments:
        return "id s, objectid s, creationdate d, lastchangeddate d, isdeleted b, name s, clientid s, objecttype i";
    case TRestList::rlUserFolders:
        return "id s, name s, creationdate d, lastchangeddate d, isdeleted b, objectid s, objecttype i";
    case TRestList::rlUserDocuments:
        return "id s, name s, fileext s, creationdate d, lastchangeddate d, isdeleted b, description s1000";
    case TRestList::rlUserFolderUserDocuments:
        return "folderid s, documentid s, lastchangeddate d, isdeleted b";
    case TRestList::rlUserDocumentLinks:
        return "documentid s, objectid s, objecttype i, lastchangeddate d, isdeleted b";
    case TRestList::rlPDFVersions:
        return "id s, objectid s, objecttype i, creationdate d, lastchangeddate d, isdeleted b";
    case TRestList::rlLogo:
        return "lastchanged d";
    }
    return "";
}

// Rows are counted from 1 for the message, so ARow 0 reads "Element 1".
QString Describe(int ARow, const QString& AMember) {
    return QStringLiteral("Element %1, Feld '%2'").arg(ARow + 1).arg(AMember);
}

[[noreturn]] void Fail(const QString& AText) {
    throw EConvertError(QStringLiteral("Ungültige Antwort des Servers: %1").arg(AText));
}

// The member's value as text: strings as they are, numbers and Booleans in their JSON spelling,
// null as empty text. Arrays and objects are not texts.
QString MemberText(const QJsonValue& AValue, int ARow, const QString& AMember) {
    // Null and a missing member (Undefined) both give empty text, so string columns cannot tell
    // them apart.
    switch (AValue.type()) {
    case QJsonValue::String:
        return AValue.toString();
    case QJsonValue::Bool:
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    case QJsonValue::Double: {
        const double d = AValue.toDouble();
        // Whole numbers below 2^53 in magnitude, the range a double holds exactly, are printed
        // through qint64 as plain digits. Any other number keeps up to 17 significant digits.
        if (std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    // Fail is noreturn, so no value is needed after the switch.
    default:
        Fail(Describe(ARow, AMember) + QStringLiteral(" ist kein einfacher Wert"));
    }
}

TMemTable::TValue ReadMember(const QJsonObject& AObject, const TFieldDef& ADef, int ARow) {
    // A member absent from the object comes back as Undefined rather than failing here; each type
    // case decides what absence means.
    const QJsonValue value = AObject.value(ADef.Name);
    switch (ADef.DataType) {
    case TFieldType::ftString:
        // A missing or null member becomes empty text, and longer texts are cut to the column
        // size; for example, a 1200-character description in "description s1000" keeps its first
        // 1000 characters.
        return MemberText(value, ARow, ADef.Name).left(ADef.Size);
    case TFieldType::ftBoolean:
        // Booleans never fail: only JSON true reads as true, while a missing member, null, the
        // string "true" or the number 1 all read as false.
        return value.isBool() && value.toBool();
    case TFieldType::ftInteger: {
        // Integers must be present. JSON numbers and numeric strings such as " 7" (trimmed first)
        // are accepted, but 3.5 prints as "3.5" and fails toInt, as does any value outside the int
        // range.
        if (value.isUndefined() || value.isNull())
            Fail(Describe(ARow, ADef.Name) + QStringLiteral(" fehlt"));
        bool ok = false;
        const int result = MemberText(value, ARow, ADef.Name).trimmed().toInt(&ok);
        if (!ok)
            Fail(Describe(ARow, ADef.Name) + QStringLiteral(" ist keine ganze Zahl"));
        return result;
    }
    case TFieldType::ftDateTime: {
        // Dates must be JSON strings. Conversion errors from OzkWire::WireToDateTime are thrown
        // again with the row and field put in front.
        if (!value.isString())
            Fail(Describe(ARow, ADef.Name) + QStringLiteral(" fehlt oder ist kein Datumstext"));
        try {
            return OzkWire::WireToDateTime(value.toString());
        } catch (const EConvertError& e) {
            Fail(Describe(ARow, ADef.Name) + QStringLiteral(": ") + e.Message());
        }
    }
    }
    // Reached only for a column type that none of the four cases handles.
    Fail(Describe(ARow, ADef.Name));
}

} // namespace

QList<TFieldDef> RestColumns(TRestList AList) {
    QList<TFieldDef> result = ParseColumns(ColumnSpec(AList));
    // A meeting gets 15 caption/content pairs after the spec's columns, from freetext1caption and
    // freetext1content through freetext15content. Captions use the default string size and
    // contents hold up to 5000 characters.
    if (AList == TRestList::rlMeeting)
        for (int n = 1; n <= 15; ++n) {
            result.append(
                {QStringLiteral("freetext%1caption").arg(n), TFieldType::ftString, OzkWire::MaxBodyTextLength});
            result.append({QStringLiteral("freetext%1content").arg(n), TFieldType::ftString, 5000});
        }
    return result;
}

void AppendJsonRows(const QByteArray& AJson, TMemTable& ATable) {
    // The columns must be defined beforehand, for example from RestColumns, because each member is
    // looked up by column name.
    TAVOLIND_ASSERT(ATable.HasFieldDefs(), QStringLiteral("AppendJsonRows: Tabelle ohne Spalten"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(AJson, &error);
    // Invalid JSON fails with the parser's message and byte offset, before the table is touched.
    if (error.error != QJsonParseError::NoError)
        Fail(QStringLiteral("kein gültiges JSON (%1 an Position %2)").arg(error.errorString()).arg(error.offset));
    QJsonArray elements;
    // A single object becomes a one-element list and so one row. A top-level scalar fails, and an
    // empty array appends nothing without error.
    if (document.isArray())
        elements = document.array();
    else if (document.isObject())
        elements.append(document.object());
    else
        Fail(QStringLiteral("weder Liste noch Objekt"));

    // Convert everything first, so a failing element leaves the table as it was.
    QList<QList<TMemTable::TValue>> rows;
    rows.reserve(elements.size());
    for (int row = 0; row < elements.size(); ++row) {
        if (!elements[row].isObject())
            Fail(QStringLiteral("Element %1 ist kein Objekt").arg(row + 1));
        const QJsonObject object = elements[row].toObject();
        QList<TMemTable::TValue> values;
        // Each row holds one value per column, in FieldDefs order.
        values.reserve(ATable.FieldDefs().size());
        for (const TFieldDef& def : ATable.FieldDefs())
            values.append(ReadMember(object, def, row));
        rows.append(values);
    }
    // Rows are appended only once every element has converted.
    for (const auto& values : rows)
        ATable.AppendRow(values);
}
