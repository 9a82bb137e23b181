#pragma once
// TListViewExpandableFrame: a list whose lines expand in place to show their sub-objects. Each line's tag
// holds its expansion state (ExpandState: 0 not activated, 1 expanded but not the active line, 2 activated
// and collapsed, 3 expanded, 4 sub-line). The first click on a line selects it, a further click on the
// same line expands or collapses it; expanded lines of other objects stay open.
//
// Ownership, thread and errors as TListViewFrame.

#include "eListViewBase.h"

#include <memory>
#include <vector>

using TDataObjectList = std::vector<std::unique_ptr<TDataObject>>;
// Fills the sub-objects of a line's object (wrapped records, see AddListViewItem).
using TGetSubItemObjectListEvent =
    std::function<void(const QString& AObjectID, TObjectType AObjectType, TDataObjectList& AList)>;

class TListViewExpandableFrame : public TListViewFrame {
    Q_OBJECT
public:
    explicit TListViewExpandableFrame(QWidget* AOwner);

    // Sub-lines are built in their compact form.
    bool MeetingView() const { return FMeetingView; }
    void SetMeetingView(bool AValue) { FMeetingView = AValue; }
    void SetOnGetSubItemObjectList(TGetSubItemObjectListEvent AEvent) { FOnGetSubItemObjectList = std::move(AEvent); }
    TBaseObject LastSelectedObject() const { return FLastSelectedObject; }

protected:
    void LineClicked(int ARow) override;
    int UpdateItemObjects(const QModelIndex& AIndex, int AWidth) override;
    // 5. Per-line layout of sub-lines, after UpdateItemObjects: may change the fitted height.
    virtual void UpdateSubItemObjects(const QModelIndex& AIndex, int AWidth, int& AHeight);
    // Shows the line's sub-lines (nothing without a sub-object callback) / removes them.
    void Expand(int ARow);
    void Collapse(int ARow);
    bool HasSubItemObjectList() const { return static_cast<bool>(FOnGetSubItemObjectList); }

private:
    TBaseObject FLastSelectedObject{QStringLiteral("-1"), TObjectType::otNONE, QStringLiteral("-1"),
                                    TObjectType::otNONE};
    bool FMeetingView = false;
    TGetSubItemObjectListEvent FOnGetSubItemObjectList;
};
