// Feeds untrusted word data to the word index: the word list file as it is read at every login
// (selector byte 0) and an object's word file from the server as the index builder stores it (1), into
// an instance database that is made anew every 1,000 inputs so the list stays small.

#include "uCodepage1252.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uFuzzSupport.h"
#include "uWordList.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

struct TState {
    TCipherData Cipher{1048576};
    QTemporaryDir Dir;
    std::unique_ptr<TDBData> DB;
    int Inputs = 0;
};

TState& State() {
    static TState state;
    return state;
}

TDBData& Database() {
    TState& s = State();
    if (!s.DB || ++s.Inputs % 1000 == 0) {
        s.DB.reset();
        QDir(s.Dir.path()).removeRecursively();
        QDir().mkpath(s.Dir.path());
        s.DB = std::make_unique<TDBData>(QStringLiteral("1"), s.Dir.path(), &s.Cipher);
        s.DB->CreateTables();
    }
    return *s.DB;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TCipherData::SetWrittenIterationExponentForTests(1);
    State().Cipher.NewGlobalHeader(QStringLiteral("Fuzz-Kennwort"));
    WriteFuzzSeed(QStringLiteral("list"),
                  '\0' + EncodeWindows1252(
                             QStringLiteral("HAUSHALT=1\r\nHAUSHALTSPLAN=2\r\nSTRAßE=3\r\nÄNDERUNG=4\r\nA=B=5\r\n")));
    WriteFuzzSeed(QStringLiteral("words"),
                  '\1' + EncodeWindows1252(QStringLiteral("Haushalt\r\nHaushaltsplan 2024\r\nStraße\r\nänderung\r\n")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize == 0)
        return 0;
    QByteArray input = FuzzBytes(aData + 1, aSize - 1);
    if (aData[0] % 2 == 0) {
        TWordList list;
        list.FromText(input);
        list.Search({QStringLiteral("HAUS"), QStringLiteral("ß")});
        list.Find(QStringLiteral("Haushalt"));
        list.ToText();
        return 0;
    }
    TDBData& db = Database();
    QBuffer words(&input);
    words.open(QIODevice::ReadOnly);
    db.ReplaceObjectWords(words, QStringLiteral("7"), TObjectType::otAgendaItem);
    db.PerformFulltextSearch(QStringLiteral("haus"), false);
    return 0;
}
