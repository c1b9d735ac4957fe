/*
 * Tests the dialog that reorders numbered actions: how Setup fills the list, what moves do to the
 * order, and when the Up and Down buttons are enabled. The tests call the dialog's command methods
 * directly or click its button, and one sends real key presses to the list. Each test makes its
 * own dialog and calls Setup before anything else, so no state passes between them.
 */
#include "ActionOrderDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

class ActionOrderDialogTest : public QObject {
    Q_OBJECT

private slots:
    void setupListsActions_data();
    void setupListsActions();
    void movesKeepFormerNumbers_data();
    void movesKeepFormerNumbers();
    void cancelKeepsCanceled();
    void arrowKeysMoveTheButtonStates();
};

// QTest runs setupListsActions once for each row given here. The current action is counted from 1,
// as in the captions, while the list counts from 0; the test subtracts 1 when it compares.
void ActionOrderDialogTest::setupListsActions_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("upEnabled");
    QTest::addColumn<bool>("downEnabled");
    QTest::newRow("first of five") << 5 << 1 << false << true;
    QTest::newRow("last of six") << 6 << 6 << true << false;
    QTest::newRow("middle") << 3 << 2 << true << true;
}

void ActionOrderDialogTest::setupListsActions()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(bool, upEnabled);
    QFETCH(bool, downEnabled);
    ActionOrderDialog dialog;
    QVERIFY(dialog.Setup(count, current));
    QVERIFY(dialog.Canceled());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Reorder Actions"));
    QCOMPARE(dialog.List()->headerItem()->text(0), QStringLiteral("Action Id"));
    QCOMPARE(dialog.List()->topLevelItemCount(), count);
    QCOMPARE(dialog.List()->topLevelItem(count - 1)->text(0), QStringLiteral("Action%1").arg(count));
    QCOMPARE(dialog.List()->indexOfTopLevelItem(dialog.List()->currentItem()), current - 1);
    QCOMPARE(dialog.UpButton()->isEnabled(), upEnabled);
    QCOMPARE(dialog.DownButton()->isEnabled(), downEnabled);
    // The column leaves room for the scroll bar once more than five entries are listed.
    QCOMPARE(dialog.List()->columnWidth(0), (count > 5 ? 2655 - 80 - 240 : 2655 - 80) / 15);
}

void ActionOrderDialogTest::movesKeepFormerNumbers_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("moves"); // u up, d down
    QTest::addColumn<QStringList>("order");
    // The result lists former numbers in their new order. Here 1,2,3 becomes 2,1,3 after the first
    // d and 2,3,1 after the second.
    QTest::newRow("first to end") << 1 << "dd" << QStringList{"2", "3", "1"};
    // The first u already gives 2,1,3; the other two find the item at the top and must change
    // nothing.
    QTest::newRow("up past the top") << 2 << "uuu" << QStringList{"2", "1", "3"};
    QTest::newRow("down past the end") << 3 << "d" << QStringList{"1", "2", "3"};
    QTest::newRow("up and down again") << 2 << "ud" << QStringList{"1", "2", "3"};
    QTest::newRow("last to top") << 3 << "uu" << QStringList{"3", "1", "2"};
}

void ActionOrderDialogTest::movesKeepFormerNumbers()
{
    QFETCH(int, current);
    QFETCH(QString, moves);
    QFETCH(QStringList, order);
    ActionOrderDialog dialog;
    dialog.Setup(3, current);
    for (QChar move : moves) {
        if (move == u'u')
            dialog.cmdUp();
        else
            dialog.cmdDown();
    }
    dialog.cmdOk();
    QVERIFY(!dialog.Canceled());
    QCOMPARE(dialog.ActOrder().toStringList(), order);
    // The moved item stays the current one, so its final position decides the button states, and
    // the former number at that position must match its unchanged caption.
    const int last = dialog.List()->indexOfTopLevelItem(dialog.List()->currentItem());
    QCOMPARE(dialog.UpButton()->isEnabled(), last > 0);
    QCOMPARE(dialog.DownButton()->isEnabled(), last < 2);
    QCOMPARE(dialog.List()->currentItem()->text(0), QStringLiteral("Action%1").arg(order.at(last)));
}

void ActionOrderDialogTest::cancelKeepsCanceled()
{
    ActionOrderDialog dialog;
    dialog.Setup(3, 1);
    dialog.cmdDown();
    dialog.CancelButton()->click();
    // A move made before Cancel must not turn the dialog into an accepted one.
    QVERIFY(dialog.Canceled());
}

void ActionOrderDialogTest::arrowKeysMoveTheButtonStates()
{
    ActionOrderDialog dialog;
    QVERIFY(dialog.Setup(3, 1));
    dialog.show();
    // Key presses are sent to the focus widget, which exists once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.List()->setFocus();
    // Starting at the first of three actions, the keys reach the middle, the last and again the
    // first. Each pair holds the expected state of Up, then Down.
    const std::pair<Qt::Key, std::pair<bool, bool>> steps[] = {
        {Qt::Key_Down, {true, true}}, {Qt::Key_Down, {true, false}}, {Qt::Key_Home, {false, true}}};
    for (const auto &[key, states] : steps) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(dialog.UpButton()->isEnabled(), states.first);
        QCOMPARE(dialog.DownButton()->isEnabled(), states.second);
    }
}

QTEST_MAIN(ActionOrderDialogTest)
#include "ActionOrderDialogTest.moc"
