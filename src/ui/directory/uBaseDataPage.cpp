// The directory page of the main frame: committees, functions and parliamentary groups on the left, the
// persons of the chosen entry on the right.
#include "eListViewBaseData.h"
#include "eListViewPersons.h"
#include "uMainPages.h"

#include <QLayout>
#include <QSplitter>

namespace {

const TMainPageRegistration BaseDataPage(TMainPageTag::mpBaseData, [](TMainPageContext& ACtx) {
    auto* splitter = new QSplitter(Qt::Horizontal, ACtx.Content);
    splitter->setObjectName(QStringLiteral("splitterBaseData"));
    splitter->setChildrenCollapsible(false);
    ACtx.Content->layout()->addWidget(splitter);
    // The persons exist before the left list's first load, so that its selection reaches them.
    auto* persons = new TPersonListViewFrame(splitter);
    auto* baseData = new TBaseDataListViewFrame(splitter);
    splitter->insertWidget(0, baseData);
    baseData->Setup(splitter, ACtx.FormActions, {});
    persons->Setup(splitter, ACtx.FormActions, {TListViewOption::lvoSelectItemOnly, TListViewOption::lvoEnabledMenu});
    baseData->SelectObjectEvents().Add(persons, &TPersonListViewFrame::OnBaseDataSelect);
    persons->PersonsChangeEvents().Add(baseData, &TBaseDataListViewFrame::OnBaseDataChange);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    ACtx.AddListViewFrame(baseData);
    ACtx.AddListViewFrame(persons);
});

} // namespace
