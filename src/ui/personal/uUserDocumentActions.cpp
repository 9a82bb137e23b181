/*
 * Helpers that the personal list frames use to build their actions and to ask for a category or
 * document name. MakeListAction creates an owned action with its icon, tips, category and handler.
 * QueryName opens an input box and passes the answer on only when it is confirmed and non-blank
 * after normalisation, and only while the guard object still exists.
 */
#include "uUserDocumentActions.h"

#include "dResources.h"
#include "uAction.h"
#include "uFormSupport.h"
#include "uMessageDialogs.h"
#include "uUserFolderLists.h"

#include <QPointer>

TAction* MakeListAction(QObject* AOwner, const char* AName, const QString& ACaption, int AIcon,
                        const QString& ACategory, std::function<void()> AExecute, const QString& AHint) {
    auto* a = new TAction(QString::fromLatin1(AName), ACaption, AOwner);
    a->setIcon(TdmResources::Instance().Icon(AIcon));
    a->setToolTip(AHint.isEmpty() ? ACaption : AHint);
    // The status tip copies the tooltip just chosen, so it is the hint when one is given and the
    // caption otherwise.
    a->setStatusTip(a->toolTip());
    a->setProperty("Category", ACategory);
    a->SetOnExecute(std::move(AExecute));
    return a;
}

void QueryName(QObject* AGuard, const QString& ACaption, const QString& APrompt, const QString& ADefault,
               const QString& ABlankError, std::function<void(const QString& AName)> ASave) {
    // The QPointer turns null if the guard is destroyed before the box is answered, so the answer
    // is then ignored.
    const QPointer<QObject> guard(AGuard);
    TMessageDialogs::InputBox(
        ACaption, APrompt,
        [guard, ABlankError, ASave = std::move(ASave)](TModalResult AResult, const QStringList& AValues) {
            if (!guard || AResult != TModalResult::mrOk)
                return;
            GuardedRun([&] {
                const QString name = UserFolderLists::NormalizedName(AValues.value(0));
                if (name.isEmpty()) {
                    // A blank answer only shows the error: nothing is saved and the box is not
                    // shown again.
                    TMessageDialogs::Error(ABlankError);
                    return;
                }
                ASave(name);
            });
        },
        ADefault);
}
