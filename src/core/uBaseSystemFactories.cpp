// The threads the program runs in the background.
#include "uBaseSystem.h"

#include "uDatabase.h"
#include "uInstanceKind.h"
#include "uOParlSyncThread.h"
#include "uSyncThread.h"
#include "uUpdateThread.h"
#include "uWordThread.h"

TThreadFactories TThreadFactories::Default() {
    TThreadFactories f;
    f.Sync = [](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings, TCipherData* ACipher,
                TRefreshEvent AOnRefresh) -> TBaseThread* {
        if (ReadInstanceKind(*ADB) == TInstanceKind::ikOParl) {
            auto* o = new TOParlSyncThread(AInst, ADB, ASettings, ACipher);
            o->SetOnRefreshEvent(std::move(AOnRefresh));
            return o;
        }
        auto* t = new TSyncThread(AInst, ADB, ASettings, ACipher);
        t->SetOnRefreshEvent(std::move(AOnRefresh));
        return t;
    };
    f.Word = [](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings,
                TCipherData* ACipher) -> TBaseThread* { return new TWordThread(AInst, ADB, ASettings, ACipher); };
    f.Update = [](TDBMeta* AMetaSQL, const TSettings& ASettings, TCipherData* ACipher) -> THandOverThread* {
        return new TUpdateThread(AMetaSQL, ASettings, ACipher);
    };
    return f;
}
