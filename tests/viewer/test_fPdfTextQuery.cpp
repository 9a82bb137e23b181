// The note text dialog: its texts and layout, the modal and the non-blocking form.
#include "fPdfTextQuery.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Tests TAnnQueryForm: its geometry and captions, the blocking QueryTextSync driven from a timer,
// the read-only mode, and the order of the callbacks of QueryTextAsync.
class TestPdfTextQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void LayoutAndTexts();
    void SyncReturnsTheTextOnlyAfterSaving_data();
    void SyncReturnsTheTextOnlyAfterSaving();
    void ReadOnlyDisablesSaving();
    void AsyncCallsOkThenClosedAndFreesItself();
};

void TestPdfTextQuery::LayoutAndTexts() {
    QWidget main;
    main.setGeometry(100, 100, 1200, 900);
    main.show();
    TAnnQueryForm form(&main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Notiz"));
    QCOMPARE(form.size(), QSize(600, 400));
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    // The form is expected to be centred on its parent's geometry, here the 1200×900 window at
    // 100,100.
    QCOMPARE(form.geometry().center(), main.geometry().center());
    QCOMPARE(form.SaveButton()->text(), QStringLiteral("Speichern"));
    QCOMPARE(form.CancelButton()->text(), QStringLiteral("Abbrechen"));
    QVERIFY(form.SaveButton()->isDefault());
    QVERIFY(form.SaveButton()->x() < form.CancelButton()->x());
    for (QPushButton* b : {form.SaveButton(), form.CancelButton()})
        QCOMPARE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 20);
    QCOMPARE(QApplication::focusWidget(), form.Memo());
    QCOMPARE(form.Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

void TestPdfTextQuery::SyncReturnsTheTextOnlyAfterSaving_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("result");
    QTest::newRow("Speichern") << true << QStringLiteral("Zeile 1\nZeile 2 erledigt");
    QTest::newRow("Abbrechen") << false << QString();
}

void TestPdfTextQuery::SyncReturnsTheTextOnlyAfterSaving() {
    QFETCH(bool, save);
    QFETCH(QString, result);
    // QueryTextSync blocks in the dialog's own modal loop. The zero-delay timer therefore fires
    // inside that loop and finds the form as the active modal widget.
    QTimer::singleShot(0, [save] {
        auto* form = qobject_cast<TAnnQueryForm*>(QApplication::activeModalWidget());
        QVERIFY(form);
        QCOMPARE(form->ContentText(), QStringLiteral("Zeile 1\nZeile 2"));
        form->Memo()->moveCursor(QTextCursor::End);
        QTest::keyClicks(form->Memo(), QStringLiteral(" erledigt"));
        QTest::mouseClick(save ? form->SaveButton() : form->CancelButton(), Qt::LeftButton);
    });
    // Saving returns the edited text with " erledigt" appended, and cancelling returns a null
    // QString, which is the expected value of the "Abbrechen" row.
    QCOMPARE(TAnnQueryForm::QueryTextSync(nullptr, QStringLiteral("Zeile 1\nZeile 2"), 0, false), result);
}

void TestPdfTextQuery::ReadOnlyDisablesSaving() {
    TAnnQueryForm form(nullptr, true);
    QVERIFY(form.Memo()->isReadOnly());
    QVERIFY(!form.SaveButton()->isEnabled());
    QVERIFY(form.CancelButton()->isEnabled());
}

void TestPdfTextQuery::AsyncCallsOkThenClosedAndFreesItself() {
    QStringList calls;
    // QueryTextAsync returns at once. The QPointer turns null when the form deletes itself, which
    // the test polls for below.
    QPointer<TAnnQueryForm> form = TAnnQueryForm::QueryTextAsync(
        nullptr, QStringLiteral("Text"), 0, [&](const QString& aText) { calls << "ok:" + aText; },
        [&] { calls << "closed"; }, false);
    QVERIFY(form);
    QVERIFY(calls.isEmpty()); // nothing waited for
    QTest::mouseClick(form->SaveButton(), Qt::LeftButton);
    // Saving calls the ok callback with the unchanged text first and the closed callback after it.
    QCOMPARE(calls, (QStringList{"ok:Text", "closed"}));
    QTRY_VERIFY(form.isNull());

    calls.clear();
    form = TAnnQueryForm::QueryTextAsync(
        nullptr, QStringLiteral("Text"), 0, [&](const QString& aText) { calls << "ok:" + aText; },
        [&] { calls << "closed"; }, false);
    QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
    // Cancelling calls only the closed callback.
    QCOMPARE(calls, QStringList{"closed"});
}

// QTEST_MAIN creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestPdfTextQuery)
#include "test_fPdfTextQuery.moc"
