#pragma once
// The kind of server an instance talks to, kept as meta values of the instance's own database so that
// databases written before OParl existed open unchanged (no value: a RIS instance).

#include <QString>

class TSQLiteDatabase;

enum class TInstanceKind { ikRIS, ikOParl };

// Display names of the kinds ("Serverart" in the instance dialog).
inline const QString InstanceKindRIS = QStringLiteral("RIS");
inline const QString InstanceKindOParl = QStringLiteral("OParl");

// Meta value SERVERKIND; anything but "OPARL" reads as RIS.
TInstanceKind ReadInstanceKind(TSQLiteDatabase& ADB);
void WriteInstanceKind(TSQLiteDatabase& ADB, TInstanceKind AKind);
// The chosen body's id URL of an OParl instance (meta value OPARLBODY); empty when none was chosen.
QString ReadOParlBody(TSQLiteDatabase& ADB);
void WriteOParlBody(TSQLiteDatabase& ADB, const QString& ABodyUrl);
// When the last successful OParl run started (meta value OPARLSINCE, UTC text; empty: never), from which
// the next run asks for changes only.
QString ReadOParlChangesSince(TSQLiteDatabase& ADB);
void WriteOParlChangesSince(TSQLiteDatabase& ADB, const QString& AUtcText);
// The next run reads everything again.
void ForgetOParlChanges(TSQLiteDatabase& ADB);
