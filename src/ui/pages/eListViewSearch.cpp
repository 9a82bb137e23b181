#include "eListViewSearch.h"

#include "uBaseSystem.h"
#include "uFormSupport.h"
#include "uListViewLines.h"
#include "uMainPages.h"
#include "uMessageDialogs.h"
#include "uSearchWorker.h"

#include <QPointer>
#include <QScrollBar>
#include <algorithm>

namespace {

QString SnippetKey(const QString& AObjectID, TObjectType AType) {
    return QStringLiteral("%1:%2").arg(int(AType)).arg(AObjectID);
}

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

template <typename TRecord, typename TBuild>
void AppendLines(QList<TListViewLine>& ALines, const QList<TRecord>& ARecords, TBuild ABuild) {
    for (const TRecord& r : ARecords)
        ALines.append(ABuild(r));
}

template <typename TRecord> const TRecord* Named(const QHash<QString, TRecord>& ANamed, const QString& AID) {
    const auto it = ANamed.constFind(AID);
    return it == ANamed.cend() ? nullptr : &*it;
}

// The lines of a slice, from what the worker read (no database access here).
QList<TListViewLine> SliceLines(const TSearchSlice& ASlice) {
    QList<TListViewLine> lines;
    lines.reserve(ASlice.Count());
    AppendLines(lines, ASlice.Notes, [](const TNote& n) { return ListLines::Note(n, false); });
    AppendLines(lines, ASlice.UserDocuments, [](const TUserDocument& d) {
        return ListLines::UserDocument(d, false, QStringLiteral("-1"), TObjectType::otNONE);
    });
    AppendLines(lines, ASlice.Meetings, [](const TMeeting& m) { return ListLines::Meeting(m, false); });
    AppendLines(lines, ASlice.AgendaItems, [](const TAgendaItem& a) { return ListLines::AgendaItem(a, false); });
    AppendLines(lines, ASlice.WebDocuments, [](const TWebDocument& d) { return ListLines::WebDocument(d); });
    AppendLines(lines, ASlice.MeetingDocuments, [&](const TMeetingDocument& d) {
        return ListLines::MeetingDocument(d, Named(ASlice.DocumentMeetings, d.FMeetingID));
    });
    AppendLines(lines, ASlice.AgendaItemDocuments, [&](const TAgendaItemDocument& d) {
        return ListLines::AgendaItemDocument(d, Named(ASlice.DocumentAgendaItems, d.FAgendaitemid));
    });
    return lines;
}

} // namespace

const QString TSearchListViewFrame::EmptyTextWarning = QStringLiteral("Bitte geben Sie einen Suchbegriff ein");
const QString TSearchListViewFrame::SearchingText = QStringLiteral("Suche läuft …");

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
    // Every insert lays out all lines again; in batches, tens of thousands of lines never hold up the event
    // loop for long.
    ListView->setLayoutMode(QListView::Batched);
    ListView->setBatchSize(2000);
    ClickObjectEvents().Add(this, &TSearchListViewFrame::OnClickObject);
    FPauseTimer.setSingleShot(true);
    FPauseTimer.setInterval(TypingPauseMs);
    connect(&FPauseTimer, &QTimer::timeout, this, Guarded([this] { SearchTypedText(FPendingText, FPendingAnd); }));
    FSnippetTimer.setSingleShot(true);
    FSnippetTimer.setInterval(30);
    connect(&FSnippetTimer, &QTimer::timeout, this, Guarded([this] { ShowSnippetsInView(); }));
    const auto lookSoon = [this] { FSnippetTimer.start(); };
    connect(ListView->verticalScrollBar(), &QScrollBar::valueChanged, this, lookSoon);
    connect(ListView->verticalScrollBar(), &QScrollBar::rangeChanged, this, lookSoon);
}

void TSearchListViewFrame::ShowSnippetsInView() {
    if (FRun.SnippetTerms.isEmpty() || Model().Count() == 0 || !ListView->isVisible())
        return;
    const int height = ListView->viewport()->height();
    int first = ListView->indexAt(QPoint(1, 1)).row();
    int last = ListView->indexAt(QPoint(1, height - 2)).row();
    if (first < 0)
        first = 0;
    // No line at the bottom: the lines end above it, or the batched layout has not reached it yet (then
    // every line would count as in view: 47,000 lookups on this thread). No line is lower than one line of
    // text, which bounds what the viewport can show.
    if (last < 0)
        last = Model().Count() - 1;
    last = std::min(last, first + height / std::max(1, ListView->fontMetrics().height()));
    bool changed = false;
    for (int row = first; row <= last && row < Model().Count(); ++row) {
        const TListViewLine& line = Model().Line(row);
        if (!line.IsData() || !ListLines::MayHaveSnippet(line.Identity.ObjectType))
            continue;
        const QString key = SnippetKey(line.Identity.ObjectID, line.Identity.ObjectType);
        if (FRun.SnippetPages.contains(key))
            continue;
        const TSnippet snippet =
            BaseSystem().SearchSnippet(line.Identity.ObjectType, line.Identity.ObjectID, FRun.SnippetTerms);
        FRun.SnippetPages.insert(key, snippet.Page);
        if (!snippet.IsValid())
            continue;
        TListViewLine withSnippet = line;
        ListLines::AddSnippet(withSnippet, snippet);
        Model().Replace(row, withSnippet);
        changed = true;
    }
    // Taller lines push others out of view and may bring none in: looked at again once laid out.
    if (changed)
        FSnippetTimer.start();
}

void TSearchListViewFrame::CancelRun() {
    if (!FRun.Active)
        return;
    BaseSystem().CancelBackgroundSearch();
    if (!FRun.Counted) {
        // Only "Suche läuft …" stands in the list.
        TListUpdateGuard update(Model());
        Model().Clear();
    }
    FRun = TRun();
}

void TSearchListViewFrame::StartRun(const QString& AText, bool AUseAndSearch, bool AFromEnter) {
    FPauseTimer.stop();
    CancelRun();
    // A new result: no line of the old one stays selected.
    ListView->selectionModel()->clear();
    fListViewLastItemIndex = -1;
    {
        TListUpdateGuard update(Model());
        Model().Clear();
        AddHeaderItem(SearchingText);
    }
    ListView->scrollToTop();
    FRun.Active = true;
    FRun.FromEnter = AFromEnter;
    FRun.Text = AText;
    FShownText = AText;
    FShownAndSearch = AUseAndSearch;
    FRun.SnippetTerms = SnippetTerms(AText, AUseAndSearch);

    TSearchRequest request;
    request.Text = AText;
    request.UseAndSearch = AUseAndSearch;
    for (const TGroupInfo& g : GroupOrder)
        request.Groups.push_back(g.Type);
    request.FirstSlice = SliceSize;
    request.Slice = FurtherSliceSize;
    // The steps run from the event loop: errors become boxes there, and a frame gone meanwhile is left alone.
    const QPointer<TSearchListViewFrame> self(this);
    TSearchCallbacks callbacks;
    callbacks.Counted = [self](const TFulltextSearchResult& AResult) {
        if (self)
            GuardedRun([&] { self->Counted(AResult); });
    };
    callbacks.Slice = [self](const TSearchSlice& ASlice) {
        if (self)
            GuardedRun([&] { self->SliceArrived(ASlice); });
    };
    callbacks.Finished = [self] {
        if (self)
            GuardedRun([&] { self->Finished(); });
    };
    callbacks.Failed = [self](const QString& AMessage) {
        if (self)
            GuardedRun([&] { self->Failed(AMessage); });
    };
    try {
        BaseSystem().StartBackgroundSearch(std::move(request), std::move(callbacks));
    } catch (...) {
        CancelRun();
        throw;
    }
}

void TSearchListViewFrame::Counted(const TFulltextSearchResult& AResult) {
    FRun.Counted = true;
    TListUpdateGuard update(Model());
    Model().Clear();
    for (const TGroupInfo& g : GroupOrder) {
        const qsizetype count = AResult.Count(g.Type);
        if (count == 0)
            continue;
        TGroupRun run;
        run.Type = g.Type;
        run.Count = count;
        run.HeaderRow = AddHeaderItem(QStringLiteral("%1 (%2)").arg(GroupTitle(g.Type)).arg(count));
        FRun.Groups.append(run);
    }
    if (FRun.Groups.isEmpty() && !FRun.FromEnter)
        AddHeaderItem(NoHitsText(FRun.Text));
}

void TSearchListViewFrame::SliceArrived(const TSearchSlice& ASlice) {
    qsizetype index = 0;
    while (index < FRun.Groups.size() && FRun.Groups[index].Type != ASlice.Group)
        ++index;
    if (index == FRun.Groups.size())
        return;
    TGroupRun& g = FRun.Groups[index];
    // A slice is shorter when objects vanished since the count: its lines follow the ones shown.
    const QList<TListViewLine> lines = SliceLines(ASlice);
    const qsizetype room = g.Count - g.Done;
    const QList<TListViewLine> shown = lines.size() > room ? lines.first(room) : lines;
    if (shown.isEmpty())
        return;
    Model().InsertLines(shown, g.HeaderRow + 1 + static_cast<int>(g.Done));
    g.Done += shown.size();
    for (qsizetype i = index + 1; i < FRun.Groups.size(); ++i)
        FRun.Groups[i].HeaderRow += static_cast<int>(shown.size());
    FSnippetTimer.start();
}

void TSearchListViewFrame::Finished() {
    const bool noHits = FRun.FromEnter && Model().Count() == 0;
    const QString text = FRun.Text;
    // The lines stay until the next search, and so does the look for their snippets.
    TRun done;
    done.SnippetTerms = std::move(FRun.SnippetTerms);
    done.SnippetPages = std::move(FRun.SnippetPages);
    FRun = std::move(done);
    if (noHits)
        TMessageDialogs::Info(NoHitsText(text));
}

void TSearchListViewFrame::Failed(const QString& AMessage) {
    if (!FRun.Counted) {
        TListUpdateGuard update(Model());
        Model().Clear();
    }
    FRun = TRun();
    TMessageDialogs::Error(AMessage);
}

void TSearchListViewFrame::DoSearch(const QString& aText, bool aUseAndSearch) {
    HideVirtualKeyboard();
    FPauseTimer.stop();
    if (IsBlankSearchText(aText)) {
        TMessageDialogs::Warn(EmptyTextWarning);
        return;
    }
    StartRun(aText, aUseAndSearch, true);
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
    StartRun(aText, aUseAndSearch, false);
}

void TSearchListViewFrame::OnClickObject(QObject*, const QString& AObjectID, TObjectType AObjectType, const QString&,
                                         TObjectType) {
    if (fListViewOptions.Contains(TListViewOption::lvoSelectItemOnly) || !fFormActionsIntf)
        return;
    // The list stays as it is: the user decides when to search again.
    // A document opens at the first hit of the words searched, where the window can do that.
    // A document's snippet names the page of its first hit; that of a meeting or agenda item may come from
    // another document than the one shown.
    const bool ownText = AObjectType != TObjectType::otMeeting && AObjectType != TObjectType::otAgendaItem;
    const int page = ownText ? FRun.SnippetPages.value(SnippetKey(AObjectID, AObjectType)) : 0;
    auto* hits = dynamic_cast<ISearchHitActions*>(fFormActionsIntf);
    const bool shown = hits ? hits->ShowSearchHit(AObjectID, AObjectType, FShownText, FShownAndSearch, page)
                            : fFormActionsIntf->ShowObjectIfExists(AObjectID, AObjectType, true, true);
    if (!shown)
        TMessageDialogs::Warn(VanishedHitText(AObjectType, AObjectID));
}
