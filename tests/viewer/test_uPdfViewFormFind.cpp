// The search in the PDF window on the offscreen platform: a document opened at the first hit of a search
// with every hit of the page highlighted, F3 / Shift+F3 across pages, the find bar (Ctrl+F) with its count
// and "Keine Treffer.", a page of pictures, results of a document no longer shown, and highlights that
// never reach the document; a hit on a page named by the search, the rest of the document read after it.
#include "uTestPdf.h"
#include "uFPdf.h"
#include "uPdfFind.h"
#include "uPdfFindBar.h"
#include "uPdfFindWorker.h"
#include "uPdfViewForm.h"
#include "uTestChild.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <mutex>

namespace {

// Six pages of five lines each; "Grundsteuer" twice on page 3 and once on page 5, nowhere else.
QByteArray FindDocument() {
    QList<TTestPage> pages;
    for (int i = 1; i <= 6; ++i)
        pages << MakeTextPage(i, 5);
    pages[2].Lines =
        QStringList{QStringLiteral("Die Grundsteuer steigt im Jahr 2026."), QStringLiteral("Zeile ohne Treffer"),
                    QStringLiteral("Hebesatz der GRUNDSTEUER B: 520 Prozent")};
    pages[4].Lines = QStringList{QStringLiteral("Grundsteuer A bleibt.")};
    return MakeTestPdf(pages);
}

// A document of two pages that are only pictures.
QByteArray PictureDocument() {
    TFPdf pdf;
    pdf.CreateDocument();
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(30, 90, 160));
    for (int i = 0; i < 2; ++i) {
        const int page = pdf.AddPage(595, 842, rot0);
        pdf.AddPicture(page, picture, TFPdfRect{100, 700, 400, 550});
    }
    return pdf.SaveToBytes();
}

bool WaitFinished(const TPdfViewForm& aForm) {
    return QTest::qWaitFor([&] { return aForm.Find()->Hits().Active() && !aForm.Find()->Hits().Searching(); }, 20000);
}

// The rectangles of aWord on the page shown as the engine's own search finds them, in the page view's pixels.
QList<QRectF> EngineRects(TPdfViewForm& aForm, const QString& aWord) {
    TPdfViewCtrl* ctrl = aForm.PdfCtrl();
    QList<QRectF> rects;
    for (const TFPdfTextMatch& match : ctrl->PdfDocument()->FindText(ctrl->PageIndex(), aWord))
        for (const TFPdfRect& r : match.Rects)
            rects << QRectF(ctrl->PdfView()->PageToDevice(QPointF(r.Left, r.Top)),
                            ctrl->PdfView()->PageToDevice(QPointF(r.Right, r.Bottom)))
                         .normalized();
    return rects;
}

bool Near(const QList<QRectF>& a, const QList<QRectF>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::abs(a[i].left() - b[i].left()) > 1.5 || std::abs(a[i].top() - b[i].top()) > 1.5 ||
            std::abs(a[i].right() - b[i].right()) > 1.5 || std::abs(a[i].bottom() - b[i].bottom()) > 1.5)
            return false;
    return true;
}

QString Describe(const QList<QRectF>& aRects) {
    QStringList parts;
    for (const QRectF& r : aRects)
        parts << QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return parts.join(u' ');
}

} // namespace

class TestPdfViewFormFind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { FForm.reset(); }
    void opensAtTheFirstHitAndWalksAcrossPages();
    void findBarCountsFromThePageShown();
    void pageOfPicturesHasNoHitAndNoError();
    void resultsOfAnEarlierDocumentAreDropped();
    void highlightsNeverReachTheDocument();
    void aNamedPageIsShownAtOnceAndTheRestReadAfterIt();
    void aHeldSearchReadsOnlyItsStartPageUntilResumed();

private:
    void PressKey(int aKey, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : FForm.get();
        QTest::keyClick(target, Qt::Key(aKey), aModifiers);
    }
    TPdfView* View() const { return FForm->PdfCtrl()->PdfView(); }

    std::unique_ptr<TPdfViewForm> FForm;
};

void TestPdfViewFormFind::init() {
    FForm = std::make_unique<TPdfViewForm>();
    FForm->resize(900, 700);
    FForm->show();
    FForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
}

void TestPdfViewFormFind::opensAtTheFirstHitAndWalksAcrossPages() {
    FForm->LoadFromBytes(FindDocument());
    QCOMPARE(FForm->PageIndex(), 0);
    FForm->ShowSearchHits(QStringLiteral("grundsteuer"), true);
    QVERIFY(FForm->FindBar()->isVisible());
    QCOMPARE(FForm->FindBar()->Text(), QStringLiteral("grundsteuer"));
    QVERIFY(WaitFinished(*FForm));

    // Page 3, both hits of the page highlighted where the engine's search places the word, the first current.
    QCOMPARE(FForm->PageIndex(), 2);
    QCOMPARE(Child<QLabel>(*FForm, "lblViewPage")->text(), QStringLiteral("3/6"));
    const QList<QRectF> expected = EngineRects(*FForm, QStringLiteral("Grundsteuer"));
    QCOMPARE(expected.size(), 2);
    QVERIFY2(Near(View()->FindHighlightRects(), expected), qPrintable(Describe(View()->FindHighlightRects())));
    QVERIFY(Near(View()->CurrentHighlightRects(), {expected.first()}));
    QCOMPARE(FForm->FindBar()->CountText(), QStringLiteral("Treffer 1 von 3"));
    // The current hit lies in the visible part of the scroll box.
    QScrollArea* box = FForm->PdfCtrl()->ScrollView();
    const QRect hit = View()->CurrentHighlightRects().first().toAlignedRect();
    QVERIFY(box->viewport()->rect().contains(QRect(View()->mapTo(box->viewport(), hit.topLeft()), hit.size())));

    // F3 on the page, then to page 5; Shift+F3 back to page 3.
    View()->setFocus();
    struct TStep {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Page;
        QString Count;
        int CurrentIndex; // among the page's hits
    };
    const TStep steps[] = {
        {Qt::Key_F3, Qt::NoModifier, 2, QStringLiteral("Treffer 2 von 3"), 1},
        {Qt::Key_F3, Qt::NoModifier, 4, QStringLiteral("Treffer 3 von 3"), 0},
        {Qt::Key_F3, Qt::ShiftModifier, 2, QStringLiteral("Treffer 2 von 3"), 1},
        {Qt::Key_F3, Qt::ShiftModifier, 2, QStringLiteral("Treffer 1 von 3"), 0},
        {Qt::Key_F3, Qt::ShiftModifier, 4, QStringLiteral("Treffer 3 von 3"), 0}, // before the first: the last
    };
    for (const TStep& step : steps) {
        PressKey(step.Key, step.Modifiers);
        QCOMPARE(FForm->PageIndex(), step.Page);
        QCOMPARE(FForm->FindBar()->CountText(), step.Count);
        const QList<QRectF> onPage = EngineRects(*FForm, QStringLiteral("Grundsteuer"));
        QVERIFY(Near(View()->FindHighlightRects(), onPage));
        QVERIFY(Near(View()->CurrentHighlightRects(), {onPage.at(step.CurrentIndex)}));
    }
    // Turning to a page without hits shows no highlight; back on page 5 its hit is highlighted again.
    FForm->SetPageIndex(3);
    QVERIFY(View()->FindHighlightRects().isEmpty());
    FForm->SetPageIndex(4);
    QCOMPARE(View()->FindHighlightRects().size(), 1);
    // The buttons of the bar are the walking actions.
    QCOMPARE(Child<QToolButton>(*FForm->FindBar(), "btnFindNext")->accessibleName(),
             QStringLiteral("Nächster Treffer"));
    QCOMPARE(Child<QToolButton>(*FForm->FindBar(), "btnFindPrev")->accessibleName(),
             QStringLiteral("Vorheriger Treffer"));
    Child<QToolButton>(*FForm->FindBar(), "btnFindNext")->click();
    QCOMPARE(FForm->PageIndex(), 2);
}

void TestPdfViewFormFind::findBarCountsFromThePageShown() {
    FForm->LoadFromBytes(FindDocument());
    FForm->SetPageIndex(2);
    View()->setFocus();
    PressKey(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(FForm->FindBar()->isVisible());
    QLineEdit* edit = Child<QLineEdit>(*FForm->FindBar(), "edtFind");
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(edit->placeholderText(), QStringLiteral("Im Dokument suchen"));

    // "Sanierung" is on every line of pages 1, 2, 4 and 6: from page 3 the first hit is on page 4, the 11th.
    QTest::keyClicks(edit, QStringLiteral("sanierung"));
    QVERIFY(WaitFinished(*FForm));
    QCOMPARE(FForm->PageIndex(), 3);
    QCOMPARE(FForm->FindBar()->CountText(), QStringLiteral("Treffer 11 von 20"));
    QCOMPARE(View()->FindHighlightRects().size(), 5);
    // Enter on the same text: the next hit.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(FForm->FindBar()->CountText(), QStringLiteral("Treffer 12 von 20"));

    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("Zebrastreifen"));
    QTest::keyClick(edit, Qt::Key_Return); // Enter searches at once
    QVERIFY(WaitFinished(*FForm));
    QCOMPARE(FForm->FindBar()->CountText(), QStringLiteral("Keine Treffer."));
    QVERIFY(View()->FindHighlightRects().isEmpty());
    QCOMPARE(FForm->PageIndex(), 3);
    // F3 without hits stays where it is.
    PressKey(Qt::Key_F3);
    QCOMPARE(FForm->PageIndex(), 3);

    // Escape closes the bar and takes every highlight away.
    edit->setText(QStringLiteral("Rat"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(WaitFinished(*FForm));
    QVERIFY(!View()->FindHighlightRects().isEmpty());
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!FForm->FindBar()->isVisible());
    QVERIFY(View()->FindHighlightRects().isEmpty());
    QVERIFY(!FForm->Find()->Hits().Active());
}

void TestPdfViewFormFind::pageOfPicturesHasNoHitAndNoError() {
    FForm->LoadFromBytes(PictureDocument());
    FForm->ShowFindBar();
    FForm->FindText(QStringLiteral("Haushalt"));
    QVERIFY(WaitFinished(*FForm));
    QCOMPARE(FForm->FindBar()->CountText(), QStringLiteral("Keine Treffer."));
    QCOMPARE(FForm->Find()->Hits().PagesRead(), 2);
    QCOMPARE(FForm->Find()->Hits().FailedPages(), 0);
    QVERIFY(FForm->Find()->Error().isEmpty());
    QCOMPARE(FForm->PageIndex(), 0);
}

void TestPdfViewFormFind::resultsOfAnEarlierDocumentAreDropped() {
    // A long document whose search is still running when another one is loaded.
    QList<TTestPage> pages;
    for (int i = 1; i <= 200; ++i)
        pages << MakeTextPage(i, 40);
    FForm->LoadFromBytes(MakeTestPdf(pages));
    FForm->ShowSearchHits(QStringLiteral("Haushalt"), true);
    FForm->LoadFromBytes(FindDocument());
    QVERIFY(!FForm->FindBar()->isVisible());
    QVERIFY(!FForm->Find()->Hits().Active());
    // Whatever the worker still had of the first document never shows.
    QTest::qWait(300);
    QVERIFY(!FForm->Find()->Hits().Active());
    QVERIFY(View()->FindHighlightRects().isEmpty());
    QCOMPARE(FForm->PageIndex(), 0);
    // The new document is searched on its own.
    FForm->ShowSearchHits(QStringLiteral("Grundsteuer"), true);
    QVERIFY(WaitFinished(*FForm));
    QCOMPARE(FForm->FindBar()->CountText(), QStringLiteral("Treffer 1 von 3"));
    // Closing the document while a search runs leaves nothing behind either.
    FForm->LoadFromBytes(MakeTestPdf(pages));
    FForm->ShowSearchHits(QStringLiteral("Haushalt"), true);
    FForm->ClosePdfView();
    QTest::qWait(300);
    QVERIFY(!FForm->Find()->Hits().Active());
}

void TestPdfViewFormFind::highlightsNeverReachTheDocument() {
    const QByteArray original = FindDocument();
    FForm->LoadFromBytes(original);
    FForm->ShowSearchHits(QStringLiteral("Grundsteuer"), true);
    QVERIFY(WaitFinished(*FForm));
    QCOMPARE(View()->FindHighlightRects().size(), 2);
    QVERIFY(!FForm->Modified());

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("gespeichert.pdf"));
    FForm->SaveToFile(saved);
    TFPdf reread;
    reread.SetFileName(saved);
    reread.SetActive(true);
    TFPdf source;
    source.SetBytes(original);
    source.SetActive(true);
    const TFPdfRenderGeometry geometry{0, 0, 595, 842, rot0};
    for (int page = 0; page < reread.PageCount(); ++page) {
        QCOMPARE(reread.AnnotationCount(page), 0);
        QCOMPARE(FForm->PdfCtrl()->PdfDocument()->AnnotationCount(page), 0);
    }
    // The page with the hits renders exactly as the document did before the search, also for printing.
    for (const TFPdfRenderOptions options :
         {TFPdfRenderOptions(reAnnotations), TFPdfRenderOptions(reAnnotations | rePrinting)})
        QCOMPARE(reread.RenderPage(2, geometry, options), source.RenderPage(2, geometry, options));
}

void TestPdfViewFormFind::aNamedPageIsShownAtOnceAndTheRestReadAfterIt() {
    // Shown, the page view's paint lets the rest be read; hidden, nothing is painted and the wait ends by time.
    for (const bool shown : {true, false}) {
        FForm->setVisible(shown);
        FForm->LoadFromBytes(FindDocument());
        FForm->ShowSearchHits(QStringLiteral("grundsteuer"), true, 5);
        QCOMPARE(FForm->PageIndex(), 4);
        // Its render is asked for before the search's thread starts, not at the next paint.
        QCOMPARE(View()->TilesPending(), shown);
        QVERIFY2(WaitFinished(*FForm), shown ? "shown" : "hidden");
        QCOMPARE(FForm->PageIndex(), 4);
        QCOMPARE(FForm->FindBar()->CountText(), QStringLiteral("Treffer 3 von 3"));
        QCOMPARE(FForm->Find()->Hits().PagesRead(), 6);
        QCOMPARE(View()->CurrentHighlightRects().size(), 1);
        // The hits before the named page are known: F3 wraps to page 3.
        FForm->Find()->Next();
        QCOMPARE(FForm->PageIndex(), 2);
        QCOMPARE(FForm->FindBar()->CountText(), QStringLiteral("Treffer 1 von 3"));
    }
}

void TestPdfViewFormFind::aHeldSearchReadsOnlyItsStartPageUntilResumed() {
    TFPdf pdf;
    pdf.SetBytes(FindDocument());
    pdf.SetActive(true);
    std::mutex mutex;
    QList<int> pages;
    int done = 0;
    auto worker = std::make_unique<TPdfFindWorker>(
        [&](const TPdfFindWorker::TPageResult& aResult) {
            std::lock_guard lock(mutex);
            pages << aResult.Page;
        },
        [&](quint64, const QString&) {
            std::lock_guard lock(mutex);
            ++done;
        });
    const auto read = [&] {
        std::lock_guard lock(mutex);
        // An unshared copy: a shared one would be released outside the lock while the worker appends.
        return std::pair{QList<int>(pages.cbegin(), pages.cend()), done};
    };
    const QStringList words{QStringLiteral("Grundsteuer")};

    worker->Start(pdf.OpenSource(), words, 4, true);
    QVERIFY(QTest::qWaitFor([&] { return !read().first.isEmpty(); }, 20000));
    QTest::qWait(300); // unheld, the other five pages take a few milliseconds
    QCOMPARE(read().first, QList<int>{4});
    QCOMPARE(read().second, 0);
    worker->Resume();
    QVERIFY(QTest::qWaitFor([&] { return read().second == 1; }, 20000));
    QCOMPARE(read().first, (QList<int>{4, 5, 0, 1, 2, 3}));

    // A new run ends a held one; so do Cancel and the worker's end, without waiting for a Resume.
    {
        std::lock_guard lock(mutex);
        pages.clear();
        done = 0;
    }
    worker->Start(pdf.OpenSource(), words, 2, true);
    QVERIFY(QTest::qWaitFor([&] { return !read().first.isEmpty(); }, 20000));
    worker->Start(pdf.OpenSource(), words, 0);
    QVERIFY(QTest::qWaitFor([&] { return read().second == 1; }, 20000));
    QCOMPARE(read().first, (QList<int>{2, 0, 1, 2, 3, 4, 5}));
    worker->Start(pdf.OpenSource(), words, 1, true);
    QVERIFY(QTest::qWaitFor([&] { return read().first.size() == 8; }, 20000));
    worker->Cancel();
    worker.reset(); // returns: the held run does not keep the thread
    QCOMPARE(read().second, 1);
}

QTEST_MAIN(TestPdfViewFormFind)
#include "test_uPdfViewFormFind.moc"
