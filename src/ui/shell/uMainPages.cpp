/*
 * Keeps the page factory table and the window hooks in function-local statics that are built on
 * first use, so registrations made during other files' static initialisation find them ready.
 */
#include "uMainPages.h"

#include <QHash>

namespace {
QHash<int, TMainPageFactory>& Factories() {
    static QHash<int, TMainPageFactory> factories;
    return factories;
}
} // namespace

TMainPageRegistration::TMainPageRegistration(TMainPageTag ATag, TMainPageFactory AFactory) {
    Factories().emplace(int(ATag), std::move(AFactory));
}

TMainPageFactory MainPageFactory(TMainPageTag ATag) { return Factories().value(int(ATag)); }

TMainWindowHooks& MainWindowHooks() {
    static TMainWindowHooks hooks;
    return hooks;
}
