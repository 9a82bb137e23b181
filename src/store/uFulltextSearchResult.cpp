#include "uFulltextSearchResult.h"

#include <algorithm>

int TFulltextSearchResult::GroupIndex(TObjectType AGroup) {
    const auto it = std::find(Groups.begin(), Groups.end(), AGroup);
    return it == Groups.end() ? -1 : int(it - Groups.begin());
}

qsizetype TFulltextSearchResult::Count(TObjectType AGroup) const { return IDs(AGroup).size(); }

qsizetype TFulltextSearchResult::TotalCount() const {
    qsizetype total = 0;
    for (const QStringList& ids : FIDs)
        total += ids.size();
    return total;
}

const QStringList& TFulltextSearchResult::IDs(TObjectType AGroup) const {
    static const QStringList none;
    const int index = GroupIndex(AGroup);
    return index < 0 ? none : FIDs[size_t(index)];
}
