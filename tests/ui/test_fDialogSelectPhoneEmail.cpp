// The choice of a phone number or e-mail address: hidden empty values, the first shown one preselected,
// "Fertig" hands the chosen value over, "Abbrechen" nothing.
#include "fDialogSelectPhoneEmail.h"
#include "uTestChild.h"

#include <QRadioButton>
#include <QtTest>

class TestDialogSelectPhoneEmail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selection_data();
    void selection();
    void doneHandsOverTheChosenValue();
    void cancelHandsOverNothing();
};

// Each row gives the four values in button order. "visible" lists the 1-based numbers of the shown
// buttons as digits (e.g. "23" means buttons 2 and 3 only), and "chosen" is the expected
// SelectedValue, which is the first shown value.
void TestDialogSelectPhoneEmail::selection_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("visible"); // one digit per shown button
    QTest::addColumn<QString>("chosen");
    QTest::newRow("only the fourth") << QStringList{"", "", "", "0170 4"} << "4"
                                     << "0170 4";
    QTest::newRow("all four") << QStringList{"1", "2", "3", "4"} << "1234"
                              << "1";
    QTest::newRow("second and third") << QStringList{"", "b@x.de", "c@x.de", ""} << "23"
                                      << "b@x.de";
    // With every value empty, no button is shown and SelectedValue is empty; the checked-button
    // check below is skipped.
    QTest::newRow("none") << QStringList{"", "", "", ""} << ""
                          << "";
    // An "&" marks a mnemonic in Qt button texts; this row checks that the value handed back still
    // contains it.
    QTest::newRow("ampersand stays in the value") << QStringList{"a&b@x.de", "", "", ""} << "1"
                                                  << "a&b@x.de";
}

void TestDialogSelectPhoneEmail::selection() {
    QFETCH(QStringList, values);
    QFETCH(QString, visible);
    QFETCH(QString, chosen);
    TfrmDialogSelectPhoneEmail dialog(nullptr, nullptr, QStringLiteral("Auswählen"));
    // A second initialisation starts afresh (checked state and texts of the first are gone).
    dialog.InitSelectionValues(QStringLiteral("alt1"), QStringLiteral("alt2"), QStringLiteral("alt3"),
                               QStringLiteral("alt4"));
    // Checking button 3 after a first initialisation lets the second initialisation prove that it
    // resets the checked state and the texts.
    Child<QRadioButton>(dialog, "RadioButton3")->setChecked(true);
    dialog.InitSelectionValues(values[0], values[1], values[2], values[3]);
    dialog.show();
    const QRadioButton* buttons[] = {
        Child<QRadioButton>(dialog, "RadioButton1"), Child<QRadioButton>(dialog, "RadioButton2"),
        Child<QRadioButton>(dialog, "RadioButton3"), Child<QRadioButton>(dialog, "RadioButton4")};
    QString shown;
    for (int i = 0; i < 4; ++i) {
        if (buttons[i]->isVisible())
            shown += QString::number(i + 1);
        // Every button keeps a fixed place, shown or not: x 16, y 24 plus 24 per index (button 3
        // sits at y 72), size 409 by 19.
        QCOMPARE(buttons[i]->geometry(), QRect(16, 24 + 24 * i, 409, 19));
    }
    QCOMPARE(shown, visible);
    QCOMPARE(dialog.SelectedValue(), chosen);
    // The first digit picks the preselected button: for "23", the digit 2 gives index 1, i.e.
    // RadioButton2.
    if (!visible.isEmpty())
        QVERIFY(buttons[visible.front().digitValue() - 1]->isChecked());
}

void TestDialogSelectPhoneEmail::doneHandsOverTheChosenValue() {
    TfrmDialogSelectPhoneEmail dialog(nullptr, nullptr, QStringLiteral("Telefonnummer auswählen"));
    QStringList received;
    // The close callback receives the value chosen when "Fertig" is pressed.
    dialog.SetOnClose([&received](const QString& AValue) { received << AValue; });
    dialog.InitSelectionValues(QString(), QString(), QString(), QStringLiteral("0170 4"));
    dialog.show();
    Child<QAction>(dialog, "actButtonDone")->trigger();
    QCOMPARE(received, QStringList{QStringLiteral("0170 4")});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    TfrmDialogSelectPhoneEmail other(nullptr, nullptr, QStringLiteral("E-Mail auswählen"));
    other.SetOnClose([&received](const QString& AValue) { received << AValue; });
    other.InitSelectionValues(QStringLiteral("a@x.de"), QStringLiteral("b@x.de"), QString(), QString());
    other.show();
    // Clicking button 2 moves the choice away from the preselected first value, and that value is
    // the one handed over.
    Child<QRadioButton>(other, "RadioButton2")->click();
    Child<QAction>(other, "actButtonDone")->trigger();
    QCOMPARE(received.last(), QStringLiteral("b@x.de"));
}

void TestDialogSelectPhoneEmail::cancelHandsOverNothing() {
    TfrmDialogSelectPhoneEmail dialog(nullptr, nullptr, QStringLiteral("Auswählen"));
    int calls = 0;
    dialog.SetOnClose([&calls](const QString&) { ++calls; });
    dialog.InitSelectionValues(QStringLiteral("1"), QString(), QString(), QString());
    dialog.show();
    // "Abbrechen" closes as Rejected without calling the close callback.
    Child<QAction>(dialog, "actButtonCancel")->trigger();
    QCOMPARE(calls, 0);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestDialogSelectPhoneEmail)
#include "test_fDialogSelectPhoneEmail.moc"
