#pragma once
// The lines of a list frame as a list model: text, detail, up to three icons (positions in the shared
// icon list), the line's identity under the roles "TYPE", "ID", "TYPE2" and "ID2", its check state in
// marking mode and its tag (expansion state of expandable lists). Views draw it through the appearance
// delegates; tests read it without looking at pixels.
//
// Ownership: the frame owns its model. Thread: user-interface thread only. Errors: EAssertionFailed for a
// row out of range.

#include "uConsts.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// What a line is for; only data lines carry an identity.
enum class TListItemPurpose : std::uint8_t { None = 0, Header = 1, Footer = 2 };

// Expansion states of expandable lists, kept in the line's tag.
namespace ExpandState {
inline constexpr int NotActivated = 0;
inline constexpr int ExpandedInactive = 1;
inline constexpr int ActivatedCollapsed = 2;
inline constexpr int Expanded = 3;
inline constexpr int SubLine = 4;
} // namespace ExpandState

struct TListViewLine {
    TListItemPurpose Purpose = TListItemPurpose::None;
    QString Text;
    QString Detail;
    int ImageIndex = -1; // -1: no icon
    int Image2Index = -1;
    int Image3Index = -1;
    TBaseObject Identity{QStringLiteral("-1"), TObjectType::otNONE, QStringLiteral("-1"), TObjectType::otNONE};
    bool Checked = false;
    int Tag = 0;
    bool Compact = false; // built in the compact form (inside a meeting's tree)

    // Fitted height, valid for CachedWidth (set by the appearance that lays the line out).
    int CachedWidth = -1;
    int CachedHeight = 0;

    bool IsData() const { return Purpose == TListItemPurpose::None; }
};

class TListViewModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum TRole {
        TextRole = Qt::UserRole + 1,
        DetailRole,
        ImageRole,
        Image2Role,
        Image3Role,
        PurposeRole,
        TypeRole,  // "TYPE": ordinal of the object type
        IdRole,    // "ID"
        Type2Role, // "TYPE2"
        Id2Role,   // "ID2"
        TagRole,
        CompactRole,
        DeletePendingRole, // the line waits for the answer to its deletion question
    };

    explicit TListViewModel(QObject* AParent = nullptr);

    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    QHash<int, QByteArray> roleNames() const override;

    int Count() const { return static_cast<int>(FLines.size()); }
    const TListViewLine& Line(int ARow) const;
    // Index -1 appends; any other index inserts at that position. Returns the new line's row.
    int Insert(const TListViewLine& ALine, int AIndex = -1);
    // Inserts several lines at AIndex (-1: at the end) in one step; returns the first new row.
    int InsertLines(const QList<TListViewLine>& ALines, int AIndex = -1);
    void Remove(int ARow);
    void Clear();
    // Replaces a line's content (identity included); the height is fitted again.
    void Replace(int ARow, const TListViewLine& ALine);

    // Marking mode: data lines become checkable. Leaving it keeps the check marks (they are cleared by
    // the next load).
    bool EditMode() const { return FEditMode; }
    void SetEditMode(bool AValue);
    void SetChecked(int ARow, bool AValue);
    void SetAllChecked(bool AValue);
    int CheckedCount() const;
    int DataCount() const;
    void SetTag(int ARow, int ATag);
    void SetDeletePending(int ARow); // -1: none
    int DeletePending() const { return FDeletePending; }

    // Heights fitted by the appearance, cached per width.
    void SetCachedHeight(int ARow, int AWidth, int AHeight) const;
    void InvalidateHeights();

    // First data line with this type and ID, or -1.
    int FindObject(TObjectType AType, const QString& AID) const;
    // Headers first, footers last, data lines by text (case-insensitive, stable).
    void SortByText();

    // An update bracket: signals are held back and the views reset once at the end. Nests.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }

private:
    void CheckRow(int ARow) const;
    void LineChanged(int ARow, const QList<int>& ARoles = {});

    mutable QList<TListViewLine> FLines;
    bool FEditMode = false;
    int FDeletePending = -1;
    int FUpdateCount = 0;
};

// Holds an update bracket for its lifetime, so the bracket ends on every path.
class TListUpdateGuard {
public:
    explicit TListUpdateGuard(TListViewModel& AModel) : FModel(AModel) { FModel.BeginUpdate(); }
    ~TListUpdateGuard() { FModel.EndUpdate(); }
    TListUpdateGuard(const TListUpdateGuard&) = delete;
    TListUpdateGuard& operator=(const TListUpdateGuard&) = delete;

private:
    TListViewModel& FModel;
};
