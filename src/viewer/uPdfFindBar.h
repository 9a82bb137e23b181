#pragma once
// TPdfFindBar ("Im Dokument suchen"): the find bar of the PDF window — the search field, "Vorheriger
// Treffer", "Nächster Treffer", the count of hits and a close button. It only shows and forwards: the
// window decides what a search does (TPdfFind).
//
// Ownership: belongs to its parent. Thread: user-interface thread.

#include <QTimer>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

class TPdfFindBar : public QWidget {
    Q_OBJECT
public:
    // The buttons show aPrior and aNext (the window's actions with their keys).
    TPdfFindBar(QAction* aPrior, QAction* aNext, QWidget* aParent);

    static constexpr int TypingPauseMs = 250;

    // Shown with the focus in the field, its text selected.
    void Open();
    QString Text() const;
    void SetText(const QString& aText);
    void SetCountText(const QString& aText);
    QString CountText() const;

Q_SIGNALS:
    // The text changed and typing paused, or Enter with a changed text: search it.
    void SearchRequested(const QString& aText);
    // Enter on the text already searched: the next hit.
    void NextRequested();
    void CloseRequested();

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;

private:
    void Submit();

    QLineEdit* edtFind = nullptr;
    QToolButton* btnFindPrev = nullptr;
    QToolButton* btnFindNext = nullptr;
    QLabel* lblFindCount = nullptr;
    QToolButton* btnFindClose = nullptr;
    QTimer FPause;
    QString FSearched;
};
