/*
 * Compares two small folder trees before each test and checks what can be done with the resulting
 * rows: marking, moving between differences, sorting, selecting and the context menu. The trees
 * are written once with fixed contents and times, so the tests can name rows by number. Marks are
 * set through MarkingCommands, menu actions, keys or double clicks, and are read back through
 * MarkingCommands, the status text and the cell colours. Two row counts are in use: grid rows
 * start at 1 and include the header rows, body rows start at 0 below them.
 */
#include "CompareRunner.h"
#include "GridView.h"
#include "MainWindow.h"
#include "MarkingCommands.h"
#include "MenuCommands.h"
#include "MessageBoxes.h"
#include "ResultGrid.h"
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPalette>
#include <QTableView>
#include <QTest>

namespace {

// All file times are offsets in days from this one moment, so the date order of the rows is the
// same on each run.
const QDateTime kBase(QDate(2024, 5, 1), QTime(10, 0, 0));

} // namespace

// The compared rows, in key order:
// 3 a.txt equal, 4 b.txt size differs, 5 c.txt left only, 6 e.txt right only, 7 ../sub/d.txt equal.
class MarkingCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void marksAndCount();
    void markedNameReadsUnderADarkPalette();
    void markCommandsUseSelectionOrActiveRow();
    void doubleClickTogglesOnlyInComparison();
    void copyItemsFollowMarks();
    void gotoDifference_data();
    void gotoDifference();
    void gotoDifferenceOnEmptyGrid();
    void headerClickSorts();
    void headerClickOnEmptyGridDoesNothing();
    void contextMenuSelectsRow();
    void shiftArrowSelects_data();
    void shiftArrowSelects();

private:
    QString path(const QString &name) const { return m_env.path(QStringLiteral("trees/") + name); }
    // Valid only between init and cleanup, since it reaches through m_window.
    MarkingCommands &marks() { return *m_window->Marking(); }
    // Takes a grid row, so the first compared file is at row 3 and the last at row 7.
    QString nameAt(int row) const { return m_window->Grid()->cellText(ResultRows::ColName, row); }
    int selectedRow() const;
    void clickCaption(int column);

    TestEnvironment m_env;
    std::unique_ptr<MainWindow> m_window;
};

void MarkingCommandsTest::initTestCase()
{
    writeFile(path(QStringLiteral("L/a.txt")), "same", kBase);
    writeFile(path(QStringLiteral("R/a.txt")), "same", kBase);
    // Both sides of b.txt get the same time, so only the size tells them apart: 19 bytes against
    // 5.
    writeFile(path(QStringLiteral("L/b.txt")), "left side is longer", kBase.addDays(-3));
    writeFile(path(QStringLiteral("R/b.txt")), "short", kBase.addDays(-3));
    writeFile(path(QStringLiteral("L/c.txt")), "left", kBase.addDays(-1));
    // With no left file this row has no left date, which gives headerClickSorts an empty value to
    // place.
    writeFile(path(QStringLiteral("R/e.txt")), "right", kBase);
    writeFile(path(QStringLiteral("L/sub/d.txt")), "deep", kBase.addDays(-2));
    writeFile(path(QStringLiteral("R/sub/d.txt")), "deep", kBase.addDays(-2));
}

void MarkingCommandsTest::init()
{
    clearStoredSettings();
    MessageBoxes::setObserver([](QMessageBox::Icon, const QString &, const QString &) { return false; });
    QVERIFY(startWindow(m_window));
    // The options have to be set before compareFolders runs, because row 7 comes from a subfolder.
    compareQuicklyWithSubfolders(*m_window);
    compareFolders(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Brings the enabled state of the actions in line with the new rows. Tests trigger actions
    // directly, and a disabled QAction ignores trigger().
    m_window->Commands()->UpdateMenuState();
    // Seven is two header rows plus five files. With the last name checked as well, a changed row
    // order fails here and not in a puzzling way inside a test.
    QCOMPARE(m_window->Grid()->MaxRows(), 7);
    QCOMPARE(nameAt(7), QStringLiteral("../sub/d.txt"));
}

void MarkingCommandsTest::cleanup()
{
    m_window.reset();
    MessageBoxes::setObserver({});
}

int MarkingCommandsTest::selectedRow() const
{
    int first = 0;
    int last = 0;
    // A block of several rows counts as no single row, so -1 stands for both an empty and a longer
    // selection.
    if (!m_window->GridWidget()->selectedRows(first, last) || first != last)
        return -1;
    // Turns a body row into a grid row: with two header rows, body row 0 becomes 0 + 2 + 1 = 3.
    return first + ResultGrid::HeaderRows + 1;
}

void MarkingCommandsTest::clickCaption(int column)
{
    QHeaderView *header = m_window->GridWidget()->headView()->horizontalHeader();
    // The middle of the caption keeps clear of the section edges, where a press would start a
    // resize. The position is relative to the viewport, which is also the widget that gets the
    // click.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void MarkingCommandsTest::marksAndCount()
{
    QVERIFY(!marks().AnyRowMarked());
    // Both ends of the range are included, so 4 to 6 marks three rows.
    marks().SetRowMark(true, 4, 6);
    QVERIFY(marks().IsRowMarked(5));
    QVERIFY(!marks().IsRowMarked(3));
    QCOMPARE(marks().CountMarkedRows(), 3);
    QCOMPARE(m_window->StatusText(), QStringLiteral("3 File(s) Marked"));
    // Body row 1 is grid row 4, the first of the marked rows.
    const QColor back = m_window->GridWidget()->bodyModel()->cellAt(1, ResultRows::ColName).back;
    QCOMPARE(back, QColor(255, 255, 0));
    // Marks never make a row a difference row, nor hide one.
    QVERIFY(!marks().IsDifferenceRow(3));
    QVERIFY(marks().IsDifferenceRow(4));

    marks().ToggleRowMark(5);
    QCOMPARE(m_window->StatusText(), QStringLiteral("2 File(s) Marked"));
    // The range also covers rows that carry no mark, and clearing those must do no harm to the
    // count. With the last mark gone the status text is emptied, not set to a count of zero.
    marks().SetRowMark(false, 3, 7);
    QVERIFY(!marks().AnyRowMarked());
    QCOMPARE(m_window->StatusText(), QString());
    // Marking again counts each row once; rows beyond the grid are left alone.
    marks().SetRowMark(true, 6, 40);
    marks().SetRowMark(true, 7);
    QCOMPARE(marks().CountMarkedRows(), 2);

    // Clearing the grid has to drop the marks with the rows, or they would turn up on the next
    // rows shown.
    m_window->Comparer()->ClearGrid();
    QVERIFY(!marks().AnyRowMarked());
}

void MarkingCommandsTest::markedNameReadsUnderADarkPalette()
{
    QPalette dark;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(30, 30, 30));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(235, 235, 235));
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    // Replaces the window that was built before the palette changed, and runs the compare again in
    // the new one.
    init(); // a window that starts under the dark palette
    QTableView *body = m_window->GridWidget()->bodyView();
    const QRect name = body->visualRect(body->model()->index(0, ResultRows::ColName));
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, name.center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    QVERIFY(marks().IsRowMarked(3));
    // The selection is cleared and the current cell moved to another row, so that neither
    // highlight nor focus frame covers the cell that is grabbed.
    body->clearSelection();
    body->setCurrentIndex(body->model()->index(2, ResultRows::ColOrdinal));

    const QImage shot = body->viewport()->grab(name).toImage();
    // Restored before the pixel checks, so that a failure there does not leave the dark palette to
    // the tests that follow.
    QApplication::setPalette(before);
    int darkest = 255;
    int yellow = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            darkest = std::min(darkest, qGray(pixel.rgb()));
            yellow += pixel == QColor(255, 255, 0);
        }
    // More than half of the cell has to be pure yellow, which leaves room for the text and its
    // smoothed edges.
    QVERIFY2(yellow > shot.width() * shot.height() / 2, "the marked name cell is not yellow");
    // Tells dark text from light: qGray gives 215 for the yellow and 235 for the palette's light
    // text, so a cell with light text would have no pixel near 80.
    QVERIFY2(darkest < 80, qPrintable(QStringLiteral("darkest text pixel %1").arg(darkest)));
}

void MarkingCommandsTest::markCommandsUseSelectionOrActiveRow()
{
    // Body rows 1 to 3 are grid rows 4 to 6.
    m_window->GridWidget()->selectRows(1, 3);
    m_window->MenuItem(QStringLiteral("mnuEdMark"))->trigger();
    QCOMPARE(marks().CountMarkedRows(), 3);
    QVERIFY(marks().IsRowMarked(4) && marks().IsRowMarked(6));
    m_window->MenuItem(QStringLiteral("mnuCtxUnmark"))->trigger();
    QVERIFY(!marks().AnyRowMarked());

    m_window->GridWidget()->bodyView()->clearSelection();
    // Body row 4 is grid row 7, and it alone may be marked now that the earlier block is no longer
    // selected.
    m_window->GridWidget()->setCurrentCell(4, 2);
    m_window->MenuItem(QStringLiteral("mnuCtxMark"))->trigger();
    QCOMPARE(marks().CountMarkedRows(), 1);
    QVERIFY(marks().IsRowMarked(7));

    // Nothing while busy.
    m_window->SetBusyFlag(true);
    m_window->MenuItem(QStringLiteral("mnuEdUnmark"))->trigger();
    m_window->SetBusyFlag(false);
    QVERIFY(marks().IsRowMarked(7));
}

void MarkingCommandsTest::doubleClickTogglesOnlyInComparison()
{
    QTableView *body = m_window->GridWidget()->bodyView();
    // The point is worked out once and used again for the side list below, where it falls on the
    // first body row too if that list has the same layout.
    const QPoint row3 = body->visualRect(body->model()->index(0, ResultRows::ColName)).center();
    const auto doubleClick = [body](const QPoint &at) {
        // A real double click starts with a plain click. If that click toggled the mark as well,
        // the two toggles would cancel out and the first check would fail.
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(body->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(qApp->doubleClickInterval() + 50); // the next click is not a double click
    };
    doubleClick(row3);
    QVERIFY(marks().IsRowMarked(3));
    doubleClick(row3);
    QVERIFY(!marks().IsRowMarked(3));

    m_window->Comparer()->ShowSideList(MainWindow::sLeft);
    QVERIFY(!m_window->CompareShown());
    doubleClick(row3);
    QVERIFY(!marks().AnyRowMarked());
}

void MarkingCommandsTest::copyItemsFollowMarks()
{
    auto enabled = [this](const char *name) {
        return m_window->MenuItem(QString::fromLatin1(name))->isEnabled();
    };
    m_window->Commands()->UpdateMenuState();
    QVERIFY(!enabled("mnuCtxCpyLft") && !enabled("mnuActCpyRgt") && !enabled("mnuCtxCpyFiles"));
    QVERIFY(enabled("mnuCtxMark") && enabled("mnuEdUnmark"));
    // c.txt exists on the left only, yet the copy items checked below are all enabled: having a
    // mark is enough, whichever side holds the file.
    marks().SetRowMark(true, 5);
    m_window->Commands()->UpdateMenuState();
    QVERIFY(enabled("mnuCtxCpyLft") && enabled("mnuActCpyRgt") && enabled("mnuActCpyFiles"));
}

void MarkingCommandsTest::gotoDifference_data()
{
    QTest::addColumn<int>("active"); // 0: no active row
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("selected"); // -1: the selection stays as it was
    QTest::addColumn<QString>("status");
    const QString none;
    const QString noNext = QStringLiteral("No 'Next Difference' to move to");
    const QString noPrevious = QStringLiteral("No 'Previous Difference' to move to");
    // Row 3 is equal, so the search from the top passes it and stops at 4.
    QTest::newRow("next from the header") << 0 << "mnuEdDown" << 4 << none;
    QTest::newRow("next from a difference") << 4 << "Down" << 5 << none;
    // Only row 7 is left below row 6, and it is equal. The search does not wrap round to row 4.
    QTest::newRow("next after the last difference") << 6 << "mnuEdDown" << -1 << noNext;
    QTest::newRow("previous skips equal rows") << 7 << "mnuEdUp" << 6 << none;
    QTest::newRow("previous from the first data row") << 3 << "Up" << -1 << noPrevious;
    // Row 3 is the only row above row 4 and it is equal, so there is nothing to move to.
    QTest::newRow("previous before the first difference") << 4 << "mnuEdUp" << -1 << noPrevious;
}

void MarkingCommandsTest::gotoDifference()
{
    QFETCH(int, active);
    QFETCH(QString, item);
    QFETCH(int, selected);
    QFETCH(QString, status);
    // Row 0 means that no row is selected beforehand, so the search starts above the first data
    // row.
    if (active)
        marks().SelectRows(active);
    // Names that begin with mnu are looked up among the menu items and the others among the tool
    // items, so both ways into the search are covered.
    QAction *action = item.startsWith(QLatin1String("mnu")) ? m_window->MenuItem(item) : m_window->ToolItem(item);
    action->trigger();
    QCOMPARE(m_window->StatusText(), status);
    // When nothing is found the starting row has to stay selected: from 6 the expected row is 6,
    // not -1.
    QCOMPARE(selectedRow(), selected == -1 ? (active ? active : -1) : selected);
    if (selected != -1) {
        // The row found is the active row: the next search goes on from it.
        QCOMPARE(m_window->GridWidget()->currentRow() + ResultGrid::HeaderRows + 1, selected);
    }
}

void MarkingCommandsTest::gotoDifferenceOnEmptyGrid()
{
    m_window->Comparer()->ClearGrid();
    marks().GotoDifference(1);
    // An empty grid has a message of its own, distinct from the one for a search that runs out of
    // rows.
    QCOMPARE(m_window->StatusText(), QStringLiteral("No difference to find"));
}

void MarkingCommandsTest::headerClickSorts()
{
    marks().SetRowMark(true, 5); // c.txt
    // The first click on a caption sorts upwards and a second click on the same caption turns the
    // order round.
    clickCaption(ResultRows::ColLeftDate);
    QCOMPARE(m_window->StatusText(), QStringLiteral("Ascending Sort"));
    // Empty left dates first (e.txt), then b (-3 days), d (-2), c (-1), a.
    const QStringList ascending = {"e.txt", "b.txt", "../sub/d.txt", "c.txt", "a.txt"};
    for (int i = 0; i < ascending.size(); ++i)
        QCOMPARE(nameAt(3 + i), ascending[i]);
    QVERIFY(marks().IsRowMarked(6)); // the mark moved with c.txt
    QVERIFY(!marks().IsRowMarked(5));

    clickCaption(ResultRows::ColLeftDate);
    QCOMPARE(m_window->StatusText(), QStringLiteral("Descending Sort"));
    QCOMPARE(nameAt(3), QStringLiteral("a.txt"));
    QCOMPARE(nameAt(7), QStringLiteral("e.txt"));

    // The path column sorts on its text; the ordinal column restores the written order.
    clickCaption(ResultRows::ColName);
    // The full stop sorts before the letters, which puts ../sub/d.txt above a.txt.
    QCOMPARE(nameAt(3), QStringLiteral("../sub/d.txt"));
    clickCaption(ResultRows::ColOrdinal);
    QCOMPARE(nameAt(3), QStringLiteral("a.txt"));
    QCOMPARE(nameAt(7), QStringLiteral("../sub/d.txt"));
    QVERIFY(marks().IsRowMarked(5));
    // Differences are found in the order shown.
    clickCaption(ResultRows::ColOrdinal);
    // After the second ordinal click the order is d, e, c, b, a. From the equal d.txt in row 3 the
    // next difference is e.txt in row 4; in the written order it would have been b.txt.
    marks().SelectRows(3);
    marks().GotoDifference(1);
    QCOMPARE(nameAt(selectedRow()), QStringLiteral("e.txt"));
}

void MarkingCommandsTest::headerClickOnEmptyGridDoesNothing()
{
    m_window->Comparer()->ClearGrid();
    // A known text goes in first, because a sort would replace it with its own message.
    m_window->SetStatus(QStringLiteral("before"));
    clickCaption(ResultRows::ColLeftSize);
    QCOMPARE(m_window->StatusText(), QStringLiteral("before"));
}

void MarkingCommandsTest::contextMenuSelectsRow()
{
    QTableView *body = m_window->GridWidget()->bodyView();
    // Gives the point in viewport coordinates of the body, for a body row and not a grid row.
    auto rowCentre = [body](int bodyRow) { return body->visualRect(body->model()->index(bodyRow, 2)).center(); };
    marks().ShowContextMenu(rowCentre(1));
    QCOMPARE(selectedRow(), 4);
    // The menu is open after ShowContextMenu has returned, so the call does not wait for a choice.
    // The test has to hide it itself before going on.
    QVERIFY(m_window->ContextMenu()->isVisible());
    QVERIFY(m_window->MenuItem(QStringLiteral("mnuCtxComp"))->isEnabled());
    m_window->ContextMenu()->hide();

    // A block of rows stays selected; the items that act on one row are disabled.
    m_window->GridWidget()->selectRows(0, 2);
    // The point lies on body row 3, just outside the selected block of 0 to 2, and even so the
    // block is kept.
    marks().ShowContextMenu(rowCentre(3));
    int first = 0;
    int last = 0;
    QVERIFY(m_window->GridWidget()->selectedRows(first, last));
    QCOMPARE(first, 0);
    QCOMPARE(last, 2);
    QVERIFY(!m_window->MenuItem(QStringLiteral("mnuCtxComp"))->isEnabled());
    m_window->ContextMenu()->hide();
}

void MarkingCommandsTest::shiftArrowSelects_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("down") << int(Qt::Key_Down) << 5 << 6;
    QTest::newRow("up") << int(Qt::Key_Up) << 4 << 5;
    // Moving sideways stays in the same row, so the selection is that one row, 5 to 5.
    QTest::newRow("right") << int(Qt::Key_Right) << 5 << 5;
}

void MarkingCommandsTest::shiftArrowSelects()
{
    QFETCH(int, key);
    QFETCH(int, first);
    QFETCH(int, last);
    QTableView *body = m_window->GridWidget()->bodyView();
    body->clearSelection();
    // Body row 2 is grid row 5, the anchor for all three cases: Down gives 5 to 6 and Up gives 4
    // to 5.
    m_window->GridWidget()->setCurrentCell(2, 2);
    QTest::keyClick(body, Qt::Key(key), Qt::ShiftModifier);
    int top = 0;
    int bottom = 0;
    QVERIFY(m_window->GridWidget()->selectedRows(top, bottom));
    QCOMPARE(top + ResultGrid::HeaderRows + 1, first);
    QCOMPARE(bottom + ResultGrid::HeaderRows + 1, last);
}

QTEST_MAIN(MarkingCommandsTest)
#include "MarkingCommandsTest.moc"
