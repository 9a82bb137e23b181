#pragma once
// The web folder tree in display order: depth-first from the base folder "0", siblings by name
// (case-insensitive), each folder followed by its own subtree. Every folder appears at most once, so a
// folder whose ID is "0" or a parent chain that returns to itself cannot make the walk endless.
//
// Thread: any. Errors: those of the query pass on.

#include "uDataObjects.h"

#include <QList>
#include <QString>

#include <functional>

struct TWebFolderTreeEntry {
    TWebFolder Folder;
    int Level = 0;
};

// The folders whose parent is ABaseFolderID.
using TWebFolderChildrenQuery = std::function<TWebFolderList(const QString& ABaseFolderID)>;

QList<TWebFolderTreeEntry> BuildWebFolderTree(const TWebFolderChildrenQuery& AChildren,
                                              const QString& ARootID = QStringLiteral("0"));
