#pragma once
// The full-text search results: one group per kind of object (notes, personal documents, meetings,
// agenda items, web documents, meeting documents, agenda item documents), each a header with its count
// and one line per hit. The search runs in the core's background search (uSearchWorker.h): the list shows
// "Suche läuft …" at once, then every group's header with its count, then each group's first lines and
// after them the rest, a slice at a time, while the window stays responsive and the search fields stay
// editable. DoSearch (Enter) searches at once; SearchAsYouType after a short pause in typing. A new search
// or keystroke cancels the running one: nothing of it reaches the list any more. A click opens the hit (a
// document at the first hit of the searched words), or warns when it vanished since the search. The list
// keeps its result until the next search (refreshes keep it).
//
// Per slice the user-interface thread only builds and inserts the slice's lines (the rows and what their
// lines name are read by the worker). The lines of documents, agenda items and meetings get the snippet of
// their first hit in a document's text with its page ("S. 4: …«hit»…") below their detail, read only for
// the lines that come into view (a scroll, a resize, a slice), so long results stay fast. Ownership and thread as
// TListViewFrame; errors of a search are shown as an error box when they arrive.

#include "eListViewBase.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>

struct TSearchSlice;
class TFulltextSearchResult;

class TSearchListViewFrame : public TListViewFrame {
    Q_OBJECT
public:
    // A search still running when the frame goes reads on to its end; its steps no longer reach the frame.
    explicit TSearchListViewFrame(QWidget* AOwner);

    // Searches aText (unchanged) and shows every hit. A text of blanks and control characters is refused
    // with a warning and the previous results stay; no hit gives an information when the search is done.
    void DoSearch(const QString& aText, bool aUseAndSearch);
    // Searches after TypingPauseMs without a further call; a running search ends at once. Texts shorter
    // than MinTypingLength (after trimming) only cancel. No boxes: a search without hits shows a header
    // saying so.
    void SearchAsYouType(const QString& aText, bool aUseAndSearch);
    // What the end of the typing pause does.
    void SearchTypedText(const QString& aText, bool aUseAndSearch);
    // Whether the current search still runs (counting, or lines still to come).
    bool Searching() const { return FRun.Active; }

    // The search runs in the background and a keystroke cancels it: the pause only spares the worker a
    // search per key of a fast typist.
    static constexpr int TypingPauseMs = 100;
    static constexpr int MinTypingLength = 2;
    // Lines of each group's first slice (what the top of a group shows), and of each further slice.
    static constexpr int SliceSize = 100;
    static constexpr int FurtherSliceSize = 2000;
    static const QString EmptyTextWarning;
    static const QString SearchingText;
    static QString NoHitsText(const QString& AText);
    static QString VanishedHitText(TObjectType AType, const QString& AID);
    // Whether the text is nothing but blanks and control characters.
    static bool IsBlankSearchText(const QString& AText);

protected:
    void InternalLoad() override {}

private:
    struct TGroupRun {
        TObjectType Type = TObjectType::otNONE;
        qsizetype Count = 0;
        qsizetype Done = 0; // lines inserted
        int HeaderRow = -1;
    };
    struct TRun {
        bool Active = false;
        bool Counted = false;
        bool FromEnter = false; // the end without hits is an information box, not a header
        QString Text;
        QStringList SnippetTerms;
        QHash<QString, int> SnippetPages; // "type:id" of the lines whose snippet was looked for: its page (0: none)
        QList<TGroupRun> Groups;
    };

    void StartRun(const QString& AText, bool AUseAndSearch, bool AFromEnter);
    void CancelRun();
    // The steps of the background search.
    void Counted(const TFulltextSearchResult& AResult);
    void SliceArrived(const TSearchSlice& ASlice);
    void Finished();
    void Failed(const QString& AMessage);
    // Looks for the snippets of the data lines in view that were not looked at yet.
    void ShowSnippetsInView();
    void OnClickObject(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);

    TRun FRun;
    // The search whose lines the list shows (kept after the run ends): a document opened from a line
    // shows that search's hits.
    QString FShownText;
    bool FShownAndSearch = true;
    QTimer FPauseTimer;
    QTimer FSnippetTimer; // coalesces scrolls, resizes and slices into one look at the lines in view
    QString FPendingText;
    bool FPendingAnd = true;
};
