#pragma once
// THamburgerMenu: a pop-up that lists actions with their captions and icons. Each line remembers its
// action by name; opening the menu lets every action update itself first (captions, enabled state), and
// choosing a line runs its action after the click has been handled.
// Thread: user-interface thread only.

#include <QFrame>
#include <QList>
#include <QPointer>

class QAction;
class QListWidget;
class QListWidgetItem;

enum class TPopupMenuOption { poShowSelection };

class THamburgerMenu : public QFrame {
    Q_OBJECT
public:
    explicit THamburgerMenu(QWidget* AOwner);

    void AddHeader(const QString& AText);
    void AddItem(QAction* AAction);
    void Clear();
    // Updates the lines from their actions and opens the menu at its placement.
    void ShowMenu();

    // Placement: below APlacementTarget; a non-negative offset places the left edge that far right of the
    // target's left edge, a negative one the right edge that far inside the target's right edge.
    void SetPlacement(QWidget* APlacementTarget, int AHorizontalOffset);
    void SetShowSelection(bool AValue) { FShowSelection = AValue; }

    QListWidget* ListView() const { return FListView; }
    // Lines as shown: caption of each line, and whether the line is shown enabled.
    int LineCount() const;
    QString LineText(int AIndex) const;
    bool LineEnabled(int AIndex) const;
    // Runs the line's action as a click does (tests, keyboard).
    void ClickLine(int AIndex);

    static constexpr unsigned DisabledTextColor = 0xFFA0A0A0;
    static constexpr double DisabledImageOpacity = 0.1;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    QAction* ActionOfLine(const QListWidgetItem* AItem) const;
    void UpdateLine(QListWidgetItem* AItem, QAction* AAction);
    void Resize();
    void LineClicked(QListWidgetItem* AItem);

    QListWidget* FListView;
    QList<QPointer<QAction>> FActionList; // not owned
    QPointer<QWidget> FPlacementTarget;
    int FHorizontalOffset = 0;
    bool FShowSelection = false;
};
