/*
 * Builds the compare window and keeps the state its command objects share: the two side
 * collections, the busy, cancel and stale flags, and the progress figures. Startup loads the
 * settings and carries out the command line; Shutdown saves the settings, removes temporary files
 * and releases the collections, once. During long work the collections report through
 * ICallBack_SendMsg, whose answer carries the cancel flag. Display changes are held back until
 * LetEventsRun draws them and lets clicks in. BeginLongOperation and EndLongOperation enclose such
 * work, closing the inputs and opening them again.
 */
#include "MainWindow.h"

#include "CommandLine.h"
#include "CompareRunner.h"
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "DesktopOpener.h"
#include "FileSystem.h"
#include "GridView.h"
#include "IniRunner.h"
#include "LaunchCommands.h"
#include "MenuCommands.h"
#include "MessageBoxes.h"
#include "NativeName.h"
#include "PathBar.h"
#include "PathBarCommands.h"
#include "Pictures.h"
#include "ProgramFolders.h"
#include "RegInfo.h"
#include "ResultGrid.h"
#include "SnapshotCommands.h"
#include "SyncCommand.h"
#include "MarkingCommands.h"
#include "CopyCommand.h"
#include "TempFolders.h"
#include "UIGlobals.h"
#include "ViewGlobals.h"
#include "WindowCallBack.h"
#include "dialogs/IniEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>
#include <optional>

using DV::Platform::FileSystem;

namespace {

// The order in which the Go button changes while it flashes; the first entry is also its picture
// at rest.
const QStringList kFlashCycle = {QStringLiteral("green"), QStringLiteral("red"), QStringLiteral("blue"),
                                 QStringLiteral("yellow")};
// Toolbar buttons switched off during long work. Each must be a key of CreateToolbar's table,
// because EnableInputs uses the action it looks up directly. Cancel is left out, as SetBusy turns
// it the opposite way.
const QStringList kInputToolKeys = {QStringLiteral("OpenPath"), QStringLiteral("OpenSnap"), QStringLiteral("SaveSnap"),
                                    QStringLiteral("Size"),     QStringLiteral("ModDate"),  QStringLiteral("Version"),
                                    QStringLiteral("Attrib"),   QStringLiteral("Comp"),     QStringLiteral("Up"),
                                    QStringLiteral("Down")};

QString startupErrorText(const DV::Error &e)
{
    return e.source() + u'\n' + e.description();
}

} // namespace

MainWindow::MainWindow()
{
    // The call-back object comes before the controls and outlives no use of the window: Shutdown
    // and the destructor detach it.
    m_callBack = DV::Ptr<WindowCallBack>(new WindowCallBack(this));
    // The controls must exist before the command objects: the grid wrapper takes m_gridView, and
    // LaunchCommands looks up its menu items by name in its constructor.
    CreateControls();
    m_grid = std::make_unique<ResultGrid>(m_gridView);
    m_compare = std::make_unique<CompareRunner>(*this);
    m_pathCommands = std::make_unique<PathBarCommands>(*this);
    m_menuCommands = std::make_unique<MenuCommands>(*this);
    m_launchers = std::make_unique<LaunchCommands>(*this);
    m_snapshots = std::make_unique<SnapshotCommands>(*this);
    m_sync = std::make_unique<SyncCommand>(*this);
    m_marking = std::make_unique<MarkingCommands>(*this);
    m_copier = std::make_unique<CopyCommand>(*this);
    m_eventsTimer.start();
}

// Covers a window destroyed without a close event. After a normal close Shutdown returns at once,
// as m_shutDown is already set.
MainWindow::~MainWindow()
{
    Shutdown();
    m_callBack->detach();
}

// ---- controls ----------------------------------------------------------------------------

void MainWindow::CreateControls()
{
    m_flashTimer = new QTimer(this);
    m_flashTimer->setInterval(250);
    connect(m_flashTimer, &QTimer::timeout, this, &MainWindow::tmrFlashTimer);
    m_startupTimer = new QTimer(this);
    m_startupTimer->setInterval(500);
    // The start-up action runs once, 500 ms after ApplyStartupPlan starts this timer, and so from
    // the event loop rather than inside Startup.
    m_startupTimer->setSingleShot(true);
    connect(m_startupTimer, &QTimer::timeout, this, &MainWindow::tmrStartupTimer);

    // Menus come first: the grid takes its Copy Text action from m_actions further down.
    CreateMenus();
    CreateToolbar();

    auto *central = new QWidget(this);
    // Whole-number division: 6500 / 15 gives 433 and 4000 / 15 - 60 gives 206, so the central area
    // can not shrink below 433 by 206 pixels.
    central->setMinimumSize(6500 / 15, 4000 / 15 - 60);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(8);
    m_pathBar = new PathBar(central);
    m_gridView = new DV::GridView(central);
    layout->addWidget(m_pathBar);
    layout->addWidget(m_gridView, 1);
    setCentralWidget(central);
    // The pop-up's Ctrl+C works in the grid, in place of the table's copy of one cell.
    QAction *copyText = m_actions.value(QStringLiteral("mnuCtxCopyText"));
    // The shortcut answers while the grid or a child of it has the focus, which leaves Ctrl+C in
    // the path boxes to the boxes.
    copyText->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_gridView->addAction(copyText);
    CreateStatusBar();
    ConnectPathBar();
    resize(1100, 680);
}

// Files the new item under its name in m_actions, the table by which other code finds it. Names
// must be unique, since a second insert under the same name would replace the first.
QAction *MainWindow::addMenuItem(QMenu *menu, const QString &name, const QString &caption,
                                 const QKeySequence &shortcut, bool checkable)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setCheckable(checkable);
    m_actions.insert(name, action);
    return action;
}

void MainWindow::CreateMenus()
{
    QMenuBar *bar = menuBar();
    // Top-level menus are collected in m_menus, which EnableInputs switches off as a whole; their
    // submenus can then not be reached either.
    auto addMenu = [&](const QString &name, const QString &caption) {
        QMenu *menu = bar->addMenu(caption);
        menu->setObjectName(name);
        m_menus << menu;
        return menu;
    };

    QMenu *action = addMenu(QStringLiteral("mnuAction"), QStringLiteral("&Action"));
    connect(addMenuItem(action, QStringLiteral("mnuActComp"), QStringLiteral("&Compare Directories"),
                        QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, [this] { m_compare->CompareDirectories(); });
    // Items added without a slot here are connected by name: LaunchCommands, for one, takes
    // mnuActListFull. Renaming an item breaks such a link without a compile error.
    addMenuItem(action, QStringLiteral("mnuActSync"), QStringLiteral("&Synchronize..."));
    QMenu *list = addSubMenu(action, QStringLiteral("mnuActList"), QStringLiteral("Create &File List"));
    addMenuItem(list, QStringLiteral("mnuActListFull"), QStringLiteral("&Full Path..."));
    addMenuItem(list, QStringLiteral("mnuActListRel"), QStringLiteral("&Relative..."));
    action->addSeparator();
    connect(addMenuItem(action, QStringLiteral("mnuActIni"), QStringLiteral("Create Action &INI...")),
            &QAction::triggered, this, [this] {
                if (!IsBusy())
                    IniEditor::ShowActionIniEditor(*this);
            });
    connect(addMenuItem(action, QStringLiteral("mnuActIniRun"), QStringLiteral("&Run Action INI...")),
            &QAction::triggered, this, [this] { IniRunner::runIniFromMenu(*this); });
    action->addSeparator();
    QMenu *copy = addSubMenu(action, QStringLiteral("mnuActCpyFiles"), QStringLiteral("Copy &Marked Files"));
    addMenuItem(copy, QStringLiteral("mnuActCpyLft"), QStringLiteral(">> &Left to Right >>"));
    addMenuItem(copy, QStringLiteral("mnuActCpyRgt"), QStringLiteral("<< &Right to Left <<"));
    addMenuItem(action, QStringLiteral("mnuActCompFile"), QStringLiteral("Compa&re File..."));
    addMenuItem(action, QStringLiteral("mnuActCompAnyFile"), QStringLiteral("Compare &Any File..."));
    action->addSeparator();
    addMenuItem(action, QStringLiteral("mnuActPrint0"), QStringLiteral("Print Pre&view..."));
    addMenuItem(action, QStringLiteral("mnuActPrint1"), QStringLiteral("&Print"));
    action->addSeparator();
    connect(addMenuItem(action, QStringLiteral("mnuActExit"), QStringLiteral("E&xit")), &QAction::triggered, this,
            &QWidget::close);

    QMenu *edit = addMenu(QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    QMenu *open = addSubMenu(edit, QStringLiteral("mnuEdOpen"), QStringLiteral("&Open"));
    addMenuItem(open, QStringLiteral("mnuEdOpenLft"), QStringLiteral("&Left Side"));
    addMenuItem(open, QStringLiteral("mnuEdOpenRgt"), QStringLiteral("&Right Side"));
    QMenu *openText = addSubMenu(edit, QStringLiteral("mnuEdOpenTxt"), QStringLiteral("Open w/Text &Viewer"));
    addMenuItem(openText, QStringLiteral("mnuEdOpenTxtLft"), QStringLiteral("&Left Side"));
    addMenuItem(openText, QStringLiteral("mnuEdOpenTxtRgt"), QStringLiteral("&Right Side"));
    edit->addSeparator();
    addMenuItem(edit, QStringLiteral("mnuEdDown"), QStringLiteral("&Next Difference"), QKeySequence(Qt::CTRL | Qt::Key_N));
    addMenuItem(edit, QStringLiteral("mnuEdUp"), QStringLiteral("&Previous Difference"), QKeySequence(Qt::CTRL | Qt::Key_R));
    edit->addSeparator();
    addMenuItem(edit, QStringLiteral("mnuEdSelAll"), QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    addMenuItem(edit, QStringLiteral("mnuEdMark"), QStringLiteral("&Mark File(s)"), QKeySequence(Qt::CTRL | Qt::Key_M));
    addMenuItem(edit, QStringLiteral("mnuEdUnmark"), QStringLiteral("&Unmark File(s)"), QKeySequence(Qt::CTRL | Qt::Key_U));
    edit->addSeparator();
    addMenuItem(edit, QStringLiteral("mnuEdRefresh"), QStringLiteral("&Refresh"), QKeySequence(Qt::Key_F5));
    addMenuItem(edit, QStringLiteral("mnuEdSwap"), QStringLiteral("&Swap Sides"));
    QMenu *props = addSubMenu(edit, QStringLiteral("mnuEdProps"), QStringLiteral("Proper&ties"));
    addMenuItem(props, QStringLiteral("mnuEdPropLft"), QStringLiteral("&Left Side"));
    addMenuItem(props, QStringLiteral("mnuEdPropRgt"), QStringLiteral("&Right Side"));

    for (int side = 0; side < 2; ++side) {
        // The prefix gives both sides' items parallel names, such as mnuLftMakeFldr and
        // mnuRgtMakeFldr, which LaunchCommands connects to the left and the right side.
        const QString p = side ? QStringLiteral("mnuRgt") : QStringLiteral("mnuLft");
        QMenu *menu = addMenu(side ? QStringLiteral("mnuRight") : QStringLiteral("mnuLeft"),
                              side ? QStringLiteral("&Right Side") : QStringLiteral("&Left Side"));
        addMenuItem(menu, p + QStringLiteral("Folder"), QStringLiteral("Browse for &Folder"));
        addMenuItem(menu, p + QStringLiteral("Snapshot"), QStringLiteral("Browse for &Snapshot"));
        menu->addSeparator();
        addMenuItem(menu, p + QStringLiteral("Save"), QStringLiteral("Sa&ve Snapshot"));
        menu->addSeparator();
        // The side is captured by value, because the loop variable is gone when the item is
        // clicked. This loads and lists one side without comparing.
        connect(addMenuItem(menu, p + QStringLiteral("Search"), QStringLiteral("Search &Now")), &QAction::triggered, this,
                [this, side] {
                    m_compare->RunCompareForSide(side);
                    m_compare->ShowSideList(side);
                });
        addMenuItem(menu, p + QStringLiteral("MakeFldr"), QStringLiteral("&Create Folder"));
        addMenuItem(menu, p + QStringLiteral("MakeWriteable"), QStringLiteral("Make &Writeable"));
    }

    QMenu *ops = addMenu(QStringLiteral("mnuOps"), QStringLiteral("&Options"));
    const char *const criteria[4] = {"Compare on File &Size", "Compare on &Modified Date", "Compare on &Version",
                                     "Compare on &Attributes"};
    // The items become mnuOpComp0 to mnuOpComp3. SyncCompareOptionButtons checks them by number,
    // so this order of size, date, version and attributes must match its arrays.
    for (int i = 0; i < 4; ++i)
        addMenuItem(ops, QStringLiteral("mnuOpComp%1").arg(i), QString::fromLatin1(criteria[i]), {}, true);
    ops->addSeparator();
    addMenuItem(ops, QStringLiteral("mnuOpIncLft"), QStringLiteral("Include Missing on &Left Side"), {}, true);
    addMenuItem(ops, QStringLiteral("mnuOpIncRgt"), QStringLiteral("Include Missing on &Right Side"), {}, true);
    ops->addSeparator();
    addMenuItem(ops, QStringLiteral("mnuOpsToolbar"), QStringLiteral("Show &Toolbar"), {}, true);
    addMenuItem(ops, QStringLiteral("mnuOpsLegend"), QStringLiteral("Show Lege&nd"), {}, true);
    addMenuItem(ops, QStringLiteral("mnuOpsDiffOnly"), QStringLiteral("Show &Differences Only"), {}, true);
    ops->addSeparator();
    addMenuItem(ops, QStringLiteral("mnuOpsZip"), QStringLiteral("&Zip Files on Snapshot"), {}, true);
    addMenuItem(ops, QStringLiteral("mnuOpsWriteable"), QStringLiteral("Make &Writeable on Copy"), {}, true);
    addMenuItem(ops, QStringLiteral("mnuOpsViewLog"), QStringLiteral("Vi&ew Log on Sync"), {}, true);
    addMenuItem(ops, QStringLiteral("mnuOpsPrnColor"), QStringLiteral("&Use Printer Friendly Colors"), {}, true);
    addMenuItem(ops, QStringLiteral("mnuOpsOthers"), QStringLiteral("&Other Options..."));

    QMenu *help = addMenu(QStringLiteral("mnuHlp"), QStringLiteral("&Help"));
    // The %1 in this caption and in About's stays until SetCaptions puts the program's title there
    // during Startup.
    connect(addMenuItem(help, QStringLiteral("mnuHlpHlp"), QStringLiteral("&Help On %1")), &QAction::triggered, this,
            [this] { LaunchHlp(HelpLoc(QString())); });
    addMenuItem(help, QStringLiteral("mnuHlpFeedback"), QStringLiteral("&Send Feedback..."));
    help->addSeparator();
    addMenuItem(help, QStringLiteral("mnuHlpAbout"), QStringLiteral("&About %1"));

    CreateContextMenu();
}

// The submenu's own action goes into m_actions, so a whole submenu can be enabled or disabled by
// name like a single item.
QMenu *MainWindow::addSubMenu(QMenu *menu, const QString &name, const QString &caption)
{
    QMenu *sub = menu->addMenu(caption);
    sub->setObjectName(name);
    m_actions.insert(name, sub->menuAction());
    return sub;
}

void MainWindow::CreateContextMenu()
{
    m_ctxMenu = new QMenu(QStringLiteral("Ctx Mnu"), this);
    m_ctxMenu->setObjectName(QStringLiteral("mnuCtx"));
    QMenu *ctx = m_ctxMenu;
    addMenuItem(ctx, QStringLiteral("mnuCtxCopyText"), QStringLiteral("Copy &Text"), QKeySequence(Qt::CTRL | Qt::Key_C));
    ctx->addSeparator();
    QMenu *open = addSubMenu(ctx, QStringLiteral("mnuCtxOpen"), QStringLiteral("&Open"));
    addMenuItem(open, QStringLiteral("mnuCtxOpenLeft"), QStringLiteral("&Left Side"));
    addMenuItem(open, QStringLiteral("mnuCtxOpenRight"), QStringLiteral("&Right Side"));
    QMenu *view = addSubMenu(ctx, QStringLiteral("mnuCtxView"), QStringLiteral("Open w/Text &Viewer"));
    addMenuItem(view, QStringLiteral("mnuCtxViewLeft"), QStringLiteral("&Left Side"));
    addMenuItem(view, QStringLiteral("mnuCtxViewRight"), QStringLiteral("&Right Side"));
    ctx->addSeparator();
    addMenuItem(ctx, QStringLiteral("mnuCtxComp"), QStringLiteral("&Compare File..."));
    ctx->addSeparator();
    addMenuItem(ctx, QStringLiteral("mnuCtxMark"), QStringLiteral("&Mark File(s)"));
    addMenuItem(ctx, QStringLiteral("mnuCtxUnmark"), QStringLiteral("&Unmark File(s)"));
    ctx->addSeparator();
    QMenu *copy = addSubMenu(ctx, QStringLiteral("mnuCtxCpyFiles"), QStringLiteral("Copy Marked &Files"));
    addMenuItem(copy, QStringLiteral("mnuCtxCpyLft"), QStringLiteral(">> &Left to Right >>"));
    addMenuItem(copy, QStringLiteral("mnuCtxCpyRgt"), QStringLiteral("<< &Right to Left <<"));
    ctx->addSeparator();
    QMenu *props = addSubMenu(ctx, QStringLiteral("mnuCtxProps"), QStringLiteral("&Properties"));
    addMenuItem(props, QStringLiteral("mnuCtxPropLft"), QStringLiteral("&Left Side"));
    addMenuItem(props, QStringLiteral("mnuCtxPropRgt"), QStringLiteral("&Right Side"));
    // These items start disabled, the submenus together with their entries. Copy Text and
    // Properties are not in the list and start enabled.
    for (const char *name : {"mnuCtxOpen", "mnuCtxOpenLeft", "mnuCtxOpenRight", "mnuCtxView", "mnuCtxViewLeft",
                             "mnuCtxViewRight", "mnuCtxComp", "mnuCtxMark", "mnuCtxUnmark", "mnuCtxCpyFiles",
                             "mnuCtxCpyLft", "mnuCtxCpyRgt"})
        m_actions.value(QString::fromLatin1(name))->setEnabled(false);
}

void MainWindow::CreateToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Tools"));
    m_toolbar->setObjectName(QStringLiteral("tbrTools"));
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(20, 20));
    // A row without a key makes a separator. The key serves three times: as object name, as key in
    // m_toolActions and as the name of the picture that SetToolbarImages loads.
    const struct {
        const char *key;
        const char *tip;
        bool checkable;
    } buttons[] = {
        {"OpenPath", "Browse for Explorer Folder", false},  {"OpenSnap", "Browse for Snapshot", false},
        {"SaveSnap", "Save Snapshot", false},               {nullptr, nullptr, false},
        {"Size", "Compare on File Size", true},             {"ModDate", "Compare on File Modified Date", true},
        {"Version", "Compare on File Version", true},       {"Attrib", "Compare on File Attributes", true},
        {nullptr, nullptr, false},                          {"Comp", "Compare Directory Information", false},
        {"Up", "Move to Previous Difference", false},       {"Down", "Move to Next Difference", false},
    };
    for (const auto &b : buttons) {
        if (!b.key) {
            m_toolbar->addSeparator();
            continue;
        }
        QAction *a = m_toolbar->addAction(QString::fromLatin1(b.tip));
        a->setObjectName(QString::fromLatin1(b.key));
        a->setCheckable(b.checkable);
        m_toolActions.insert(QString::fromLatin1(b.key), a);
    }
    m_toolbar->addSeparator();
    m_cancel2 = new QToolButton(m_toolbar);
    m_cancel2->setToolTip(QStringLiteral("Cancel Action"));
    m_cancel2->setEnabled(false);
    m_toolbar->addWidget(m_cancel2);
    // The click just raises a flag. Running work sees it when it next tests IsCanceled or gets the
    // answer of ICallBack_SendMsg, so the work has to let events run for Cancel to have an effect.
    connect(m_cancel2, &QToolButton::clicked, this, [this] { m_bCancel = true; });
}

void MainWindow::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    m_cancel = new QPushButton(QStringLiteral("Cancel"), bar);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_bCancel = true; });
    m_progress = new QProgressBar(bar);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(16);
    m_progress->hide();
    m_status = new QLabel(bar);
    m_status->setMinimumWidth(100);
    // The label's text does not count towards its width, so a long path in the status can not
    // widen the window.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_date = new QLabel(bar);
    m_time = new QLabel(bar);
    bar->addWidget(m_cancel);
    // The progress bar and the status text share the spare width 2 to 3; while the bar is hidden
    // the text has it all.
    bar->addWidget(m_progress, 2);
    bar->addWidget(m_status, 3);
    bar->addPermanentWidget(m_date);
    bar->addPermanentWidget(m_time);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &MainWindow::UpdateClock);
    m_clockTimer->start();
    // Fills the labels now, as the timer's first tick comes a second later.
    UpdateClock();
}

void MainWindow::UpdateClock()
{
    // The locale is fixed, so the clock reads like 3:05 PM whatever the desktop's language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now = QDateTime::currentDateTime();
    m_date->setText(english.toString(now.date(), QStringLiteral("M/d/yyyy")));
    m_time->setText(english.toString(now.time(), QStringLiteral("h:mm AP")));
}

void MainWindow::ConnectPathBar()
{
    for (int side = 0; side < 2; ++side) {
        // This signal also comes when code sets the text. The busy test keeps changes made during
        // start-up or long work from marking the side stale and flashing the button.
        connect(PathBox(side), &QComboBox::editTextChanged, this, [this, side] {
            if (!m_bBusy)
                MarkSideStale(side, true, true);
        });
    }
    // The filter applies to both sides, so a change makes both loads out of date; the same holds
    // for the subfolder, level and attribute boxes.
    connect(m_pathBar->filterBox(), &QComboBox::editTextChanged, this, [this] {
        if (!m_bBusy)
            MarkSideStale(sBoth, true, true);
    });
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so applying
    // the settings does not trigger it.
    connect(m_pathBar->incSubBox(), &QComboBox::activated, this, [this] {
        if (!m_bBusy) {
            MarkSideStale(sBoth, true, true);
            UpdateLevelsEnabled();
        }
    });
    for (QComboBox *box : {m_pathBar->levelsBox(), m_pathBar->attribBox()})
        connect(box, &QComboBox::activated, this, [this] {
            if (!m_bBusy)
                MarkSideStale(sBoth, true, true);
        });
    connect(m_pathBar, &PathBar::enterPressed, this, [this] { m_compare->CompareDirectories(); });
    connect(m_pathBar->goButton(), &QToolButton::clicked, this, [this] { m_compare->CompareDirectories(); });
}

void MainWindow::UpdateLevelsEnabled()
{
    // A level can be chosen when subfolders are included (an index other than 0) and the subfolder
    // box itself is enabled.
    UIGlobals::SetEditable(m_pathBar->levelsBox(),
                           m_pathBar->incSubBox()->currentIndex() != 0 && m_pathBar->incSubBox()->isEnabled());
}

// ---- start-up and shutdown ---------------------------------------------------------------

bool MainWindow::Startup(const QStringList &arguments)
{
    // -1 means that no unattended run has set a code; ExitCode turns it into 0.
    m_pendingExitCode = -1;
    // Busy throughout start-up, so filling the path and filter boxes neither marks a side stale
    // nor starts the flashing.
    m_bBusy = true;
    try {
        m_pathBar->FillOptionCombos();
        // The collections must exist before ApplySettings, which hands them the version
        // extensions; the option boxes are filled before it too, as it selects entries in them.
        CreateWorkObjects();
        SetToolbarImages();
        SetCaptions();
        SetGoButtonPicture(false);
        // An unattended run still writes its run log when the temporary folder is refused.
        std::optional<DV::Error> scratchRefused;
        // The refusal is held until the command line has been read: an unattended run goes on,
        // while a start with a window throws it further down and ends in the error box.
        try {
            m_sListFile = GetScratchDir() + QStringLiteral("/fList.tmp");
        } catch (const DV::Error &e) {
            scratchRefused = e;
        }
        TakeBulkScratchFolder();
        ApplySettings();
        SetDiffColors();
        m_grid->InitResultGrid(*m_settings);
        InitIdleState();
        m_menuCommands->UpdateMenuState();

        // The path boxes already hold the stored settings here, and their texts go to the parser
        // along with the arguments.
        const StartupPlan plan = CommandLine::ParseCommandLine(arguments, PathText(sLeft), PathText(sRight));
        if (!plan.iniPath.isEmpty())
            m_pendingExitCode = IniRunner::runIniUnattended(*this, plan.iniPath);
        else if (scratchRefused)
            throw *scratchRefused;
        // False here is not a failure: the caller learns that the window is not wanted, and the
        // code of an unattended run waits in m_pendingExitCode.
        if (plan.closeAtOnce)
            return false;
        ApplyStartupPlan(plan);

        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect room = screen->availableGeometry();
            // A window wider than nine tenths of the free screen is cut to that width and moved to
            // the left edge. At 1024 pixels the limit is 921, so the starting width of 1100 is
            // reduced.
            const int limit = int(room.width() * 0.9);
            if (width() > limit) {
                move(room.left(), y());
                resize(limit, height());
            }
            // A scaled desktop can be lower than the window: it then fits, with room for its title bar.
            const int lowest = int(room.height() * 0.9);
            if (height() > lowest) {
                move(x(), room.top());
                resize(width(), lowest);
            }
        }
        // The collections get their call-back after the unattended branch, which works without
        // one.
        RegisterCallbacks();
        // Nothing has been loaded for the window yet, and text changes made while busy were not
        // noted, so both sides are marked here, without flashing.
        m_bNeedsReload[0] = m_bNeedsReload[1] = true;
        m_bBusy = false;
        return true;
    } catch (const DV::Error &e) {
        MessageBoxes::critical(AppTitle, startupErrorText(e), this);
        // A program that could not start has failed, also for the caller of an unattended run.
        m_pendingExitCode = 1;
    }
    m_bBusy = false;
    return false;
}

void MainWindow::ApplyStartupPlan(const StartupPlan &plan)
{
    // Separate flags tell a value to be set from one not given: an empty path with its flag set
    // clears the box, while without the flag the text from the settings stays.
    if (plan.setLeft)
        SetPathText(sLeft, plan.left);
    if (plan.setRight)
        SetPathText(sRight, plan.right);
    if (plan.setFilter)
        m_pathBar->filterBox()->setEditText(plan.filter);
    if (plan.lastAction)
        m_lastAction = plan.lastAction;
    // The two files are kept for the timer's slot, which compares them if the last action asks for
    // it.
    m_heldFiles[0] = plan.file1;
    m_heldFiles[1] = plan.file2;
    if (plan.startTimer)
        m_startupTimer->start();
}

void MainWindow::CreateWorkObjects()
{
    const char *const names[2] = {"m_objFInfos(sLeft)", "m_objFInfos(sRight)"};
    for (int side = 0; side < 2; ++side) {
        try {
            m_objFInfos[side] = DV::Platform::createObject<DV::IFileInfos>(QString::fromLatin1(DV::ProgId_FInfos));
        } catch (const DV::Error &e) {
            // The error is thrown again with the collection's name in front of its source, so the
            // start-up message tells which side could not be created.
            throw DV::Error(e.number(), QString::fromLatin1(names[side]) + QStringLiteral(" - ") + e.source(),
                            e.description());
        }
    }
}

void MainWindow::RegisterCallbacks()
{
    for (const auto &side : m_objFInfos) {
        // Each side has its own try: a refusal neither stops start-up nor keeps the other side
        // from being registered.
        try {
            side->SetObjRef(m_callBack.get());
        } catch (const DV::Error &) {
        }
    }
}

void MainWindow::tmrStartupTimer()
{
    // An error that gets this far ends the start-up action without a message; the window stays
    // open.
    try {
        switch (m_lastAction) {
        case StartupPlan::LaLeftSnapshot:
            m_snapshots->OpenSnapshotAndCompare(sLeft);
            break;
        case StartupPlan::LaCompareFolders:
            m_compare->CompareDirectories();
            break;
        case StartupPlan::LaCompareFiles:
            m_compare->CompareTwoFiles(m_heldFiles[0], m_heldFiles[1]);
            break;
        default:
            break;
        }
    } catch (const DV::Error &) {
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_bBusy) {
        // DVCore is inside a call: stop it first; a close not asked by the user follows once it has stopped.
        m_bCancel = true;
        // The title bar's close button comes from the window system and counts as spontaneous: it
        // cancels the work, and the user closes again. A close from code, such as the Exit item,
        // is remembered, and EndLongOperation repeats it.
        if (!event->spontaneous())
            m_closeWhenIdle = true;
        event->ignore();
        return;
    }
    Shutdown();
    event->accept();
}

void MainWindow::Shutdown()
{
    if (m_shutDown)
        return;
    // Set before the work starts, because a message box below can run events and bring a second
    // call in here.
    m_shutDown = true;
    m_startupTimer->stop();
    m_flashTimer->stop();
    SetStatus(QStringLiteral("Saving Settings..."));
    // A load that failed part-way must not overwrite the stored settings with half-loaded values.
    if (m_settings && m_settings->IsLoaded()) {
        m_settings->SetLeftSideList(UIGlobals::ComboToList(PathBox(sLeft)));
        m_settings->SetRightSideList(UIGlobals::ComboToList(PathBox(sRight)));
        m_settings->SetFilterList(UIGlobals::ComboToList(m_pathBar->filterBox()));
        m_settings->SetSubfolders(int16_t(m_pathBar->incSubBox()->currentIndex()));
        m_settings->SetSubLevel(int16_t(m_pathBar->levelsBox()->currentIndex()));
        m_settings->SetFileAttribs(m_pathBar->attribBox()->currentText());
        // A failed save is reported, and the clean-up below still takes place.
        try {
            m_settings->Save();
        } catch (const DV::Error &e) {
            MessageBoxes::critical(AppTitle, QStringLiteral("Unable to save the settings\n") + e.description(), this);
        }
    }
    SetStatus(QStringLiteral("Removing Temporary Folders..."));
    RemoveTemporaryFiles();
    SetStatus(QStringLiteral("Freeing Resources..."));
    ReleaseWorkObjects();
}

void MainWindow::RemoveTemporaryFiles()
{
    // Each removal has its own try, so a file or folder that can not be deleted does not keep the
    // next from being tried.
    try {
        if (!m_sListFile.isEmpty() && FileSystem::fileExists(m_sListFile))
            FileSystem::deleteFile(m_sListFile);
    } catch (const DV::Error &) {
    }
    QStringList folders;
    try {
        const QString scratch = GetScratchDir();
        // The folders go by fixed names, not by a record of what was made, so a change of name
        // where they are created has to be made here too.
        folders = {scratch + QStringLiteral("/R"), scratch + QStringLiteral("/L"),
                   DV::Platform::TempFolders::bulkScratchFolder() + QStringLiteral("/dvzp")};
    } catch (const DV::Error &) {
        return; // the temporary folders are refused: none of ours was made there
    }
    for (const QString &folder : std::as_const(folders)) {
        try {
            if (FileSystem::folderExists(folder))
                FileSystem::deleteFolder(folder);
        } catch (const DV::Error &) {
        }
    }
}

void MainWindow::ReleaseWorkObjects()
{
    // The grid gives up its rows before the collections are released.
    m_grid->ClearRows();
    for (auto &side : m_objFInfos) {
        // A side can be empty when Startup failed before creating it.
        if (!side)
            continue;
        try {
            // The collection drops its reference to the call-back before the window drops the
            // collection; an error here does not stop the release.
            side->ReleaseObjRef();
        } catch (const DV::Error &) {
        }
        side.reset();
    }
    m_callBack->detach();
}

int MainWindow::ExitCode() const
{
    // The codes 1 and 2 of an unattended run pass through; 0 and the -1 of a normal start both
    // give 0.
    return m_pendingExitCode > 0 ? m_pendingExitCode : 0;
}

// ---- settings ----------------------------------------------------------------------------

void MainWindow::ApplySettings()
{
    // Replaces the settings object, so a pointer to an earlier one is no longer valid. If Load
    // throws, the new object is already in place, and Shutdown tests IsLoaded before it saves.
    m_settings = std::make_unique<RegInfo>();
    m_settings->Load();
    RegInfo &s = *m_settings;
    m_actions.value(QStringLiteral("mnuOpsToolbar"))->setChecked(s.ShowToolbar());
    m_toolbar->setVisible(s.ShowToolbar());
    const std::pair<const char *, bool> checks[] = {
        {"mnuOpsLegend", s.ShowLegend()},      {"mnuOpsDiffOnly", s.ShowDiffOnly()},
        {"mnuOpsViewLog", s.ViewLog()},        {"mnuOpsZip", s.ZipFiles()},
        {"mnuOpsPrnColor", s.UsePrinterFriendlyColors()}, {"mnuOpsWriteable", s.Writeable()},
        {"mnuOpIncLft", s.IncMisLft()},        {"mnuOpIncRgt", s.IncMisRgt()},
    };
    // Checking an item from code does not send triggered, so commands connected to that signal do
    // not run here.
    for (const auto &[name, on] : checks)
        m_actions.value(QString::fromLatin1(name))->setChecked(on);
    m_pathBar->incSubBox()->setCurrentIndex(s.Subfolders());
    m_pathBar->levelsBox()->setCurrentIndex(s.SubLevel());
    UIGlobals::SelectComboItem(m_pathBar->attribBox(), s.FileAttribs());
    UIGlobals::FillCombo(PathBox(sLeft), s.LeftSideList());
    UIGlobals::FillCombo(PathBox(sRight), s.RightSideList());
    UIGlobals::FillCombo(m_pathBar->filterBox(), s.FilterList());
    ApplyVersionExtensions();
    SyncCompareOptionButtons();
}

void MainWindow::ApplyVersionExtensions()
{
    // Empty sides are skipped, so the call also works before the collections exist; m_settings
    // must be there.
    for (const auto &side : m_objFInfos)
        if (side)
            side->SetVerExts(m_settings->VerExts());
}

void MainWindow::SyncCompareOptionButtons()
{
    if (!m_settings)
        return;
    // The settings decide: menu item and toolbar button are both set from them, which also brings
    // back in line an item that toggled itself on a click. Both arrays follow the order of
    // mnuOpComp0 to mnuOpComp3.
    const bool on[4] = {m_settings->Size(), m_settings->ModDate(), m_settings->Ver(), m_settings->Attrib()};
    const char *const keys[4] = {"Size", "ModDate", "Version", "Attrib"};
    for (int i = 0; i < 4; ++i) {
        m_actions.value(QStringLiteral("mnuOpComp%1").arg(i))->setChecked(on[i]);
        m_toolActions.value(QString::fromLatin1(keys[i]))->setChecked(on[i]);
    }
}

void MainWindow::SetDiffColors()
{
    // Before the settings exist this gives false, the normal colours; the legend is handled the
    // same way.
    m_grid->SetDiffColors(m_settings && m_settings->UsePrinterFriendlyColors());
}

void MainWindow::SetLegendPictures()
{
    m_grid->SetLegendPictures(m_settings && m_settings->UsePrinterFriendlyColors());
}

void MainWindow::SetToolbarImages()
{
    for (auto it = m_toolActions.cbegin(); it != m_toolActions.cend(); ++it)
        it.value()->setIcon(QIcon(Pictures::image(it.key())));
    QIcon cancel(Pictures::image(QStringLiteral("Cancel")));
    // A picture of its own for the disabled state, in place of the greyed one Qt would make.
    cancel.addPixmap(Pictures::image(QStringLiteral("CancelDis")), QIcon::Disabled);
    m_cancel2->setIcon(cancel);
}

void MainWindow::SetCaptions()
{
    setWindowTitle(AppTitle);
    for (const char *name : {"mnuHlpHlp", "mnuHlpAbout"}) {
        QAction *a = m_actions.value(QString::fromLatin1(name));
        // The marker is gone after the first call, so calling this again leaves the captions as
        // they are.
        a->setText(a->text().replace(QLatin1String("%1"), AppTitle));
    }
}

void MainWindow::InitIdleState()
{
    // This runs window events, with Startup's busy flag still up.
    SetBusy(false, false);
    UpdateLevelsEnabled();
}

// ---- state, status and progress -----------------------------------------------------------

QVariant MainWindow::Value(int32_t which, const QVariant &arg)
{
    switch (uint32_t(which)) {
    case mvFileSystem:
        return {};
    case mvSettings:
        // A bare pointer: the window keeps ownership, and ApplySettings ends its life.
        return QVariant::fromValue(m_settings.get());
    case mvLeftPath:
        return PathText(sLeft);
    case mvRightPath:
        return PathText(sRight);
    case mvFilter:
        return m_pathBar->filterBox()->currentText();
    case mvIncSubIndex:
        return QVariant::fromValue(int16_t(m_pathBar->incSubBox()->currentIndex()));
    case mvLevelIndex:
        return QVariant::fromValue(int16_t(m_pathBar->levelsBox()->currentIndex()));
    case mvLastAction:
        return m_lastAction;
    // Not a plain read: GetOppositePath also enters the other side's path in that box's history.
    case mvOppositePath:
        return GetOppositePath(arg.toInt());
    case mvSidePath:
        return PathText(arg.toInt());
    case mvLastSnapshot:
        return m_sLastSnapshot;
    case mvAttributes:
        return m_pathBar->attribBox()->currentText();
    case mvListFile:
        return m_sListFile;
    default:
        return {};
    }
}

DV::ICallBack *MainWindow::CallBack() const
{
    return m_callBack.get();
}

QVariant MainWindow::ICallBack_SendMsg(int32_t kind, const QVariant &data)
{
    switch (kind) {
    case DV::MsgStatus:
        ShowProgressMessage(data.toString());
        break;
    case DV::MsgProgress:
        StepProgressBar();
        break;
    case DV::MsgLog:
        AddGridMessageLine(data.toString());
        break;
    default:
        return {};
    }
    // True asks the sender to stop. The message was handled first and may have let events run, so
    // a click on Cancel made just now is already in the answer. An unknown kind gets an empty
    // value instead.
    return m_bCancel;
}

void MainWindow::ShowProgressMessage(const QString &text)
{
    // Built and shown when window events run next, so a scan of many files makes one
    // status text a redraw, not one a file.
    m_pendingStatus = text;
    // Two flags, cleared in different places: pending means that the text is still to be built, by
    // StatusText; dirty means that the label is still to be redrawn, by FlushDeferredDisplay.
    m_statusPending = true;
    m_statusDirty = true;
    LetEventsRun();
}

QString MainWindow::StatusText() const
{
    // Builds the text on first request and keeps it. The prefix goes in front and line breaks
    // become dashes: "Reading\r\nfile" is shown as "Reading -- file".
    if (m_statusPending) {
        m_statusText = m_sStatusPrefix + QString(m_pendingStatus).replace(QLatin1String("\r\n"), QLatin1String(" -- "));
        m_statusPending = false;
    }
    return m_statusText;
}

void MainWindow::StepProgressBar()
{
    // Steps beyond the maximum are ignored, but events still get their turn, so Cancel keeps
    // working when more steps arrive than were announced.
    if (m_progressValue < m_progressMaximum) {
        ++m_progressValue;
        m_progressDirty = true;
    }
    LetEventsRun();
}

void MainWindow::AddGridMessageLine(const QString &text)
{
    m_grid->AddMessageLine(text);
    LetEventsRun();
}

void MainWindow::AddCaseTwinWarnings(int side, QStringView what)
{
    for (const QString &name : SideCollection(side)->LeftOutNames())
        AddGridMessageLine(DV::Platform::NativeName::caseTwinWarning(what, name));
}

void MainWindow::FlushDeferredDisplay()
{
    if (m_statusDirty) {
        m_status->setText(StatusText());
        m_statusDirty = false;
    }
    if (m_progressDirty) {
        // The bar takes int values, so large totals are scaled down. For 5,000,000,000 the scale
        // is 2 + 1 = 3 and the bar ends at 1,666,666,666; totals below the int limit keep scale 1.
        // SetProgress must use the same formula.
        const int64_t scale = m_progressMaximum / std::numeric_limits<int>::max() + 1;
        m_progress->setValue(int(m_progressValue / scale));
        m_progressDirty = false;
    }
    m_grid->Flush();
}

void MainWindow::LetEventsRun(bool force)
{
    // Called once a file during long work: the clock is read every few calls only.
    if (!force && m_eventInterval > 0) {
        if (++m_callsSinceClock < CallsPerClockRead)
            return;
        m_callsSinceClock = 0;
        if (m_eventsTimer.elapsed() < m_eventInterval)
            return;
    }
    // Held-back text and progress are put into the widgets first, so the events that follow paint
    // the latest state.
    FlushDeferredDisplay();
    // Slots of waiting clicks and timers can run inside this call. Work that must not be entered
    // twice has to hold the busy flag before it gets here.
    QCoreApplication::processEvents();
    // Restarted after the events, so the time they took does not count towards the next interval.
    m_eventsTimer.restart();
}

QString MainWindow::SetStatus(const QString &text, bool append)
{
    // Fetching the old text also settles a pending message, which would otherwise be built later
    // and replace the text set here. The old text is returned so that a caller can put it back.
    const QString previous = StatusText();
    if (append)
        m_statusText = previous + u' ' + text;
    else
        m_statusText = QString(text).replace(QLatin1String("\r\n"), QLatin1String(" -- "));
    m_status->setText(m_statusText);
    // The label is already up to date, so the next flush has nothing to draw for it.
    m_statusDirty = false;
    return previous;
}

void MainWindow::SetProgress(int64_t maximum, int64_t value)
{
    // A negative maximum becomes 0 and the value is held inside the range: 150 of 100 is stored as
    // 100. With a maximum of 0 Qt shows a moving bar without a measure.
    m_progressMaximum = std::max<int64_t>(maximum, 0);
    m_progressValue = std::clamp<int64_t>(value, 0, m_progressMaximum);
    const int64_t scale = m_progressMaximum / std::numeric_limits<int>::max() + 1;
    m_progress->setRange(0, int(m_progressMaximum / scale));
    m_progress->setValue(int(m_progressValue / scale));
    m_progressDirty = false;
}

void MainWindow::SetProgressValue(int64_t value)
{
    m_progressValue = std::clamp<int64_t>(value, 0, m_progressMaximum);
    // The bar itself moves at the next flush, unlike in SetProgress, which draws at once.
    m_progressDirty = true;
}

// ---- busy state ---------------------------------------------------------------------------

void MainWindow::BeginLongOperation(bool showProgress)
{
    m_bCancel = m_closeWhenIdle; // a close already asked for stops the work at once
    // The flag and the disabled inputs come before SetBusy, which runs window events: a click
    // handled there must already find the window busy. The flag does not count, so the first
    // EndLongOperation also ends an outer operation.
    m_bBusy = true;
    EnableInputs(false);
    SetBusy(true, showProgress);
}

void MainWindow::EndLongOperation()
{
    // SetBusy runs events while m_bBusy is still set, so commands that test it are refused until
    // the inputs are back.
    SetBusy(false, false);
    EnableInputs(true);
    m_bBusy = false;
    FlushDeferredDisplay();
    m_menuCommands->UpdateMenuState();
    if (m_closeWhenIdle) {
        m_closeWhenIdle = false;
        // The close is put off to the event loop, so the method that did the work can return
        // before the window shuts down.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void MainWindow::SetBusy(bool busy, bool showProgress)
{
    // Changes what is shown and leaves m_bBusy alone; callers outside BeginLongOperation set that
    // flag themselves. Go and Cancel trade places.
    m_cancel->setVisible(busy);
    m_cancel2->setEnabled(busy);
    m_progress->setVisible(busy && showProgress);
    m_pathBar->goButton()->setVisible(!busy);
    // Forced, so that Cancel appears before the work begins, whatever the interval says.
    LetEventsRun(true);
    PlaySearchAnimation(busy);
}

void MainWindow::PlaySearchAnimation(bool on)
{
    m_pathBar->PlaySearchAnimation(on);
}

void MainWindow::EnableInputs(bool enable)
{
    for (int side = 0; side < 2; ++side) {
        PathBox(side)->setEnabled(enable);
        m_pathBar->browseButton(side)->setEnabled(enable);
    }
    for (QComboBox *box : {m_pathBar->incSubBox(), m_pathBar->levelsBox(), m_pathBar->filterBox(), m_pathBar->attribBox()})
        box->setEnabled(enable);
    for (QMenu *menu : m_menus)
        menu->menuAction()->setEnabled(enable);
    for (const QString &key : kInputToolKeys)
        m_toolActions.value(key)->setEnabled(enable);
    m_pathBar->goButton()->setVisible(enable);
    // The loop above has enabled the level box with the others; this disables it again when
    // subfolders are not included.
    if (enable)
        UpdateLevelsEnabled();
    SyncCompareOptionButtons();
    // The box that had the focus may just have been disabled, so the grid takes the keyboard.
    if (!enable)
        m_gridView->setFocus();
}

void MainWindow::MarkSideStale(int side, bool flag, bool flash)
{
    // Both sides are handled first, because the other branch takes any value but 0 as the right
    // side.
    if (side == sBoth)
        m_bNeedsReload[0] = m_bNeedsReload[1] = flag;
    else
        m_bNeedsReload[side ? 1 : 0] = flag;
    // Eight ticks of 250 ms make two seconds of flashing.
    if (flash)
        StartGoFlash(8);
}

void MainWindow::StartGoFlash(int16_t ticks)
{
    // The count is set anew, not added to, so repeated typing extends the flashing to eight ticks
    // from the last change.
    m_iFlashCount = ticks;
    m_flashTimer->start();
}

void MainWindow::StopGoFlash()
{
    // The timer goes on for one more tick, which brings the count to -1, stops it and restores the
    // resting picture.
    m_iFlashCount = 0;
}

bool MainWindow::IsFlashing() const
{
    return m_flashTimer->isActive();
}

void MainWindow::tmrFlashTimer()
{
    --m_iFlashCount;
    // Started with 8, seven ticks show red, blue, yellow, green, red, blue and yellow; the eighth
    // brings the count to 0, stops the timer and returns to green.
    if (m_iFlashCount < 1)
        m_flashTimer->stop();
    SetGoButtonPicture(m_flashTimer->isActive());
}

void MainWindow::SetGoButtonPicture(bool flashing)
{
    QString key = kFlashCycle.first();
    if (flashing) {
        const int at = int(kFlashCycle.indexOf(m_goKey));
        // Wraps round at the end: after yellow, at 3, comes (3 + 1) % 4 = 0, green. A key outside
        // the cycle starts at the first entry.
        key = at < 0 ? kFlashCycle.first() : kFlashCycle[(at + 1) % kFlashCycle.size()];
    }
    m_goKey = key;
    m_pathBar->goButton()->setIcon(QIcon(Pictures::image(key)));
}

// ---- paths --------------------------------------------------------------------------------

QComboBox *MainWindow::PathBox(int side) const
{
    return m_pathBar->pathBox(side);
}

QString MainWindow::PathText(int side) const
{
    return PathBox(side)->currentText();
}

void MainWindow::SetPathText(int side, const QString &text)
{
    // Outside busy times this reaches the editTextChanged slot, so a path set from code makes its
    // side stale like one that was typed.
    PathBox(side)->setEditText(text);
}

QString MainWindow::GetOppositePath(int side)
{
    QComboBox *box = PathBox(OppositeSide(side));
    // The text is read before AddToMru works on the box, and that text is what the caller gets.
    // Without settings the history holds 10 entries.
    const QString text = box->currentText();
    UIGlobals::AddToMru(box, m_settings ? m_settings->HistCount() : 10);
    return text;
}

QString MainWindow::GetTmpDir()
{
    return DV::Platform::TempFolders::userTempFolder();
}

QString MainWindow::GetScratchDir()
{
    // Can throw DV::Error when the folder is refused; Startup and RemoveTemporaryFiles both catch
    // that.
    return DV::Platform::TempFolders::scratchFolder();
}

// Taken at start-up, so extractions that killed runs left behind are removed; a cache folder
// that cannot be used is reported when an extraction needs it.
void MainWindow::TakeBulkScratchFolder()
{
    try {
        DV::Platform::TempFolders::bulkScratchFolder();
    } catch (const DV::Error &) {
    }
}

QString MainWindow::WebHelpAddress() const
{
    return m_settings ? m_settings->WebHelpAddress() : QString();
}

QString MainWindow::HelpLoc(const QString &topic) const
{
    const QString help = DV::Platform::ProgramFolders::dataFolder() + QStringLiteral("/Hlp/");
    // The local contents page decides for the whole help: without it a topic is looked for under
    // the web address, with it in the local folder. Whether the topic's own file exists is not
    // tested.
    if (!FileSystem::fileExists(help + QStringLiteral("HlpCnt.htm")))
        return topic.isEmpty() ? WebHelpAddress() + QStringLiteral("/hlp/hlpcnt.htm")
                               : WebHelpAddress() + QStringLiteral("/Hlp/") + topic;
    return help + (topic.isEmpty() ? QStringLiteral("HlpCnt.htm") : topic);
}

void MainWindow::LaunchHlp(const QString &document)
{
    // Text with "://" is taken as a web address, the rest as a local file, whose special
    // characters fromLocalFile encodes.
    const QUrl url = document.contains(QLatin1String("://")) ? QUrl(document) : QUrl::fromLocalFile(document);
    // The document's name is captured by value, as the answer may come after this method has
    // returned.
    DV::Platform::DesktopOpener::open(url, this, [this, document](DV::Platform::DesktopOpener::Result result) {
        if (result != DV::Platform::DesktopOpener::Result::Opened)
            MessageBoxes::exclamation(AppTitle,
                                      QStringLiteral("Unable to display help \nEnsure that you have a properly configured "
                                                     "default browser.\nThe document could not be opened: ")
                                          + document,
                                      this);
    });
}
