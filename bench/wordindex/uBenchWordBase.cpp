#include "uBenchWordBase.h"

#include "uBaseSystem.h"
#include "uBenchWordInstance.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uProcessUntil.h"

#include <stdexcept>

namespace BenchWordBase {

QString Prepare(const QString& ABase) {
    TBaseSystem core(ABase);
    core.StartGeneratePassword(Password, false);
    if (!ProcessUntil([&] { return core.AppState() == TAppState::asDatabaseCreatedOrReset; }, 600000))
        throw std::runtime_error("set-up did not finish");
    core.SetLoginStartsBackgroundWork(false);
    core.Login(Password);
    TInstance inst = core.ActiveInstance();
    inst.FRISURL = QStringLiteral("http://127.0.0.1:1");
    inst.FRISUsername = QStringLiteral("u");
    inst.FRISPassword = QStringLiteral("p");
    core.SaveInstance(inst);
    core.Logout();
    return inst.FID;
}

QString Build(const QString& ABase) {
    const QString instanceID = Prepare(ABase);
    const QString dataDir = ABase + QStringLiteral("/data/");
    TDBMeta meta(nullptr);
    meta.SetDatabaseFilename(dataDir + QStringLiteral("meta.s3db"));
    TCipherData cipher(1048576);
    if (!cipher.DecryptGlobalHeader(Password, TCipherData::HexToTBytes(meta.GetMetaFieldValue(
                                                  QStringLiteral("GLOBALHEADER"), QString()))))
        throw std::runtime_error("header not readable");
    TDBData db(instanceID, dataDir, &cipher);
    db.CreateTables();
    QRandomGenerator random(BenchWordInstance::Seed);
    const QStringList vocabulary = BenchWordInstance::MakeVocabulary(random);
    BenchWordInstance::Fill(db, vocabulary, random);
    db.SaveWordList();
    db.SetMetaFieldValue(QStringLiteral("INDEXSTATE"), 2);
    return instanceID;
}

} // namespace BenchWordBase
