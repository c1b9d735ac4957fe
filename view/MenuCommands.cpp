/*
 * Carries out the menu and toolbar commands of the compare window and decides which row items are
 * enabled. The constructor connects actions by name. Option commands store the new setting and,
 * where the result depends on it, start a compare. Item commands turn the active row into a key
 * with GetRowKey, the key into a path with GetItemFullPath, and hand the path to a launcher,
 * viewer or dialog. UpdateMenuState derives the enabled states from the selection, the marks and
 * the two side collections, and must run again after any of these change.
 */
#include "MenuCommands.h"

#include "CompareRunner.h"
#include "DVError.h"
#include "FileProperties.h"
#include "LaunchCommands.h"
#include "GridView.h"
#include "MainWindow.h"
#include "MarkingCommands.h"
#include "MessageBoxes.h"
#include "PathBar.h"
#include "RegInfo.h"
#include "ReportPrinter.h"
#include "ResultGrid.h"
#include "ResultRows.h"
#include "ViewGlobals.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/OtherOptionsDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTableView>
#include <QToolBar>

namespace {

const char *const kCriterionKeys[4] = {"Size", "ModDate", "Version", "Attrib"};

// Restoring in the destructor keeps the override cursor stack balanced when an error leaves the
// scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

MenuCommands::MenuCommands(MainWindow &window)
    : QObject(&window), w(window), m_printer(std::make_unique<ReportPrinter>(window))
{
    ConnectMenus();
    ConnectToolbar();
}

// Defined here because the header only declares ReportPrinter, and unique_ptr needs the complete
// type to delete it.
MenuCommands::~MenuCommands() = default;

void MenuCommands::ConnectMenus()
{
    // A name without a menu action is skipped, so its command simply stays unconnected.
    auto wire = [this](const QString &name, auto slot) {
        if (QAction *action = w.MenuItem(name))
            connect(action, &QAction::triggered, this, slot);
    };
    for (const char *name : {"mnuAction", "mnuEdit"})
        if (auto *menu = w.menuBar()->findChild<QMenu *>(QString::fromLatin1(name)))
            connect(menu, &QMenu::aboutToShow, this, [this] {
                if (!w.IsBusy())
                    UpdateMenuState();
            });
    // The shortcuts of the row items work only while their states are current.
    const QItemSelectionModel *selection = w.GridWidget()->bodyView()->selectionModel();
    const auto update = [this] {
        if (!w.IsBusy())
            UpdateMenuState();
    };
    // A view gets a new selection model when its model is replaced, so these connections hold for
    // the model the body view has at this moment. It must be set before this object is built.
    connect(selection, &QItemSelectionModel::selectionChanged, this, update);
    connect(selection, &QItemSelectionModel::currentChanged, this, update);

    wire(QStringLiteral("mnuActCompFile"), [this] { CompareFile(); });
    wire(QStringLiteral("mnuCtxComp"), [this] { CompareFile(); });
    wire(QStringLiteral("mnuActPrint0"), [this] { m_printer->Print(true); });
    wire(QStringLiteral("mnuActPrint1"), [this] { m_printer->Print(false); });

    wire(QStringLiteral("mnuEdSelAll"), [this] { SelectAll(); });
    wire(QStringLiteral("mnuEdRefresh"), [this] { Refresh(); });
    wire(QStringLiteral("mnuEdSwap"), [this] { SwapSides(); });
    wire(QStringLiteral("mnuCtxCopyText"), [this] {
        if (!w.IsBusy())
            QGuiApplication::clipboard()->setText(SelectedText());
    });
    wire(QStringLiteral("mnuActListFull"), [this] {
        if (!w.IsBusy())
            w.SetLastAction(5);
    });
    wire(QStringLiteral("mnuActListRel"), [this] {
        if (!w.IsBusy())
            w.SetLastAction(6);
    });
    const std::pair<const char *, int> props[] = {{"mnuCtxPropLft", MainWindow::sLeft},
                                                  {"mnuCtxPropRgt", MainWindow::sRight},
                                                  {"mnuEdPropLft", MainWindow::sLeft},
                                                  {"mnuEdPropRgt", MainWindow::sRight}};
    const std::pair<const char *, int> opens[] = {{"mnuCtxOpenLeft", MainWindow::sLeft},
                                                  {"mnuCtxOpenRight", MainWindow::sRight},
                                                  {"mnuEdOpenLft", MainWindow::sLeft},
                                                  {"mnuEdOpenRgt", MainWindow::sRight}};
    // In C++17 a lambda cannot capture a structured binding by name, hence the copy side = side.
    // The copy also outlives the loop and the local table.
    for (const auto &[name, side] : opens)
        wire(QString::fromLatin1(name), [this, side = side] {
            RunItemCommand(side, [this](const QString &path) { w.Launchers()->OpenWithAssociatedApp(path); }, true);
        });
    const std::pair<const char *, int> views[] = {{"mnuCtxViewLeft", MainWindow::sLeft},
                                                  {"mnuCtxViewRight", MainWindow::sRight},
                                                  {"mnuEdOpenTxtLft", MainWindow::sLeft},
                                                  {"mnuEdOpenTxtRgt", MainWindow::sRight}};
    for (const auto &[name, side] : views)
        wire(QString::fromLatin1(name), [this, side = side] {
            RunItemCommand(side, [this](const QString &path) { w.Launchers()->ViewInTextViewer(path); }, true);
        });
    for (const auto &[name, side] : props)
        wire(QString::fromLatin1(name), [this, side = side] {
            RunItemCommand(side, [this](const QString &path) { ShowItemProperties(path); }, false);
        });

    for (int i = 0; i < 4; ++i)
        wire(QStringLiteral("mnuOpComp%1").arg(i), [this, i] { ToggleCriterionItem(i); });
    // One handler serves these items. It gets the item name as its own QString and ToggleOption
    // branches on it, so a new option needs an entry here and a branch there.
    for (const char *name : {"mnuOpIncLft", "mnuOpIncRgt", "mnuOpsToolbar", "mnuOpsLegend", "mnuOpsDiffOnly",
                             "mnuOpsZip", "mnuOpsWriteable", "mnuOpsViewLog", "mnuOpsPrnColor"})
        wire(QString::fromLatin1(name), [this, item = QString::fromLatin1(name)] { ToggleOption(item); });
    wire(QStringLiteral("mnuOpsOthers"), [this] { OtherOptions(); });

    wire(QStringLiteral("mnuHlpFeedback"), [this] { SendFeedback(); });
    wire(QStringLiteral("mnuHlpAbout"), [this] { ShowAbout(); });
}

void MenuCommands::ConnectToolbar()
{
    // The buttons pass a key rather than an index, and ToggleCompareCriterion flips the stored
    // setting instead of reading the button's check.
    for (const char *key : kCriterionKeys)
        connect(w.ToolItem(QString::fromLatin1(key)), &QAction::triggered, this,
                [this, key = QString::fromLatin1(key)] {
                    ResetCursorAfter([this, key] { ToggleCompareCriterion(key); });
                });
    connect(w.ToolItem(QStringLiteral("Comp")), &QAction::triggered, this,
            [this] { ResetCursorAfter([this] { w.Comparer()->CompareDirectories(); }); });
}

// Runs a toolbar command with the busy test and error box that the toolbar actions do not have
// themselves.
void MenuCommands::ResetCursorAfter(const std::function<void()> &command)
{
    if (w.IsBusy())
        return;
    try {
        command();
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
    // Override cursors are stacked, so one restore might uncover another wait cursor. The loop
    // removes them all, including any that was set before the command began.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// ---- options ------------------------------------------------------------------------------

void MenuCommands::ToggleCriterionItem(int index)
{
    // The range test lets the default branch below stand for index 3 alone.
    if (index < 0 || index > 3)
        return;
    // The menu has already flipped its check; the new state is what the check shows now.
    RegInfo *s = w.Settings();
    const bool on = w.MenuItem(QStringLiteral("mnuOpComp%1").arg(index))->isChecked();
    switch (index) {
    case 0:
        s->SetSize(on);
        break;
    case 1:
        s->SetModDate(on);
        break;
    case 2:
        s->SetVer(on);
        break;
    default:
        s->SetAttrib(on);
        break;
    }
    // The toolbar shows the same four criteria, so its buttons must follow a change made in the
    // menu before the compare runs.
    w.SyncCompareOptionButtons();
    w.Comparer()->RunCompareForSide(MainWindow::sBoth);
}

// An unknown key returns before the buttons are synchronised or a compare starts.
void MenuCommands::ToggleCompareCriterion(const QString &key)
{
    RegInfo *s = w.Settings();
    if (key == QLatin1String("Size"))
        s->SetSize(!s->Size());
    else if (key == QLatin1String("ModDate"))
        s->SetModDate(!s->ModDate());
    else if (key == QLatin1String("Version"))
        s->SetVer(!s->Ver());
    else if (key == QLatin1String("Attrib"))
        s->SetAttrib(!s->Attrib());
    else
        return;
    w.SyncCompareOptionButtons();
    w.Comparer()->RunCompareForSide(MainWindow::sBoth);
}

void MenuCommands::ToggleOption(const QString &item)
{
    RegInfo *s = w.Settings();
    // A checkable action changes its check before it emits triggered, so this is already the state
    // the user chose.
    const bool on = w.MenuItem(item)->isChecked();
    // Both include options share this branch, and the name's ending picks the side. They need a
    // full directory compare, whereas the differences-only and printer colour options below rerun
    // the compare for both sides.
    if (item == QLatin1String("mnuOpIncLft") || item == QLatin1String("mnuOpIncRgt")) {
        if (item.endsWith(QLatin1String("Lft")))
            s->SetIncMisLft(on);
        else
            s->SetIncMisRgt(on);
        w.Comparer()->CompareDirectories();
    } else if (item == QLatin1String("mnuOpsToolbar")) {
        w.ToolBar()->setVisible(on);
        s->SetShowToolbar(on);
    } else if (item == QLatin1String("mnuOpsLegend")) {
        s->SetShowLegend(on);
        w.Grid()->ShowLegendRow(on);
    } else if (item == QLatin1String("mnuOpsDiffOnly")) {
        s->SetShowDiffOnly(on);
        w.Comparer()->RunCompareForSide(MainWindow::sBoth);
    } else if (item == QLatin1String("mnuOpsZip")) {
        // This option and the next two are only stored; nothing on screen is refreshed for them.
        s->SetZipFiles(on);
    } else if (item == QLatin1String("mnuOpsWriteable")) {
        s->SetWriteable(on);
    } else if (item == QLatin1String("mnuOpsViewLog")) {
        s->SetViewLog(on);
    } else if (item == QLatin1String("mnuOpsPrnColor")) {
        s->SetUsePrinterFriendlyColors(on);
        // Colours and legend pictures are renewed before the compare, so that the rows it lists
        // can use them.
        w.SetDiffColors();
        w.SetLegendPictures();
        w.Comparer()->RunCompareForSide(MainWindow::sBoth);
    }
}

void MenuCommands::OtherOptions()
{
    try {
        OtherOptionsDialog dialog(w, &w);
        // When Setup returns false the dialog is not shown at all. The version extensions are
        // applied only after a dialog that was not cancelled.
        if (dialog.Setup()) {
            dialog.exec();
            if (!dialog.Canceled())
                w.ApplyVersionExtensions();
        }
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
}

// ---- Edit menu ----------------------------------------------------------------------------

void MenuCommands::SwapSides()
{
    if (w.IsBusy())
        return;
    // While the flag is set, handlers that test IsBusy, such as the menu state updates, stay idle
    // and do not see paths and collections half swapped. It is cleared before the compare starts.
    w.SetBusyFlag(true);
    const QString left = w.PathText(MainWindow::sLeft);
    w.SetPathText(MainWindow::sLeft, w.PathText(MainWindow::sRight));
    w.SetPathText(MainWindow::sRight, left);
    w.SwapSideCollections();
    w.SetBusyFlag(false);
    w.Comparer()->CompareDirectories();
}

void MenuCommands::Refresh()
{
    if (w.IsBusy())
        return;
    w.MarkSideStale(MainWindow::sBoth, true, true);
    w.Comparer()->CompareDirectories();
}

void MenuCommands::SelectAll()
{
    const int last = w.Grid()->MaxRows();
    // With no data rows there is nothing to select. Otherwise the range starts at the first data
    // row: with two header rows and a last row of 10, rows 3 to 10 are selected.
    if (last < ResultGrid::HeaderRows + 1)
        return;
    w.Marking()->SelectRows(ResultGrid::HeaderRows + 1, last);
}

// ---- item commands ------------------------------------------------------------------------

int MenuCommands::ActiveRow() const
{
    const int row = w.GridWidget()->currentRow();
    // The 0 for no active row lies in the header range, so GetRowKey turns it into an empty key
    // and the item commands stop there.
    return row < 0 ? 0 : row + ResultGrid::HeaderRows + 1;
}

QString MenuCommands::GetRowKey(int row) const
{
    if (row == -2)
        row = ActiveRow();
    if (row <= ResultGrid::HeaderRows || row > w.Grid()->MaxRows())
        return {};
    const int bodyRow = row - ResultGrid::HeaderRows - 1;
    // Keys are lower case, and a name that starts with neither a dot nor a space gets a leading
    // space: "Readme.TXT" gives " readme.txt", while ".Profile" gives ".profile". The side
    // collections are searched with this exact form, so a change here must match the way they are
    // keyed.
    QString key = w.GridWidget()->bodyModel()->cellAt(bodyRow, ResultRows::ColName).text.toLower();
    if (!key.startsWith(u'.') && !key.startsWith(u' '))
        key.prepend(u' ');
    return key;
}

bool MenuCommands::CellIsEmpty(int column, int row) const
{
    // Rows outside the data report false, so a false result does not prove that the row exists.
    // UpdateMenuState asks only after it has a valid key.
    if (row <= ResultGrid::HeaderRows || row > w.Grid()->MaxRows())
        return false;
    return w.GridWidget()->bodyModel()->cellAt(row - ResultGrid::HeaderRows - 1, column).text.isEmpty();
}

QString MenuCommands::GetItemFullPath(const QString &key, int side)
{
    // A path belongs to one side, so a value for both sides is rejected. This method reports
    // failure by throwing, and its callers must catch DV::Error.
    if (side < 0 || side > 1)
        throw DV::Error(DV::ErrBase, QStringLiteral("GetItemFullPath"), QStringLiteral("Invalid side."));
    const DV::Ptr<DV::IFileInfos> files = w.SideCollection(side);
    // A snapshot has no file on disk to point to, so the entry is first extracted and the path of
    // that copy is returned.
    if (files->IsSnapshot())
        return files->ExtractZipFile(key, side);
    const DV::Ptr<DV::IFileInfo> record = files->Item(key);
    // A row can stand for a file that exists on one side alone, in which case the other side has
    // no record for the key.
    if (!record)
        throw DV::Error(91, QStringLiteral("GetItemFullPath"),
                        QStringLiteral("The file is not on the %1 side.").arg(side == 0 ? QStringLiteral("left")
                                                                                       : QStringLiteral("right")));
    return record->FullPath();
}

void MenuCommands::RunItemCommand(int side, const std::function<void(const QString &)> &action, bool waitCursor)
{
    const QString key = GetRowKey(-2);
    if (key.isEmpty() || w.IsBusy())
        return;
    try {
        // The pointer makes the wait cursor optional. It lives inside the try block, so it is
        // destroyed before the catch block runs and the message box appears without it.
        std::unique_ptr<WaitCursor> wait(waitCursor ? new WaitCursor : nullptr);
        action(GetItemFullPath(key, side));
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
}

void MenuCommands::ShowItemProperties(const QString &path)
{
    FileProperties::ShowFileProperties(path, &w);
}

void MenuCommands::CompareFile()
{
    const QString key = GetRowKey(-2);
    if (key.isEmpty() || w.IsBusy())
        return;
    try {
        WaitCursor wait;
        // Both paths are fetched before anything is launched. If the file is missing on either
        // side, GetItemFullPath throws and no compare program starts.
        const QString left = GetItemFullPath(key, MainWindow::sLeft);
        const QString right = GetItemFullPath(key, MainWindow::sRight);
        w.Comparer()->LaunchFileCompare(ViewGlobals::CompareCmdLine(left, right));
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
}

QString MenuCommands::SelectedText() const
{
    const DV::GridView *grid = w.GridWidget();
    const DV::GridModel *model = grid->bodyModel();
    int first = 0;
    int last = 0;
    // Without a selection the text is that of the active cell, or empty when there is no active
    // cell. The row numbers here are body rows counted from 0, not user rows.
    if (!grid->selectedRows(first, last)) {
        if (grid->currentRow() < 0 || grid->currentColumn() < 0)
            return {};
        return model->cellAt(grid->currentRow(), grid->currentColumn()).text;
    }
    QStringList lines;
    lines.reserve(last - first + 1);
    for (int row = first; row <= last; ++row) {
        QStringList cells;
        // Columns before the ordinal one and hidden columns are left out, so the copied text
        // matches what the user sees. Two rows with three visible cells give two lines with two
        // tabs each.
        for (int column = ResultRows::ColOrdinal; column < model->columnCount(); ++column)
            if (!grid->isColumnHidden(column))
                cells << model->cellAt(row, column).text;
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

// ---- enabling -----------------------------------------------------------------------------

void MenuCommands::UpdateMenuState()
{
    // The states below need both collections, so until both exist the items keep the states they
    // have.
    if (!w.SideCollection(MainWindow::sLeft) || !w.SideCollection(MainWindow::sRight))
        return;
    auto item = [this](const char *name) { return w.MenuItem(QString::fromLatin1(name)); };
    // The action is used without a null test, so every name passed to this helper must exist in
    // the window's menus.
    auto enable = [&](const char *name, bool on) { item(name)->setEnabled(on); };
    int first = 0;
    int last = 0;
    // The item commands work on one file, so a selection of two or more rows turns them off. A
    // single selected row leaves them available.
    const bool multi = w.GridWidget()->selectedRows(first, last) && first < last;
    const int row = ActiveRow();
    const QString key = GetRowKey(row);
    bool left = false;
    bool right = false;
    if (!key.isEmpty() && !multi && w.RowsListed()) {
        // A side counts as present when its collection knows the key and the row shows a date for
        // it. Both tests are needed for the item to be enabled.
        left = w.SideCollection(MainWindow::sLeft)->ItemExists(key, true) && !CellIsEmpty(ResultRows::ColLeftDate, row);
        right = w.SideCollection(MainWindow::sRight)->ItemExists(key, true)
            && !CellIsEmpty(ResultRows::ColRightDate, row);
    }
    for (const char *name : {"mnuCtxOpenLeft", "mnuCtxViewLeft", "mnuCtxPropLft"})
        enable(name, left);
    for (const char *name : {"mnuCtxOpenRight", "mnuCtxViewRight", "mnuCtxPropRgt"})
        enable(name, right);
    enable("mnuCtxComp", left && right);
    enable("mnuCtxOpen", left || right);
    enable("mnuCtxView", left || right);
    enable("mnuCtxProps", left || right);
    enable("mnuCtxMark", w.CompareShown());
    enable("mnuCtxUnmark", w.CompareShown());
    const bool copying = w.CompareShown() && AnyRowMarked();
    const bool leftSnap = w.SideCollection(MainWindow::sLeft)->IsSnapshot();
    const bool rightSnap = w.SideCollection(MainWindow::sRight)->IsSnapshot();
    // A snapshot on one side blocks the copy item named for the other. With a snapshot on the left
    // only, mnuCtxCpyLft stays available and mnuCtxCpyRgt does not; the common copy item goes off
    // when both sides are snapshots.
    enable("mnuCtxCpyLft", copying && !rightSnap);
    enable("mnuCtxCpyRgt", copying && !leftSnap);
    enable("mnuCtxCpyFiles", copying && (!rightSnap || !leftSnap));
    enable("mnuLftMakeWriteable", !leftSnap);
    enable("mnuRgtMakeWriteable", !rightSnap);

    // Each pair names an item of the main menu and the pop-up item whose state it takes over. The
    // loop reads the finished pop-up states, so it must stay after all the mnuCtx lines above.
    const std::pair<const char *, const char *> twins[] = {
        {"mnuEdOpen", "mnuCtxOpen"},           {"mnuEdOpenLft", "mnuCtxOpenLeft"},
        {"mnuEdOpenRgt", "mnuCtxOpenRight"},   {"mnuEdOpenTxt", "mnuCtxView"},
        {"mnuEdOpenTxtLft", "mnuCtxViewLeft"}, {"mnuEdOpenTxtRgt", "mnuCtxViewRight"},
        {"mnuEdProps", "mnuCtxProps"},         {"mnuEdPropLft", "mnuCtxPropLft"},
        {"mnuEdPropRgt", "mnuCtxPropRgt"},     {"mnuActCompFile", "mnuCtxComp"},
        {"mnuEdMark", "mnuCtxMark"},           {"mnuEdUnmark", "mnuCtxUnmark"},
        {"mnuActCpyFiles", "mnuCtxCpyFiles"},  {"mnuActCpyLft", "mnuCtxCpyLft"},
        {"mnuActCpyRgt", "mnuCtxCpyRgt"},
    };
    for (const auto &[twin, ctx] : twins)
        enable(twin, item(ctx)->isEnabled());
    const bool rows = w.Grid()->MaxRows() > ResultGrid::HeaderRows;
    enable("mnuActPrint0", rows);
    enable("mnuActPrint1", rows);
}

bool MenuCommands::AnyRowMarked() const
{
    // The null test lets the menu state be updated while the window has no MarkingCommands object;
    // no row then counts as marked.
    return w.Marking() && w.Marking()->AnyRowMarked();
}

// ---- Help menu ----------------------------------------------------------------------------

bool MenuCommands::Start(const QString &program, const QStringList &arguments) const
{
    // An empty m_start means the real start. startDetached does not wait for the program, so true
    // says that it was started, not that it succeeded.
    return m_start ? m_start(program, arguments) : QProcess::startDetached(program, arguments);
}

QString MenuCommands::FeedbackArgument() const
{
    const QString recipient = w.Settings() ? w.Settings()->FeedbackAddress() : QString();
    // The helper gets recipient, subject, heading line and message text as one string joined by
    // "|". Their order is part of the format, and an absent recipient still leaves its empty place
    // at the front.
    const QStringList fields = {
        recipient,
        MainWindow::AppTitle + QStringLiteral(" Feedback"),
        QStringLiteral("Feedback on ") + MainWindow::AppTitle + QStringLiteral(" Version ")
            + ViewGlobals::AppVersionString(),
        QStringLiteral("Please enter your message.\r\n\r\nThank you"),
    };
    return fields.join(u'|');
}

void MenuCommands::SendFeedback()
{
    // The address is trimmed for this test alone, so one made up of blanks counts as not set.
    if (!w.Settings() || w.Settings()->FeedbackAddress().trimmed().isEmpty()) {
        MessageBoxes::exclamation(MainWindow::AppTitle,
                                  QStringLiteral("No feedback address is set.  Enter the e-mail address as the value "
                                                 "\"FeedbackAddress\" under HKEY_CURRENT_USER\\")
                                      + RegInfo::SettingsKey + QStringLiteral("."),
                                  &w);
        return;
    }
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/postvane");
    // The whole message goes as a single list element, so its spaces and line breaks need no
    // quoting here.
    if (!Start(program, {FeedbackArgument()}))
        MessageBoxes::exclamation(MainWindow::AppTitle,
                                  QStringLiteral("Unable to execute email helper.  You may need to reinstall."), &w);
}

void MenuCommands::ShowAbout()
{
    // The dialog is built inside the try block so that an error from its constructor also ends in
    // the message box.
    try {
        AboutDialog about(w);
        about.exec();
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
}
