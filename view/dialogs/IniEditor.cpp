/*
 * Edits Action INI files in a grid that shows the file's header and one action at a time, chosen
 * by tab. Data flows from a file or the main window into m_document, through LoadIniIntoEditor and
 * ShowAction into the grid, and back through StoreHeader and StoreAction. Saving and validating
 * write the document, so the grid has to be stored first. m_curAction is the 1-based number of the
 * action on show; m_gridChanged marks edits the document lacks, m_iniChanged those the file lacks.
 * Setup has to succeed before a command runs, because it provides the settings and the document.
 */
#include "IniEditor.h"

#include "ActionOrderDialog.h"
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "DVError.h"
#include "FileSystem.h"
#include "FolderBrowser.h"
#include "FolderCheckedFileDialog.h"
#include "GridView.h"
#include "IniEditorGrid.h"
#include "IniFile.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "RegInfo.h"
#include "TempFolders.h"
#include "ViewGlobals.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QGuiApplication>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <cstdlib>

using DV::Platform::FileSystem;

namespace {

// Sizes in this file are kept in twips. Dividing by Tw gives the pixels that Qt's geometry calls
// take, and multiplying turns a widget's pixels back into twips.
constexpr int Tw = IniEditorGrid::TwipsPerPixel;
constexpr int MarginTw = 120;
constexpr int TabHeightTw = 375;
constexpr int FrameHeightTw = 1215;
// LayoutControls uses this as the lower limit for both width and height, so a very small window
// clips the controls instead of giving them negative sizes.
constexpr int MinInnerTw = 5800;
constexpr int RowHeightTw = 255;
constexpr uint32_t ErrTypeMismatch = 13;

const QString CrLf = QStringLiteral("\r\n");
const QString CaptionPrefix = QStringLiteral("Action INI Editor - ");
const QString NewIniName = QStringLiteral("New Action INI");
const QString ButtonCaption = QStringLiteral("...");
// The order matters: a choice is stored by its position, so "0 {No}" has to stay at position 0 and
// "1 {Yes}" at position 1.
const QStringList NoYes = {QStringLiteral("0 {No}"), QStringLiteral("1 {Yes}")};
// The position in this list is the choice position of the ActionType row. ShowAction turns a name
// into a position and StoreAction turns it back, both through this one list.
const QStringList ActionTypes = {QStringLiteral("Sync"), QStringLiteral("Snap"), QStringLiteral("List")};

// What browseFile needs to set up one kind of file dialog. The pointers refer to string literals,
// which live as long as the program, so a spec can be returned by value.
struct FileDialogSpec {
    bool save;
    bool confirmOverwrite;
    const char *title;
    const char *suffix;
    const char *filter;
};

FileDialogSpec specFor(IniEditor::FileDialog dialog)
{
    switch (dialog) {
    case IniEditor::FileDialog::Snapshot:
        return {true, false, "Specify the location to save the Dorvanel Snapshot", "snp",
                "Dorvanel Snapshot (*.snp);;All Files (*)"};
    case IniEditor::FileDialog::ErrorLog:
        return {true, false, "Specify the location to save the error log", "log", "Log File (*.log);;All Files (*)"};
    case IniEditor::FileDialog::FileList:
        return {true, false, "Specify the location to save the file list", "txt", "Text File (*.txt);;All Files (*)"};
    case IniEditor::FileDialog::SaveIni:
        return {true, true, "Specify the location to save this Action INI file", "ini",
                "Action INI file (*.ini *.INI);;All Files (*)"};
    // Opening leaves the switch and takes the return below it, which also gives the function a
    // result for a value outside the enumeration.
    case IniEditor::FileDialog::OpenIni:
        break;
    }
    return {false, false, "Specify Action INI file to open", "ini", "Action INI file (*.ini *.INI);;All Files (*)"};
}

// A whole number as the file stores it; anything else is a type mismatch.
int32_t toInt32(const QString &text)
{
    // A fraction is rounded, with halves away from zero: " 2.5 " gives 3 and "-2.5" gives -3. An
    // empty text does not parse and throws like a word would.
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // The limits are checked on the double, before the conversion, because a number outside the
    // range of int32_t has no defined result there.
    if (!ok || number < -2147483648.0 || number > 2147483647.0)
        throw DV::Error(ErrTypeMismatch, QStringLiteral("frmIni"), QStringLiteral("Type mismatch"));
    return int32_t(std::lround(number));
}

// "True", "False" or a number, non-zero being true.
bool toBool(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // "-1" and "2" both count as true. An empty or other non-numeric text throws the type mismatch
    // from toInt32.
    return toInt32(trimmed) != 0;
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

QString forDisplay(QString text)
{
    // Help texts and error texts use CR LF between lines, while labels and message boxes here take
    // a plain line feed. The parameter is a copy, so the caller's text keeps its line ends.
    return text.replace(CrLf, QStringLiteral("\n"));
}

// Clears a flag when the scope ends, also when an error leaves it.
class FlagScope {
public:
    explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    // A copy would clear the flag when it is destroyed, possibly before the guarded work has
    // ended.
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
};

} // namespace

IniEditor::IniEditor(MainWindow &main, QWidget *parent)
    : QDialog(parent), m_main(main), m_client(new QWidget(this)), m_gridView(new DV::GridView(m_client)),
      m_grid(new IniEditorGrid(m_gridView, ColumnCount, RowCount, this)), m_tabs(new QTabBar(m_client)),
      m_frame(new QGroupBox(QStringLiteral("Quick Reference"), m_client)), m_info(new QLabel(m_frame))
{
    setObjectName(QStringLiteral("frmIni"));
    setWindowTitle(QStringLiteral("Action INI Editor"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    // The layout manages just the client area. The grid, tabs and frame inside it have no layout
    // and are placed by LayoutControls.
    layout->addWidget(m_client, 1);
    CreateMenus(bar);

    m_gridView->setObjectName(QStringLiteral("fpsGrid"));
    m_tabs->setObjectName(QStringLiteral("tabAction"));
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::StrongFocus);
    // The first tab is added before currentChanged is connected further down. Adding it makes it
    // current and raises that signal, and tabAction_Click would then run without a document.
    m_tabs->addTab(QStringLiteral("Action1"));
    m_frame->setObjectName(QStringLiteral("fraButtons"));
    m_info->setObjectName(QStringLiteral("lblInfo"));
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_info->setWordWrap(true);
    // Resize events of the client area reach eventFilter this way, which places the controls
    // again.
    m_client->installEventFilter(this);

    connect(m_grid, &IniEditorGrid::editChanged, this, [this] { SetIniDirty(true); });
    // Qt does not support exceptions that leave a slot, so handlers that can throw DV::Error run
    // inside guarded, which shows the error instead.
    connect(m_grid, &IniEditorGrid::choiceChanged, this,
            [this](int row, int column) { guarded([&] { fpsGrid_ChoiceChanged(row, column); }); });
    // Rows count from 1, so a row of 0 or less names no row with a help text and leaves the shown
    // help as it is.
    connect(m_grid, &IniEditorGrid::leaveCell, this, [this](int row, int) {
        if (row > 0)
            ShowRowHelp(row);
    });
    // Advancing past the grid puts the active cell back on the error log's value and hands the
    // keyboard to the tabs.
    connect(m_grid, &IniEditorGrid::advance, this, [this] {
        m_grid->setActiveCell(RowErrLog, ColValue);
        m_tabs->setFocus();
    });
    connect(m_grid, &IniEditorGrid::buttonClicked, this,
            [this](int row, int column) { guarded([&] { BrowseButtonClicked(row, column); }); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { guarded([&] { tabAction_Click(index); }); });
    resize(600, 560);
    // On a small screen the window is held to nine tenths of the available width and height; a
    // larger screen leaves 600 by 560.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(size().boundedTo(screen->availableGeometry().size() * 0.9));
}

IniEditor::~IniEditor() = default;

// ---- opening ------------------------------------------------------------------------------

void IniEditor::ShowActionIniEditor(MainWindow &main)
{
    // The editor lives on the stack and exec runs it to its end, so it is gone when this returns.
    // An error from Setup ends up in the main window's status and in a message, and the editor is
    // not shown.
    try {
        IniEditor editor(main, &main);
        if (editor.Setup())
            editor.exec();
    } catch (const DV::Error &e) {
        main.SetStatus(QStringLiteral("Can not display INI Editor: ") + e.description());
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &main);
    }
}

bool IniEditor::Setup()
{
    // While this is set, BrowseButtonClicked ignores clicks. Both ways out of the method clear it.
    m_settingUp = true;
    bool gridStarted = false;
    try {
        m_settings = m_main.Settings();
        if (!m_settings)
            throw DV::Error(91, QStringLiteral("frmIni"), QStringLiteral("The settings are not loaded"));
        // The document has to exist before InitGridStatic, since KeyColumnTwips asks it for the
        // key names of each action type.
        m_document = DV::Platform::createObject<DV::IINIActions>(QString::fromLatin1(DV::ProgId_IniActs));
        MenuItem(QStringLiteral("mnuOpValidate"))->setChecked(m_settings->ValidateIniOnSave());
        gridStarted = true;
        InitGridStatic();
        NewIni();
    } catch (const DV::Error &e) {
        m_settingUp = false;
        // The error keeps its number and source, and its description moves to a second line. The
        // first line names the grid start once that step was reached and is empty for an earlier
        // failure.
        throw DV::Error(e.number(), e.source(),
                        (gridStarted ? QStringLiteral("Error in InitGridStatic()") : QString()) + u'\n'
                            + e.description());
    }
    m_settingUp = false;
    return true;
}

// Each item is registered under its object name in m_menuItems, and the names are also how other
// methods find an item, as with "mnuOpValidate". Changing a name here means changing it there too.
void IniEditor::CreateMenus(QMenuBar *bar)
{
    auto addMenu = [&](const QString &name, const QString &caption) {
        QMenu *menu = bar->addMenu(caption);
        menu->setObjectName(name);
        return menu;
    };
    QMenu *file = addMenu(QStringLiteral("mnuFile"), QStringLiteral("&File"));
    addMenuItem(file, QStringLiteral("mnuFileNew"), QStringLiteral("&New"), &IniEditor::mnuFileNew);
    addMenuItem(file, QStringLiteral("mnuFileOpen"), QStringLiteral("&Open..."), &IniEditor::mnuFileOpen);
    file->addSeparator();
    addMenuItem(file, QStringLiteral("mnuFileSave"), QStringLiteral("&Save"), &IniEditor::mnuFileSave);
    addMenuItem(file, QStringLiteral("mnuFileSaveAs"), QStringLiteral("Save &As..."), &IniEditor::mnuFileSaveAs);
    file->addSeparator();
    addMenuItem(file, QStringLiteral("mnuFileClose"), QStringLiteral("&Close"), &IniEditor::mnuFileClose);

    QMenu *act = addMenu(QStringLiteral("mnuAct"), QStringLiteral("&Action"));
    addMenuItem(act, QStringLiteral("mnuActAdd"), QStringLiteral("&Add Action"), &IniEditor::mnuActAdd);
    addMenuItem(act, QStringLiteral("mnuActDel"), QStringLiteral("&Delete Action"), &IniEditor::mnuActDel);
    act->addSeparator();
    addMenuItem(act, QStringLiteral("mnuActOrder"), QStringLiteral("&Change Order..."), &IniEditor::mnuActOrder);
    addMenuItem(act, QStringLiteral("mnuActCopy"), QStringLiteral("Copy &Of"), &IniEditor::mnuActCopy);
    act->addSeparator();
    addMenuItem(act, QStringLiteral("mnuActValid"), QStringLiteral("&Validate"), &IniEditor::mnuActValid);

    QMenu *ops = addMenu(QStringLiteral("mnuOps"), QStringLiteral("&Options"));
    // The item has to be checkable before Setup gives it the stored setting, as an action that is
    // not checkable does not report itself as checked.
    addMenuItem(ops, QStringLiteral("mnuOpValidate"), QStringLiteral("&Validate On Save"), &IniEditor::mnuOpValidate)
        ->setCheckable(true);

    QMenu *help = addMenu(QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    addMenuItem(help, QStringLiteral("mnuHlpINI"), QStringLiteral("How Do I Use Action INI Files..."),
                &IniEditor::mnuHlpINI);
}

QAction *IniEditor::addMenuItem(QMenu *menu, const QString &name, const QString &caption,
                                void (IniEditor::*command)())
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, [this, command] {
        // Text still being typed in a cell is committed before the command runs; otherwise a save,
        // a validation or a change of action would work with the cell's old text.
        m_grid->commitEdit();
        (this->*command)();
    });
    m_menuItems.insert(name, item);
    return item;
}

// ---- grid ---------------------------------------------------------------------------------

void IniEditor::InitGridStatic()
{
    // Fills the part of the grid that stays the same for every document: headers, sizes, the
    // header rows and the ActionType row. The rows of an action's own fields come later from
    // BuildActionRows.
    QTableView *body = m_gridView->bodyView();
    QPalette palette = body->palette();
    // Cells without a colour of their own take the window's colour and so look like part of the
    // form.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    body->setPalette(palette);
    const QStringList headers = {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("INI Key"),
                                 QStringLiteral("..."), QStringLiteral("INI Value")};
    // Grid columns count from 1 and the list from 0, hence the minus one.
    for (int column = 1; column <= ColumnCount; ++column)
        m_grid->setHeaderText(column, headers.at(column - 1));
    m_grid->setColumnWidthTwips(ColKey, KeyColumnTwips());
    m_grid->setColumnWidthTwips(ColButton, 300);
    m_grid->setColumnWidthTwips(ColValue, 2000);
    for (int row = 1; row <= RowCount; ++row)
        m_grid->setRowHeightTwips(row, RowHeightTw);
    // The kind and the help text are stored in the grid itself, in two columns the user does not
    // see. GridView counts columns from 0, unlike m_grid.
    m_gridView->setColumnHidden(ColKind - 1, true);
    m_gridView->setColumnHidden(ColHelp - 1, true);

    // One fixed header row. When choice is set, the value cell becomes a No/Yes list; otherwise it
    // is a text cell, except on the section and version rows.
    struct StaticRow {
        int row;
        const char *key;
        QStringList help;
        bool choice;
    };
    const StaticRow rows[] = {
        {RowSection, "[Dorvanel]", {}, false},
        {RowVersion, "Version=", {}, false},
        {RowErrLog,
         "ErrLog=",
         {QStringLiteral("Specify the name and location of the error log."),
          QStringLiteral("Use the browse button [...] to the left to find a file.")},
         false},
        {RowShowLog,
         "ShowLogOnError=",
         {QStringLiteral("Default Value = 0"), QStringLiteral("0 = Do not display error log if an error occurs"),
          QStringLiteral("1 = Display error log if an error occurs")},
         true},
        {RowEmailFiles,
         "EmailFiles=",
         {QStringLiteral("Email all created files to the addresses entered. "),
          QStringLiteral("Format: Email Address | Display Name"),
          QStringLiteral("Example: jane.doe@example.com|Jane Doe")},
         false},
        {RowShowEmail,
         "ShowEmailWindow=",
         {QStringLiteral("Default Value = 1"), QStringLiteral("1 = Show the email window to allow further editing."),
          QStringLiteral("0 = Send email without displaying window")},
         true},
    };
    for (const StaticRow &r : rows) {
        // The kind decides what the browse button does: 1 asks for a folder and 2 for a file,
        // while 0 has nothing to browse.
        m_grid->setText(r.row, ColKind, QStringLiteral("0"));
        m_grid->setText(r.row, ColHelp, r.help.join(CrLf));
        m_grid->setText(r.row, ColKey, QString::fromLatin1(r.key));
        if (r.choice) {
            m_grid->setChoiceCell(r.row, ColValue, NoYes);
            m_grid->setChoice(r.row, ColValue, 0);
        } else if (r.row != RowSection && r.row != RowVersion) {
            m_grid->setTextCell(r.row, ColValue);
        }
    }
    // This replaces the 0 written in the loop, so that the error log's button opens a file dialog.
    m_grid->setText(RowErrLog, ColKind, QStringLiteral("2"));

    m_grid->setBackColour(RowSeparator, ColKey, ColValue, palette.color(QPalette::Active, QPalette::Highlight));
    m_grid->setRowHeightTwips(RowSeparator, 75);
    // Keys and button cells are locked on every row. Values stay open to editing except on the two
    // rows locked after the loop.
    for (int row = 1; row <= RowCount; ++row) {
        m_grid->setLocked(row, ColKey, true);
        m_grid->setLocked(row, ColButton, true);
    }
    m_grid->setLocked(RowSection, ColValue, true);
    m_grid->setLocked(RowSeparator, ColValue, true);
    m_grid->setButtonCell(RowErrLog, ColButton, ButtonCaption);

    m_grid->setText(RowActionType, ColKind, QStringLiteral("0"));
    m_grid->setText(RowActionType, ColHelp,
                    QStringList{QStringLiteral("Select the Action INI Type from the dropdown list."),
                                QStringLiteral("    Sync = Synchronize files and folders"),
                                QStringLiteral("    Snap = Take a snapshot"),
                                QStringLiteral("    List = Create a file list")}
                        .join(CrLf));
    m_grid->setText(RowActionType, ColKey, QStringLiteral("ActionType="));
    m_grid->setChoiceCell(RowActionType, ColValue, ActionTypes);
}

// The design width, or wider where this font needs more room for the longest key.
int IniEditor::KeyColumnTwips() const
{
    // The two longest header keys are listed by hand; the action keys come from the document's
    // field records, where entry 0 is the key name. A longer header key added to InitGridStatic
    // belongs here too.
    QStringList keys = {QStringLiteral("ShowLogOnError"), QStringLiteral("ShowEmailWindow")};
    for (const QString &type : ActionTypes)
        for (const QVariant &record : m_document->CreateActionInfo(type).toList())
            keys.append(record.toList().value(0).toString());
    const QFontMetrics metrics(m_gridView->bodyView()->font());
    int widest = 0;
    for (const QString &key : keys)
        widest = std::max(widest, metrics.horizontalAdvance(key + u'='));
    // Twelve pixels are added to the widest key before the change to twips, and the column does
    // not get narrower than 1500 twips.
    return std::max(1500, (widest + 12) * Tw);
}

void IniEditor::BuildActionRows()
{
    // fpsGrid_ChoiceChanged, tabAction_Click and BrowseButtonClicked return at once while this
    // flag is set, so changes made by the rebuild are not taken for the user's.
    FlagScope rebuilding(m_rebuilding);
    // The fields depend on the type the grid shows at this moment, so a caller has to set the
    // ActionType row first, as ShowAction does.
    const QVariantList fields = m_document->CreateActionInfo(m_grid->text(RowActionType, ColValue)).toList();
    // Rows of the previous type are emptied first. Sync has values down to row 18 and List down to
    // row 15, so a change from Sync to List would otherwise leave rows 16 to 18 behind.
    for (int row = RowFirstField; row <= RowCount; ++row)
        for (int column = 1; column <= ColumnCount; ++column)
            m_grid->clearCell(row, column);
    int row = RowFirstField;
    for (const QVariant &record : fields) {
        // Fields beyond the last grid row are dropped instead of being written outside the grid.
        if (row > RowCount)
            break;
        const QVariantList field = record.toList();
        // A record holds the key at 0, the help text at 2, the kind at 3 and the choices at 4.
        // QVariantList::value gives an empty variant for a missing entry, which makes the kind 0
        // and the cell a plain text cell.
        const int kind = field.value(3).toInt();
        // The "=" is for display; BrowseButtonClicked cuts it off again before it compares the
        // key.
        m_grid->setText(row, ColKey, field.value(0).toString() + u'=');
        m_grid->setText(row, ColHelp, field.value(2).toString());
        m_grid->setText(row, ColKind, QString::number(kind));
        // Kinds 1 and 2 are paths, which can be typed as well as browsed for, so they get both a
        // button and a text cell.
        if (kind == 1 || kind == 2) {
            m_grid->setButtonCell(row, ColButton, ButtonCaption);
            m_grid->setTextCell(row, ColValue);
        } else if (kind == 3) {
            QStringList choices;
            for (const QVariant &choice : field.value(4).toList())
                choices.append(choice.toString());
            m_grid->setChoiceCell(row, ColValue, choices);
        } else {
            m_grid->setTextCell(row, ColValue);
        }
        ++row;
    }
    LayoutLastRow(m_gridView->height() * Tw);
}

void IniEditor::ShowAction(int32_t n)
{
    // Shows action n, counted from 1. When there is no such action or reading it fails, the grid
    // is built as an empty Sync action.
    QString type = QStringLiteral("Sync");
    DV::Ptr<DV::IINIAction> action;
    try {
        action = m_document->Item(n);
        if (action)
            type = action->ActionType();
    } catch (const DV::Error &) {
        action = nullptr;
        type = QStringLiteral("Sync");
    }
    // Set before the grid is filled, and also when no action was found, so that m_curAction names
    // what the grid stands for.
    m_curAction = n;
    // An unknown type gives -1 from indexOf, which is raised to 0 and shown as Sync.
    // BuildActionRows reads this cell, so the order of the two calls matters.
    m_grid->setChoice(RowActionType, ColValue, std::max<int>(0, int(ActionTypes.indexOf(type))));
    BuildActionRows();
    if (!action)
        return;

    // The row numbers follow the order of the records that BuildActionRows laid out for the type.
    // StoreAction uses the same numbers, so a change to that order has to be made in both methods.
    m_grid->setText(9, ColValue, action->SourcePath());
    m_grid->setText(10, ColValue, action->Filter());
    m_grid->setChoice(11, ColValue, toInt32(action->IncludeSubs()));
    m_grid->setChoice(12, ColValue, toInt32(action->SubLevel()));
    // The attributes are stored as the choice's text, not as a number, so the position is looked
    // up. A text that is not in the list gives -1.
    m_grid->setChoice(13, ColValue, int(m_grid->choices(13, ColValue).indexOf(action->FileAttribs())));
    // Row 14 and those below mean different things for each type: row 15 is AddMissingFolders for
    // Sync, ZipFiles for Snap and ListFullPath for List.
    const QString ownType = action->ActionType();
    if (ownType == QLatin1String("Sync")) {
        m_grid->setText(14, ColValue, action->DestinationPath());
        m_grid->setChoice(15, ColValue, toInt32(action->AddMissingFolders()));
        m_grid->setChoice(16, ColValue, toInt32(action->AddMissingFiles()));
        m_grid->setChoice(17, ColValue, toInt32(action->OverrideIfNewer()));
        m_grid->setChoice(18, ColValue, toInt32(action->BackupChanges()));
    } else if (ownType == QLatin1String("Snap")) {
        m_grid->setText(14, ColValue, action->OutPutFileName());
        m_grid->setChoice(15, ColValue, toInt32(action->ZipFiles()));
        m_grid->setChoice(16, ColValue, toInt32(action->ZipFactor()));
    } else if (ownType == QLatin1String("List")) {
        m_grid->setText(14, ColValue, action->OutPutFileName());
        m_grid->setChoice(15, ColValue, toInt32(action->ListFullPath()));
    }
    // The grid now matches the document, so StoreAction has nothing to write until the next edit.
    m_gridChanged = false;
}

bool IniEditor::StoreGrid()
{
    // Both results are taken before they are combined. With the two calls joined by "&&", a header
    // that fails would keep the action from being stored.
    const bool header = StoreHeader();
    const bool action = StoreAction(m_curAction);
    return header && action;
}

bool IniEditor::StoreHeader()
{
    try {
        m_document->SetVersion(m_grid->text(RowVersion, ColValue));
        m_document->SetErrFile(m_grid->text(RowErrLog, ColValue));
        m_document->SetShowErrLog(QString::number(m_grid->choice(RowShowLog, ColValue)));
        m_document->SetEmailFiles(m_grid->text(RowEmailFiles, ColValue));
        m_document->SetShowEmailDlg(QString::number(m_grid->choice(RowShowEmail, ColValue)));
        // The header values also go into the settings, from which AddActionFromMainWindow starts
        // the next new INI. They are read back from the document, and a flag that toBool can not
        // convert makes the method return false.
        m_settings->SetIniErrFile(m_document->ErrFile());
        m_settings->SetIniShowErrLog(toBool(m_document->ShowErrLog()));
        m_settings->SetIniEmailFiles(m_document->EmailFiles());
        m_settings->SetIniShowEmailDlg(toBool(m_document->ShowEmailDlg()));
        return true;
    } catch (const DV::Error &) {
        return false;
    }
}

bool IniEditor::StoreAction(int32_t n)
{
    // With no edit since the last load or store, the document is already up to date and the action
    // is not touched.
    if (!m_gridChanged)
        return true;
    try {
        const DV::Ptr<DV::IINIAction> action = m_document->Item(n);
        if (!action)
            return false;
        // Choices are saved as their position in text form: the second entry, "1 {Yes}", is stored
        // as "1".
        const auto position = [this](int row) { return QString::number(m_grid->choice(row, ColValue)); };
        action->SetActionType(ActionTypes.value(m_grid->choice(RowActionType, ColValue)));
        action->SetSourcePath(m_grid->text(9, ColValue));
        action->SetFilter(m_grid->text(10, ColValue));
        action->SetIncludeSubs(position(11));
        action->SetSubLevel(position(12));
        action->SetFileAttribs(m_grid->text(13, ColValue));

        // The fields that belong to one type get defaults before the current type's are written.
        // An action changed from Snap to List thus loses its zip values and goes back to "0" and
        // "5" for ZipFiles and ZipFactor.
        action->SetDestinationPath(QString());
        action->SetAddMissingFolders(QStringLiteral("1"));
        action->SetAddMissingFiles(QStringLiteral("1"));
        action->SetOverrideIfNewer(QStringLiteral("1"));
        action->SetBackupChanges(QStringLiteral("1"));
        action->SetOutPutFileName(QString());
        action->SetZipFiles(QStringLiteral("0"));
        action->SetZipFactor(QStringLiteral("5"));
        action->SetListFullPath(QStringLiteral("1"));

        // The branches follow the type just stored. If the type row has no valid choice, the type
        // is empty and the defaults above stay.
        const QString type = action->ActionType();
        if (type == QLatin1String("Sync")) {
            action->SetDestinationPath(m_grid->text(14, ColValue));
            action->SetAddMissingFolders(position(15));
            action->SetAddMissingFiles(position(16));
            action->SetOverrideIfNewer(position(17));
            action->SetBackupChanges(position(18));
        } else if (type == QLatin1String("Snap")) {
            action->SetOutPutFileName(m_grid->text(14, ColValue));
            action->SetZipFiles(position(15));
            action->SetZipFactor(position(16));
        } else if (type == QLatin1String("List")) {
            action->SetOutPutFileName(m_grid->text(14, ColValue));
            action->SetListFullPath(position(15));
        }
        // Cleared at the very end, so a store that throws halfway leaves the flag set and the next
        // attempt writes the fields again.
        m_gridChanged = false;
        return true;
    } catch (const DV::Error &) {
        return false;
    }
}

void IniEditor::LoadIniIntoEditor()
{
    FlagScope rebuilding(m_rebuilding);
    // Every row shows this document: a header value that does not convert leaves its own
    // row empty, and its error is raised once the rest is shown.
    std::optional<DV::Error> failure;
    const auto showChoice = [&](int row, const QString &value) {
        try {
            m_grid->setChoice(row, ColValue, toInt32(value));
        } catch (const DV::Error &e) {
            // Position -1 stands for no choice. Just the first error is kept, as one message is
            // raised for the whole header.
            m_grid->setChoice(row, ColValue, -1);
            if (!failure)
                failure = e;
        }
    };
    m_grid->setText(RowVersion, ColValue, m_document->Version());
    m_grid->setText(RowErrLog, ColValue, m_document->ErrFile());
    showChoice(RowShowLog, m_document->ShowErrLog());
    m_grid->setText(RowEmailFiles, ColValue, m_document->EmailFiles());
    showChoice(RowShowEmail, m_document->ShowEmailDlg());
    // The tabs are brought back to one and then counted up: three actions give "Action1" to
    // "Action3". A document without actions keeps the single "Action1" tab.
    RemoveTabsAfterFirst();
    const int32_t count = m_document->Count();
    for (int32_t n = 2; n <= count; ++n)
        m_tabs->addTab(QStringLiteral("Action%1").arg(n));
    // SelectTab raises no signal, so the action itself is loaded by the ShowAction call below.
    SelectTab(0);
    if (count > 0)
        m_document->MoveFirst();
    // Without actions this empties the action rows.
    ShowAction(1);
    if (failure)
        throw *failure;
}

void IniEditor::AddActionFromMainWindow()
{
    // Makes a new document with one action from the state of the main window: the last action it
    // ran, its filters and its two paths. Nothing is shown until LoadIniIntoEditor runs.
    m_settings = m_main.Settings();
    m_document = DV::Platform::createObject<DV::IINIActions>(QString::fromLatin1(DV::ProgId_IniActs));
    m_document->SetVersion(QStringLiteral("2.0"));
    m_document->SetErrFile(m_settings->IniErrFile());
    m_document->SetShowErrLog(flagText(m_settings->IniShowErrLog()));
    m_document->SetEmailFiles(m_settings->IniEmailFiles());
    m_document->SetShowEmailDlg(flagText(m_settings->IniShowEmailDlg()));

    m_lastActionCode = m_main.Value(MainWindow::mvLastAction).toInt();
    QString type;
    // Codes 0 to 2 give a snapshot, 3 a synchronization, 5 and 6 a list. Another code, such as 4,
    // leaves the type empty: the action then gets just the common fields, and ShowAction presents
    // it as Sync.
    switch (m_lastActionCode) {
    case 0:
    case 1:
    case 2:
        type = QStringLiteral("Snap");
        break;
    case 3:
        type = QStringLiteral("Sync");
        break;
    case 5:
    case 6:
        type = QStringLiteral("List");
        break;
    default:
        break;
    }

    const auto action = DV::Platform::createObject<DV::IINIAction>(QString::fromLatin1(DV::ProgId_IniAct));
    action->SetActionType(type);
    action->SetFilter(m_main.Value(MainWindow::mvFilter).toString());
    action->SetFileAttribs(m_main.Value(MainWindow::mvAttributes).toString());
    // The absolute value turns an index of -1 into "1", the position of a choice.
    action->SetIncludeSubs(QString::number(std::abs(m_main.Value(MainWindow::mvIncSubIndex).toInt())));
    action->SetSubLevel(QString::number(m_main.Value(MainWindow::mvLevelIndex).toInt()));
    const QString left = m_main.Value(MainWindow::mvLeftPath).toString();
    const QString right = m_main.Value(MainWindow::mvRightPath).toString();
    if (type == QLatin1String("Snap")) {
        // Code 2 takes the right folder as the source of the snapshot; codes 0 and 1 take the left
        // one.
        action->SetSourcePath(m_lastActionCode == 2 ? right : left);
        action->SetOutPutFileName(m_settings->LastSnpLoc());
        action->SetZipFiles(flagText(m_settings->ZipFiles()));
        action->SetZipFactor(QString::number(std::abs(m_settings->ZipRatio())));
    } else if (type == QLatin1String("List")) {
        action->SetSourcePath(left);
        // The window's own list file goes with its process: the run takes the name in the
        // temporary folder that the variable gives when it runs.
        const QString listName = ViewGlobals::GetLastToken(m_main.Value(MainWindow::mvListFile).toString(), u'/');
        action->SetOutPutFileName(QStringLiteral("%TMP%/") + listName);
        action->SetListFullPath(QStringLiteral("-1"));
    } else if (type == QLatin1String("Sync")) {
        // The side named by the settings is the source and the other one the destination, so with
        // sRight the files go from right to left.
        const bool rightIsSource = m_settings->SyncSide() == MainWindow::sRight;
        action->SetSourcePath(rightIsSource ? right : left);
        action->SetDestinationPath(rightIsSource ? left : right);
        action->SetAddMissingFolders(flagText(m_settings->SyncFoldrs()));
        action->SetAddMissingFiles(flagText(m_settings->SyncFiles()));
        action->SetOverrideIfNewer(flagText(m_settings->SyncOver()));
        action->SetBackupChanges(flagText(m_settings->SyncBackup()));
    }
    m_document->Add(action.get());
}

void IniEditor::ShowRowHelp(int row)
{
    m_info->setText(forDisplay(m_grid->text(row, ColHelp)));
}

void IniEditor::SetIniDirty(bool flag)
{
    // An edit sets both flags, because neither the document nor the file has it yet. Clearing both
    // means that there is nothing left to store or save.
    m_iniChanged = flag;
    m_gridChanged = flag;
}

void IniEditor::SetIniEditorCaption(const QString &name)
{
    setWindowTitle(CaptionPrefix + name);
}

// ---- tabs and layout ----------------------------------------------------------------------

void IniEditor::SelectTab(int index)
{
    // With the signal blocked, moving the tab does not run tabAction_Click, which would store the
    // grid and load an action once more.
    const QSignalBlocker blocker(m_tabs);
    m_tabs->setCurrentIndex(index);
    // The index is read back, since QTabBar ignores one that is out of range.
    m_selectedTab = m_tabs->currentIndex();
}

void IniEditor::RemoveTabsAfterFirst()
{
    // Removing the current tab makes another one current. Without the blocker tabAction_Click
    // would then store the old grid into the document that is just being loaded.
    const QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() > 1)
        m_tabs->removeTab(m_tabs->count() - 1);
    m_selectedTab = m_tabs->currentIndex();
}

// A new last action gets a tab unless the one tab of an empty document stands for it.
void IniEditor::AddTabFor(int32_t count)
{
    const QSignalBlocker blocker(m_tabs);
    // Adds tabs until there is one for each action: with two tabs and a count of 3 the new one is
    // "Action3".
    while (m_tabs->count() < count)
        m_tabs->addTab(QStringLiteral("Action%1").arg(m_tabs->count() + 1));
}

void IniEditor::tabAction_Click(int index)
{
    if (m_rebuilding)
        return;
    // The edits of the action being left are stored before its grid is overwritten. If that fails,
    // the tab goes back to the old action and the grid keeps what was typed.
    if (!StoreAction(m_curAction)) {
        SelectTab(m_selectedTab);
        return;
    }
    m_selectedTab = index;
    // Tab index 2 stands for action 3, hence the plus one. A click that leads to the action
    // already on show does not reload it.
    if (index < 0 || index + 1 == m_curAction)
        return;
    ShowAction(index + 1);
    m_grid->setActiveCell(RowActionType, ColValue);
    ShowRowHelp(RowActionType);
    m_gridView->setFocus();
}

void IniEditor::fpsGrid_ChoiceChanged(int row, int column)
{
    if (m_rebuilding)
        return;
    SetIniDirty(true);
    // Another type has other fields, so the rows below are rebuilt and the values entered there
    // are cleared.
    if (row == RowActionType && column == ColValue)
        BuildActionRows();
}

void IniEditor::FocusGridAt(int row, int column)
{
    m_grid->setActiveCell(row, column);
    m_gridView->setFocus();
}

bool IniEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        LayoutControls(m_client->width() * Tw, m_client->height() * Tw);
    return QDialog::eventFilter(watched, event);
}

void IniEditor::LayoutControls(int widthTwips, int heightTwips)
{
    // The controls are placed from the bottom up: frame, tabs, and the grid in what is left. For a
    // height of 6000 twips the frame starts at 6000 - 1215 - 120 = 4665, the tabs at 4665 - 375 -
    // 60 = 4230, and the grid is 4230 - 120 = 4110 high.
    const int w = std::max(widthTwips, MinInnerTw);
    const int h = std::max(heightTwips, MinInnerTw);
    const int frameTop = h - FrameHeightTw - MarginTw;
    m_frame->setGeometry(MarginTw / Tw, frameTop / Tw, (w - 2 * MarginTw) / Tw, FrameHeightTw / Tw);
    // Below the frame's caption, which this style may draw taller than the design allows for.
    const int infoTop = std::max(240 / Tw, m_frame->contentsRect().top());
    m_info->setGeometry(120 / Tw, infoTop, 4935 / Tw, std::max(855 / Tw, FrameHeightTw / Tw - infoTop - 2));
    const int tabTop = frameTop - TabHeightTw - 60;
    m_tabs->setGeometry(MarginTw / Tw, tabTop / Tw, (w - 2 * MarginTw) / Tw, TabHeightTw / Tw);
    const int gridWidth = w - 2 * MarginTw;
    const int gridHeight = tabTop - MarginTw;
    m_gridView->setGeometry(MarginTw / Tw, MarginTw / Tw, gridWidth / Tw, gridHeight / Tw);

    // The value column takes the width that the visible columns before it leave, less 280 twips.
    // The hidden kind and help columns do not count, and the result is held at 0 or more.
    int others = 0;
    for (int column = 1; column < ColValue; ++column)
        if (!m_gridView->isColumnHidden(column - 1))
            others += m_grid->columnWidthTwips(column);
    m_grid->setColumnWidthTwips(ColValue, std::max(0, gridWidth - others - 280));
    // Called after the grid has its new size, because the last row's height depends on it.
    LayoutLastRow(gridHeight);
}

void IniEditor::LayoutLastRow(int gridHeightTwips)
{
    QTableView *body = m_gridView->bodyView();
    // The header's height comes in pixels and is changed to twips before the row heights are added
    // to it.
    int others = body->horizontalHeader()->isVisible() ? body->horizontalHeader()->height() * Tw : 0;
    for (int row = 1; row < RowCount; ++row)
        if (!body->isRowHidden(row - 1))
            others += m_grid->rowHeightTwips(row);
    // The last row is stretched to fill the grid. With 4110 twips of grid and 3000 taken by the
    // rest it gets 4110 - 3000 - 280 = 830; when the rest leaves too little it stays at 250.
    m_grid->setRowHeightTwips(RowCount, std::max(250, gridHeightTwips - others - 280));
}

// ---- commands -----------------------------------------------------------------------------

template <typename F>
void IniEditor::guarded(F &&handler)
{
    // Just DV::Error is caught here; an exception of another type goes on to the caller.
    try {
        handler();
    } catch (const DV::Error &e) {
        showError(e);
    }
}

void IniEditor::showError(const DV::Error &error)
{
    showMessage(QMessageBox::Critical, MainWindow::AppTitle, error.description());
}

void IniEditor::NewIni()
{
    if (m_iniChanged) {
        PromptSaveIni();
        // PromptSaveIni has no result of its own; the flag is the answer. It is cleared when the
        // changes were saved or given up, and still set when the user cancelled the file dialog or
        // the save did not happen, so the current document stays.
        if (m_iniChanged)
            return;
    }
    AddActionFromMainWindow();
    LoadIniIntoEditor();
    // The flags are cleared after loading, so changes that filling the grid may have marked do not
    // count as the user's.
    SetIniDirty(false);
    // Without a file name, the next Save asks for one as Save As does.
    m_iniFileName.clear();
    m_readInPart = false;
    SetIniEditorCaption(NewIniName);
}

void IniEditor::mnuFileNew()
{
    guarded([this] { NewIni(); });
}

void IniEditor::mnuFileOpen()
{
    guarded([this] {
        if (m_iniChanged) {
            PromptSaveIni();
            if (m_iniChanged)
                return;
        }
        const QString path = browseFile(FileDialog::OpenIni, m_settings->LastIniLoc());
        if (path.isEmpty())
            return;
        m_document = DV::Platform::createObject<DV::IINIActions>(QString::fromLatin1(DV::ProgId_IniActs));
        // A false result counts as a failure just when the file exists, so a name for which there
        // is no file does not bring up the warning about a partly read one.
        const bool failed = !m_document->OpenIni(path) && FileSystem::fileExists(path);
        const QStringList unread = failed ? QStringList() : UnreadActionSections(path, m_document->Count());
        // Remembered for SaveIniAs, which asks before it writes a document that lacks part of the
        // file over that same file.
        m_readInPart = failed || !unread.isEmpty();
        m_iniFileName = path;
        m_settings->SetLastIniLoc(path);
        SetIniEditorCaption(ViewGlobals::GetLastToken(path, u'/'));
        if (failed)
            showMessage(QMessageBox::Warning, QStringLiteral("Incomplete Action INI"),
                        path + QStringLiteral(" could be read only in part; what follows the first error is not shown.\n\n")
                            + forDisplay(m_document->ErrInfoString()));
        else if (!unread.isEmpty())
            showMessage(QMessageBox::Warning, QStringLiteral("Incomplete Action INI"),
                        path + QStringLiteral(" could be read only in part; the actions end where a number is missing, "
                                              "a section has no ActionType or the number passes 100, so these "
                                              "sections are not shown:\n\n")
                            + unread.join(QStringLiteral(" ")));
        try {
            LoadIniIntoEditor();
        } catch (const DV::Error &) {
            // What the grid shows is not the whole file.
            m_readInPart = true;
            // Passed on to guarded, which shows it; this block is here to set the flag first.
            throw;
        }
    });
}

QStringList IniEditor::UnreadActionSections(const QString &path, int32_t readCount)
{
    // Finds the action sections of the file that are not among the first readCount actions, so
    // that the user can be told which ones are not shown.
    static const QRegularExpression actionName(QStringLiteral("^action(\\d+)$"));
    QStringList unread;
    for (const QString &name : DV::Platform::IniFile(path).sectionNames()) {
        const QRegularExpressionMatch match = actionName.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const int n = match.captured(1).toInt(&ok);
        // With two actions read, "action3" is reported because it lies past the count, and
        // "action02" because its digits are not the plain form of 2. A number too large for an int
        // fails to convert and is reported as well.
        if (!ok || n < 1 || n > readCount || match.captured(1) != QString::number(n))
            unread << QStringLiteral("[Action") + match.captured(1) + u']';
    }
    return unread;
}

void IniEditor::mnuFileSave()
{
    // A document without a file name goes to Save As. That command has its own guarded, so it is
    // called outside the one below.
    if (m_iniFileName.isEmpty()) {
        mnuFileSaveAs();
        return;
    }
    guarded([this] { SaveIniAs(m_iniFileName); });
}

void IniEditor::mnuFileSaveAs()
{
    guarded([this] {
        const QString path = browseFile(FileDialog::SaveIni, m_settings->LastIniLoc());
        // The caption changes just after a successful save, so a refused or cancelled one leaves
        // the old name on show.
        if (!path.isEmpty() && SaveIniAs(path))
            SetIniEditorCaption(ViewGlobals::GetLastToken(path, u'/'));
    });
}

void IniEditor::mnuFileClose()
{
    close();
}

bool IniEditor::SaveIniAs(const QString &path)
{
    // The document is what gets written, so the grid is stored first; if that fails, the save ends
    // before a file is touched.
    if (!StoreGrid()) {
        showMessage(QMessageBox::Warning, QStringLiteral("Update Error"),
                    QStringLiteral("Unable to update Action INI information\n"
                                   "Please ensure that all entries are valid and complete"));
        return false;
    }
    // With the menu option off, validation is skipped altogether. The argument false leaves out
    // the message about success, which would get in the way of a save.
    if (MenuItem(QStringLiteral("mnuOpValidate"))->isChecked() && !ValidateIni(false)
        && !askYesNo(QStringLiteral("Save With Errors?"),
                     QStringLiteral("Validation errors exist; however, you may still save the Action INI file.\n\n"
                                    "Would you like to save with errors?")))
        return false;
    if (IsReadOnlyFile(path)) {
        if (!askYesNo(QStringLiteral("Overwrite read only file?"),
                      path + QStringLiteral(" is read only.\n\nWould you like to replace anyway?")))
            return false;
        ClearReadOnlyFile(path);
    }
    // The question comes up just for the file that was read in part. Saving under another name
    // leaves that file as it is, so nothing is lost. The answer is preset to No.
    if (m_readInPart && path == m_iniFileName
        && !askYesNo(QStringLiteral("Replace partly read file?"),
                     path + QStringLiteral(" was read only in part. Saving replaces it with the actions shown, "
                                           "and what could not be read is lost.\n\nWould you like to replace it anyway?"),
                     true))
        return false;
    m_settings->SetLastIniLoc(path);
    m_iniFileName = path;
    m_document->SaveIni(m_iniFileName);
    // Both marks are cleared after SaveIni has returned. If it throws, the changes still count as
    // unsaved, and closing asks about them again.
    m_readInPart = false;
    SetIniDirty(false);
    return true;
}

void IniEditor::PromptSaveIni()
{
    if (!askYesNo(QStringLiteral("Save INI"), QStringLiteral("Save changes to Action INI?"))) {
        // A No gives up the changes. Clearing the flag is how NewIni, mnuFileOpen and
        // CloseIniEditor learn that they may go on.
        SetIniDirty(false);
        return;
    }
    QString path = m_iniFileName;
    if (path.isEmpty()) {
        path = browseFile(FileDialog::SaveIni, m_settings->LastIniLoc());
        // Cancelling the file dialog leaves the flag set, so the caller stops and the edits are
        // kept.
        if (path.isEmpty())
            return;
    }
    SaveIniAs(path);
}

bool IniEditor::CloseIniEditor()
{
    // Closing by the window frame does not pass through a menu item, so text still in a cell
    // editor is committed here, before the flag is checked.
    m_grid->commitEdit();
    try {
        if (m_iniChanged) {
            PromptSaveIni();
            if (m_iniChanged)
                return false;
        }
        return true;
    } catch (const DV::Error &e) {
        showError(e);
        // An error while saving counts as a refusal to close, which leaves the window open with
        // the edits.
        return false;
    }
}

void IniEditor::closeEvent(QCloseEvent *event)
{
    if (!CloseIniEditor()) {
        event->ignore();
        return;
    }
    event->accept();
    // The document and the settings are let go after CloseIniEditor, which may still need both to
    // save. The commands can not run once they are gone.
    m_document = nullptr;
    m_settings = nullptr;
    // Ends the exec loop in ShowActionIniEditor.
    done(QDialog::Rejected);
}

void IniEditor::reject()
{
    // QDialog calls this for the Escape key. Going through close makes Escape ask about unsaved
    // changes like the other ways out.
    close();
}

void IniEditor::mnuActAdd()
{
    guarded([this] {
        // ShowAction below overwrites the grid, so the edits of the current action are written to
        // the document first.
        StoreAction(m_curAction);
        const auto action = DV::Platform::createObject<DV::IINIAction>(QString::fromLatin1(DV::ProgId_IniAct));
        action->SetActionType(QStringLiteral("Sync"));
        m_document->Add(action.get());
        const int32_t count = m_document->Count();
        // In a document without actions the count becomes 1, and the tab that is already there
        // serves the new action.
        AddTabFor(count);
        ShowAction(count);
        SelectTab(count - 1);
        // This comes after ShowAction, which clears m_gridChanged and would undo half of it.
        SetIniDirty(true);
        FocusGridAt(RowSection, ColValue);
    });
}

void IniEditor::CopyAction(DV::IINIAction &from, DV::IINIAction &to)
{
    // Copies the settings one by one, including CompToPath, which the grid does not show. A
    // setting added to the action has to be added here too, or a copied action will lack it.
    to.SetActionType(from.ActionType());
    to.SetSourcePath(from.SourcePath());
    to.SetIncludeSubs(from.IncludeSubs());
    to.SetSubLevel(from.SubLevel());
    to.SetFileAttribs(from.FileAttribs());
    to.SetFilter(from.Filter());
    to.SetDestinationPath(from.DestinationPath());
    to.SetAddMissingFolders(from.AddMissingFolders());
    to.SetAddMissingFiles(from.AddMissingFiles());
    to.SetOverrideIfNewer(from.OverrideIfNewer());
    to.SetBackupChanges(from.BackupChanges());
    to.SetOutPutFileName(from.OutPutFileName());
    to.SetListFullPath(from.ListFullPath());
    to.SetCompToPath(from.CompToPath());
    to.SetZipFiles(from.ZipFiles());
    to.SetZipFactor(from.ZipFactor());
}

void IniEditor::mnuActCopy()
{
    guarded([this] {
        if (m_document->Count() < 1)
            return;
        // The source is read from the document, not from the grid, so edits have to be stored
        // first to be part of the copy.
        StoreAction(m_curAction);
        const DV::Ptr<DV::IINIAction> source = m_document->Item(m_curAction);
        if (!source)
            return;
        const auto copy = DV::Platform::createObject<DV::IINIAction>(QString::fromLatin1(DV::ProgId_IniAct));
        CopyAction(*source, *copy);
        m_document->Add(copy.get());
        const int32_t count = m_document->Count();
        AddTabFor(count);
        ShowAction(count);
        SelectTab(count - 1);
        SetIniDirty(true);
        FocusGridAt(RowSection, ColValue);
    });
}

void IniEditor::mnuActDel()
{
    guarded([this] {
        // The tabs are counted, not the document's actions, so an empty document, which has one
        // tab as well, is also stopped here.
        if (m_tabs->count() == 1) {
            showMessage(QMessageBox::Information, QStringLiteral("Delete Action"),
                        QStringLiteral("At lease one Action is required.  Please modify this action as necessary."));
            return;
        }
        if (!askYesNo(QStringLiteral("Confirm Delete"),
                      QStringLiteral("Are you sure you want to delete Action %1?").arg(m_curAction)))
            return;
        m_document->Delete(m_curAction);
        {
            // The tabs are numbered, not tied to an action, so the last one goes whichever action
            // was deleted: of "Action1" to "Action3" the first two remain. The blocker keeps
            // tabAction_Click from storing the deleted action's grid into another action.
            const QSignalBlocker blocker(m_tabs);
            m_tabs->removeTab(m_tabs->count() - 1);
        }
        ShowAction(1);
        SelectTab(0);
        SetIniDirty(true);
        FocusGridAt(RowSection, ColValue);
    });
}

void IniEditor::mnuActOrder()
{
    guarded([this] {
        if (m_document->Count() < 2) {
            showMessage(QMessageBox::Warning, QStringLiteral("Reorder Actions"),
                        QStringLiteral("Changing the order of the individual Actions requires that multiple Actions "
                                       "exist."));
            return;
        }
        // The grid is loaded again after the reordering, so edits have to be in the document
        // before the dialog opens.
        StoreGrid();
        ActionOrderDialog dialog(this);
        if (dialog.Setup(m_document->Count(), m_curAction)) {
            runOrderDialog(dialog);
            // The order is read and applied just when the dialog was confirmed; a cancelled one
            // changes neither the document nor the flags.
            if (!dialog.Canceled()) {
                m_document->ReorderActions(dialog.ActOrder());
                // A new order is an unsaved change, so closing asks before it is lost.
                SetIniDirty(true);
                // The same number may now belong to another action, so the grid is filled again
                // while the tab stays where it is.
                ShowAction(m_curAction);
            }
        }
    });
}

void IniEditor::mnuActValid()
{
    // Called without guarded, as ValidateIni catches DV::Error itself.
    ValidateIni(true);
}

QString IniEditor::ValidationFilePath()
{
    return DV::Platform::TempFolders::scratchFolder() + QStringLiteral("/tmp.ini");
}

bool IniEditor::ValidateIni(bool showSuccess)
{
    try {
        // Checks the document by a round trip: it is saved to a scratch file, which a second
        // object loads and judges. The user's own file is not written. The result is false when
        // errors were found and also when a step throws.
        StoreGrid();
        const QString path = ValidationFilePath();
        m_document->SaveIni(path);
        bool valid = true;
        {
            // A separate object does the loading, so m_document keeps its actions. The block
            // around it ends the object's use before the scratch file is deleted.
            const auto check = DV::Platform::createObject<DV::IINIActions>(QString::fromLatin1(DV::ProgId_IniActs));
            check->LoadIni(path);
            // Errors are shown whatever showSuccess says; the argument governs just the message
            // about a clean result.
            if (check->ErrStatus().toBool()) {
                showMessage(QMessageBox::Critical, QStringLiteral("Validate Action INI"),
                            QStringLiteral("Errors exist\n") + forDisplay(check->ErrInfoString()));
                valid = false;
            } else if (showSuccess) {
                showMessage(QMessageBox::Information, QStringLiteral("Validate Action INI"),
                            QStringLiteral("No design time errors detected."));
            }
        }
        if (FileSystem::fileExists(path))
            FileSystem::deleteFile(path);
        return valid;
    } catch (const DV::Error &e) {
        showError(e);
        return false;
    }
}

void IniEditor::mnuOpValidate()
{
    QAction *item = MenuItem(QStringLiteral("mnuOpValidate"));
    // Qt switches the check mark before it sends triggered, so the state read here is the new one.
    m_settings->SetValidateIniOnSave(item->isChecked());
}

void IniEditor::mnuHlpINI()
{
    guarded([this] { m_main.LaunchHlp(m_main.HelpLoc(QStringLiteral("HDI_Act_INI.htm"))); });
}

bool IniEditor::IsReadOnlyFile(const QString &path)
{
    // A file that does not exist is not read-only, so saving under a new name brings up no
    // question.
    return FileSystem::fileExists(path) && (FileSystem::fileAttributes(path) & DV::Platform::AttrReadOnly);
}

void IniEditor::ClearReadOnlyFile(const QString &path)
{
    if (FileSystem::fileExists(path))
        FileSystem::setFileAttributes(path, FileSystem::fileAttributes(path) & ~DV::Platform::AttrReadOnly);
}

void IniEditor::BrowseButtonClicked(int row, int column)
{
    if (m_rebuilding || m_settingUp || column != ColButton)
        return;
    // The hidden kind column tells what to browse for: 1 a folder, 2 a file. Another kind leaves
    // the result empty and so changes nothing.
    const int kind = toInt32(m_grid->text(row, ColKind));
    const QString type = m_grid->text(RowActionType, ColValue);
    // The key cell shows "ErrLog=", so the last character is cut off before the comparisons below.
    const QString key = m_grid->text(row, ColKey).chopped(1);
    const QString value = m_grid->text(row, ColValue);
    QString result;
    if (kind == 1) {
        result = browseFolder(QStringLiteral("Browse for Explorer Path"), value);
    } else if (kind == 2) {
        if (key == QLatin1String("ErrLog"))
            result = browseFile(FileDialog::ErrorLog, value);
        else if (key == QLatin1String("OutputFileName") && type == QLatin1String("List"))
            result = browseFile(FileDialog::FileList, value);
        else if (key == QLatin1String("OutputFileName") && type == QLatin1String("Snap"))
            result = browseFile(FileDialog::Snapshot, value);
    }
    // Empty also means that the user cancelled; the cell then keeps its value and the document is
    // not marked as changed.
    if (result.isEmpty())
        return;
    m_grid->setText(row, ColValue, result);
    SetIniDirty(true);
}

// ---- the user's answers -------------------------------------------------------------------

void IniEditor::showMessage(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    switch (icon) {
    case QMessageBox::Critical:
        MessageBoxes::critical(title, text, this);
        break;
    case QMessageBox::Warning:
        MessageBoxes::exclamation(title, text, this);
        break;
    // Icons other than Critical and Warning are shown as information.
    default:
        MessageBoxes::information(title, text, this);
        break;
    }
}

bool IniEditor::askYesNo(const QString &title, const QString &text, bool defaultNo)
{
    return MessageBoxes::question(title, text, this, defaultNo);
}

QString IniEditor::browseFile(FileDialog dialog, const QString &start)
{
    const FileDialogSpec spec = specFor(dialog);
    FolderCheckedFileDialog box(this, QString::fromLatin1(spec.title), QString(), QString::fromLatin1(spec.filter));
    box.setAcceptMode(spec.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile also takes a name that does not exist yet, which saving needs.
    // FolderCheckedFileDialog still insists on an existing folder.
    box.setFileMode(QFileDialog::AnyFile);
    // The option is worded as "do not confirm", so the flag is turned round. Just saving the INI
    // itself asks before it replaces a file; the paths for logs, lists and snapshots are merely
    // written into the grid.
    box.setOption(QFileDialog::DontConfirmOverwrite, !spec.confirmOverwrite);
    // A name typed without a suffix gets this one: "nightly" becomes "nightly.ini" for an Action
    // INI.
    box.setDefaultSuffix(QString::fromLatin1(spec.suffix));
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        // A start that is a folder is opened as it is. For a file its folder is opened and its
        // name is filled in, whether or not the file exists.
        box.setDirectory(info.isDir() ? start : info.absolutePath());
        if (!info.isDir())
            box.selectFile(info.fileName());
    }
    return box.chooseFile();
}

QString IniEditor::browseFolder(const QString &title, const QString &start)
{
    // The start folder is handed over in a separate call, which has to come before the browser
    // opens.
    FolderBrowser::SetCurDir(start);
    return FolderBrowser::BrowseForFolder(title, this);
}

void IniEditor::runOrderDialog(ActionOrderDialog &dialog)
{
    dialog.exec();
}
