/*
 * Reads and writes the server kind, the chosen OParl body and the OParl change mark as meta values
 * of the instance database, each under its own tag. A missing value reads as an empty text.
 */
#include "uInstanceKind.h"

#include "uDatabaseSQLite.h"

namespace {
const QString KindTag = QStringLiteral("SERVERKIND");
const QString BodyTag = QStringLiteral("OPARLBODY");
const QString SinceTag = QStringLiteral("OPARLSINCE");
const QString OParlValue = QStringLiteral("OPARL");
} // namespace

TInstanceKind ReadInstanceKind(TSQLiteDatabase& ADB) {
    // Only the exact text OPARL selects OParl; a missing value, RIS or anything else reads as RIS.
    return ADB.GetMetaFieldValue(KindTag, QString()) == OParlValue ? TInstanceKind::ikOParl : TInstanceKind::ikRIS;
}

void WriteInstanceKind(TSQLiteDatabase& ADB, TInstanceKind AKind) {
    ADB.SetMetaFieldValue(KindTag, AKind == TInstanceKind::ikOParl ? OParlValue : QStringLiteral("RIS"));
}

QString ReadOParlBody(TSQLiteDatabase& ADB) { return ADB.GetMetaFieldValue(BodyTag, QString()); }

void WriteOParlBody(TSQLiteDatabase& ADB, const QString& ABodyUrl) { ADB.SetMetaFieldValue(BodyTag, ABodyUrl); }

QString ReadOParlChangesSince(TSQLiteDatabase& ADB) { return ADB.GetMetaFieldValue(SinceTag, QString()); }

void WriteOParlChangesSince(TSQLiteDatabase& ADB, const QString& AUtcText) {
    ADB.SetMetaFieldValue(SinceTag, AUtcText);
}

// Writing an empty text, which reads as never, makes the next run fetch everything.
void ForgetOParlChanges(TSQLiteDatabase& ADB) { ADB.SetMetaFieldValue(SinceTag, QString()); }
