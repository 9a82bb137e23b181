// App password: strength, checks, change, header generation, first-time set-up and reset.
#include "uBaseSystem.h"

#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uGenGlobalHeaderThread.h"

#include <QDir>
#include <QFileInfo>

// Ratings run from a low to a high quality value; CheckNewPassword reads them against 0.3 and 0.5.
double TBaseSystem::GetPasswordStrength(const QString& APassword) { return TCipherData::PassphraseQuality(APassword); }

bool TBaseSystem::CheckNewPassword(const QString& ANewPassword, const QString& ANewPassword2, QString& AMsg) {
    AMsg.clear();
    // The match is checked first, so a mismatched pair never gets a strength rating.
    if (ANewPassword != ANewPassword2) {
        AMsg = QStringLiteral("Das neue Kennwort und die Kennwortbestätigung stimmen nicht überein. ");
        return false;
    }
    const double s = GetPasswordStrength(ANewPassword);
    // Example: 0.6 is very good, 0.4 is sufficient and accepted, and 0.2 is rejected as too weak.
    if (s >= 0.5) {
        AMsg = QStringLiteral("Passwort-Stärke: Sehr gut.");
        return true;
    }
    if (s >= 0.3) {
        AMsg = QStringLiteral("Passwort-Stärke: Ausreichend.");
        return true;
    }
    AMsg = QStringLiteral("Passwort-Stärke: Zu schwach.");
    return false;
}

bool TBaseSystem::ChangeAppPassword(const QString& AOldPassword, const QString& ANewPassword,
                                    const QString& ANewPassword2, QString& AMsg, bool AAcceptWeak) {
    AMsg.clear();
    if (!VerifyPassword(AOldPassword)) {
        AMsg = QStringLiteral(" Das alte Kennwort ist nicht korrekt. ");
        return false;
    }
    QString check;
    // AAcceptWeak lets a weak password through only when both entries match; a mismatch is always
    // refused.
    if (!CheckNewPassword(ANewPassword, ANewPassword2, check) && !(AAcceptWeak && ANewPassword == ANewPassword2)) {
        AMsg = check + QStringLiteral(" Das Kennwort wurde NICHT geändert.");
        return false;
    }
    // Threads stop before ChangePassword re-keys the cipher and the new header is stored.
    StopThreads(false);
    SaveGlobalHeader(TCipherData::TBytesToHex(FCipher->ChangePassword(ANewPassword)));
    AMsg = QStringLiteral("Das Kennwort wurde geändert.");
    return true;
}

void TBaseSystem::StartGeneratePassword(const QString& aNewPassword, bool aResetAllData) {
    StopThreads(false);
    DoStatus(QStringLiteral("Verschlüsselungsdaten generieren... Bitte warten..."));
    // The header is generated on its own thread. The finished signal is queued, so
    // GlobalHeaderGenerated runs in this object's thread after the header and reset flag have been
    // read from the thread, which is then freed later.
    auto* thread = new TGenGlobalHeaderThread(aNewPassword, aResetAllData);
    connect(
        thread, &QThread::finished, this,
        [this, thread] {
            const QString header = thread->GlobalHeader();
            const bool reset = thread->ResetAllDataOnTerminate();
            thread->deleteLater();
            GlobalHeaderGenerated(header, reset);
        },
        Qt::QueuedConnection);
    thread->start();
}

void TBaseSystem::GlobalHeaderGenerated(const QString& AHeader, bool AResetAllData) {
    TAVOLIND_ASSERT(!AHeader.isEmpty(), "Verschlüsselungdaten konnten nicht generiert werden.");
    // A reset wipes all instances under the new header; otherwise a new meta database is created.
    if (AResetAllData) {
        DoStatus(QStringLiteral("Datenbank zurücksetzen... Bitte warten..."));
        ResetDatabase(AHeader);
        DoStatus(QStringLiteral("Das Kennwort wurde geändert. Alle Daten wurden gelöscht."));
    } else {
        DoStatus(QStringLiteral("Datenbank anlegen... Bitte warten..."));
        CreateMetaDatabase(AHeader);
        DoStatus(QStringLiteral("Datenbank angelegt."));
    }
    // Login reads this state as a first login and so creates or checks the instance databases.
    SetAppState(TAppState::asDatabaseCreatedOrReset);
}

void TBaseSystem::SaveGlobalHeader(const QString& AHeader) {
    FMetaSQL->SetMetaFieldValue(QStringLiteral("GLOBALHEADER"), AHeader);
}

void TBaseSystem::CreateMetaDatabase(const QString& AHeader) {
    // The directory is created when needed. An existing meta.s3db is kept untouched, so the header
    // is saved only when the file is new.
    if (!QDir().mkpath(DataDir()))
        throw EInOutError(QStringLiteral("Das Verzeichnis \"%1\" konnte nicht angelegt werden.").arg(DataDir()));
    if (QFileInfo::exists(DataDir() + QStringLiteral("meta.s3db")))
        return;
    TAVOLIND_ASSERT(!AHeader.isEmpty(), "TBaseSystem.CreateMetaDatabase: leerer Header");
    PointMetaAtFile();
    FMetaSQL->CreateTables();
    SaveGlobalHeader(AHeader);
}

void TBaseSystem::ResetDatabase(const QString& AHeader) {
    PointMetaAtFile();
    // Stored logins and proxy credentials are cleared first. If no database objects exist yet,
    // they are opened without a cipher.
    FMetaSQL->ResetInstanceLogins();
    FMetaSQL->SetMetaFieldValue(SettingsKeys::ProxyUsername, QString());
    FMetaSQL->SetMetaFieldValue(SettingsKeys::ProxyPassword, QString());
    if (FDBList.isEmpty())
        OpenDatabases(false);
    TInstanceList list;
    FMetaSQL->GetInstanceList(list);
    // Instances are deleted from the end of the list.
    for (int i = list.size() - 1; i >= 0; --i)
        DeleteInstance(list[i]);
    // Data access objects of instances no longer listed (opened without a cipher) go as well.
    qDeleteAll(FDBList);
    FDBList.clear();
    // The active database index, instance and client are all cleared together, before the new
    // header is saved last.
    FActiveDB = -1;
    FActiveInstance = TInstance();
    FActiveClient = TClient();
    SaveGlobalHeader(AHeader);
}
