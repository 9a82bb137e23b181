/*
 * Fills the directory's left list with three groups: committees, functions and parliamentary
 * groups, each read from BaseSystem and sorted into print order. OnBaseDataChange reloads the same
 * way while notification of subscribers is suppressed.
 */
#include "eListViewBaseData.h"

#include "uBaseSystem.h"
#include "uPersonDetails.h"

namespace {

// One group: "Keine …" when empty, else "… (n)" and the entries in print order.
template <typename TRecord, typename TAdd>
void AddGroup(QList<TRecord> AList, const QString& AEmpty, const QString& AHeader, TListViewFrame& AFrame,
              TAdd AAddItem) {
    if (AList.isEmpty()) {
        AFrame.AddHeaderItem(AEmpty);
        return;
    }
    // For three committees "Gremien (%1)" becomes "Gremien (3)".
    AFrame.AddHeaderItem(AHeader.arg(AList.size()));
    SortByPrintOrder(AList);
    for (const TRecord& record : std::as_const(AList))
        (AFrame.*AAddItem)(record, -1);
}

} // namespace

TBaseDataListViewFrame::TBaseDataListViewFrame(QWidget* AOwner) : TListViewFrame(AOwner) {
    ListView->setAccessibleName(Texts::Stammdaten);
    SetAccessoryVisible(false);
}

void TBaseDataListViewFrame::InternalLoad() {
    TBaseSystem& core = BaseSystem();
    TCommitteeList committees;
    TFunctionList functions;
    TPartyList parties;
    core.GetCommitteeList(committees, true);
    core.GetFunctionList(functions, true);
    core.GetPartyList(parties, true);
    // All three lists are read before the view is rebuilt in one ReloadLines pass.
    ReloadLines([&] {
        AddGroup(committees, QStringLiteral("Keine Gremien"), QStringLiteral("Gremien (%1)"), *this,
                 &TListViewFrame::AddCommitteeItem);
        AddGroup(functions, QStringLiteral("Keine Funktionen"), QStringLiteral("Funktionen (%1)"), *this,
                 &TListViewFrame::AddFunctionItem);
        AddGroup(parties, QStringLiteral("Keine Fraktionen"), QStringLiteral("Fraktionen (%1)"), *this,
                 &TListViewFrame::AddPartyItem);
    });
    NotifySelectedObject(false);
}

void TBaseDataListViewFrame::OnBaseDataChange(QObject*) {
    // Remembers whether suppression was already on. TRestore clears the option only when it was
    // off, even if InternalLoad throws, so a caller that had set it keeps it.
    const bool quiet = fListViewOptions.Contains(TListViewOption::lvoDoNotNotifySubscribers);
    fListViewOptions.Include(TListViewOption::lvoDoNotNotifySubscribers);
    struct TRestore {
        TListViewOptions& Options;
        bool Quiet;
        ~TRestore() {
            if (!Quiet)
                Options.Exclude(TListViewOption::lvoDoNotNotifySubscribers);
        }
    } restore{fListViewOptions, quiet};
    InternalLoad();
}
