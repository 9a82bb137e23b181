#include "uWebFolderTree.h"

#include <QSet>

#include <algorithm>

namespace {

void AddRecursive(const TWebFolderChildrenQuery& AChildren, const QString& ABaseID, int ALevel, QSet<QString>& AShown,
                  QSet<QString>& AExpanded, QList<TWebFolderTreeEntry>& AResult) {
    TWebFolderList folders = AChildren(ABaseID);
    std::stable_sort(folders.begin(), folders.end(), [](const TWebFolder& a, const TWebFolder& b) {
        return a.FName.compare(b.FName, Qt::CaseInsensitive) < 0;
    });
    for (const TWebFolder& f : folders) {
        // The cycle guard: every folder is shown once and every ID expanded once, so a folder whose ID is
        // the root's or whose parent chain leads back to itself cannot make the walk endless.
        if (AShown.contains(f.FID))
            continue;
        AShown.insert(f.FID);
        AResult.append(TWebFolderTreeEntry{f, ALevel});
        if (!AExpanded.contains(f.FID)) {
            AExpanded.insert(f.FID);
            AddRecursive(AChildren, f.FID, ALevel + 1, AShown, AExpanded, AResult);
        }
    }
}

} // namespace

QList<TWebFolderTreeEntry> BuildWebFolderTree(const TWebFolderChildrenQuery& AChildren, const QString& ARootID) {
    QList<TWebFolderTreeEntry> result;
    QSet<QString> shown;
    QSet<QString> expanded{ARootID};
    AddRecursive(AChildren, ARootID, 0, shown, expanded, result);
    return result;
}
