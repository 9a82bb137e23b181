/*
 * Meeting list frames that load grouped meetings and offer filtering and a calendar export.
 * InternalLoad lets BuildMeetingGroups run the date-range queries and records the span of ranges
 * that returned meetings. ExportCalendar later writes exactly that span. The start-page variant
 * only sets fStartView, which changes the grouping and empty text and makes the frame fit its
 * height to its lines on every load and resize.
 */
#include "eListViewMeeting.h"

#include "fDialogBasic.h"
#include "fDialogFilterMeetings.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uCalendarExportReport.h"
#include "uFormSupportLists.h"
#include "uListViewLines.h"
#include "uMeetingListGroups.h"
#include "uMessageDialogs.h"
#include "dResources.h"

#include <QDir>
#include <QFileDialog>
#include <QScrollBar>
#include <QStandardPaths>

TCustomMeetingListViewFrame::TCustomMeetingListViewFrame(QWidget* AOwner) : TListViewFrame(AOwner) {
    ListView->setAccessibleName(Texts::Sitzungen);
    actSetMeetingFilter = new TAction(QStringLiteral("actSetMeetingFilter"), QStringLiteral("Sitzungen filtern"), this);
    actSetMeetingFilter->setIcon(TdmResources::Instance().Icon(ListIcons::Filter));
    actSetMeetingFilter->SetOnExecute([this] { ShowFilterDialog(); });
    ActionListMenu.append(actSetMeetingFilter);
    actExportCalendar =
        new TAction(QStringLiteral("actExportCalendar"), QStringLiteral("Als Kalender exportieren …"), this);
    actExportCalendar->setIcon(TdmResources::Instance().Icon(ListIcons::Meeting));
    actExportCalendar->SetOnExecute([this] { ExportCalendar(); });
    ActionListMenu.append(actExportCalendar);
    // Returns an empty string when the dialog is cancelled, which ExportCalendar treats as "do
    // nothing".
    CalendarFileQuery = [this](const QString& AProposedPath) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Als Kalender exportieren"), AProposedPath,
                                            QStringLiteral("iCalendar-Dateien (*.ics)"));
    };
    ClickObjectEvents().Add(this, &TCustomMeetingListViewFrame::OnClickObject);
}

void TCustomMeetingListViewFrame::InternalLoad() {
    TBaseSystem& core = BaseSystem();
    const TSettings& settings = core.Settings();
    // The window of days around the core's current time comes from the settings' past and future
    // day counts.
    const TMeetingDateBounds bounds =
        TMeetingDateBounds::Of(core.Now(), settings.ShowMeetingsDaysPast, settings.ShowMeetingsDaysFuture);
    // The same suffix goes into the group titles and the empty-list header, marking whether the
    // filter is active.
    const QString suffix = MeetingFilterSuffix(settings.Filter.IsEnabled());
    TDateTime from, until;
    // Called once per range by BuildMeetingGroups. Only ranges that return meetings widen
    // from/until. For example, an empty range from day 1 to 5 and a filled one from day 6 to 10
    // give from = 6 and until = 10.
    const auto query = [&](TDateTime AFrom, TDateTime AUntil, bool ADescending) {
        TMeetingList list;
        core.GetMeetingListByDateRange(list, AFrom, AUntil, settings.Filter, ADescending);
        if (!list.isEmpty() && (from.IsEmpty() || AFrom < from))
            from = AFrom;
        if (!list.isEmpty() && AUntil > until)
            until = AUntil;
        return list;
    };
    // The queries run here, before ReloadLines, so no database access happens while the lines are
    // rebuilt.
    const QList<TMeetingGroup> groups = BuildMeetingGroups(fStartView, bounds, suffix, query);
    ReloadLines([&] {
        for (const TMeetingGroup& group : groups) {
            AddHeaderItem(group.HeaderText());
            for (const TMeeting& m : group.Meetings)
                AddMeetingItem(m);
        }
        if (groups.isEmpty())
            AddHeaderItem(EmptyMeetingListHeader(fStartView, suffix));
    });
    // An empty FRangeFrom means the load listed no meeting at all.
    FRangeFrom = from;
    FRangeUntil = until;
    if (fStartView)
        SizeToContent();
}

void TCustomMeetingListViewFrame::resizeEvent(QResizeEvent* AEvent) {
    TListViewFrame::resizeEvent(AEvent);
    if (fStartView)
        SizeToContent();
}

void TCustomMeetingListViewFrame::SizeToContent() {
    // The short list takes the height of its lines (at least 70) and fills its parent at most.
    const int parentHeight = parentWidget() ? parentWidget()->height() : 0;
    // A frame without a parent passes 0 as the parent height.
    const int height = ListSupport::ListHeightForContent(ListSupport::ContentHeight(*ListView), parentHeight, 70);
    if (maximumHeight() != height)
        setMaximumHeight(height);
    setMinimumHeight(70);
}

void TCustomMeetingListViewFrame::OnClickObject(QObject*, const QString& AObjectID, TObjectType, const QString&,
                                                TObjectType) {
    // Select-only lists, and frames without a form-actions interface, ignore clicks.
    if (fListViewOptions.Contains(TListViewOption::lvoSelectItemOnly) || !fFormActionsIntf)
        return;
    // The meeting may have vanished since the list was loaded; the window then steps back instead
    // of showing nothing.
    if (!fFormActionsIntf->ShowObjectIfExists(AObjectID, TObjectType::otMeeting, true, true))
        fFormActionsIntf->GoBack();
}

void TCustomMeetingListViewFrame::ShowFilterDialog() {
    // The dialog saves the filter and asks for the refreshes itself when it is confirmed.
    TfrmDialogBasic::Show<TfrmDialogFilterMeetings>(window(), QStringLiteral("Sitzungen filtern nach..."), {},
                                                    fFormActionsIntf);
}

void TCustomMeetingListViewFrame::ExportCalendar() {
    // Without a listed meeting there is no range to export.
    if (FRangeFrom.IsEmpty()) {
        TMessageDialogs::Info(QStringLiteral("Die Liste enthält keine Sitzungen."));
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The proposed file is Sitzungen.ics in the user's documents folder.
    const QString fileName = CalendarFileQuery(QDir(folder).filePath(QStringLiteral("Sitzungen.ics")));
    if (fileName.isEmpty())
        return;
    try {
        // The export's result becomes a warning (shown first, if any) and a summary. Only errors
        // of type Exception become an error box; others propagate.
        const TCalendarExportReport report = DescribeCalendarExport(
            BaseSystem().ExportMeetingCalendar(FRangeFrom, FRangeUntil, fileName), FRangeFrom, FRangeUntil, fileName);
        if (!report.Warning.isEmpty())
            TMessageDialogs::Warn(report.Warning);
        TMessageDialogs::Info(report.Summary);
    } catch (const Exception& e) {
        TMessageDialogs::Error(e.Message());
    }
}

TMeetingListViewFrame::TMeetingListViewFrame(QWidget* AOwner) : TCustomMeetingListViewFrame(AOwner) {}

TMeetingStartListViewFrame::TMeetingStartListViewFrame(QWidget* AOwner) : TCustomMeetingListViewFrame(AOwner) {
    // The only difference from the full list: the grouping, the empty text and the height fitting
    // all branch on this flag.
    fStartView = true;
}
