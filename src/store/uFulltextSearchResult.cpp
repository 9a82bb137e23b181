/*
 * Gives hit counts per result group. GroupIndex finds a group's position in Groups, Count reads
 * FCounts at that position and returns 0 for a group not listed, and TotalCount sums every count.
 */
#include "uFulltextSearchResult.h"

#include <algorithm>
#include <numeric>

int TFulltextSearchResult::GroupIndex(TObjectType AGroup) {
    const auto it = std::find(Groups.begin(), Groups.end(), AGroup);
    return it == Groups.end() ? -1 : int(it - Groups.begin());
}

qsizetype TFulltextSearchResult::Count(TObjectType AGroup) const {
    const int index = GroupIndex(AGroup);
    return index < 0 ? 0 : FCounts[size_t(index)];
}

qsizetype TFulltextSearchResult::TotalCount() const {
    return std::accumulate(FCounts.begin(), FCounts.end(), qsizetype(0));
}
