/*
 * Starts a real main window for each test and drives it with simulated keys and clicks, then
 * checks the grid, the status text or the launches that result. The folder trees are written once
 * and shared, while the window and the stored settings start afresh each time. Tests show the
 * window first, since focus and shortcuts need an active window, and those that need a finished
 * comparison then go through compareByGo. Keys go to whatever focused() returns at that moment, so
 * an open popup gets them as it would from a user. A failed check inside a helper leaves only that
 * helper, so callers of compareByGo ask QTest::currentTestFailed before going on.
 */
#include "GridView.h"
#include "LaunchCommands.h"
#include "MenuCommands.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "PathBar.h"
#include "RegInfo.h"
#include "ResultGrid.h"
#include "ResultRows.h"
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QTest>

// The compare window driven from the keyboard: typed paths, Enter, shortcuts.
class CompareWindowKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typedPathKeepsItsCase();
    void typedPrefixOfAHistoryEntryIsWhatRuns();
    void enterRunsTheCompare_data();
    void enterRunsTheCompare();
    void markShortcutsWorkAfterGo();
    void ctrlCCopiesTheSelectedRows();
    void fileListOfALoadedSideEndsItsStatus();
    void feedbackWithoutAnAddressSaysSo();
    void saveSnapshotDialogProposesThePattern_data();
    void saveSnapshotDialogProposesThePattern();

private:
    QString path(const QString &name) const { return m_env.path(QStringLiteral("trees/") + name); }
    // Where a key goes: an open popup takes it before the focused widget.
    QWidget *focused() const
    {
        return QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
    }
    void showWindow();
    void typeInto(QComboBox *box, const QString &text);
    // A click outside an open popup closes it.
    void clickAwayFromPopup();
    void compareByGo();
    // Opens a menu of the menu bar by its Alt key and picks entries by their keys.
    void chooseFromMenu(Qt::Key menu, const QList<Qt::Key> &entries);

    TestEnvironment m_env;
    std::unique_ptr<MainWindow> m_window;
};

void CompareWindowKeysTest::initTestCase()
{
    // L and R hold three different names between them: a.txt on both sides, b.txt on the left only
    // and c.txt on the right only. A compare therefore gives three data rows, the count
    // enterRunsTheCompare expects.
    writeFile(path(QStringLiteral("L/a.txt")), "same");
    writeFile(path(QStringLiteral("R/a.txt")), "same");
    writeFile(path(QStringLiteral("L/b.txt")), "left");
    writeFile(path(QStringLiteral("R/c.txt")), "right");
    // Two folders whose names differ only in case, with a different file in each, for the test
    // that typed case survives.
    writeFile(path(QStringLiteral("data2/lower.txt")), "x");
    writeFile(path(QStringLiteral("Data2/upper.txt")), "y");
}

void CompareWindowKeysTest::init()
{
    // Qt Test calls init before each test function and again before each data row. The settings
    // are cleared before the window starts, so it cannot pick up values stored by an earlier run.
    clearStoredSettings();
    MessageBoxes::setObserver([](QMessageBox::Icon, const QString &, const QString &) { return false; });
    QVERIFY(startWindow(m_window));
    m_window->SetEventInterval(0);
}

void CompareWindowKeysTest::cleanup()
{
    // The window goes first, so a message raised while it is torn down still reaches the observer.
    m_window.reset();
    MessageBoxes::setObserver({});
}

void CompareWindowKeysTest::showWindow()
{
    m_window->show();
    // Waits for activation, not just for the window to appear, because hasFocus is false in an
    // inactive window.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void CompareWindowKeysTest::typeInto(QComboBox *box, const QString &text)
{
    // A completer popup left open by the other box would still be what focused() returns, and the
    // text would go there.
    clickAwayFromPopup();
    box->setFocus();
    QVERIFY(box->hasFocus());
    box->clearEditText();
    // focused() is evaluated once, before the first character, so the whole text goes to the same
    // widget even when a completer pops up halfway.
    QTest::keyClicks(focused(), text);
}

void CompareWindowKeysTest::clickAwayFromPopup()
{
    QWidget *popup = QApplication::activePopupWidget();
    if (!popup)
        return;
    popup->close();
    // The offscreen platform leaves a closed popup the active window.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

}

void CompareWindowKeysTest::compareByGo()
{
    typeInto(m_window->PathBox(MainWindow::sLeft), path(QStringLiteral("L")));
    typeInto(m_window->PathBox(MainWindow::sRight), path(QStringLiteral("R")));
    // Typing may have left the completer of the right box open, and a popup would come between the
    // click and the button.
    clickAwayFromPopup();
    QTest::mouseClick(m_window->InputFrame()->goButton(), Qt::LeftButton);
    QCOMPARE(m_window->GridModeValue(), int(MainWindow::GridCompared));
    // Focus is given to the grid as a whole but has to arrive at its body view, where the callers'
    // next keys are sent.
    m_window->GridWidget()->setFocus();
    QVERIFY(m_window->GridWidget()->bodyView()->hasFocus());
}

void CompareWindowKeysTest::typedPathKeepsItsCase()
{
    showWindow();
    QComboBox *box = m_window->PathBox(MainWindow::sLeft);
    // This entry differs from the typed text only in case, so a completer that ignores case could
    // put data2 in place of Data2.
    box->addItem(path(QStringLiteral("data2")));
    const QString typed = path(QStringLiteral("Data2"));
    typeInto(box, typed);
    QCOMPARE(box->currentText(), typed);
    // Leaving the box is a second moment at which the text could be swapped, so it is checked
    // again after Tab.
    QTest::keyClick(focused(), Qt::Key_Tab);
    QVERIFY(!box->hasFocus());
    QCOMPARE(m_window->PathText(MainWindow::sLeft), typed);
}

void CompareWindowKeysTest::typedPrefixOfAHistoryEntryIsWhatRuns()
{
    showWindow();
    QComboBox *box = m_window->PathBox(MainWindow::sLeft);
    // L is a prefix of L.snp, so the completer has an entry to offer although the typed text is
    // already a full path.
    box->addItem(path(QStringLiteral("L.snp")));
    setPaths(*m_window, QString(), path(QStringLiteral("R")));
    const QString typed = path(QStringLiteral("L"));
    typeInto(box, typed);
    QCOMPARE(box->currentText(), typed);
    QVERIFY(box->completer()->popup()->isVisible()); // offered, not written
    // One Return has to do two jobs while the popup is open: close it and run the compare. A count
    // of 1 shows that the key is neither swallowed by the popup nor reported twice.
    QSignalSpy enters(m_window->InputFrame(), &PathBar::enterPressed);
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(enters.count(), 1);
    QCOMPARE(m_window->PathText(MainWindow::sLeft), typed);
    QCOMPARE(m_window->GridModeValue(), int(MainWindow::GridCompared));
    QCOMPARE(m_window->SideCollection(MainWindow::sLeft)->Root(), typed);
    QVERIFY(!box->completer()->popup()->isVisible());
}

void CompareWindowKeysTest::enterRunsTheCompare_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("left path") << "left";
    QTest::newRow("right path") << "right";
    QTest::newRow("filter") << "filter";
    QTest::newRow("include subfolders") << "incSub";
    QTest::newRow("levels") << "levels";
}

void CompareWindowKeysTest::enterRunsTheCompare()
{
    QFETCH(QString, box);
    showWindow();
    PathBar *bar = m_window->InputFrame();
    bar->incSubBox()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand for the slots connected to it.
    emit bar->incSubBox()->activated(1);
    setPaths(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    const QHash<QString, QComboBox *> boxes = {{QStringLiteral("left"), bar->pathBox(0)},
                                               {QStringLiteral("right"), bar->pathBox(1)},
                                               {QStringLiteral("filter"), bar->filterBox()},
                                               {QStringLiteral("incSub"), bar->incSubBox()},
                                               {QStringLiteral("levels"), bar->levelsBox()}};
    boxes.value(box)->setFocus();
    // A disabled combo box takes no focus, so this also shows that the box under test is enabled.
    QVERIFY(boxes.value(box)->hasFocus());
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(m_window->GridModeValue(), int(MainWindow::GridCompared));
    QCOMPARE(m_window->Grid()->MaxRows(), ResultGrid::HeaderRows + 3);
}

void CompareWindowKeysTest::markShortcutsWorkAfterGo()
{
    showWindow();
    // The second round compares again in the same window, over a grid that already holds rows, to
    // catch shortcuts that work only after the first compare.
    for (int round = 0; round < 2; ++round) {
        compareByGo();
        if (QTest::currentTestFailed())
            return;
        // Ctrl+Home goes to the first cell and Shift+Down extends the selection by one row, so
        // Ctrl+M has two rows to mark and Ctrl+U the same two to clear.
        QTest::keyClick(focused(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(focused(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(focused(), Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(m_window->Grid()->rows().markedCount(), 2);
        QTest::keyClick(focused(), Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(m_window->Grid()->rows().markedCount(), 0);
    }
}

void CompareWindowKeysTest::ctrlCCopiesTheSelectedRows()
{
    showWindow();
    compareByGo();
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(focused(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(focused(), Qt::Key_Down, Qt::ShiftModifier);
    // Emptied first, so text copied earlier cannot make the test pass.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(focused(), Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    // Two rows give two lines only if no newline follows the last one: a trailing newline would
    // make split return a third, empty string.
    QCOMPARE(lines.size(), 2);
    for (const QString &line : lines)
        QVERIFY2(line.count(u'\t') >= 4, qPrintable(line));
}

void CompareWindowKeysTest::chooseFromMenu(Qt::Key menu, const QList<Qt::Key> &entries)
{
    QTest::keyClick(focused(), menu, Qt::AltModifier);
    for (Qt::Key key : entries) {
        // The popup is looked up again for each key, because an entry that opens a submenu makes
        // that submenu the receiver of the next key.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), key);
    }
}

void CompareWindowKeysTest::fileListOfALoadedSideEndsItsStatus()
{
    showWindow();
    QList<QStringList> started;
    // Stands in for a real launch: it notes the program and its arguments as one list and returns
    // true, so the command carries on as after a successful start.
    m_window->Launchers()->setStarter([&started](const QString &program, const QStringList &arguments, QString &) {
        started << (QStringList{program} + arguments);
        return true;
    });
    compareByGo();
    if (QTest::currentTestFailed())
        return;
    chooseFromMenu(Qt::Key_A, {Qt::Key_F, Qt::Key_F}); // Action, Create File List, Full Path
    QCOMPARE(started.size(), 1);
    QCOMPARE(m_window->StatusText(), QStringLiteral("Process Complete"));
}

void CompareWindowKeysTest::feedbackWithoutAnAddressSaysSo()
{
    showWindow();
    QStringList messages;
    recordMessages(messages);
    QList<QStringList> started;
    m_window->Commands()->setStarter([&started](const QString &program, const QStringList &arguments) {
        started << (QStringList{program} + arguments);
        return true;
    });
    m_window->GridWidget()->setFocus();
    chooseFromMenu(Qt::Key_H, {Qt::Key_S}); // Help, Send Feedback
    // The command has to stop at a single message and never reach the starter.
    QVERIFY(started.isEmpty());
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("FeedbackAddress")), qPrintable(messages.first()));
}

void CompareWindowKeysTest::saveSnapshotDialogProposesThePattern_data()
{
    QTest::addColumn<QString>("last"); // the last snapshot location
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    const QString left = path(QStringLiteral("L"));
    QTest::newRow("none") << "" << "/" << "*.snp";
    QTest::newRow("a folder") << left << left << "*.snp";
    // A snapshot path is split, so L/day.snp proposes the folder L and the name day.snp, while a
    // plain folder is kept whole and gets the pattern as the name.
    QTest::newRow("a snapshot") << left + QStringLiteral("/day.snp") << left << "day.snp";
}

void CompareWindowKeysTest::saveSnapshotDialogProposesThePattern()
{
    QFETCH(QString, last);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    showWindow();
    m_window->Settings()->SetLastSnpLoc(last);
    setPaths(*m_window, path(QStringLiteral("L")), QString());
    m_window->GridWidget()->setFocus();
    QString shownFolder;
    QString shownName;
    bool enterKeptItOpen = false;
    // Queued before the menu is chosen, so it can run while a modal dialog holds up
    // chooseFromMenu. It waits for the dialog itself, as it may fire before the dialog is up.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // This is the object name of the name field in Qt's own file dialog; a native platform
        // dialog has no such child.
        auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The values are copied out because the dialog is rejected below. They are compared in the
        // test function, where a failure ends the test and not just this lambda.
        shownFolder = dialog->directory().absolutePath();
        shownName = nameBox->text();
        if (name.contains(u'*')) {
            // Enter on the pattern lists the files it matches; it names no file.
            QTest::keyClick(nameBox, Qt::Key_Return);
            enterKeptItOpen = dialog->isVisible();
        }
        dialog->reject();
    });
    chooseFromMenu(Qt::Key_L, {Qt::Key_V}); // Left Side, Save Snapshot
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(shownFolder, folder);
    QCOMPARE(shownName, name);
    // Enter is pressed only when the name is a pattern, so the flag has to stay false for day.snp.
    QCOMPARE(enterKeptItOpen, name.contains(u'*'));
    // A rejected dialog must leave the stored location as it was.
    QCOMPARE(m_window->Settings()->LastSnpLoc(), last);
}

QTEST_MAIN(CompareWindowKeysTest)
#include "CompareWindowKeysTest.moc"
