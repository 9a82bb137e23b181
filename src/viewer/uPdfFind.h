#pragma once
// TPdfFind: the search in the document of a view control. It runs the background step (TPdfFindWorker) on
// the shown document, keeps the hits (TPdfFindHits), shows the first one found at once, walks the hits
// across pages, and hands the page view the highlights of the page shown; turning pages by other means
// keeps the highlights of each page. The highlights live in the view only.
//
// Ownership: belongs to its parent; the control must outlive it. Thread: user-interface thread (the
// worker's results are posted to it; those of an earlier search are dropped). Errors: Start raises the
// engine's error when the shown document has no source to read it again from (a document made in memory).

#include "uPdfFindHits.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QTimer;
class TPdfFindWorker;
class TPdfViewCtrl;

class TPdfFind : public QObject {
    Q_OBJECT
public:
    TPdfFind(TPdfViewCtrl& aCtrl, QObject* aParent);
    ~TPdfFind() override;

    // Searches aWords in the shown document from the page index aStartPage on (then from the start): the
    // first hit on or after it becomes current. No words: as Clear. With aHoldRest (the start page is the
    // one being shown), the other pages are read only once the view has painted a page, or after
    // HoldRestMs: until then the search does not compete with the render for the processor.
    static constexpr int HoldRestMs = 500;
    void Start(const QStringList& aWords, int aStartPage, bool aHoldRest = false);
    // Stops the search and removes every highlight; with aRelease the worker also lets go of the document.
    void Clear(bool aRelease = false);
    // The next / previous hit (across pages) is shown; false when there is none (yet).
    bool Next();
    bool Prior();

    const TPdfFindHits& Hits() const { return FHits; }
    // An error of the background step (document unreadable), empty otherwise.
    QString Error() const { return FError; }

Q_SIGNALS:
    // The hits, the current hit or the count changed.
    void Changed();

private:
    void PageRead(quint64 aRun, int aPage, const QList<TPdfFindHit>& aHits, bool aFailed);
    void RunDone(quint64 aRun, const QString& aError);
    void ShowCurrent();
    void UpdateHighlights();
    void ReadRest();

    TPdfViewCtrl& FCtrl;
    TPdfFindHits FHits;
    quint64 FRun = 0;
    QString FError;
    bool FHolding = false; // the rest of the document waits for a paint or FHoldTimer
    QTimer* FHoldTimer = nullptr;
    std::unique_ptr<TPdfFindWorker> FWorker; // last: its thread stops before the rest goes
};
