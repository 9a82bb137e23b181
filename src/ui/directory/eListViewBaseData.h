#pragma once
// TBaseDataListViewFrame: the left list of the directory page — the committees, functions and
// parliamentary groups that have members, each group in print order. Selecting one tells the person list.
// Ownership, thread and errors as TListViewFrame.

#include "eListViewBase.h"

class TBaseDataListViewFrame : public TListViewFrame {
    Q_OBJECT
public:
    explicit TBaseDataListViewFrame(QWidget* AOwner);

    // Reloads without notifying subscribers (the person list changed the directory).
    void OnBaseDataChange(QObject* ASender);

protected:
    void InternalLoad() override;
};
