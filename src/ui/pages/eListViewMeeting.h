#pragma once
// The meeting lists: the full list (current, future and past meetings) and the short list of the start
// page (the current meetings, else the five newest past ones, else the five nearest future ones). Both
// apply the active meeting filter, mark its use in their group titles, open a meeting on click and offer
// the meeting filter and the calendar export of the shown date range in their list menu. "Today" is the
// core's clock.
//
// Ownership, thread and errors as TListViewFrame.

#include "eListViewBase.h"

#include <functional>

class TCustomMeetingListViewFrame : public TListViewFrame {
    Q_OBJECT
public:
    explicit TCustomMeetingListViewFrame(QWidget* AOwner);

    // Asks for the calendar file (a save dialog that confirms replacing a file); empty when cancelled.
    // Tests replace it.
    std::function<QString(const QString& AProposedPath)> CalendarFileQuery;
    // The date range the list shows.
    TDateTime RangeFrom() const { return FRangeFrom; }
    TDateTime RangeUntil() const { return FRangeUntil; }

protected:
    void InternalLoad() override;
    bool fStartView = false;

private:
    void OnClickObject(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);
    void ShowFilterDialog();
    void ExportCalendar();
    void SizeToContent();

    TAction* actSetMeetingFilter;
    TAction* actExportCalendar;

    TDateTime FRangeFrom;
    TDateTime FRangeUntil;

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
};

class TMeetingListViewFrame : public TCustomMeetingListViewFrame {
    Q_OBJECT
public:
    explicit TMeetingListViewFrame(QWidget* AOwner);
};

class TMeetingStartListViewFrame : public TCustomMeetingListViewFrame {
    Q_OBJECT
public:
    explicit TMeetingStartListViewFrame(QWidget* AOwner);
};
