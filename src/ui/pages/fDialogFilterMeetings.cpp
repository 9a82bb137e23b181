#include "fDialogFilterMeetings.h"

#include "uBaseSystem.h"
#include "uFilterMeetingsValues.h"
#include "uFormSupport.h"
#include "uSwitch.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

namespace {

constexpr int IdRole = Qt::UserRole + 1;

QDate DateOrToday(TDateTime AValue) { return AValue.IsEmpty() ? BaseSystem().Now().Date() : AValue.Date(); }

TDateTime FromDate(const QDate& ADate) { return TDateTime::EncodeDate(ADate.year(), ADate.month(), ADate.day()); }

QDateEdit* NewDateEdit(QWidget* AParent, const QString& AName) {
    auto* edit = new QDateEdit(AParent);
    edit->setObjectName(AName);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    edit->setMinimumWidth(130);
    return edit;
}

QSpinBox* NewMonthSpin(QWidget* AParent, const QString& AName) {
    auto* spin = new QSpinBox(AParent);
    spin->setObjectName(AName);
    spin->setRange(0, 999);
    spin->setMinimumWidth(90);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

TSwitch* NewSwitch(QWidget* AParent, const QString& AName) {
    auto* s = new TSwitch(AParent);
    s->setObjectName(AName);
    s->SetCompactSize();
    return s;
}

} // namespace

const QString TfrmDialogFilterMeetings::NoCommitteesText =
    QStringLiteral("Keine Gremien gefunden. Bitte eine Synchronisierung durchführen.");

TfrmDialogFilterMeetings::TfrmDialogFilterMeetings(QWidget* AOwner, IAppFormActions* AFormActionsIntf,
                                                   const QString& ATitle)
    : TfrmDialogBasic(AOwner, AFormActionsIntf, ATitle) {
    setObjectName(QStringLiteral("frmDialogFilterMeetings"));
    lbFilterMeetings = AddMainWidget<QScrollArea>(QStringLiteral("lbFilterMeetings"));
    lbFilterMeetings->setWidgetResizable(true);
    lbFilterMeetings->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(lbFilterMeetings);
    FListLayout = new QVBoxLayout(content);
    FListLayout->setContentsMargins(12, 6, 12, 12);
    FListLayout->setSpacing(0);
    lbFilterMeetings->setWidget(content);

    AddGroupHeader(QStringLiteral("Filter nach Gremium"));
    switchFilterByCommittee = new TSwitch(content);
    switchFilterByCommittee->setObjectName(QStringLiteral("switchFilterByCommittee"));
    AddItem(QStringLiteral("Nach Gremien filtern"), QStringLiteral("Nur Sitzungen der gewählten Gremien anzeigen"),
            switchFilterByCommittee);

    auto* committees = new QWidget(content);
    auto* committeesLayout = new QHBoxLayout(committees);
    committeesLayout->setContentsMargins(0, 0, 0, 0);
    lvCommittees = new QListWidget(committees);
    lvCommittees->setObjectName(QStringLiteral("lvCommittees"));
    lvCommittees->setAccessibleName(QStringLiteral("Gremien auswählen"));
    lvCommittees->setSelectionMode(QAbstractItemView::NoSelection);
    committeesLayout->addWidget(lvCommittees, 1);
    auto* buttons = new QVBoxLayout();
    btnAllCommittees = new QPushButton(QStringLiteral("Alle"), committees);
    btnAllCommittees->setObjectName(QStringLiteral("btnAllCommittees"));
    btnNoCommittees = new QPushButton(QStringLiteral("Keine"), committees);
    btnNoCommittees->setObjectName(QStringLiteral("btnNoCommittees"));
    btnAllCommittees->setAutoDefault(false);
    btnNoCommittees->setAutoDefault(false);
    buttons->addWidget(btnAllCommittees);
    buttons->addWidget(btnNoCommittees);
    buttons->addStretch(1);
    committeesLayout->addLayout(buttons);
    QWidget* committeeItem = AddItem(QString(), QStringLiteral("Gremien auswählen"), committees);
    committeeItem->setFixedHeight(200);
    connect(btnAllCommittees, &QPushButton::clicked, this, Guarded([this] { SetAllCommitteesChecked(true); }));
    connect(btnNoCommittees, &QPushButton::clicked, this, Guarded([this] { SetAllCommitteesChecked(false); }));

    AddGroupHeader(QStringLiteral("Filter nach Sitzungsstatus"));
    cbMeetingState = new QComboBox(content);
    cbMeetingState->setObjectName(QStringLiteral("cbMeetingState"));
    cbMeetingState->setMinimumWidth(160);
    AddItem(QStringLiteral("Sitzungsstatus"), QStringLiteral("Nur Sitzungen mit diesem Status anzeigen"),
            cbMeetingState);

    AddGroupHeader(QStringLiteral("Sonstige Filter"));
    switchHideMeetingsWithoutContent = new TSwitch(content);
    switchHideMeetingsWithoutContent->setObjectName(QStringLiteral("switchHideMeetingsWithoutContent"));
    AddItem(QStringLiteral("Sitzungen ohne Inhalte ausblenden"),
            QStringLiteral("Sitzungen ausblenden, von denen keine Inhalte sichtbar sind"),
            switchHideMeetingsWithoutContent);

    AddGroupHeader(QStringLiteral("Filter nach Sitzungsdatum"));
    switchFilterByMeetingDate = NewSwitch(content, QStringLiteral("switchFilterByMeetingDate"));
    AddItem(QStringLiteral("Nach Sitzungsdatum filtern"),
            QStringLiteral("Nur Sitzungen innerhalb eines bestimmten Zeitraums anzeigen"), switchFilterByMeetingDate);
    switchFilterMeetingsByRelativeTimerange =
        NewSwitch(content, QStringLiteral("switchFilterMeetingsByRelativeTimerange"));
    AddItem(QStringLiteral("Relative Werte für den Zeitraum"),
            QStringLiteral("Relativ geht vom aktuellen Datum aus, Absolut sind feste Datumswerte"),
            switchFilterMeetingsByRelativeTimerange);
    spinFilterMeetingsMonthsPast = NewMonthSpin(content, QStringLiteral("spinFilterMeetingsMonthsPast"));
    itemMonthsPast =
        AddItem(QStringLiteral("Anzahl Monate in Vergangenheit"),
                QStringLiteral("Wie viele vergangene Sitzungen angezeigt werden sollen"), spinFilterMeetingsMonthsPast);
    itemMonthsPast->setObjectName(QStringLiteral("itemMonthsPast"));
    spinFilterMeetingsMonthsFuture = NewMonthSpin(content, QStringLiteral("spinFilterMeetingsMonthsFuture"));
    itemMonthsFuture = AddItem(QStringLiteral("Anzahl Monate in Zukunft"),
                               QStringLiteral("Wie viele zukünftige Sitzungen angezeigt werden sollen"),
                               spinFilterMeetingsMonthsFuture);
    itemMonthsFuture->setObjectName(QStringLiteral("itemMonthsFuture"));
    dateEditFilterMeetingsFrom = NewDateEdit(content, QStringLiteral("dateEditFilterMeetingsFrom"));
    itemDateFrom = AddItem(QStringLiteral("Sitzungsdatum Beginn"),
                           QStringLiteral("Startdatum, ab welchem Zeitpunkt Sitzungen angezeigt werden sollen"),
                           dateEditFilterMeetingsFrom);
    itemDateFrom->setObjectName(QStringLiteral("itemDateFrom"));
    dateEditFilterMeetingsTo = NewDateEdit(content, QStringLiteral("dateEditFilterMeetingsTo"));
    itemDateTo = AddItem(QStringLiteral("Sitzungsdatum Ende"),
                         QStringLiteral("Enddatum, bis zu welchem Zeitpunkt Sitzungen angezeigt werden sollen"),
                         dateEditFilterMeetingsTo);
    itemDateTo->setObjectName(QStringLiteral("itemDateTo"));
    AddGroupHeader(QString()); // the empty footer group
    FListLayout->addStretch(1);

    connect(switchFilterMeetingsByRelativeTimerange, &QCheckBox::toggled, this,
            Guarded([this](bool) { RelativeTimerangeChanged(); }));
    FillFromFilter(BaseSystem().Settings().Filter);
    RelativeTimerangeChanged();
    SetAccessibleNamesRecursively(this);
}

void TfrmDialogFilterMeetings::AddGroupHeader(const QString& AText) {
    auto* header = new QLabel(AText, FListLayout->parentWidget());
    header->setObjectName(QStringLiteral("groupHeader"));
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    header->setContentsMargins(0, 14, 0, 4);
    header->setStyleSheet(QStringLiteral("color: #a9a9a9;"));
    FListLayout->addWidget(header);
}

QWidget* TfrmDialogFilterMeetings::AddItem(const QString& AText, const QString& ADetail, QWidget* AControl) {
    auto* item = new QWidget(FListLayout->parentWidget());
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    if (!AText.isEmpty())
        texts->addWidget(new QLabel(AText, item));
    auto* detail = new QLabel(ADetail, item);
    QFont small = detail->font();
    small.setPointSizeF(qMax<qreal>(6.0, small.pointSizeF() - 1));
    detail->setFont(small);
    detail->setStyleSheet(QStringLiteral("color: gray;"));
    detail->setWordWrap(true);
    texts->addWidget(detail);
    if (AControl->layout() || qobject_cast<QListWidget*>(AControl)) {
        // A tall control (the committee list) stands below its texts.
        auto* column = new QVBoxLayout();
        column->addLayout(texts);
        AControl->setParent(item);
        column->addWidget(AControl, 1);
        row->addLayout(column, 1);
    } else {
        row->addLayout(texts, 1);
        AControl->setParent(item);
        if (AControl->accessibleName().isEmpty())
            AControl->setAccessibleName(AText);
        row->addSpacing(10);
        row->addWidget(AControl, 0, Qt::AlignVCenter);
        row->addSpacing(qobject_cast<TSwitch*>(AControl) ? 40 : 0);
    }
    FListLayout->addWidget(item);
    return item;
}

void TfrmDialogFilterMeetings::FillFromFilter(const TFilterSettings& AFilter) {
    using namespace FilterMeetingsValues;
    const TDateRangeSettings& range = AFilter.MeetingsDateRange;
    spinFilterMeetingsMonthsPast->setValue(range.MonthsPast);
    spinFilterMeetingsMonthsFuture->setValue(range.MonthsFuture);
    switchFilterMeetingsByRelativeTimerange->setChecked(range.ByRelativeTimerange);
    dateEditFilterMeetingsFrom->setDate(DateOrToday(range.DtFrom));
    dateEditFilterMeetingsTo->setDate(DateOrToday(range.DtUntil));
    switchFilterByMeetingDate->setChecked(AFilter.FilterByMeetingDate);
    switchFilterByCommittee->setChecked(AFilter.FilterByCommitteeID);
    switchHideMeetingsWithoutContent->setChecked(AFilter.HideMeetingsWithoutContent);

    lvCommittees->clear();
    TCommitteeList committees;
    BaseSystem().GetCommitteeList(committees, false);
    for (const TCommittee& c : std::as_const(committees)) {
        auto* item = new QListWidgetItem(c.FName, lvCommittees);
        item->setData(IdRole, c.FID);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(IsCommitteeChecked(AFilter.CommitteeIDList, c.FID) ? Qt::Checked : Qt::Unchecked);
    }
    if (committees.isEmpty()) {
        auto* item = new QListWidgetItem(NoCommitteesText, lvCommittees);
        item->setData(IdRole, QStringLiteral("-1"));
        item->setFlags(Qt::ItemIsEnabled);
    }

    cbMeetingState->clear();
    cbMeetingState->addItems(MeetingStateChoices());
    cbMeetingState->setCurrentIndex(MeetingStateChoiceIndex(AFilter.MeetingState));
}

void TfrmDialogFilterMeetings::RelativeTimerangeChanged() {
    const bool relative = switchFilterMeetingsByRelativeTimerange->isChecked();
    itemMonthsPast->setVisible(relative);
    itemMonthsFuture->setVisible(relative);
    itemDateFrom->setVisible(!relative);
    itemDateTo->setVisible(!relative);
}

void TfrmDialogFilterMeetings::SetAllCommitteesChecked(bool AChecked) {
    for (int i = 0; i < lvCommittees->count(); ++i) {
        QListWidgetItem* item = lvCommittees->item(i);
        if (item->flags() & Qt::ItemIsUserCheckable)
            item->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
    }
}

TFilterSettings TfrmDialogFilterMeetings::FilterFromControls() const {
    using namespace FilterMeetingsValues;
    TFilterSettings f = BaseSystem().Settings().Filter;
    f.MeetingsDateRange.MonthsPast = spinFilterMeetingsMonthsPast->value();
    f.MeetingsDateRange.MonthsFuture = spinFilterMeetingsMonthsFuture->value();
    f.MeetingsDateRange.DtFrom = FromDate(dateEditFilterMeetingsFrom->date());
    f.MeetingsDateRange.DtUntil = FromDate(dateEditFilterMeetingsTo->date());
    f.MeetingsDateRange.ByRelativeTimerange = switchFilterMeetingsByRelativeTimerange->isChecked();
    f.FilterByMeetingDate = switchFilterByMeetingDate->isChecked();
    f.HideMeetingsWithoutContent = switchHideMeetingsWithoutContent->isChecked();
    f.FilterByCommitteeID = switchFilterByCommittee->isChecked();
    QStringList checked;
    for (int i = 0; i < lvCommittees->count(); ++i) {
        const QListWidgetItem* item = lvCommittees->item(i);
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState() == Qt::Checked)
            checked << item->data(IdRole).toString();
    }
    f.CommitteeIDList = CommitteeIDListText(checked);
    f.MeetingState = MeetingStateOfChoice(cbMeetingState->currentIndex());
    return f;
}

void TfrmDialogFilterMeetings::Save() {
    IAppFormActions* actions = FormActions();
    if (actions)
        actions->Status(Texts::EinstellungenWerdenGespeichert, TStatusType::stInfo, {TStatusTarget::sltStatusbar});
    ShowPleaseWait();
    struct THideGuard {
        TfrmDialogBasic* Dialog;
        ~THideGuard() { Dialog->HidePleaseWait(); }
    } hide{this};
    TBaseSystem& core = BaseSystem();
    core.MutableSettings().Filter = FilterFromControls();
    core.SaveGlobalSettings();
    if (actions) {
        actions->Refresh(TRefreshType::rtMeetingList);
        actions->Refresh(TRefreshType::rtUserFolderList);
        actions->Status(Texts::EinstellungenGespeichert, TStatusType::stInfo, StatusTargetsDefault);
    }
}

void TfrmDialogFilterMeetings::CloseDialog(int AModalResult) {
    if (AModalResult == QDialog::Accepted)
        Save();
    TfrmDialogBasic::CloseDialog(AModalResult);
}
