#pragma once
// IListFrameRefresh: what the main window needs from a list frame it refreshes. A list frame (a QWidget
// with Q_OBJECT) implements it and is registered with TfrmTavolindMain::AddListViewFrame; refresh events
// address frames by their class name (metaObject()->className(), e.g. "TMeetingListViewFrame").

class IListFrameRefresh {
public:
    virtual ~IListFrameRefresh() = default;
    // Fills the list unless it is loaded already; then it counts as loaded.
    virtual void Load() = 0;
    // Marks the list stale: the next Load fills it again.
    virtual void Reset() = 0;
    // Edit (marking or delete) mode of the list, left on back navigation and page changes.
    virtual bool EditMode() const { return false; }
    virtual void ResetEditMode() {}
};
