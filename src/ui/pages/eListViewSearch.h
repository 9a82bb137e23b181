#pragma once
// The full-text search results: one group per kind of object (notes, personal documents, meetings,
// agenda items, web documents, meeting documents, agenda item documents), each a header with its count
// and one line per hit. DoSearch (Enter) shows the whole result at once; SearchAsYouType starts a search
// after a short pause in typing, shows every group's count at once and adds the lines a slice at a time,
// so a new keystroke cancels the running search between two slices. A click opens the hit, or warns when
// it vanished since the search. The list keeps its result until the next search (refreshes keep it).
//
// Ownership, thread and errors as TListViewFrame; core errors of a search pass on to the caller (the
// update bracket and the waiting state end first).

#include "eListViewBase.h"

#include <QTimer>

#include <memory>

class TSearchHits;

class TSearchListViewFrame : public TListViewFrame {
    Q_OBJECT
public:
    explicit TSearchListViewFrame(QWidget* AOwner);

    // Searches aText (unchanged) and shows every hit. A text of blanks and control characters is refused
    // with a warning and the previous results stay; no hit gives an information.
    void DoSearch(const QString& aText, bool aUseAndSearch);
    // Searches after TypingPauseMs without a further call. Texts shorter than MinTypingLength (after
    // trimming) only cancel a running search. No boxes: a search without hits shows a header saying so.
    void SearchAsYouType(const QString& aText, bool aUseAndSearch);
    // What the end of the typing pause does: searches now, shows the counts and the first slice, and
    // leaves the further slices to the event loop.
    void SearchTypedText(const QString& aText, bool aUseAndSearch);
    // Whether lines of the current search are still being added.
    bool Searching() const { return FRun.Active; }
    // Adds the next slice of the running search now (what the slice timer does); false when done.
    bool AddNextSlice();

    static constexpr int TypingPauseMs = 300;
    static constexpr int MinTypingLength = 2;
    static constexpr int SliceSize = 100;
    static const QString EmptyTextWarning;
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
        qsizetype Done = 0;
        int HeaderRow = -1;
    };
    struct TRun {
        bool Active = false;
        std::shared_ptr<const TSearchHits> Hits;
        QList<TGroupRun> Groups;
        int Current = 0; // group being filled
    };

    // Runs the search and puts the group headers (with counts) into the list; the lines follow by slices.
    void StartRun(const QString& AText, bool AUseAndSearch);
    void CancelRun();
    void OnClickObject(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);

    TRun FRun;
    QTimer FPauseTimer;
    QTimer FSliceTimer;
    QString FPendingText;
    bool FPendingAnd = true;
};
