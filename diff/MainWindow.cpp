/*
 * Runs a file comparison, then lets the user browse the result in two grids kept on the same row.
 * start loads both files into m_document behind the progress window and either gives an exit code
 * or leaves this window placed and ready. The grids read their rows through m_sources, and a
 * click, cell change or scroll in one is repeated in the other. m_busy is true until start
 * succeeds and again while one grid moves the other, which keeps the handlers from echoing each
 * other. Difference moves and the search both set out from a grid's current row.
 */
#include "MainWindow.h"

#include "CommandLine.h"
#include "DragBarSplitter.h"
#include "ExitCode.h"
#include "FindDialog.h"
#include "GridView.h"
#include "MessageBoxTitle.h"
#include "SplashWindow.h"
#include "TextComparison.h"
#include "UiHelpers.h"

#include "DVError.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTime>
#include <QToolBar>
#include <QWindow>

#include <climits>

namespace DV::Diff {

namespace {

// At 96 dpi these three widths come to 100, 200 and 1667 pixels.
constexpr double SplitterMarginTwips = 1500;
constexpr double MinimumWidthTwips = 3000;
constexpr double TextColumnTwips = 25000;

// Restores the normal mouse pointer when start-up leaves, however it leaves.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Sets a flag for the lifetime of the guard.
class BusyGuard {
public:
    // The flag is cleared at the end, not put back to its old value, so guards on one flag must
    // not nest: the inner one would let the handlers run again while the outer is still at work.
    // The grid handlers and MoveToDifference therefore test m_busy before a guard is made.
    explicit BusyGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyGuard() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

QString MainWindow::appTitle()
{
    return QStringLiteral("Dorvanel File Compare");
}

MainWindow::MainWindow()
{
    setWindowTitle(appTitle());
    m_messageBox = [this](QMessageBox::Icon icon, const QString &title, const QString &text,
                          QMessageBox::StandardButtons buttons) {
        // Boxes raised by start come while this window is still hidden, so they get no parent;
        // later ones belong to the window.
        QMessageBox box(icon, title, text, buttons, isVisible() ? this : nullptr);
        DV::fitMessageBoxToTitle(box);
        return QMessageBox::StandardButton(box.exec());
    };
    const QColor filler = palette().color(QPalette::Button);
    // The sources must exist before InitGrid hands raw pointers to them to the grids; this window
    // keeps the ownership.
    for (int side = 0; side < 2; ++side)
        m_sources[side] = std::make_unique<DiffGridSource>(side, filler);
    createActions();
    createLayout();
}

MainWindow::~MainWindow()
{
    // m_splash is still set here when start ended early with an exit code; after a successful
    // start it is null, and deleting null does nothing.
    delete m_find;
    delete m_splash;
}

void MainWindow::createActions()
{
    QMenu *menu = menuBar()->addMenu(QStringLiteral("&Action"));
    QAction *find = menu->addAction(QStringLiteral("&Find..."));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find, &QAction::triggered, this, [this] {
        CreateFindDialog();
        ShowFindDialog();
    });
    QAction *findNext = menu->addAction(QStringLiteral("Find &Next"));
    findNext->setShortcut(QKeySequence(Qt::Key_F3));
    // Without a dialog there is no search text yet, so F3 opens it. Once created, the dialog is
    // kept even when hidden, and F3 searches on with its last settings.
    connect(findNext, &QAction::triggered, this, [this] {
        if (!m_find) {
            CreateFindDialog();
            ShowFindDialog();
        } else {
            FindNext();
        }
    });
    menu->addSeparator();
    // With Shift the moves go row by row, so Shift+shortcut runs the same command.
    QAction *up = menu->addAction(QStringLiteral("&Previous Difference"));
    up->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)});
    connect(up, &QAction::triggered, this, [this] { MoveToDifference(false); });
    QAction *down = menu->addAction(QStringLiteral("&Next Difference"));
    down->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)});
    connect(down, &QAction::triggered, this, [this] { MoveToDifference(true); });
    menu->addSeparator();
    QAction *exit = menu->addAction(QStringLiteral("E&xit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QToolBar *toolbar = addToolBar(QStringLiteral("Toolbar"));
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(16, 16));
    // A tool button is an action of its own, with its own icon and tip, that only triggers the
    // menu command, so the behaviour is defined once.
    const auto addTool = [&](QAction *command, QStyle::StandardPixmap icon, const QString &tip) {
        QAction *tool = toolbar->addAction(style()->standardIcon(icon), tip);
        tool->setToolTip(tip);
        connect(tool, &QAction::triggered, command, &QAction::trigger);
    };
    addTool(find, QStyle::SP_FileDialogContentsView, QStringLiteral("Find"));
    toolbar->addSeparator();
    addTool(up, QStyle::SP_ArrowUp, QStringLiteral("Move to Previous Difference"));
    addTool(down, QStyle::SP_ArrowDown, QStringLiteral("Move to Next Difference"));
}

void MainWindow::createLayout()
{
    m_splitter = new DragBarSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setOpaqueResize(false);   // a drag bar follows the mouse; the grids resize on release
    m_splitter->setHandleWidth(twipsToPixels(this, 80));
    // The font has to be in place before InitGrid runs, because the row height is measured from
    // it.
    const QFont textFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int side = 0; side < 2; ++side) {
        auto *pane = new QWidget(m_splitter);
        pane->setMinimumWidth(twipsToPixels(this, SplitterMarginTwips));
        m_paths[side] = new QLineEdit(pane);
        m_paths[side]->setReadOnly(true);
        m_grids[side] = new GridView(pane);
        m_grids[side]->bodyView()->setFont(textFont);
        auto *layout = new QVBoxLayout(pane);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(twipsToPixels(this, 30));
        layout->addWidget(m_paths[side]);
        layout->addWidget(m_grids[side], 1);
        m_splitter->addWidget(pane);
        connectGrids(side);
    }
    setCentralWidget(m_splitter);
    setMinimumWidth(twipsToPixels(this, MinimumWidthTwips));

    m_status = new QLabel(this);
    m_status->setToolTip(QStringLiteral("Status Message Area"));
    m_clock = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_clock);
    const auto tick = [this] {
        // The fixed English locale keeps the AM/PM form whatever the user's locale is. The direct
        // call of tick below fills the label at once instead of after the first second.
        m_clock->setText(QLocale(QLocale::English, QLocale::UnitedStates).toString(QTime::currentTime(), "h:mm AP"));
    };
    tick();
    connect(&m_clockTimer, &QTimer::timeout, this, tick);
    m_clockTimer.start(1000);
}

void MainWindow::connectGrids(int side)
{
    GridView *grid = m_grids[side];
    const int other = side == 0 ? 1 : 0;
    // A click mirrors just the row selection; the current cell of the other grid is moved by the
    // currentCellChanged handler below. The search position goes back to 1 so that the next search
    // covers the clicked row from its first character.
    connect(grid, &GridView::cellClicked, this, [this, other](int row) {
        if (m_busy)
            return;
        BusyGuard busy(m_busy);
        m_searchPos = 1;
        SelectGridRow(m_grids[other], row);
    });
    connect(grid, &GridView::currentCellChanged, this, [this, side, other](int row, int column) {
        // Done before the busy test, so text opened by a search is closed on a cell change even
        // when the move came from the other grid or from gotoBoth.
        CloseCellText(m_grids[side]);
        if (m_busy || row < 0)
            return;
        // Moving the other grid raises its own currentCellChanged, which would come back here; the
        // flag ends the exchange after one step.
        BusyGuard busy(m_busy);
        GotoCell(m_grids[other], column, row);
    });
    // The bars count lines: the two grids show the same rows.
    connect(grid->bodyView()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, other](int top) {
        if (m_busy)
            return;
        BusyGuard busy(m_busy);
        m_grids[other]->bodyView()->verticalScrollBar()->setValue(top);
    });
}

void MainWindow::InitGrid(int side)
{
    GridView *grid = m_grids[side];
    QTableView *view = grid->bodyView();
    grid->setSelection(GridView::Selection::Rows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->hide();
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The text column is wider than the grid, and without a scroll bar nothing would bring
    // the line numbers back.
    grid->setFirstColumnKeptInView(true);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setRowHeight(view->fontMetrics().height() + 2);
    grid->setBodySource(m_sources[side].get());
    // A million lines would cost Qt a million row entries in each grid.
    grid->setBodyWindowed();
    grid->setColumnHidden(2, true);
}

void MainWindow::loadGrids()
{
    // Rows are int in the grids, in lastRow and in FindNext. Refusing larger results here, before
    // a grid is filled, keeps those casts from losing digits. start catches the error and reports
    // it.
    if (m_document.rowCount() > INT_MAX)
        throw DV::Error(DV::ErrBase, QStringLiteral("CompareLines"),
                        QStringLiteral("The files have too many lines to be shown."));
    for (int side = 0; side < 2; ++side) {
        InitGrid(side);
        m_sources[side]->setDocument(&m_document);
        // The largest line number plus two wide letters as padding: for 12345 rows the width of
        // "12345WW" is measured.
        const QString widest = QString::number(m_document.rowCount()) + QStringLiteral("WW");
        m_grids[side]->setColumnWidth(0, fontMetrics().horizontalAdvance(widest));
        m_grids[side]->setColumnWidth(1, twipsToPixels(this, TextColumnTwips));
    }
}

// The frame, title bar included, goes to the screen's top left. Under X11 the window
// manager frames the window only after it is mapped, so the frame's extents are unknown
// until then: the window is placed as if it had none and placed again once they are known.
void MainWindow::placeWindow()
{
    // Takes the full available width and 90 percent of the height: 1920 by 1040 gives a frame of
    // 1920 by 936. A valid m_placedFrame also tells event() that the final placement is still to
    // come.
    const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    m_placedFrame = QRect(screen.topLeft(), QSize(screen.width(), int(screen.height() * 0.9)));
    setGeometry(m_placedFrame);
    SizeControls(width() / 2);
}

// Asked of the window system each time: the widget learns of them only when it next moves.
QMargins MainWindow::frameExtents() const
{
    // Before the native window exists there is no handle; the null margins then read as "not
    // framed yet".
    return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

bool MainWindow::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
        // The first of these events that finds real frame margins settles the placement. If the
        // margins stay zero, the placement made by placeWindow simply stands.
        if (m_placedFrame.isValid() && isVisible() && !frameExtents().isNull()) {
            // Framed: placed for good, once this event is done with.
            QMetaObject::invokeMethod(this, [this, frame = m_placedFrame] {
                // The frame rectangle is shrunk by the margins to get the client area. With 4
                // pixels at the left, right and bottom and 30 at the top, a frame of 1920 by 936
                // at (0, 0) gives 1912 by 902 at (4, 30).
                setGeometry(frame.marginsRemoved(frameExtents()));
                SizeControls(width() / 2);
            }, Qt::QueuedConnection);
            // Cleared at once, after the lambda has copied it: the setGeometry call above brings
            // new Move and Resize events, which must not queue another placement.
            m_placedFrame = QRect();
        }
        break;
    default:
        break;
    }
    return handled;
}

void MainWindow::SizeControls(int splitterX)
{
    if (isMinimized())
        return;
    const int margin = twipsToPixels(this, SplitterMarginTwips);
    // Keeps the bar at least one margin from either edge: with a width of 1000 and a margin of
    // 100, 20 becomes 100 and 990 becomes 900. Should the window be narrower than two margins, the
    // right-hand limit wins.
    const int x = std::min(std::max(splitterX, margin), width() - margin);
    m_splitter->setSizes({x, std::max(0, width() - x - m_splitter->handleWidth())});
}

// The exits with a code leave m_busy set and leave the progress window to the destructor. Only the
// path to nullopt frees the handlers.
std::optional<int> MainWindow::start(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return ExitError;
    WaitCursor waitCursor;
    // The processEvents calls below deliver events in the middle of start-up; the flag keeps the
    // grid handlers and the difference moves idle meanwhile.
    m_busy = true;
    m_splash = new SplashWindow(this);
    m_splash->setWindowIcon(windowIcon());
    m_splash->adjustSize();
    // Centred by subtracting the window's own centre from the screen's: for 1920 by 1040 at the
    // origin and a window of 400 by 200, (959, 519) minus (199, 99) gives (760, 420).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_splash->move(screen->availableGeometry().center() - m_splash->rect().center());
    m_splash->show();
    // The comparison runs on this thread, so the progress window gets a chance to paint before it
    // begins.
    QApplication::processEvents();
    try {
        const CommandLine files = CommandLine::parse(arguments);
        m_paths[0]->setText(files.left);
        m_paths[1]->setText(files.right);
        TextComparison::Outcome outcome;
        // This inner block gives errors of the comparison itself their own wording. Errors from
        // parsing the command line or from loadGrids reach the outer handlers, which add the
        // error's source to the title.
        try {
            outcome = TextComparison::run(files.left, files.right, m_splash, m_document);
        } catch (const DV::Error &e) {
            return endWithError(appTitle(),
                                QStringLiteral("Error occurred while processing binary compare.\n") + e.description());
        }
        switch (outcome) {
        case TextComparison::Outcome::Canceled:
            return ExitCanceled;
        case TextComparison::Outcome::BinaryIdentical:
        case TextComparison::Outcome::BinaryDiffer: {
            m_splash->SetProgComplete();
            const bool differ = outcome == TextComparison::Outcome::BinaryDiffer;
            // Asked once more after the work is done, so a late cancel still ends with
            // ExitCanceled and shows no result box.
            if (m_splash->Canceled())
                return ExitCanceled;
            message(QMessageBox::Information,
                    differ ? QStringLiteral("Binary Files Differ!") : QStringLiteral("Binary Files are Identical!"));
            return differ ? ExitDifferent : ExitIdentical;
        }
        case TextComparison::Outcome::Text:
            break;
        }
        loadGrids();
    } catch (const DV::Error &e) {
        return endWithError(appTitle() + QStringLiteral(" - ") + e.source(),
                            QStringLiteral("Error while processing compare.\n") + e.description());
    } catch (const std::exception &e) {
        return endWithError(appTitle(), QStringLiteral("Error while processing compare.\n") + QString::fromLocal8Bit(e.what()));
    }
    placeWindow();
    delete m_splash;
    m_splash = nullptr;
    QApplication::processEvents();
    SetStatusText(m_document.hasDifferences() ? QStringLiteral("Compare Results = File differences exist!!!")
                                              : QStringLiteral("Compare Results = Files are identical!!!"));
    // Cleared last, after the placement and the event round above, so that nothing set off by them
    // is mirrored between the grids.
    m_busy = false;
    return std::nullopt;
}

std::optional<int> MainWindow::endWithError(const QString &title, const QString &text)
{
    // Override cursors form a stack. Taking ours off shows the normal pointer while the box is
    // open; pushing one again leaves WaitCursor's destructor something to pop.
    QApplication::restoreOverrideCursor();
    message(QMessageBox::Critical, text, QMessageBox::Ok, title);
    QApplication::setOverrideCursor(Qt::WaitCursor);   // balanced by the start-up's guard
    return ExitError;
}

int MainWindow::resultExitCode() const
{
    // Meaningful only after start has given nullopt, when m_document holds a finished text
    // comparison.
    return m_document.hasDifferences() ? ExitDifferent : ExitIdentical;
}

QMessageBox::StandardButton MainWindow::message(QMessageBox::Icon icon, const QString &text,
                                                QMessageBox::StandardButtons buttons, const QString &title)
{
    return m_messageBox(icon, title.isEmpty() ? appTitle() : title, text, buttons);
}

void MainWindow::SetStatusText(const QString &text, bool append)
{
    m_status->setText(append ? m_status->text() + u' ' + text : text);
}

QString MainWindow::statusText() const
{
    return m_status->text();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The modeless dialog goes out of sight with the window; it is deleted later, in the
    // destructor.
    if (m_find)
        m_find->hide();
    event->accept();
}

// Difference navigation

int MainWindow::lastRow() const
{
    // Gives -1 for an empty document, so loops running up to it do nothing.
    return int(m_document.rowCount()) - 1;
}

bool MainWindow::IsDiffRow(int row) const
{
    // The row must exist; the block moves check the ends before they ask about a neighbour.
    return m_document.isDifference(row);
}

void MainWindow::gotoBoth(int row)
{
    // With the flag set, neither grid's handler repeats the move, so both grids are moved
    // explicitly.
    BusyGuard busy(m_busy);
    GotoCell(m_grids[0], 1, row);
    GotoCell(m_grids[1], 1, row);
}

bool MainWindow::MoveNextDiffRow(int row)
{
    for (int r = row + 1; r <= lastRow(); ++r) {
        if (IsDiffRow(r)) {
            gotoBoth(r);
            return true;
        }
    }
    return false;
}

bool MainWindow::MovePrevDiffRow(int row)
{
    for (int r = row - 1; r >= 0; --r) {
        if (IsDiffRow(r)) {
            gotoBoth(r);
            return true;
        }
    }
    return false;
}

bool MainWindow::MoveNextDiffBlock(int row)
{
    // Inside a block the move goes to the block's last row; from that last row, or from an equal
    // row, it goes to the next differing row. With differences in rows 3 to 5 and 9, repeated
    // moves from row 0 stop at 3, 5 and 9.
    if (!IsDiffRow(row) || (row < lastRow() && !IsDiffRow(row + 1)))
        return MoveNextDiffRow(row);
    if (row == lastRow())
        return false;
    int end = row + 1;
    while (end < lastRow() && IsDiffRow(end + 1))
        ++end;
    gotoBoth(end);
    return true;
}

bool MainWindow::MovePrevDiffBlock(int row)
{
    // Mirror image of MoveNextDiffBlock: with differences in rows 3 to 5, row 8 leads to 5 and row
    // 5 to 3, the block's first row.
    if (!IsDiffRow(row) || (row > 0 && !IsDiffRow(row - 1)))
        return MovePrevDiffRow(row);
    if (row == 0)
        return false;
    int begin = row - 1;
    while (begin > 0 && IsDiffRow(begin - 1))
        --begin;
    gotoBoth(begin);
    return true;
}

void MainWindow::MoveToDifference(bool forward)
{
    if (m_busy)
        return;
    // Reads the keys as held right now, so Shift also works with the menu and the tool buttons.
    const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    if (m_document.rowCount() == 0) {
        SetStatusText(QStringLiteral("No ") + appTitle() + QStringLiteral(" Data to find"));
        return;
    }
    // The left grid stands for both, as they share the current row. With no current cell (a
    // negative row) the move starts at row 0.
    const int start = std::max(m_grids[0]->currentRow(), 0);
    const bool found = forward ? (shift ? MoveNextDiffRow(start) : MoveNextDiffBlock(start))
                               : (shift ? MovePrevDiffRow(start) : MovePrevDiffBlock(start));
    if (found) {
        SetStatusText(QString());
        return;
    }
    // With no further difference, both grids still go to the last or first row, so the status text
    // matches what is shown.
    gotoBoth(forward ? lastRow() : 0);
    SetStatusText(forward ? QStringLiteral("At End Of File!") : QStringLiteral("At Beginning Of File!"));
    QApplication::beep();
}

// Find

void MainWindow::CreateFindDialog()
{
    // One dialog serves the window's whole life; a second pass would also replace the pointer and
    // lose the first dialog.
    if (m_find)
        return;
    m_find = new FindDialog(this);
    m_find->Setup(windowIcon());
    connect(m_find, &FindDialog::findNextRequested, this, &MainWindow::FindNext);
    connect(m_find, &FindDialog::optionsChanged, this, &MainWindow::ResetSrcPos);
}

int MainWindow::activeGrid() const
{
    // The window remembers its focus widget even while the Find dialog is active. The ancestor
    // test also catches the body view and an open cell editor inside the grid. Without a match the
    // left grid is taken.
    const QWidget *focus = focusWidget();
    for (int side = 0; side < 2; ++side) {
        if (focus && (focus == m_grids[side] || m_grids[side]->isAncestorOf(focus)))
            return side;
    }
    return 0;
}

void MainWindow::ShowFindDialog()
{
    // Needs m_find, so CreateFindDialog has to come first. Text selected in the active grid is
    // offered as the search text.
    const int side = activeGrid();
    m_find->InitProps(side, SelectedCellText(m_grids[side]));
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

void MainWindow::ResetSrcPos()
{
    m_searchPos = 1;
    m_wrapped = false;
}

void MainWindow::FindNext()
{
    if (!m_find)
        return;
    const int side = m_find->SearchSide();
    const QString value = m_find->FindValue();
    if (value.isEmpty())
        return;
    GridView *grid = m_grids[side];
    const int rows = int(m_document.rowCount());
    // A new text starts a new search, still from the current row. Without Match Case the value is
    // upper-cased, so changing "foo" to "Foo" counts as the same search.
    if (value != m_lastSearch) {
        m_found = false;
        ResetSrcPos();
        m_lastSearch = value;
    }
    int row = grid->currentRow();
    if (row < 0 || row >= rows)
        row = 0;
    const bool matchCase = m_find->MatchCase();
    for (; row < rows; ++row) {
        QString text = m_document.text(side, row);
        if (!matchCase)
            text = text.toUpper();
        // m_searchPos counts from 1 and indexOf from 0. A position beyond the end of this row's
        // text counts as no match, and the search goes on with the next row.
        const qsizetype at = m_searchPos - 1 <= text.size() ? text.indexOf(value, m_searchPos - 1) : -1;
        if (at >= 0) {
            m_found = true;
            grid->setFocus();
            // The cell is moved to before it is opened, since a change of the current cell closes
            // the opened text.
            GotoCell(grid, 1, row);
            SelectCellText(grid, row, int(at), int(value.size()));
            // Continues right behind the match: a value of 2 characters found at index 4 sets 7,
            // so the next search begins at index 6.
            m_searchPos = int(at + value.size()) + 1;
            return;
        }
        m_searchPos = 1;
    }
    // The question comes at the first end of file, and again after a round that found something. A
    // repeated round without a match ends in the warning instead, which also stops the recursion
    // below.
    if (!m_wrapped || m_found) {
        const auto answer = message(QMessageBox::Question,
                                    QStringLiteral("No match found to end of file.\n"
                                                   "Would you like to continue to search at the top of the file?"),
                                    QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        // A new round: only a match in it makes the next end of file ask again.
        m_wrapped = true;
        m_found = false;
        // Passing the last row has set m_searchPos back to 1, so the new round begins at the first
        // character of row 0.
        GotoCell(grid, 1, 0);
        FindNext();
        return;
    }
    message(QMessageBox::Warning, QStringLiteral("The search string can not be found!"));
}

} // namespace DV::Diff
