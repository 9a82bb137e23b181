#include "eListViewWebDocuments.h"

#include "uBaseSystem.h"
#include "uListViewLines.h"

TWebDocumentListViewFrame::TWebDocumentListViewFrame(QWidget* AOwner) : TListViewFrame(AOwner) {
    ListView->setAccessibleName(Texts::WebDokumente);
    ClickObjectEvents().Add(this, &TWebDocumentListViewFrame::OnClickObject);
}

void TWebDocumentListViewFrame::InternalLoad() {
    TWebDocumentList docs;
    // "-1" is no choice yet (it is also the folder ID of documents in no folder, which only the
    // standard folder lists).
    if (fContextID == StandardFolders::AllWebDocuments)
        BaseSystem().GetWebDocumentList(docs);
    else if (fContextID != QLatin1String("-1"))
        BaseSystem().GetWebDocumentListByWebFolderID(docs, fContextID);
    ReloadLines([&] {
        if (docs.isEmpty()) {
            AddHeaderItem(QStringLiteral("Keine Dokumente"));
            return;
        }
        AddHeaderItem(QStringLiteral("Dokumente (%1)").arg(docs.size()));
        for (const TWebDocument& d : std::as_const(docs))
            AddWebDocumentItem(d);
    });
}

void TWebDocumentListViewFrame::OnWebFolderSelect(QObject*, const QString& aObjectID, TObjectType aObjectType,
                                                  const QString& aObjectID2, TObjectType aObjectType2) {
    if (LoadFolder(TObjectType::otWebFolder, aObjectID, aObjectType, aObjectID2, aObjectType2))
        NotifySelectedObject(false);
}

void TWebDocumentListViewFrame::OnClickObject(QObject*, const QString& AObjectID, TObjectType AObjectType,
                                              const QString&, TObjectType) {
    if (fListViewOptions.Contains(TListViewOption::lvoSelectItemOnly) || !fFormActionsIntf)
        return;
    if (!fFormActionsIntf->ShowObjectIfExists(AObjectID, AObjectType, true, true))
        fFormActionsIntf->GoBack();
}
