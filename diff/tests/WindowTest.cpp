/*
 * Drives the main window, its two grids, the find dialog and the progress window with simulated
 * input, and checks what they show. Most window tests go through open(), which writes two files,
 * starts a window over them and diverts its message boxes into m_messages, where a test can count
 * and read them. Functions ending in _data supply the rows for the test of the same name. The
 * long-file tests take their steps and expected lines as functions of the number of rows in view,
 * which is known only once a window is shown, and checkShown() then compares both grids with the
 * expected line.
 */
#include "CommandLine.h"
#include "DiffGridSource.h"
#include "DVError.h"
#include "ExitCode.h"
#include "FindDialog.h"
#include "GridView.h"
#include "MainWindow.h"
#include "TestFolder.h"
#include "SplashWindow.h"
#include "UiHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScreen>
#include <QSplitter>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace DV::Diff;

namespace {

// One message box as the window asked for it, kept in the order of asking so that a test can tell
// a question from the notice that follows it.
struct Message {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// What a person does in a grid, given how many rows it shows; and a line expected then.
using Steps = std::function<void(QTableView *view, int rows)>;
using Expected = std::function<int(int rows)>;

} // namespace

// Lets the closures travel through the test table, whose cells are QVariants. The macro
// specialises a Qt template, so it must stand at global scope, outside the unnamed namespace, and
// before the first addColumn or QFETCH with the type.
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Expected)

class WindowTest : public QObject {
    Q_OBJECT

private:
    // A started window over two files; message boxes are recorded and answered Yes.
    std::unique_ptr<MainWindow> open(const QByteArray &left, const QByteArray &right)
    {
        auto window = std::make_unique<MainWindow>();
        // Must come before start(), which can already raise a message box; a real one would wait
        // for a click and hang the test.
        recordMessages(*window);
        const std::optional<int> code =
            window->start({"/1:" + m_files.write("l.txt", left), "/2:" + m_files.write("r.txt", right)});
        // A code means that the program would end here without showing a window, so there is
        // nothing to hand to the test.
        if (code)
            return nullptr;
        window->show();
        // The tests of horizontal scrolling need a window too narrow for both columns, and the
        // long-file tests need more than 5 and fewer than 100 rows in it.
        window->resize(800, 400);
        if (!QTest::qWaitForWindowActive(window.get()))
            return nullptr;
        return window;
    }

    // Clears the list as well, so counts start at zero for the window opened last. All windows of
    // a test write to the same list.
    void recordMessages(MainWindow &window)
    {
        m_messages.clear();
        window.setMessageBox([this](QMessageBox::Icon icon, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons) {
            // The box is recorded before it is answered, so the count includes it: boxes one to
            // five get m_answer and the sixth gets No, which lets a runaway search end and the
            // test fail on its count.
            m_messages.push_back({icon, title, text});
            // More questions than a search can need means it asks for ever.
            return m_messages.size() > 5 ? QMessageBox::No : m_answer;
        });
    }

    static int row(const MainWindow &w, int side) { return w.grid(side)->currentRow(); }

    // Finds a command by its exact text, mnemonic ampersand and dots included, and runs the first
    // match. QFAIL returns from this helper only: the test is marked as failed, but its caller
    // carries on.
    static void trigger(MainWindow &w, const QString &menuText)
    {
        for (QAction *action : w.findChildren<QAction *>()) {
            if (action->text() == menuText) {
                action->trigger();
                return;
            }
        }
        QFAIL("no such command");
    }

    // Opens the dialog through the menu and fills it in, but does not search; the test calls
    // FindNext() for that. The buttons are picked by their order among the dialog's children:
    // radio button 0 is left and 1 is right, check box 0 is match case and 1 is whole word.
    FindDialog *find(MainWindow &w, const QString &text, int side, bool matchCase = false, bool wholeWord = false)
    {
        trigger(w, "&Find...");
        FindDialog *dialog = w.findDialog();
        dialog->findBox()->setCurrentText(text);
        dialog->findChildren<QRadioButton *>()[side]->click();
        const auto boxes = dialog->findChildren<QCheckBox *>();
        // A click toggles, so a box is clicked only if its state differs from the one wanted. A
        // second find() in the same window may meet boxes still set by the first.
        if (boxes[0]->isChecked() != matchCase)
            boxes[0]->click();
        if (boxes[1]->isChecked() != wholeWord)
            boxes[1]->click();
        return dialog;
    }

    static QString selectedText(MainWindow &w, int side) { return SelectedCellText(w.grid(side)); }

    // One folder serves the whole run, and open() uses the same two names each time, so every new
    // window overwrites the files of the one before.
    TestFolder m_files;
    std::vector<Message> m_messages;
    // Yes lets a search that has reached the end go on from the start.
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;

private slots:
    // A row fills either the left path or the error, and the other stays empty. An empty error
    // means that parsing must succeed.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("error");
        const QString a = m_files.write("a.txt", "a\n"), b = m_files.write("b.txt", "b\n");
        QDir().mkdir(m_files.path("folder"));
        const QString folder = m_files.path("folder");
        QTest::newRow("in order") << QStringList{"/1:" + a, "/2:" + b} << a << QString();
        QTest::newRow("right marker first") << QStringList{"/2:" + b, "/1:" + a} << a << QString();
        QTest::newRow("only left") << QStringList{"/1:" + a} << QString()
                                   << "Left and Right side file location must be specified.";
        QTest::newRow("missing right") << QStringList{"/1:" + a, "/2:" + b + "x"} << QString()
                                       << "Right side file location does not exist.";
        // Both paths are wrong here, and the error must name the left one, whichever check would
        // fail later.
        QTest::newRow("both missing, left first") << QStringList{"/1:" + a + "x", "/2:" + b + "x"} << QString()
                                                  << "Left side file location does not exist.";
        // Quotation marks are not stripped: they stay part of the name, and no file of that name
        // exists.
        QTest::newRow("quoted path") << QStringList{"/1:\"" + a + "\"", "/2:" + b} << QString()
                                     << "Left side file location does not exist.";
        // Blanks are trimmed from both ends of a path, but the tab in the next row is kept and
        // makes the name a different one.
        QTest::newRow("blanks around paths") << QStringList{"/1:  " + a + " ", "/2: " + b} << a << QString();
        QTest::newRow("tab is part of the path") << QStringList{"/1:" + a + "\t", "/2:" + b} << QString()
                                                 << "Left side file location does not exist.";
        QTest::newRow("folder is not a file") << QStringList{"/1:" + a, "/2:" + folder} << QString()
                                              << "Right side file location does not exist.";
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, left);
        QFETCH(QString, error);
        try {
            const CommandLine parsed = CommandLine::parse(arguments);
            // Reached when parse() did not throw, so a row that expects an error fails here
            // instead of passing unnoticed.
            QVERIFY(error.isEmpty());
            QCOMPARE(parsed.left, left);
        } catch (const DV::Error &e) {
            QCOMPARE(e.description(), error);
            QCOMPARE(e.source(), QStringLiteral("ParseCmdLine"));
        }
    }

    void startEndsEarly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString text = m_files.write("t.txt", "a\n");
        // The zero byte makes the file count as binary. The length is given because a QByteArray
        // built from a plain C string would stop at that byte and hold just the x.
        const QString bin1 = m_files.write("b1", QByteArray("x\0y", 3));
        const QString bin2 = m_files.write("b2", QByteArray("x\0z", 3));
        // An empty command line ends with the error code but shows no message box, unlike a wrong
        // path.
        QTest::newRow("empty command line") << QStringList{} << int(ExitError) << QString();
        QTest::newRow("missing file") << QStringList{"/1:" + text, "/2:" + text + "x"} << int(ExitError)
                                      << "Error while processing compare.\nRight side file location does not exist.";
        QTest::newRow("binary differ") << QStringList{"/1:" + bin1, "/2:" + bin2} << int(ExitDifferent)
                                       << "Binary Files Differ!";
        QTest::newRow("binary identical") << QStringList{"/1:" + bin1, "/2:" + bin1} << int(ExitIdentical)
                                          << "Binary Files are Identical!";
    }

    // start() must return the exit code itself, raise exactly one box, or none where the row has
    // no message, and leave the window hidden.
    void startEndsEarly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        MainWindow w;
        recordMessages(w);
        QCOMPARE(w.start(arguments), std::optional<int>(exitCode));
        QCOMPARE(int(m_messages.size()), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(m_messages[0].text, message);
        QVERIFY(!w.isVisible());
    }

    void resultAndExitCode()
    {
        auto same = open("a\nb\n", "a\nb\n");
        QCOMPARE(same->statusText(), QStringLiteral("Compare Results = Files are identical!!!"));
        QCOMPARE(same->resultExitCode(), int(ExitIdentical));
        // A difference in letter case alone makes the files different, though its row is still
        // paired with the other side.
        auto caseOnly = open("a\nb\n", "a\nB\n");
        QCOMPARE(caseOnly->statusText(), QStringLiteral("Compare Results = File differences exist!!!"));
        QCOMPARE(caseOnly->resultExitCode(), int(ExitDifferent));
        // A line of nothing but blanks equals an empty line, so this pair counts as identical.
        auto blanks = open("a\n  \n", "a\n\n");
        QCOMPARE(blanks->resultExitCode(), int(ExitIdentical));
    }

    void navigationByBlock()
    {
        // Rows: equal, changed x3, equal, changed, equal.
        auto w = open("a\nb\nc\nd\ne\nf\ng\n", "a\nB\nC\nD\ne\nF\ng\n");
        QVERIFY(w);
        // Going forward from row 0, a block of several rows is visited at its first row and then
        // at its last: 1, then 3. The single changed row 5 is one stop, and row 6 is the end of
        // the file. The way back has the same stops in reverse. The empty status after "At End Of
        // File!" shows that a successful move clears the message.
        const struct {
            bool forward;
            int row;
            const char *status;
        } steps[] = {
            {true, 1, ""}, {true, 3, ""}, {true, 5, ""}, {true, 6, "At End Of File!"},
            {false, 5, ""}, {false, 3, ""}, {false, 1, ""}, {false, 0, "At Beginning Of File!"},
        };
        for (const auto &step : steps) {
            w->MoveToDifference(step.forward);
            QCOMPARE(row(*w, 0), step.row);
            QCOMPARE(row(*w, 1), step.row);
            QCOMPARE(w->statusText(), QString::fromLatin1(step.status));
        }
    }

    void navigationByRowWithShift()
    {
        auto w = open("a\nb\nc\nd\ne\n", "a\nB\nC\nD\ne\n");
        QVERIFY(w);
        // A press without a release keeps Shift down through the three moves, so they stop at each
        // changed row, 1, 2 and 3, instead of jumping from 1 to 3. The release has to come before
        // the backward move, which is meant to go by block again.
        QTest::keyPress(w.get(), Qt::Key_Shift, Qt::ShiftModifier);
        for (const int expected : {1, 2, 3}) {
            w->MoveToDifference(true);
            QCOMPARE(row(*w, 0), expected);
        }
        QTest::keyRelease(w.get(), Qt::Key_Shift);
        w->MoveToDifference(false);
        QCOMPARE(row(*w, 0), 1);   // without Shift: to the block's first row
    }

    void navigationWithoutDifferencesOrRows()
    {
        auto same = open("a\nb\nc\n", "a\nb\nc\n");
        // With nothing to find, the move still goes to the last row, index 2 of three lines. Two
        // empty files have no row to go to and give a different message.
        same->MoveToDifference(true);
        QCOMPARE(row(*same, 0), 2);
        QCOMPARE(same->statusText(), QStringLiteral("At End Of File!"));
        auto empty = open("", "");
        empty->MoveToDifference(true);
        QCOMPARE(empty->statusText(), QStringLiteral("No Dorvanel File Compare Data to find"));
    }

    void gridsMoveTogether()
    {
        QByteArray text;
        for (int i = 0; i < 500; ++i)
            text += "line " + QByteArray::number(i) + "\n";
        auto w = open(text, text);
        QScrollBar *left = w->grid(0)->bodyView()->verticalScrollBar();
        QScrollBar *right = w->grid(1)->bodyView()->verticalScrollBar();
        // Makes sure that 500 lines leave room to scroll to 100; a smaller maximum would cut the
        // value set below.
        QVERIFY(left->maximum() > 100);
        left->setValue(100);
        QCOMPARE(right->value(), 100);
        // The second move starts from the other grid, so the link is checked in both directions.
        // The current row follows too, as the call on the right grid below shows.
        right->setValue(40);
        QCOMPARE(left->value(), 40);
        w->grid(1)->setCurrentCell(7, 1);
        QCOMPARE(row(*w, 0), 7);
    }

    void rowColours()
    {
        // Rows: equal, case-only change, changed, left only.
        auto w = open("eq\nCase\nL1\nL2\n", "eq\ncase\nR1\n");
        const auto colour = [&](int side, int row, int role) {
            // Column 1 holds the text and column 0 the line number. Where the model gives no
            // brush, the conversion yields a default QBrush, whose colour is the one kept in
            // "none" below.
            return w->grid(side)->bodyModel()->data(w->grid(side)->bodyModel()->index(row, 1), role).value<QBrush>().color();
        };
        const QColor none = QBrush().color();
        const QColor filler = w->palette().color(QPalette::Button);
        QCOMPARE(colour(0, 0, Qt::ForegroundRole), none);
        QCOMPARE(colour(1, 0, Qt::ForegroundRole), none);
        for (const int row : {1, 2}) {
            QCOMPARE(colour(0, row, Qt::ForegroundRole), DiffGridSource::Changed);
            QCOMPARE(colour(1, row, Qt::ForegroundRole), DiffGridSource::Changed);
        }
        // Line L2 has no partner: it has its own colour on the left, while the right side shows a
        // filler cell in the button colour of the palette.
        QCOMPARE(colour(0, 3, Qt::ForegroundRole), DiffGridSource::OnlyHere);
        QCOMPARE(colour(1, 3, Qt::BackgroundRole), filler);
        const DV::GridModel *right = w->grid(1)->bodyModel();
        // A filler row has a blank in place of a line number. Row index 2 shows "3", as line
        // numbers count from 1.
        QCOMPARE(right->data(right->index(3, 0), Qt::DisplayRole).toString(), QStringLiteral(" "));
        QCOMPARE(right->data(right->index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("3"));
    }

    void textCellsCannotBeChanged()
    {
        auto w = open("keep\n", "keep\n");
        DV::GridModel *model = w->grid(0)->bodyModel();
        // The model must refuse the edit and keep its text. Column 2 exists in the grid but stays
        // hidden.
        QVERIFY(!model->setData(model->index(0, 1), "typed", Qt::EditRole));
        QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("keep"));
        QVERIFY(w->grid(0)->isColumnHidden(2));
    }

    void findSequence()
    {
        auto w = open("abc\nABC x Abc\nzzz\nabc abc\n", "none\n");
        find(*w, "abc", 0);
        // The second number is the total of questions asked so far. Rows 1 and 3 hold two matches
        // each, so the row stays while the selection moves on. The sixth search runs past the last
        // match, asks once, is answered Yes and starts again at row 0.
        const struct {
            int row;
            int questions;
        } hits[] = {{0, 0}, {1, 0}, {1, 0}, {3, 0}, {3, 0}, {0, 1}};
        for (const auto &hit : hits) {
            w->FindNext();
            QCOMPARE(row(*w, 0), hit.row);
            QCOMPARE(int(m_messages.size()), hit.questions);
            QCOMPARE(selectedText(*w, 0).toUpper(), QStringLiteral("ABC"));
        }
        QCOMPARE(m_messages[0].icon, QMessageBox::Question);
    }

    void findMatchCaseAndWholeWord()
    {
        auto w = open("ABC\nx abc y\nabc\n", "r\n");
        find(*w, "abc", 0, true);
        w->FindNext();
        // With match case on, the search passes over "ABC" in row 0.
        QCOMPARE(row(*w, 0), 1);
        find(*w, "abc", 0, false, true);
        // Moves back to the top, since the first search left the current cell on row 1 and the
        // second is expected to stop on that same row.
        w->grid(0)->setCurrentCell(0, 1);
        w->FindNext();
        QCOMPARE(row(*w, 0), 1);
        // A whole-word match takes in the blanks around the word, so the selection is five
        // characters long. The bare "ABC" of row 0 is not the match, although case no longer
        // matters.
        QCOMPARE(selectedText(*w, 0), QStringLiteral(" abc "));
    }

    void findTextThatOccursNowhereAsksOnce()
    {
        auto w = open("abc\n", "xyz\n");
        find(*w, "nothing", 0);
        w->FindNext();
        // One question whether to go on from the start, then one notice that nothing was found. A
        // search that forgot it had already wrapped would ask again and raise the count.
        QCOMPARE(int(m_messages.size()), 2);
        QCOMPARE(m_messages[0].icon, QMessageBox::Question);
        QCOMPARE(m_messages[1].text, QStringLiteral("The search string can not be found!"));
    }

    void findAfterAMatchOnTheOtherSideStillEnds()
    {
        auto w = open("abc\n", "xyz\n");
        find(*w, "abc", 0);
        w->FindNext();
        QCOMPARE(m_messages.size(), size_t(0));
        // The match on the left must not count for the search on the right, which has no "abc". If
        // it did, the search would take the text for found before and keep asking; it has to end
        // after one question and one notice.
        find(*w, "abc", 1);
        w->FindNext();
        QCOMPARE(int(m_messages.size()), 2);
        QCOMPARE(m_messages[1].text, QStringLiteral("The search string can not be found!"));
    }

    void findOpensOnTheActiveGridsSide()
    {
        auto w = open("a\n", "a\n");
        w->activateWindow();
        // The focus must be in the right grid before the command runs, because the dialog takes
        // its side from the active grid as it opens.
        w->grid(1)->bodyView()->setFocus();
        trigger(*w, "&Find...");
        QCOMPARE(w->findDialog()->SearchSide(), 1);
    }

    void splashProgressAndCancel()
    {
        SplashWindow splash(nullptr);
        splash.show();
        splash.InitProgress(0);
        // A value beyond the end is shown as 100.
        splash.SetProgress(150);
        QCOMPARE(splash.findChild<QProgressBar *>()->value(), 100);
        QVERIFY(!splash.Canceled());
        // close() returns false because the window declines to close; it stays visible and just
        // records the wish to stop. Canceled() is read twice to show that reading does not reset
        // it.
        QVERIFY(!splash.close());   // the close box asks to stop like Close
        QVERIFY(splash.isVisible());
        QVERIFY(splash.Canceled());
        QVERIFY(splash.Canceled());
        // The button works the same way, even in a window that has not been shown.
        SplashWindow other(nullptr);
        other.findChild<QPushButton *>()->click();
        QVERIFY(other.Canceled());
    }

    void windowFrameFillsTheScreenTop()
    {
        MainWindow w;
        recordMessages(w);
        QVERIFY(!w.start({"/1:" + m_files.write("l.txt", "a\n"), "/2:" + m_files.write("r.txt", "b\n")}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect screen = w.screen()->availableGeometry();
        // The frame takes the full width and nine tenths of the height, cut to whole pixels: a
        // height of 768 gives 691.
        QCOMPARE(w.frameGeometry(), QRect(screen.topLeft(), QSize(screen.width(), int(screen.height() * 0.9))));
    }

    void ctrlEndKeepsTheLineNumbersInView()
    {
        QByteArray text;
        for (int i = 0; i < 200; ++i)
            text += "line " + QByteArray::number(i) + "\n";
        // The right file has one line more, so there are 201 rows and the last has index 200. On
        // the left that row is a filler, and Ctrl+End must reach it too.
        auto w = open(text, text + "extra\n");
        QVERIFY(w);
        QTableView *view = w->grid(0)->bodyView();
        // The columns have to be wider than the view. Otherwise nothing could scroll sideways, and
        // the checks for position 0 would pass without proving anything.
        QVERIFY(view->columnWidth(0) + view->columnWidth(1) > view->viewport()->width());
        view->setFocus();
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(row(*w, 0), 200);
        QCOMPARE(row(*w, 1), 200);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QCOMPARE(view->columnViewportPosition(0), 0);
    }

    void lineNumbersStayInViewAfterAMove_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("currentRow");
        QTest::newRow("click on a text cell") << "click" << 3;
        QTest::newRow("click on a line number") << "click number" << 3;
        QTest::newRow("Right from the number to the text") << "right" << 0;
        QTest::newRow("Down") << "down" << 1;
        // The wheel does not choose a row, so -1 leaves out the check of the current one.
        QTest::newRow("sideways wheel") << "wheel" << -1;
    }

    void lineNumbersStayInViewAfterAMove()
    {
        QFETCH(QString, move);
        QFETCH(int, currentRow);
        QByteArray text;
        for (int i = 0; i < 50; ++i)
            text += "line " + QByteArray::number(i) + "\n";
        auto w = open(text, text);
        QVERIFY(w);
        QTableView *view = w->grid(0)->bodyView();
        QVERIFY(view->columnWidth(0) + view->columnWidth(1) > view->viewport()->width());
        view->setFocus();
        // Gives a point a few pixels inside the cell, in viewport coordinates, which is where the
        // view expects its mouse events.
        const auto cellPoint = [&](int r, int column) {
            return QPoint(view->columnViewportPosition(column) + 5, view->rowViewportPosition(r) + 2);
        };
        if (move.startsWith("click")) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellPoint(currentRow, move == "click" ? 1 : 0));
            // The view scrolls to a clicked cell once a double click can no longer follow.
            QTest::qWait(2 * (QApplication::doubleClickInterval() + 100));
        } else if (move == "right") {
            // The click puts the current cell on the line number; the key then moves to the wide
            // text column, which a table view would normally scroll into view.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellPoint(0, 0));
            QTest::keyClick(view, Qt::Key_Right);
            QCOMPARE(w->grid(0)->currentColumn(), 1);
        } else if (move == "down") {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellPoint(0, 1));
            QTest::keyClick(view, Qt::Key_Down);
        } else {
            const QPoint at = cellPoint(2, 1);
            // The horizontal angle of -240 is two wheel notches to the side. The event is sent
            // straight to the viewport, and the position must still be 0 afterwards.
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(-240, 0), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
        }
        if (currentRow >= 0) {
            QCOMPARE(row(*w, 0), currentRow);
            QCOMPARE(row(*w, 1), currentRow);
        }
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QCOMPARE(view->columnViewportPosition(0), 0);
    }

    void splitterDragBarIsDarkGrey()
    {
        auto w = open("a\n", "b\n");
        QVERIFY(w);
        QSplitter *splitter = w->findChild<QSplitter *>();
        QSplitterHandle *handle = splitter->handle(1);
        const int leftWidth = splitter->sizes()[0];
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip - QPoint(60, 0));
        // The bar is looked up after the mouse has moved, while the button is still down, because
        // it has to be visible during the drag.
        auto *bar = w->findChild<QRubberBand *>();
        QVERIFY(bar && bar->isVisible());
        const QImage image = bar->grab().toImage();
        QCOMPARE(image.pixelColor(image.rect().center()), QColor(128, 128, 128));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(60, 0));
        // Press and release are 60 pixels apart, measured from the same grip point, so the left
        // pane loses exactly 60.
        QCOMPARE(splitter->sizes()[0], leftWidth - 60);
    }

    void progressWindowKeepsItsSize()
    {
        SplashWindow splash(nullptr);
        // Settles the layout before the size is recorded, so that a later change can come only
        // from the progress calls and the long text.
        splash.adjustSize();
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        auto *close = splash.findChild<QPushButton *>();
        const QSize size = splash.size();
        const QPoint closeAt = close->mapToGlobal(QPoint());
        splash.InitProgress(0);
        splash.InitProgress(2);
        splash.SetProgressText(QStringLiteral("Analyzing Matched Lines: 1234567=7654321 and a longer text still"));
        QCOMPARE(splash.size(), size);
        // The button's place is compared in screen coordinates, so a window that moved would fail
        // as well as one whose layout shifted. A Close button that wanders is hard to hit.
        QCOMPARE(close->mapToGlobal(QPoint()), closeAt);
    }

    void returnAfterAFindKeepsTheFoundText()
    {
        auto w = open("one\ntwo abc\nthree\n", "x\n");
        QVERIFY(w);
        w->grid(0)->bodyView()->setFocus();
        // Uses the keyboard from start to finish, because the test is about where the focus goes:
        // Ctrl+F opens the dialog, and Return in its text box starts the search.
        QTest::keyClick(w->grid(0)->bodyView(), Qt::Key_F, Qt::ControlModifier);
        FindDialog *dialog = w->findDialog();
        QVERIFY(dialog && dialog->isVisible());
        QTest::keyClicks(dialog->findBox()->lineEdit(), "abc");
        QTest::keyClick(dialog->findBox()->lineEdit(), Qt::Key_Return);
        QCOMPARE(row(*w, 0), 1);
        QCOMPARE(selectedText(*w, 0), QStringLiteral("abc"));
        // Back in the main window, the found text has the focus.
        QApplication::setActiveWindow(w.get());
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && focus->window() == w.get());
        // The key goes to whatever widget has the focus. Return there must neither drop the
        // selection nor pass the focus on.
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(selectedText(*w, 0), QStringLiteral("abc"));
        QCOMPARE(QApplication::focusWidget(), focus);
    }

    void veryLongLineIsShownCut()
    {
        const QByteArray longLine = QByteArray(300000, 'x') + "END";
        auto w = open("short\n" + longLine + "\n", "short\n" + longLine + "\n");
        QVERIFY(w);
        const DV::GridModel *model = w->grid(0)->bodyModel();
        const QString shown = model->data(model->index(1, 1), Qt::DisplayRole).toString();
        // The cell gets a shortened text that ends in an ellipsis, U+2026, so drawing it does not
        // depend on the 300003 characters of the line.
        QVERIFY(shown.size() < 10000);
        QVERIFY(shown.startsWith(QStringLiteral("xxxx")));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("short"));
        QVERIFY(!w->grab().isNull());
        QCOMPARE(w->resultExitCode(), int(ExitIdentical));
        // The whole line is compared: a change past the shown part still counts.
        auto changed = open(longLine + "\n", QByteArray(300000, 'x') + "End\n");
        QVERIFY(changed);
        QCOMPARE(changed->resultExitCode(), int(ExitDifferent));
    }

    // The window shows the text that was compared, whatever happens to the file afterwards.
    void fileChangedAfterLoadingStillShowsTheComparedText()
    {
        const QByteArray left = "first line\nsecond line\nthird\n";
        const QStringList shown = {"first line", "second line", "third"};
        for (const bool truncate : {false, true}) {
            // Each pass writes both files anew, so the second starts from full contents although
            // the first damaged them. Row 1 differs in case and therefore has the colour of a
            // change.
            auto w = open(left, "first line\nsecond LINE\nthird\n");
            QVERIFY(w);
            QFile file(m_files.path("l.txt"));
            // ReadWrite keeps the contents on opening. One pass then overwrites the first 8 bytes
            // in place, and the other cuts the file to nothing.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(truncate ? file.resize(0) : file.write("CHANGED!") == 8);
            file.close();
            // Makes the view ask for its cells again after the file has changed, so the checks do
            // not rest on what was painted before.
            w->grid(0)->bodyView()->viewport()->repaint();
            const DV::GridModel *model = w->grid(0)->bodyModel();
            QCOMPARE(model->rowCount(), 3);
            for (int row = 0; row < 3; ++row)
                QCOMPARE(model->data(model->index(row, 1), Qt::DisplayRole).toString(), shown[row]);
            QCOMPARE(model->data(model->index(1, 1), Qt::ForegroundRole).value<QBrush>().color(),
                     DiffGridSource::Changed);
        }
    }

private:
    // A long pair: line i reads "line i" on both sides, but for one changed line far down.
    std::unique_ptr<MainWindow> openLong()
    {
        QByteArray left, right;
        for (int i = 0; i < LongLines; ++i) {
            left += "line " + QByteArray::number(i) + "\n";
            right += (i == FarChange ? "CHANGED " : "line ") + QByteArray::number(i) + "\n";
        }
        return open(left, right);
    }

    // Whole rows only: the division drops a row that is partly visible. It takes the height of row
    // 0 for all rows.
    static int rowsInView(QTableView *view) { return view->viewport()->height() / view->rowHeight(0); }

    // The line is current and selected in both grids, shown whole with its own text, and
    // the two grids show the same lines; each grid's model holds only the rows in view.
    static void checkShown(MainWindow &w, int line)
    {
        const QString text = (line == FarChange ? "CHANGED " : "line ") + QString::number(line);
        for (int side = 0; side < 2; ++side) {
            DV::GridView *grid = w.grid(side);
            QTableView *view = grid->bodyView();
            QCOMPARE(grid->currentRow(), line);
            int first = -1, last = -1;
            QVERIFY(grid->selectedRows(first, last));
            QCOMPARE(first, line);
            QCOMPARE(last, line);
            // Turns a line of the file into an index of the rows the model holds at the moment. It
            // must be valid, which shows that the line is among them.
            const QModelIndex index = grid->bodyIndex(line, 1);
            QVERIFY(index.isValid());
            QCOMPARE(index.data().toString(), side == 1 ? text : "line " + QString::number(line));
            const QRect cell = view->visualRect(index);
            QVERIFY(cell.top() >= 0 && cell.bottom() < view->viewport()->height());
            QVERIFY(view->selectionModel()->isSelected(index));
            QCOMPARE(view->currentIndex(), grid->bodyIndex(line, grid->currentColumn()));
            // One row more than the whole ones is allowed, for the row cut off at an edge. A model
            // that held all 5000 lines would fail here.
            QVERIFY(grid->bodyModel()->rowCount() <= rowsInView(view) + 1);
            QCOMPARE(view->horizontalScrollBar()->value(), 0);
        }
        // The scroll bars count in lines of the file, not in rows of the model, so equal values
        // mean that both grids start at the same line.
        QCOMPARE(w.grid(1)->bodyView()->verticalScrollBar()->value(),
                 w.grid(0)->bodyView()->verticalScrollBar()->value());
    }

    static constexpr int LongLines = 5000;
    // Must stay below LongLines, and far enough down that the line is outside the first view, or
    // Next Difference and the far search would not have to scroll.
    static constexpr int FarChange = 3000;

private slots:
    void longFileFollowsKeysAndClicks_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Expected>("line");
        QTest::addColumn<Expected>("top");
        // Captures the key by value, since the closure runs in the test function long after this
        // one has returned.
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
            return [k, modifiers](QTableView *view, int) { QTest::keyClick(view, k, modifiers); };
        };
        const auto clickRow = [](QTableView *view, int row) {   // counted from the first row shown whole
            // After a scroll, the row at the top edge may be partly hidden. Its position is then
            // negative, and counting starts with the row below it.
            int first = view->rowAt(0);
            if (view->rowViewportPosition(first) < 0)
                ++first;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              QPoint(view->columnViewportPosition(1) + 5, view->rowViewportPosition(first + row) + 2));
        };
        const int end = LongLines - 1;
        QTest::newRow("Ctrl+End") << Steps(key(Qt::Key_End, Qt::ControlModifier)) << Expected([=](int) { return end; })
                                  << Expected([=](int rows) { return LongLines - rows; });
        QTest::newRow("Ctrl+End, Ctrl+Home") << Steps([](QTableView *view, int) {
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        }) << Expected([](int) { return 0; }) << Expected([](int) { return 0; });
        QTest::newRow("Down past the last row shown") << Steps([](QTableView *view, int rows) {
            for (int i = 0; i < rows; ++i)
                QTest::keyClick(view, Qt::Key_Down);
        }) << Expected([](int rows) { return rows; }) << Expected([](int) { return 1; });
        QTest::newRow("Up past the first row shown") << Steps([](QTableView *view, int rows) {
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            for (int i = 0; i < rows; ++i)
                QTest::keyClick(view, Qt::Key_Up);
        }) << Expected([=](int rows) { return end - rows; }) << Expected([=](int rows) { return end - rows; });
        // A page is the number of whole rows: 0, 20, 40 and back to 20, with the top line moving
        // along.
        QTest::newRow("PageDown twice, PageUp") << Steps([](QTableView *view, int) {
            QTest::keyClick(view, Qt::Key_PageDown);
            QTest::keyClick(view, Qt::Key_PageDown);
            QTest::keyClick(view, Qt::Key_PageUp);
        }) << Expected([](int rows) { return rows; }) << Expected([](int rows) { return rows; });
        QTest::newRow("click after Ctrl+End") << Steps([=](QTableView *view, int) {
            QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
            clickRow(view, 2);
        }) << Expected([](int rows) { return LongLines - rows + 2; }) << Expected([](int rows) { return LongLines - rows; });
        QTest::newRow("wheel, then click") << Steps([=](QTableView *view, int) {
            const QPoint at = view->viewport()->rect().center();
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
            clickRow(view, 0);
        }) << Expected([](int) { return 3; }) << Expected([](int) { return 3; });
        QTest::newRow("slider dragged to the end, then click") << Steps([=](QTableView *view, int) {
            QScrollBar *bar = view->verticalScrollBar();
            const QPoint grip(bar->width() / 2, bar->width() + 3);   // the slider's top, below the arrow
            QTest::mousePress(bar, Qt::LeftButton, {}, grip);
            // The pointer goes to the very end of the bar, which takes the slider to its largest
            // value, 4980 with 20 rows.
            QTest::mouseMove(bar, QPoint(grip.x(), bar->height() - 1));
            QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(grip.x(), bar->height() - 1));
            clickRow(view, 1);
        }) << Expected([](int rows) { return LongLines - rows + 1; }) << Expected([](int rows) { return LongLines - rows; });
        QTest::newRow("trough and arrow, then click") << Steps([=](QTableView *view, int) {
            QScrollBar *bar = view->verticalScrollBar();
            // With 5000 lines the slider is small and still at the top, so the middle of the bar
            // is trough: one page, 20 lines. The click on the lower arrow adds one, which makes
            // 21.
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
            clickRow(view, 0);
        }) << Expected([](int rows) { return rows + 1; }) << Expected([](int rows) { return rows + 1; });
        QTest::newRow("wheel, then drag over rows") << Steps([](QTableView *view, int) {
            const QPoint at = view->viewport()->rect().center();
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
            const auto point = [view](int row) {
                return QPoint(view->columnViewportPosition(1) + 5, view->rowViewportPosition(row) + 2);
            };
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, point(0));
            QTest::mouseMove(view->viewport(), point(2));
            QTest::mouseMove(view->viewport(), point(4));
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, point(4));
        }) << Expected([](int) { return 7; }) << Expected([](int) { return 3; });
        QTest::newRow("typing a line's start") << Steps([](QTableView *view, int) { QTest::keyClicks(view, "line 4000"); })
                                               << Expected([](int) { return 4000; })
                                               << Expected([](int rows) { return 4000 - rows + 1; });
        QTest::newRow("Next Difference") << Steps(key(Qt::Key_N, Qt::ControlModifier)) << Expected([](int) { return FarChange; })
                                         << Expected([](int rows) { return FarChange - rows + 1; });
    }

    void longFileFollowsKeysAndClicks()
    {
        QFETCH(Steps, steps);
        QFETCH(Expected, line);
        QFETCH(Expected, top);
        auto w = openLong();
        QVERIFY(w);
        QTableView *view = w->grid(0)->bodyView();
        view->setFocus();
        QVERIFY(view->hasFocus());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          QPoint(view->columnViewportPosition(1) + 5, view->rowViewportPosition(0) + 2));
        const int rows = rowsInView(view);
        QVERIFY(rows > 5 && rows < 100);
        steps(view, rows);
        checkShown(*w, line(rows));
        QCOMPARE(view->verticalScrollBar()->value(), top(rows));
    }

    void longFileShowsFewerRowsInASmallerWindow()
    {
        auto w = openLong();
        QVERIFY(w);
        QTableView *view = w->grid(0)->bodyView();
        const int rows = rowsInView(view);
        w->resize(w->width(), w->height() - 200);
        QApplication::processEvents();
        // Confirms that the view really became smaller before the end of the file is checked
        // against the new number of rows.
        QVERIFY(rowsInView(view) < rows - 5);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        checkShown(*w, LongLines - 1);
        QCOMPARE(view->verticalScrollBar()->value(), LongLines - rowsInView(view));
        // As the table puts them at the end: the last line on the bottom edge, one partly above.
        QCOMPARE(view->visualRect(w->grid(0)->bodyIndex(LongLines - 1, 1)).bottom(), view->viewport()->height() - 1);
        // The model has to shrink with the window: the whole rows plus the one partly visible
        // above them.
        QCOMPARE(w->grid(0)->bodyModel()->rowCount(), rowsInView(view) + 1);
    }

    void findOnAFarLineSelectsTheFoundText()
    {
        auto w = openLong();
        QVERIFY(w);
        QTableView *view = w->grid(1)->bodyView();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        FindDialog *dialog = w->findDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->SearchSide(), 1);
        // Typed in small letters, it still finds "CHANGED", because match case is off. The dialog
        // searches the right side, whose grid had the focus, and the word occurs only there.
        QTest::keyClicks(dialog->findBox()->lineEdit(), "changed");
        QTest::keyClick(dialog->findBox()->lineEdit(), Qt::Key_Return);
        checkShown(*w, FarChange);
        QCOMPARE(selectedText(*w, 1), QStringLiteral("CHANGED"));
        const QWidget *editor = w->grid(1)->cellEditor();
        QVERIFY(editor && editor->isVisible());
        // Asks the main window for its own focus widget, which is defined even while the dialog is
        // the active window.
        QCOMPARE(w->focusWidget(), editor);
        QCOMPARE(editor->y(), view->visualRect(w->grid(1)->bodyIndex(FarChange, 1)).y());
        // Scrolled away and back, the line shows the found text selected again.
        QScrollBar *bar = view->verticalScrollBar();
        const int top = bar->value();
        // 1200 is ten notches, or 30 lines at three per notch. The found line sits at the bottom
        // of the view, so it leaves it on the way up and returns on the way down.
        for (const int delta : {1200, -1200}) {   // up, out of the window, and back
            const QPoint at = view->viewport()->rect().center();
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
            QApplication::processEvents();
        }
        QCOMPARE(bar->value(), top);
        QCOMPARE(selectedText(*w, 1), QStringLiteral("CHANGED"));
        // The editor is fetched again instead of using the pointer from before the scrolling, so
        // the check holds even if the grid made a new one.
        QCOMPARE(w->focusWidget(), w->grid(1)->cellEditor());
        QCOMPARE(w->grid(1)->cellEditor()->y(), view->visualRect(w->grid(1)->bodyIndex(FarChange, 1)).y());
        QCOMPARE(w->grid(1)->bodyIndex(FarChange, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
                 DiffGridSource::Changed);
    }

    void mostRecentList()
    {
        FindDialog dialog(nullptr);
        QComboBox *box = dialog.findBox();
        for (const char *text : {"c", "a", "b", "a"}) {
            // The texts c, a, b, a leave a, b, c: a text used again moves to the front and is not
            // listed twice.
            box->setCurrentText(text);
            AddToMru(box, 10);
        }
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items, (QStringList{"a", "b", "c"}));
        // A text of blanks alone is not added, so the count stays at 3.
        box->setCurrentText("   ");
        AddToMru(box, 10);
        QCOMPARE(box->count(), 3);
        box->setCurrentText("d");
        // The new entry makes four, and one call takes away a single entry, so three remain
        // although the limit is 2.
        AddToMru(box, 2);
        QCOMPARE(box->count(), 3);   // one entry removed per call
        QCOMPARE(box->itemText(0), QStringLiteral("d"));
    }
};

// Supplies a main() that runs the private slots as tests. The class is declared in a source file,
// so the generated .moc has to be included after it.
QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
