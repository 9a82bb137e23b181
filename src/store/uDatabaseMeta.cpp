// Meta values of both kinds of database, the creation scripts, and the instance list of the meta database.
#include "uDatabase.h"

#include "uSupport.h"

#include <QMutexLocker>

namespace {
// The tag under which the schema version is stored. It is already in upper case, so it matches the
// upper-cased tag that both the reads and the writes of meta values use.
const QString MetaVersionTag = QStringLiteral("METAVERSION");
}

// ---- scripts ------------------------------------------------------------------------------------

void TSQLiteDatabase::ImportDataFromResource(const QString& AResName) {
    // Scripts are Qt resources under ":/sql/" with the extension ".sql". For example,
    // "SQL_CREATEDATABASESCRIPT" is read from ":/sql/SQL_CREATEDATABASESCRIPT.sql".
    const QString script = GetResourceAsString(QStringLiteral(":/sql/%1.sql").arg(AResName));
    // A missing script would create nothing and fail later on the meta table; say so at once.
    if (script.isEmpty())
        throw Exception(QStringLiteral("Fehler bei GetResourceAsString: %1").arg(AResName));
    // The script's statements are separated by '|' rather than by ';'.
    ExecuteSQLScript(script, QLatin1Char('|'));
}

// ---- meta values --------------------------------------------------------------------------------

QString TSQLiteDatabase::GetMetaFieldValue(const QString& ATag, const QString& ADefaultValue) {
    // When no row has the tag, the default comes back unchanged.
    QString result = ADefaultValue;
    bool found = false;
    // Tags are compared in upper case, as SetMetaFieldValue stores them. If several rows share a
    // tag, only the first row read counts.
    Query(QStringLiteral("select * from meta where tag = :tag"), {ATag.toUpper()}, [&](const TSQLiteRow& r) {
        if (!found) {
            result = r.Text("value");
            found = true;
        }
    });
    return result;
}

int TSQLiteDatabase::GetMetaFieldValueAsInt(const QString& ATag, int ADefaultValue) {
    // The default goes in as text, so a missing tag yields the default number. A stored text that
    // is no integer after trimming throws rather than falling back to the default.
    const QString text = GetMetaFieldValue(ATag, QString::number(ADefaultValue));
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
    return value;
}

bool TSQLiteDatabase::GetMetaFieldValueAsBool(const QString& ATag, bool ADefaultValue) {
    // Booleans are stored as "-1" and "0", as SetMetaFieldValue writes them. Any non-zero integer
    // reads as true, so "1" and "-1" are both true. "true" and "false" in any letter case are
    // accepted as well.
    const QString text = GetMetaFieldValue(ATag, ADefaultValue ? QStringLiteral("-1") : QStringLiteral("0"));
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (ok)
        return number != 0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw EConvertError(QStringLiteral("'%1' ist kein gültiger Boolescher Wert").arg(text));
}

TDateTime TSQLiteDatabase::GetMetaFieldValueAsDateTime(const QString& ATag, const QString& ADefaultValue) {
    // The default is given as text and goes through the same DateValue conversion as a stored
    // value.
    return DateValue(GetMetaFieldValue(ATag, ADefaultValue));
}

QString TSQLiteDatabase::GetMetaFieldValueDecrypted(const QString& ATag, const QString& ADefaultValue) {
    QString stored = GetMetaFieldValue(ATag, ADefaultValue);
    // A text equal to the default is returned without decryption. This covers a missing tag, and
    // also a stored value that happens to equal the default.
    if (stored == ADefaultValue)
        return stored;
    return DecryptValue(stored);
}

void TSQLiteDatabase::SetMetaFieldValue(const QString& ATag, const QString& AValue) {
    // The lock spans the update and the insert, so no other thread can add the same tag in
    // between. The migration calls this while it already holds the same lock.
    QMutexLocker lock(&FCritSectionSQL);
    const QString tag = ATag.toUpper();
    // The insert runs only when the update changed no row, so each tag keeps a single row.
    if (ExecuteSQL(QStringLiteral("update meta set value = :value where tag = :tag"), {AValue, tag}) == 0)
        ExecuteSQL(QStringLiteral("insert into meta(tag, value) values(:tag, :value)"), {tag, AValue});
}

void TSQLiteDatabase::SetMetaFieldValue(const QString& ATag, int AValue) {
    SetMetaFieldValue(ATag, QString::number(AValue));
}

void TSQLiteDatabase::SetMetaFieldValue(const QString& ATag, bool AValue) {
    // This is the same "-1"/"0" encoding that GetMetaFieldValueAsBool reads back.
    SetMetaFieldValue(ATag, AValue ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TSQLiteDatabase::SetMetaFieldValue(const QString& ATag, const TDateTime& AValue) {
    // The value is stored as DateParam text and read back through DateValue.
    SetMetaFieldValue(ATag, DateParam(AValue));
}

void TSQLiteDatabase::SetMetaFieldValueEncrypted(const QString& ATag, const QString& AValue) {
    // Values stored this way are read back by GetMetaFieldValueDecrypted.
    SetMetaFieldValue(ATag, EncryptValue(AValue));
}

int TSQLiteDatabase::GetMetaVersion() {
    try {
        bool ok = false;
        // A missing meta table, a missing tag or a non-numeric value all give -1.
        // TDBData::UpdateDatabase rejects -1 as below the oldest version it can migrate.
        const int version = GetMetaFieldValue(MetaVersionTag, QStringLiteral("-1")).trimmed().toInt(&ok);
        return ok ? version : -1;
    } catch (const Exception&) {
        return -1; // no meta table yet
    }
}

// ---- creation -----------------------------------------------------------------------------------

void TDBMeta::CreateTables() {
    ImportDataFromResource(QStringLiteral("SQL_CREATEMETADATABASESCRIPT"));
    // A newly created database starts at the current version, so UpdateDatabase has no steps to
    // run on it.
    SetMetaFieldValue(MetaVersionTag, CurrentVersion);
}

void TDBData::CreateTables() {
    ImportDataFromResource(QStringLiteral("SQL_CREATEDATABASESCRIPT"));
    SetMetaFieldValue(MetaVersionTag, CurrentVersion);
}

// ---- instances ----------------------------------------------------------------------------------

namespace {
// Instance IDs are text in the objects but integers in the table. Surrounding blanks are
// tolerated, and "" or "abc" return false.
bool ParseInstanceID(const QString& AID, qint64& AValue) {
    bool ok = false;
    AValue = AID.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

void TDBMeta::GetInstanceList(TInstanceList& AList) {
    // The list is cleared first, so it holds only the table's rows, in numeric id order.
    AList.clear();
    Query(QStringLiteral("select * from instance order by id"), {}, [&](const TSQLiteRow& r) {
        // The credentials are read through Decrypted, matching the EncryptValue that SaveInstance
        // applies.
        AList.append(TInstance::Create(r.Text("id"), r.Text("name"), r.Text("risurl"), r.Decrypted("risusername"),
                                       r.Decrypted("rispassword"), r.Bool("syncenabled")));
    });
}

TInstance TDBMeta::GetInstanceById(const QString& AID) {
    qint64 id = 0;
    // A non-numeric ID cannot match any integer id, so it is reported as not found without a
    // query.
    if (!ParseInstanceID(AID, id))
        throw EObject_NotFoundByID_Error(TObjectType::otInstance, AID);
    TInstanceList list;
    Query(QStringLiteral("select * from instance where id = :id"), {id}, [&](const TSQLiteRow& r) {
        list.append(TInstance::Create(r.Text("id"), r.Text("name"), r.Text("risurl"), r.Decrypted("risusername"),
                                      r.Decrypted("rispassword"), r.Bool("syncenabled")));
    });
    if (list.isEmpty())
        throw EObject_NotFoundByID_Error(TObjectType::otInstance, AID);
    if (list.size() > 1)
        throw EObject_MoreThanOneWithID_Error(TObjectType::otInstance, AID);
    return list.first();
}

QString TDBMeta::GetNextInstanceID() {
    try {
        qint64 next = 1;
        Query(QStringLiteral("select max(id) from instance"), {}, [&](const TSQLiteRow& r) {
            // max(id) is NULL on an empty table, which leaves next at 1. With ids 1 and 3 the
            // result is "4", so gaps are not reused.
            if (!r.IsNull(0))
                next = r.Int(0) + 1;
        });
        return QString::number(next);
    } catch (const Exception&) {
        // An error, such as a missing instance table, also yields "1".
        return QStringLiteral("1");
    }
}

void TDBMeta::SaveInstance(const TInstance& AInst) {
    qint64 id = 0;
    TAVOLIND_ASSERT(ParseInstanceID(AInst.FID, id), QStringLiteral("Ungültige Instanz-ID: ") + AInst.FID);
    // Deleting and then inserting means saving an existing ID replaces its whole row, while a new
    // ID adds a row.
    ExecuteSQL(QStringLiteral("delete from instance where id = :id"), {id});
    ExecuteSQL(QStringLiteral("insert into instance(id, name, risurl, risusername, rispassword, syncenabled) "
                              "values(:id, :name, :risurl, :risusername, :rispassword, :syncenabled)"),
               {id, AInst.FName, AInst.FRISURL, EncryptValue(AInst.FRISUsername), EncryptValue(AInst.FRISPassword),
                AInst.FSyncEnabled ? 1 : 0});
}

void TDBMeta::DeleteInstance(const TInstance& AInst) {
    qint64 id = 0;
    if (!ParseInstanceID(AInst.FID, id))
        return; // no such row can exist
    ExecuteSQL(QStringLiteral("delete from instance where id = :id"), {id});
}

void TDBMeta::ResetInstanceLogins() {
    // Both credentials of every instance are emptied; the rows and their other columns stay.
    ExecuteSQL(QStringLiteral("update instance set risusername = :val"), {QString()});
    ExecuteSQL(QStringLiteral("update instance set rispassword = :val"), {QString()});
}

bool TDBMeta::ObjectExists(const QString& AObjectID, TObjectType AObjectType) {
    // Instances are the only objects of the meta database, so every other type is reported as
    // absent.
    if (AObjectType != TObjectType::otInstance)
        return false;
    try {
        // Existence is decided by the lookup alone. Several rows with the ID raise
        // EObject_MoreThanOneWithID_Error, which is not caught here.
        GetInstanceById(AObjectID);
        return true;
    } catch (const EObject_NotFoundByID_Error&) {
        return false;
    }
}
