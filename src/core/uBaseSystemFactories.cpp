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
    // The instance kind is read from the instance's database and decides between the OParl sync
    // thread and the standard one. The refresh callback is moved into whichever thread was
    // created.
    f.Sync = [](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings, TCipherData* ACipher,
                TRefreshEvent AOnRefresh) -> TBaseThread* {
        TSyncRunThread* t = nullptr;
        if (ReadInstanceKind(*ADB) == TInstanceKind::ikOParl)
            t = new TOParlSyncThread(AInst, ADB, ASettings, ACipher);
        else
            t = new TSyncThread(AInst, ADB, ASettings, ACipher);
        t->SetOnRefreshEvent(std::move(AOnRefresh));
        return t;
    };
    f.Word = [](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings,
                TCipherData* ACipher) -> TBaseThread* { return new TWordThread(AInst, ADB, ASettings, ACipher); };
    // No thread where no update check is wanted: no address, or a packaged program.
    f.Update = [](TDBMeta* AMetaSQL, const TSettings& ASettings, TCipherData* ACipher) -> THandOverThread* {
        // Returns nullptr when no update check is wanted, so a caller must handle the case of no
        // update thread.
        const TUpdateOptions options = TUpdateOptions::Defaults();
        return UpdateCheckWanted(options) ? new TUpdateThread(AMetaSQL, ASettings, ACipher, options) : nullptr;
    };
    return f;
}
