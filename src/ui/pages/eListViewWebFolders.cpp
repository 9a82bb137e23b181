#include "eListViewWebFolders.h"

#include "uBaseSystem.h"
#include "uListViewLines.h"
#include "uWebFolderTree.h"

#include <QScopedValueRollback>

TWebFolderListViewFrame::TWebFolderListViewFrame(QWidget* AOwner) : TListViewFrame(AOwner) {
    ListView->setAccessibleName(Texts::WebOrdner);
    SetAccessoryVisible(false);
}

void TWebFolderListViewFrame::InternalLoad() {
    TBaseSystem& core = BaseSystem();
    TWebFolderList folders;
    core.GetWebFolderList(folders);
    const QList<TWebFolderTreeEntry> tree = BuildWebFolderTree([&core](const QString& ABaseID) {
        TWebFolderList children;
        core.GetWebFolderListByBaseFolderID(children, ABaseID);
        return children;
    });
    ReloadLines([&] {
        AddHeaderItem(QStringLiteral("Standard-Ordner (%1)").arg(1));
        AddWebFolderItem(TWebFolder::Create(StandardFolders::AllWebDocuments, QStringLiteral("Alle Dokumente"),
                                            QStringLiteral("-1"), QString(), true, core.Now()),
                         0);
        if (folders.isEmpty()) {
            AddHeaderItem(QStringLiteral("Keine Web-Ordner"));
            return;
        }
        // The count is of all folders; those not reachable from the base folder are not shown.
        AddHeaderItem(QStringLiteral("%1 (%2)").arg(Texts::WebOrdner).arg(folders.size()));
        for (const TWebFolderTreeEntry& e : tree)
            AddWebFolderItem(e.Folder, e.Level);
    });
    NotifySelectedObject(true);
}

void TWebFolderListViewFrame::OnWebDocumentsChange(QObject*) {
    const QScopedValueRollback<TListViewOptions> options(
        fListViewOptions, TListViewOptions(fListViewOptions).Include(TListViewOption::lvoDoNotNotifySubscribers));
    InternalLoad();
}
