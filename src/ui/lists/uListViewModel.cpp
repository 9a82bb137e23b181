/*
 * Holds a list frame's lines in FLines and offers them to Qt views as a flat list model, where
 * each custom role reads one field of TListViewLine. Insert, InsertLines, Remove and Clear wrap
 * their QList edits in the matching begin/end signals, and the field setters report a single row
 * through LineChanged. While an update bracket is open (FUpdateCount > 0), every signal is held
 * back, and BeginUpdate/EndUpdate turn the whole batch into one model reset. FDeletePending is a
 * row index that inserts and removes shift along with the lines; Clear and SortByText drop it to
 * -1.
 */
#include "uListViewModel.h"

#include <algorithm>

TListViewModel::TListViewModel(QObject* AParent) : QAbstractListModel(AParent) {}

// The model is flat: only the invalid root index has rows, and every real row reports zero
// children.
int TListViewModel::rowCount(const QModelIndex& AParent) const { return AParent.isValid() ? 0 : Count(); }

QVariant TListViewModel::data(const QModelIndex& AIndex, int ARole) const {
    // A stale index from a view gets an empty variant here, so FLines.at is only reached with a
    // row inside 0..Count()-1.
    if (!AIndex.isValid() || AIndex.row() < 0 || AIndex.row() >= Count())
        return {};
    const TListViewLine& l = FLines.at(AIndex.row());
    switch (ARole) {
    case Qt::DisplayRole:
    case TextRole:
        return l.Text;
    case Qt::ToolTipRole:
        // A null variant, rather than an empty string, means the view shows no tooltip at all.
        return l.Detail.isEmpty() ? QVariant() : QVariant(l.Detail);
    case Qt::AccessibleTextRole:
        // Screen readers name the row by its visible text, then its detail.
        return l.Detail.isEmpty() ? l.Text : l.Text + QStringLiteral(", ") + l.Detail;
    case Qt::AccessibleDescriptionRole:
    case DetailRole:
        return l.Detail;
    case ImageRole:
        return l.ImageIndex;
    case Image2Role:
        return l.Image2Index;
    case Image3Role:
        return l.Image3Index;
    case PurposeRole:
        return static_cast<int>(l.Purpose);
    case TypeRole:
        return static_cast<int>(l.Identity.ObjectType);
    case IdRole:
        return l.Identity.ObjectID;
    case Type2Role:
        return static_cast<int>(l.Identity.ObjectType2);
    case Id2Role:
        return l.Identity.ObjectID2;
    case TagRole:
        return l.Tag;
    case CompactRole:
        return l.Compact;
    case DeletePendingRole:
        // True for at most one row, the one stored in FDeletePending; -1 matches no row.
        return AIndex.row() == FDeletePending;
    case Qt::CheckStateRole:
        // Check boxes exist only in marking mode and only on data lines; header and footer lines
        // return no check state, so views draw none.
        if (FEditMode && l.IsData())
            return l.Checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool TListViewModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
    // Only check-state edits are taken, and only in marking mode on data lines; going through
    // SetChecked means an unchanged value emits no signal.
    if (ARole != Qt::CheckStateRole || !AIndex.isValid() || !FEditMode || !FLines.at(AIndex.row()).IsData())
        return false;
    SetChecked(AIndex.row(), AValue.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TListViewModel::flags(const QModelIndex& AIndex) const {
    if (!AIndex.isValid() || AIndex.row() >= Count())
        return Qt::NoItemFlags;
    // Header and footer lines stay enabled but are not selectable, so selection skips them.
    if (!FLines.at(AIndex.row()).IsData())
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FEditMode)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QHash<int, QByteArray> TListViewModel::roleNames() const {
    // Keeps the base names and adds upper-case names for the custom roles; CompactRole and
    // DeletePendingRole get no name, so only C++ callers read them.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TextRole, "TEXT");
    names.insert(DetailRole, "DETAIL");
    names.insert(ImageRole, "IMAGE");
    names.insert(Image2Role, "IMAGE2");
    names.insert(Image3Role, "IMAGE3");
    names.insert(PurposeRole, "PURPOSE");
    names.insert(TypeRole, "TYPE");
    names.insert(IdRole, "ID");
    names.insert(Type2Role, "TYPE2");
    names.insert(Id2Role, "ID2");
    names.insert(TagRole, "TAG");
    return names;
}

void TListViewModel::CheckRow(int ARow) const {
    // A bad row is a programming error; the message names both values, e.g. row 5 with 3 lines.
    TAVOLIND_ASSERT(ARow >= 0 && ARow < Count(),
                    QStringLiteral("Ungültiger Zeilenindex %1 (%2 Zeilen)").arg(ARow).arg(Count()));
}

const TListViewLine& TListViewModel::Line(int ARow) const {
    CheckRow(ARow);
    return FLines.at(ARow);
}

void TListViewModel::LineChanged(int ARow, const QList<int>& ARoles) {
    // Inside an update bracket the row signal is dropped, because EndUpdate resets the whole model
    // anyway.
    if (FUpdateCount > 0)
        return;
    // An empty role list tells views that any role of the row may have changed.
    const QModelIndex i = index(ARow);
    Q_EMIT dataChanged(i, i, ARoles);
}

int TListViewModel::Insert(const TListViewLine& ALine, int AIndex) {
    // Any index outside 0..Count() appends; with 3 lines, both -1 and 7 insert at row 3.
    const int row = (AIndex < 0 || AIndex > Count()) ? Count() : AIndex;
    if (FUpdateCount == 0)
        beginInsertRows(QModelIndex(), row, row);
    FLines.insert(row, ALine);
    // A pending line at or below the insert point moves down; pending 2 with an insert at 2
    // becomes 3, while -1 stays -1.
    if (FDeletePending >= row)
        ++FDeletePending;
    if (FUpdateCount == 0)
        endInsertRows();
    return row;
}

int TListViewModel::InsertLines(const QList<TListViewLine>& ALines, int AIndex) {
    const int row = (AIndex < 0 || AIndex > Count()) ? Count() : AIndex;
    // Nothing to insert: no signal, and the row where the lines would have gone is returned.
    if (ALines.isEmpty())
        return row;
    if (FUpdateCount == 0)
        beginInsertRows(QModelIndex(), row, row + static_cast<int>(ALines.size()) - 1);
    // Default lines are inserted in one step and then overwritten, so the list grows once for the
    // whole block.
    FLines.insert(row, ALines.size(), TListViewLine());
    std::copy(ALines.cbegin(), ALines.cend(), FLines.begin() + row);
    // The pending row moves down by the block size; pending 4 with 3 lines inserted at row 1
    // becomes 7.
    if (FDeletePending >= row)
        FDeletePending += static_cast<int>(ALines.size());
    if (FUpdateCount == 0)
        endInsertRows();
    return row;
}

void TListViewModel::Remove(int ARow) {
    CheckRow(ARow);
    if (FUpdateCount == 0)
        beginRemoveRows(QModelIndex(), ARow, ARow);
    FLines.removeAt(ARow);
    // Removing the pending line itself clears the mark; a pending line further down moves up by
    // one.
    if (FDeletePending == ARow)
        FDeletePending = -1;
    else if (FDeletePending > ARow)
        --FDeletePending;
    if (FUpdateCount == 0)
        endRemoveRows();
}

void TListViewModel::Clear() {
    if (FUpdateCount == 0)
        beginResetModel();
    FLines.clear();
    FDeletePending = -1;
    if (FUpdateCount == 0)
        endResetModel();
}

void TListViewModel::Replace(int ARow, const TListViewLine& ALine) {
    CheckRow(ARow);
    FLines[ARow] = ALine;
    // The new content may wrap differently, so the cached height is voided; a width of -1 matches
    // no real width.
    FLines[ARow].CachedWidth = -1;
    LineChanged(ARow);
}

void TListViewModel::SetEditMode(bool AValue) {
    if (FEditMode == AValue)
        return;
    FEditMode = AValue;
    // Marking mode changes the flags and check state of every row, so all rows are reported, with
    // no role list.
    if (FUpdateCount == 0 && Count() > 0)
        Q_EMIT dataChanged(index(0), index(Count() - 1));
}

void TListViewModel::SetChecked(int ARow, bool AValue) {
    CheckRow(ARow);
    if (!FLines[ARow].IsData() || FLines[ARow].Checked == AValue)
        return;
    FLines[ARow].Checked = AValue;
    LineChanged(ARow, {Qt::CheckStateRole});
}

void TListViewModel::SetAllChecked(bool AValue) {
    // Writes the flags directly instead of calling SetChecked, so one dataChanged covers all rows
    // instead of one signal per line.
    for (TListViewLine& l : FLines)
        if (l.IsData())
            l.Checked = AValue;
    if (FUpdateCount == 0 && Count() > 0)
        Q_EMIT dataChanged(index(0), index(Count() - 1), {Qt::CheckStateRole});
}

int TListViewModel::CheckedCount() const {
    return static_cast<int>(
        std::count_if(FLines.cbegin(), FLines.cend(), [](const TListViewLine& l) { return l.IsData() && l.Checked; }));
}

int TListViewModel::DataCount() const {
    return static_cast<int>(
        std::count_if(FLines.cbegin(), FLines.cend(), [](const TListViewLine& l) { return l.IsData(); }));
}

void TListViewModel::SetTag(int ARow, int ATag) {
    CheckRow(ARow);
    if (FLines[ARow].Tag == ATag)
        return;
    FLines[ARow].Tag = ATag;
    LineChanged(ARow, {TagRole});
}

void TListViewModel::SetDeletePending(int ARow) {
    const int old = FDeletePending;
    // Any out-of-range value, -1 included, clears the mark. Both the old row and the new row are
    // repainted.
    FDeletePending = (ARow >= 0 && ARow < Count()) ? ARow : -1;
    if (old >= 0 && old < Count())
        LineChanged(old, {DeletePendingRole});
    if (FDeletePending >= 0)
        LineChanged(FDeletePending, {DeletePendingRole});
}

// Const so the appearance can store sizes while painting; FLines is mutable for this. A row out of
// range is ignored without an assertion.
void TListViewModel::SetCachedHeight(int ARow, int AWidth, int AHeight) const {
    if (ARow < 0 || ARow >= Count())
        return;
    FLines[ARow].CachedWidth = AWidth;
    FLines[ARow].CachedHeight = AHeight;
}

void TListViewModel::InvalidateHeights() {
    // Every line is measured again on its next layout, because -1 matches no width.
    for (TListViewLine& l : FLines)
        l.CachedWidth = -1;
}

// Linear scan; header and footer lines are skipped, since they carry the default "-1"/otNONE
// identity.
int TListViewModel::FindObject(TObjectType AType, const QString& AID) const {
    for (int i = 0; i < Count(); ++i) {
        const TListViewLine& l = FLines.at(i);
        if (l.IsData() && l.Identity.ObjectType == AType && l.Identity.ObjectID == AID)
            return i;
    }
    return -1;
}

void TListViewModel::SortByText() {
    // Rank 0 for headers, 1 for data lines, 2 for footers.
    const auto rank = [](const TListViewLine& l) {
        return l.Purpose == TListItemPurpose::Header ? 0 : (l.Purpose == TListItemPurpose::Footer ? 2 : 1);
    };
    if (FUpdateCount == 0)
        Q_EMIT layoutAboutToBeChanged();
    // The stable sort keeps data lines with equal text, and all headers and all footers, in their
    // former order, because the comparator sorts only rank-1 lines by text.
    std::stable_sort(FLines.begin(), FLines.end(), [&](const TListViewLine& a, const TListViewLine& b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb)
            return ra < rb;
        return ra == 1 && a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });
    // Rows have moved, so the stored pending index no longer names the same line.
    FDeletePending = -1;
    if (FUpdateCount == 0)
        Q_EMIT layoutChanged();
}

void TListViewModel::BeginUpdate() {
    // Only the outermost BeginUpdate starts a reset; nested calls only count. Begin, Begin, End,
    // End gives a single reset pair.
    if (FUpdateCount++ == 0)
        beginResetModel();
}

void TListViewModel::EndUpdate() {
    // An EndUpdate without a matching Begin, at a count of zero, is ignored.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        endResetModel();
}
