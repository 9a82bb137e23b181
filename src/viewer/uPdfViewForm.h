#pragma once
// TPdfViewForm ("PDF-View"): the PDF view control in a working window. A page toolbar (page turning, page
// label, zoom, fit modes, rotation), the page area, the annotation tool bar (text note and removal; the
// highlight, underline and colour tools exist hidden and keep working), and the annotation list with its
// splitter and small menu ("Bearbeiten", "Löschen"), and the find bar ("Im Dokument suchen", Ctrl+F) whose
// hits are walked with "Nächster Treffer" (F3) and "Vorheriger Treffer" (Shift+F3). A document opened from a
// search result shows the first hit of the search's words (ShowSearchHits).
//
// Ownership: owns its control (FPdfCtrl) and its widgets. Thread: user-interface thread.
// Errors: EPdfViewError (German message) for a missing file, asking for annotation rights without a
// document and a page index out of range; engine errors pass through.

#include "uPdfViewCtrl.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolButton;
class TAction;
class THamburgerMenu;
class TPdfFind;
class TPdfFindBar;

class EPdfViewError : public Exception {
public:
    using Exception::Exception;
};

class TPdfViewForm : public QWidget {
    Q_OBJECT
public:
    explicit TPdfViewForm(QWidget* aOwner = nullptr);
    ~TPdfViewForm() override;

    // Colours of the colour buttons (RGB; opaque when used). No button pressed means opaque black.
    static constexpr quint32 ColorBlack = 0x000000, ColorBlue = 0x0000FF, ColorRed = 0xFF0000, ColorGreen = 0x008000,
                             ColorYellow = 0xFFFF00, ColorWhite = 0xFFFFFF;

    void ClosePdfView();
    // "Datei nicht vorhanden: " + name when the file is missing; then loaded without password.
    void LoadFromFile(const QString& aFileName);
    // A document held in memory (decrypted from the store).
    void LoadFromBytes(const QByteArray& aBytes);
    void SaveToFile(const QString& aFileName);
    void ShowPdfView(bool) {}

    bool AnnotationAllowed() const;
    bool AnnotationListVisible() const;
    void SetAnnotationListVisible(bool aValue);
    bool AnnotationMode() const;
    void SetAnnotationMode(bool aValue);
    bool AnnotationVisible() const;
    void SetAnnotationVisible(bool aValue);
    // Whether any note is in the document, asked of the engine page by page (not of the control's cache,
    // which holds only the pages read so far).
    bool HasAnnotation() const;
    bool Modified() const;
    int PageCount() const;
    int PageIndex() const;
    void SetPageIndex(int aValue);
    // Active with at least one page.
    bool Loaded() const;

    // The find bar opened on aSearchText and its words (split by the rules of the full-text search) searched
    // from aPage on (1-based, where the search found the first hit, shown at once; 0 or out of range: the
    // first page), then from the start: the first hit is shown as soon as it is found, every hit of its page
    // highlighted. Until then, but at most HoldForHitMs, the page view paints nothing (no first page flashing by and no
    // render of it competing with the search).
    static constexpr int HoldForHitMs = 200;
    void ShowSearchHits(const QString& aSearchText, bool aAndSearch, int aPage = 0);
    // Ctrl+F: the find bar with the focus in its field. Closing it removes the highlights.
    void ShowFindBar();
    void CloseFindBar();
    // The find bar's text searched from the page shown (words split as by an AND search).
    void FindText(const QString& aText);
    TPdfFind* Find() const { return FFind; }
    TPdfFindBar* FindBar() const { return FFindBar; }

    TPdfViewCtrl* PdfCtrl() const { return FPdfCtrl; }
    QString PageLabelText() const;
    // The page label's accessible name and tool tip: "Seite 1 von 12", "Keine Seite" without document.
    QString PageLabelSpokenText() const;

    // The annotation menu (created on first use).
    THamburgerMenu* AnnotationMenu() const { return FAnnotationMenu; }
    // Enables the view actions and their buttons from the document state.
    void UpdateActions();
    // The colour of the first pressed colour button with alpha 0xFF (opaque black when none).
    quint32 SelectedColor() const;

    // Not used by the window itself (kept for the owner).
    QList<TAnnPageIndex> FAnnListViewItems;

private:
    void CreateControls();
    void CreateActions();
    QToolButton* AddViewButton(QHBoxLayout* aLayout, TAction* aAction, const QString& aName);
    QToolButton* AddToolButton(QHBoxLayout* aLayout, const QString& aName, const QString& aCaption,
                               const QString& aHint, int aIcon);
    QToolButton* AddColorButton(QHBoxLayout* aLayout, const QString& aName, const QString& aHint, quint32 aColor);
    void UpdatePageLabel();
    void CreateFind();
    void FindChanged();
    void ReleaseHeldPage();
    void TypeButtonClick(QToolButton* aButton);
    void ColorButtonReleased(QToolButton* aButton);
    void ShowAnnotationMenu();
    int SelectedListLine() const;
    QList<QToolButton*> TypeButtons() const;
    QList<QToolButton*> ColorButtons() const;

    // Controls, named as in the window's design (the object names are the same).
    QWidget* panCtrl = nullptr;
    QScrollArea* sbxCtrl = nullptr;
    QWidget* layCtrl = nullptr;
    QToolButton *btnViewFirst = nullptr, *btnViewPrev = nullptr, *btnViewNext = nullptr, *btnViewLast = nullptr,
                *btnViewZoomOut = nullptr, *btnViewZoomIn = nullptr, *btnViewZoomFitWidth = nullptr,
                *btnViewZoomFitPage = nullptr, *btnViewRotateLeft = nullptr, *btnViewRotateRight = nullptr;
    QLabel* lblViewPage = nullptr;
    QWidget* panView = nullptr;
    QSplitter* sptAnnListView = nullptr;
    QWidget* layAnnListView = nullptr;
    QToolButton* btnShowStartMenu = nullptr;
    QListWidget* lbxAnnListView = nullptr;
    QWidget* sbxAnnTypeView = nullptr;
    QWidget* layAnnTypeView = nullptr;
    QToolButton *btnAnnTypeText = nullptr, *btnAnnTypeHighlight = nullptr, *btnAnnTypeUnderline = nullptr,
                *btnAnnRemove = nullptr;
    QToolButton *btnAnnTypeColorBlack = nullptr, *btnAnnTypeColorWhite = nullptr, *btnAnnTypeColorYellow = nullptr,
                *btnAnnTypeColorRed = nullptr, *btnAnnTypeColorGreen = nullptr, *btnAnnTypeColorBlue = nullptr;

    TAction *actViewFirst = nullptr, *actViewPrev = nullptr, *actViewNext = nullptr, *actViewLast = nullptr,
            *actViewZoomIn = nullptr, *actViewZoomOut = nullptr, *actViewZoomFitPage = nullptr,
            *actViewZoomFitWidth = nullptr, *actViewRotateLeft = nullptr, *actViewRotateRight = nullptr,
            *actAnnotationShowMenu = nullptr, *actAnnotationEdit = nullptr, *actAnnotationDelete = nullptr,
            *actFind = nullptr, *actFindNext = nullptr, *actFindPrev = nullptr;

    TPdfViewCtrl* FPdfCtrl = nullptr;
    QWidget* FPageHost = nullptr;
    THamburgerMenu* FAnnotationMenu = nullptr;
    TPdfFind* FFind = nullptr;
    TPdfFindBar* FFindBar = nullptr;
    bool FHeldForHit = false; // the page view is in an update until the first hit (ShowSearchHits)
    QTimer* FHoldTimer = nullptr;
};
