/*
 * Sets up a benchmark base folder. Prepare logs in once through a harness to create the password,
 * meta database and one instance, then logs out. Build reuses that instance, opens its side
 * database under data/, creates tables, fills it with the seeded synthetic data, saves the word
 * list and sets the INDEXSTATE meta field to 2.
 */
#include "uBenchWordBase.h"

#include "uBenchWordInstance.h"
#include "uDatabase.h"
#include "uLoggedInCore.h"
#include "uSideDB.h"

namespace BenchWordBase {

QString Prepare(const QString& ABase) {
    TLoggedInCore harness(TLoggedInCoreOptions().Password(Password).BaseDir(ABase).Instances(1));
    QString instanceID = harness.InstanceID();
    harness.Core().Logout();
    return instanceID;
}

QString Build(const QString& ABase) {
    QString instanceID = Prepare(ABase);
    TSideDB side(ABase + QStringLiteral("/data/"), Password, instanceID);
    TDBData& db = side.DB();
    db.CreateTables();
    // The same Seed, drawn in the same order (vocabulary first, then Fill), gives the same
    // instance on every build.
    QRandomGenerator random(BenchWordInstance::Seed);
    const QStringList vocabulary = BenchWordInstance::MakeVocabulary(random);
    BenchWordInstance::Fill(db, vocabulary, random);
    db.SaveWordList();
    db.SetMetaFieldValue(QStringLiteral("INDEXSTATE"), 2);
    return instanceID;
}

} // namespace BenchWordBase
