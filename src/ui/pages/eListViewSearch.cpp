#include "eListViewSearch.h"

#include "uBaseSystem.h"
#include "uFulltextSearchResult.h"
#include "uFormSupport.h"
#include "uListViewLines.h"
#include "uMessageDialogs.h"

namespace {

// The groups in the order the list shows them, with their titles.
struct TGroupInfo {
    TObjectType Type;
    const char16_t* Title;
};
constexpr TGroupInfo GroupOrder[] = {
    {TObjectType::otNote, u"Notizen"},
    {TObjectType::otUserDocument, u"Benutzer-Dokumente"},
    {TObjectType::otMeeting, u"Sitzungen"},
    {TObjectType::otAgendaItem, u"TOPs"},
    {TObjectType::otWebDocument, u"Dokumente"},
    {TObjectType::otMeetingDocument, u"Sitzungs-Dokumente"},
    {TObjectType::otAgendaItemDocument, u"TOP-Dokumente"},
};

QString GroupTitle(TObjectType AType) {
    for (const TGroupInfo& g : GroupOrder)
        if (g.Type == AType)
            return QString::fromUtf16(g.Title);
    return QString();
}

// Ends the waiting state of the main window on every path.
class TPleaseWaitGuard {
public:
    explicit TPleaseWaitGuard(IAppFormActions* AActions) : FActions(AActions) {
        if (FActions)
            FActions->ShowPleaseWait();
    }
    ~TPleaseWaitGuard() {
        if (FActions)
            FActions->HidePleaseWait();
    }
    TPleaseWaitGuard(const TPleaseWaitGuard&) = delete;
    TPleaseWaitGuard& operator=(const TPleaseWaitGuard&) = delete;

private:
    IAppFormActions* FActions;
};

} // namespace

// The hits of one search, per group: the counts at once (object IDs only, nothing decrypted) and the
// lines a slice at a time (only those rows are read).
class TSearchHits {
public:
    TSearchHits(const QString& AText, bool AUseAndSearch) {
        TBaseSystem& core = BaseSystem();
        FResult = core.GetFulltextSearchResult(core.PerformFulltextSearch(AText, AUseAndSearch));
    }

    qsizetype Count(TObjectType AGroup) const { return FResult.Count(AGroup); }

    QList<TListViewLine> Lines(TObjectType AGroup, qsizetype AFrom, qsizetype ACount) const {
        switch (AGroup) {
        case TObjectType::otNote:
            return Slice<TNoteList>(AFrom, ACount, [](const TNote& n) { return ListLines::Note(n, false); });
        case TObjectType::otUserDocument:
            return Slice<TUserDocumentList>(AFrom, ACount, [](const TUserDocument& d) {
                return ListLines::UserDocument(d, false, QStringLiteral("-1"), TObjectType::otNONE);
            });
        case TObjectType::otMeeting:
            return Slice<TMeetingList>(AFrom, ACount, [](const TMeeting& m) { return ListLines::Meeting(m, false); });
        case TObjectType::otAgendaItem:
            return Slice<TAgendaItemList>(AFrom, ACount,
                                          [](const TAgendaItem& a) { return ListLines::AgendaItem(a, false); });
        case TObjectType::otWebDocument:
            return Slice<TWebDocumentList>(AFrom, ACount,
                                           [](const TWebDocument& d) { return ListLines::WebDocument(d); });
        case TObjectType::otMeetingDocument:
            return Slice<TMeetingDocumentList>(
                AFrom, ACount, [](const TMeetingDocument& d) { return ListLines::MeetingDocument(d, false); });
        case TObjectType::otAgendaItemDocument:
            return Slice<TAgendaItemDocumentList>(
                AFrom, ACount, [](const TAgendaItemDocument& d) { return ListLines::AgendaItemDocument(d, false); });
        default:
            return {};
        }
    }

private:
    template <typename TList, typename TBuild>
    QList<TListViewLine> Slice(qsizetype AFrom, qsizetype ACount, TBuild ABuild) const {
        TList records;
        BaseSystem().GetFulltextSearchSlice(records, FResult, AFrom, ACount);
        QList<TListViewLine> lines;
        lines.reserve(records.size());
        for (const auto& r : std::as_const(records))
            lines.append(ABuild(r));
        return lines;
    }

    TFulltextSearchResult FResult;
};

const QString TSearchListViewFrame::EmptyTextWarning = QStringLiteral("Bitte geben Sie einen Suchbegriff ein");

QString TSearchListViewFrame::NoHitsText(const QString& AText) {
    return QStringLiteral("Die Suche nach \"%1\" hat keine Treffer erzielt.").arg(AText);
}

QString TSearchListViewFrame::VanishedHitText(TObjectType AType, const QString& AID) {
    return EObject_NotFoundByID_Error(AType, AID).Message() +
           QStringLiteral(" Bitte führen Sie eine erneute Suche aus, um die Ergebnisliste zu aktualisieren.");
}

bool TSearchListViewFrame::IsBlankSearchText(const QString& AText) {
    for (const QChar c : AText)
        if (!c.isSpace() && c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            return false;
    return true;
}

TSearchListViewFrame::TSearchListViewFrame(QWidget* AOwner) : TListViewFrame(AOwner) {
    ListView->setAccessibleName(QStringLiteral("Suchergebnisse"));
    ClickObjectEvents().Add(this, &TSearchListViewFrame::OnClickObject);
    FPauseTimer.setSingleShot(true);
    FPauseTimer.setInterval(TypingPauseMs);
    connect(&FPauseTimer, &QTimer::timeout, this, Guarded([this] { SearchTypedText(FPendingText, FPendingAnd); }));
    FSliceTimer.setSingleShot(true);
    FSliceTimer.setInterval(0);
    connect(&FSliceTimer, &QTimer::timeout, this, Guarded([this] { AddNextSlice(); }));
}

void TSearchListViewFrame::CancelRun() {
    FRun = TRun();
    FSliceTimer.stop();
}

void TSearchListViewFrame::StartRun(const QString& AText, bool AUseAndSearch) {
    CancelRun();
    auto hits = std::make_shared<const TSearchHits>(AText, AUseAndSearch);
    // A new result: no line of the old one stays selected.
    ListView->selectionModel()->clear();
    fListViewLastItemIndex = -1;
    {
        TListUpdateGuard update(Model());
        Model().Clear();
        FRun.Hits = hits;
        for (const TGroupInfo& g : GroupOrder) {
            const qsizetype count = hits->Count(g.Type);
            if (count == 0)
                continue;
            TGroupRun run;
            run.Type = g.Type;
            run.Count = count;
            run.HeaderRow = AddHeaderItem(QStringLiteral("%1 (%2)").arg(GroupTitle(g.Type)).arg(count));
            FRun.Groups.append(run);
        }
    }
    ListView->scrollToTop();
    FRun.Active = !FRun.Groups.isEmpty();
}

bool TSearchListViewFrame::AddNextSlice() {
    while (FRun.Active && FRun.Current < FRun.Groups.size()) {
        TGroupRun& g = FRun.Groups[FRun.Current];
        if (g.Done >= g.Count) {
            ++FRun.Current;
            continue;
        }
        const qsizetype count = qMin<qsizetype>(SliceSize, g.Count - g.Done);
        const QList<TListViewLine> lines = FRun.Hits->Lines(g.Type, g.Done, count);
        const int at = g.HeaderRow + 1 + static_cast<int>(g.Done);
        Model().InsertLines(lines, at);
        // A slice is shorter when objects vanished since the search; the group is then done.
        g.Done = lines.size() < count ? g.Count : g.Done + count;
        for (int i = FRun.Current + 1; i < FRun.Groups.size(); ++i)
            FRun.Groups[i].HeaderRow += static_cast<int>(lines.size());
        if (g.Done >= g.Count)
            ++FRun.Current;
        const bool more = FRun.Current < FRun.Groups.size();
        if (more)
            FSliceTimer.start();
        else
            FRun.Active = false;
        return more;
    }
    FRun.Active = false;
    return false;
}

void TSearchListViewFrame::DoSearch(const QString& aText, bool aUseAndSearch) {
    HideVirtualKeyboard();
    FPauseTimer.stop();
    if (IsBlankSearchText(aText)) {
        TMessageDialogs::Warn(EmptyTextWarning);
        return;
    }
    {
        TPleaseWaitGuard wait(fFormActionsIntf);
        TListUpdateGuard update(Model());
        StartRun(aText, aUseAndSearch);
        while (AddNextSlice()) {
        }
        FSliceTimer.stop();
        ListView->scrollToTop();
    }
    if (Model().Count() == 0)
        TMessageDialogs::Info(NoHitsText(aText));
}

void TSearchListViewFrame::SearchAsYouType(const QString& aText, bool aUseAndSearch) {
    CancelRun();
    FPauseTimer.stop();
    if (aText.trimmed().size() < MinTypingLength || IsBlankSearchText(aText))
        return;
    FPendingText = aText;
    FPendingAnd = aUseAndSearch;
    FPauseTimer.start();
}

void TSearchListViewFrame::SearchTypedText(const QString& aText, bool aUseAndSearch) {
    StartRun(aText, aUseAndSearch);
    if (FRun.Active)
        AddNextSlice();
    else
        AddHeaderItem(NoHitsText(aText));
}

void TSearchListViewFrame::OnClickObject(QObject*, const QString& AObjectID, TObjectType AObjectType, const QString&,
                                         TObjectType) {
    if (fListViewOptions.Contains(TListViewOption::lvoSelectItemOnly) || !fFormActionsIntf)
        return;
    // The list stays as it is: the user decides when to search again.
    if (!fFormActionsIntf->ShowObjectIfExists(AObjectID, AObjectType, true, true))
        TMessageDialogs::Warn(VanishedHitText(AObjectType, AObjectID));
}
