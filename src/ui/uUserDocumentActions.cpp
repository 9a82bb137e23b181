/*
 * Builds one list action: its icon comes from the shared resource list, the tooltip falls back to
 * the caption and is copied into the status tip, and the category is kept as a dynamic property.
 */
#include "uUserDocumentActions.h"

#include "dResources.h"
#include "uAction.h"

TAction* MakeListAction(QObject* AOwner, const char* AName, const QString& ACaption, int AIcon,
                        const QString& ACategory, std::function<void()> AExecute, const QString& AHint) {
    auto* a = new TAction(QString::fromLatin1(AName), ACaption, AOwner);
    a->setIcon(TdmResources::Instance().Icon(AIcon));
    a->setToolTip(AHint.isEmpty() ? ACaption : AHint);
    a->setStatusTip(a->toolTip());
    a->setProperty("Category", ACategory);
    a->SetOnExecute(std::move(AExecute));
    return a;
}
