/*
 * Expands lines in place on click. LineClicked first steps every line's tag down from its active
 * state, then toggles the clicked line. Expand inserts the sub-object callback's lines directly
 * below a line, tagged SubLine, and Collapse removes them again.
 */
#include "eListViewExpandable.h"

TListViewExpandableFrame::TListViewExpandableFrame(QWidget* AOwner) : TListViewFrame(AOwner) {}

void TListViewExpandableFrame::LineClicked(int ARow) {
    TListViewModel& model = Model();
    const TBaseObject clicked = model.Line(ARow).Identity;
    // 1. The previously active line opens again when it was expanded; the others are no longer active.
    for (int r = 0; r < model.Count(); ++r) {
        const TListViewLine& l = model.Line(r);
        // FLastSelectedObject still holds the previous click here; it is updated only after the
        // clicked line's state has changed.
        if (l.Identity == FLastSelectedObject) {
            if (l.Tag == ExpandState::ExpandedInactive)
                model.SetTag(r, ExpandState::Expanded);
        } else if (l.Tag == ExpandState::ActivatedCollapsed) {
            model.SetTag(r, ExpandState::NotActivated);
        } else if (l.Tag == ExpandState::Expanded) {
            model.SetTag(r, ExpandState::ExpandedInactive);
        }
    }
    // 2. A further click on the active line collapses or expands it.
    const int state = model.Line(ARow).Tag;
    // A line that was active and expanded comes back as Expanded from the loop, so a repeated
    // click collapses it; without a callback an activated line stays collapsed.
    if (state == ExpandState::Expanded)
        Collapse(ARow);
    else if (state == ExpandState::ActivatedCollapsed && FOnGetSubItemObjectList)
        Expand(ARow);
    // 3. A first click activates it.
    else if (state == ExpandState::NotActivated)
        model.SetTag(ARow, ExpandState::ActivatedCollapsed);
    FLastSelectedObject = clicked;
    TListViewFrame::LineClicked(ARow);
}

void TListViewExpandableFrame::Collapse(int ARow) {
    TListViewModel& model = Model();
    // Only the unbroken run of SubLine rows right below ARow is removed; the first other line
    // stops it.
    while (ARow + 1 < model.Count() && model.Line(ARow + 1).Tag == ExpandState::SubLine)
        model.Remove(ARow + 1);
    model.SetTag(ARow, ExpandState::ActivatedCollapsed);
}

void TListViewExpandableFrame::Expand(int ARow) {
    if (!FOnGetSubItemObjectList)
        return;
    const TBaseObject parent = Model().Line(ARow).Identity;
    TDataObjectList objects;
    FOnGetSubItemObjectList(parent.ObjectID, parent.ObjectType, objects);
    // Each sub-line goes right after the previous one, via the row AddListViewItem returns, so the
    // callback's order is kept.
    int at = ARow + 1;
    for (const auto& o : objects) {
        const int row = AddListViewItem(*o, FMeetingView, parent.ObjectID, parent.ObjectType, at);
        Model().SetTag(row, ExpandState::SubLine);
        at = row + 1;
    }
    Model().SetTag(ARow, ExpandState::Expanded);
}

int TListViewExpandableFrame::UpdateItemObjects(const QModelIndex& AIndex, int AWidth) {
    int height = TListViewFrame::UpdateItemObjects(AIndex, AWidth);
    // Only sub-lines get the extra hook, which may change the base height in place.
    if (AIndex.data(TListViewModel::TagRole).toInt() == ExpandState::SubLine)
        UpdateSubItemObjects(AIndex, AWidth, height);
    return height;
}

void TListViewExpandableFrame::UpdateSubItemObjects(const QModelIndex&, int, int&) {}
