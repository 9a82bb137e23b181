/*
 * Builds the icon list once, loading the compiled-in SVGs icon00.svg to icon84.svg by position,
 * and hands icons out by index.
 */
#include "dResources.h"

#include <QFile>

static void InitIconResources() { Q_INIT_RESOURCE(icons); }

TdmResources::TdmResources() {
    InitIconResources();
    FIcons.reserve(IconCount);
    for (int i = 0; i < IconCount; ++i)
        FIcons.append(QIcon(QStringLiteral(":/icons/icon%1.svg").arg(i, 2, 10, QLatin1Char('0'))));
}

TdmResources& TdmResources::Instance() {
    static TdmResources resources;
    return resources;
}

QIcon TdmResources::Icon(int AIndex) const {
    if (AIndex < 0 || AIndex >= FIcons.size())
        return QIcon();
    return FIcons.at(AIndex);
}

QIcon TdmResources::AppIcon() {
    // Instance() registers the compiled-in icon resource before the program icon is read from it.
    Instance();
    return QIcon(QStringLiteral(":/icons/tavolind.svg"));
}
