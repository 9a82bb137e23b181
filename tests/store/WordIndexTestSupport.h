#pragma once
// Shared pieces of the word-index tests: word files written like the synchronisation writes them, and
// the index builder run with its status messages collected.

#include "DatabaseTestSupport.h"
#include "uCodepage1252.h"
#include "uSupport.h"
#include "uWordExtraction.h"
#include "uWordIndexBuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

struct TStatusLine {
    QString Message;
    TStatusType Type;
};

class WordIndexTest : public DatabaseTest {
protected:
    QString InstanceDir() const { return FDB->GetInstanceDir(); }

    // Encrypts AContent (Windows-1252) as the word file ARelative + ".wl" of the instance folder.
    void WriteWordFile(const QString& ARelative, const QString& AContent, const QString& AKey = QString()) {
        QByteArray plain = EncodeWindows1252(AContent);
        QBuffer buffer(&plain);
        buffer.open(QIODevice::ReadOnly);
        TestCipher().EncryptStreamToFile(AKey.isEmpty() ? ARelative : AKey, buffer,
                                         InternalNameToDiskPath(InstanceDir(), ARelative + QStringLiteral(".wl")));
    }
    // Indexes AText (Windows-1252) for one object, as a word file's content.
    void Index(const QString& AObjectID, TObjectType AType, const QString& AText) {
        QByteArray plain = EncodeWindows1252(AText);
        QBuffer buffer(&plain);
        buffer.open(QIODevice::ReadOnly);
        FDB->AddWordsToWordList(buffer, AObjectID, AType);
    }
    bool WordFileExists(const QString& ARelative) const {
        return QFile::exists(InternalNameToDiskPath(InstanceDir(), ARelative + QStringLiteral(".wl")));
    }

    // Runs the index builder; AStopAfter files indexed (-1: never) makes it see a stop request.
    bool RunBuilder(int AStopAfter = -1, int ASaveEvery = TWordIndexBuilder::DefaultSaveEvery) {
        FStatus.clear();
        TWordIndexBuilder* self = nullptr;
        TWordIndexBuilder builder(
            *FDB, TestCipher(),
            [this](const QString& m, TStatusType t) {
                FStatus.append({m, t});
            },
            [&] { return AStopAfter >= 0 && self && self->ProcessedCount() >= AStopAfter; }, ASaveEvery);
        self = &builder;
        const bool ok = builder.Run();
        FProcessed = builder.ProcessedCount();
        return ok;
    }
    QStringList Messages(TStatusType AType) const {
        QStringList result;
        for (const TStatusLine& s : FStatus)
            if (s.Type == AType)
                result.append(s.Message);
        return result;
    }
    // The word IDs mapped to an object, ascending.
    QList<qint64> MappedIDs(const QString& AObjectID, TObjectType AType) {
        QList<qint64> ids;
        FDB->Query(QStringLiteral("select wordid from wordobjectmapping where objectid = :id and objecttype = :ot "
                                  "order by wordid"),
                   {AObjectID, int(AType)}, [&](const TSQLiteRow& r) { ids.append(r.Int(0)); });
        return ids;
    }

    QList<TStatusLine> FStatus;
    int FProcessed = 0;
};
