/*
 * Tests the action INI editor from its menu commands down to the bytes of the saved file.
 * ScriptedEditor replaces the message boxes, questions and file dialogs with lists that a test
 * fills beforehand and inspects afterwards, so no modal window blocks a run. The main window and
 * its settings are shared by the whole run, while init builds a fresh editor for each test and
 * resets the settings that steer it. Some tests call the editor's methods and write through the
 * grid's model; others show the window and send real clicks and keys, because focus, open cell
 * editors and menus matter there. Grid rows, columns and actions count from 1, model indexes and
 * tabs from 0.
 */
#include "ActionOrderDialog.h"
#include "GridModel.h"
#include "GridView.h"
#include "IniEditor.h"
#include "IniEditorGrid.h"
#include "MainWindow.h"
#include "RegInfo.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QList>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// An editor whose message boxes, questions and dialogs are answered by the test.
class ScriptedEditor : public IniEditor {
public:
    using IniEditor::IniEditor;

    // One message box the editor would have shown, kept in the order of appearance.
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };

    QList<Message> messages;
    QStringList questions;
    QList<bool> answers; // taken in order; No when none is left
    QHash<int, QString> files; // by dialog; a missing entry cancels
    QList<int> dialogsShown;
    QStringList dialogStarts;
    std::function<void(ActionOrderDialog &)> orderScript;

    QStringList messageTitles() const
    {
        QStringList titles;
        for (const Message &m : messages)
            titles << m.title;
        return titles;
    }

protected:
    // Records the message and returns at once, as if the user had dismissed the box.
    void showMessage(QMessageBox::Icon icon, const QString &title, const QString &text) override
    {
        messages.append({icon, title, text});
    }
    // Notes just the title and ignores the proposed default. Each answer is used up by one
    // question, so a test that sets a single true gets No for the next question.
    bool askYesNo(const QString &title, const QString &, bool) override
    {
        questions << title;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    // Records which dialog was asked for and where it would have started, then returns the path
    // stored under that dialog's number. An empty string stands for a cancelled dialog.
    QString browseFile(FileDialog dialog, const QString &start) override
    {
        dialogsShown << int(dialog);
        dialogStarts << start;
        return files.value(int(dialog));
    }
    // Folder dialogs are always cancelled, but the start folder is still recorded.
    QString browseFolder(const QString &, const QString &start) override
    {
        dialogStarts << start;
        return {};
    }
    // Hands the prepared dialog to the test's script instead of running it modally. Without a
    // script the dialog is neither accepted nor rejected.
    void runOrderDialog(ActionOrderDialog &dialog) override
    {
        if (orderScript)
            orderScript(dialog);
    }
};

// QVERIFY leaves just this function on failure; the calling test is marked as failed but runs on.
void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// An unreadable file gives an empty string, the same as an empty file. A test that has to tell the
// two apart opens the file itself.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Two complete actions with values that differ from each other, so a value shown under the wrong
// tab is noticed. The second has type Comp, which the grid shows as Sync, and a CompToPath that
// has to survive a save although the grid does not show it.
const QString kTwoActions = QStringLiteral(
    "[Dorvanel]\r\nVersion = 2.0\r\nErrLog = /tmp/err.log\r\nEmailFiles = \r\nShowEmailWindow = 0\r\n"
    "ShowLogOnError = 1\r\n\r\n"
    "[Action1]\r\nActionType = Snap\r\nSourcePath = /data/src\r\nFilter = *.txt\r\nIncludeSubs = 1\r\n"
    "SubLevel = 3\r\nAttributes = ARHS\r\nOutputFileName = /data/out.snp\r\nZipFiles = 1\r\nZipFFactor = 7\r\n\r\n"
    "[Action2]\r\nActionType = Comp\r\nSourcePath = /data/a\r\nFilter = \r\nIncludeSubs = 0\r\nSubLevel = 0\r\n"
    "Attributes = AR\r\nCompToPath = /data/b\r\nOutputFileName = /data/c.txt\r\n\r\n");

// Its flags are mixed, 0, 1, 0 and 1, so that a save which swapped or reset them would show up in
// the text.
const QString kSyncAction = QStringLiteral(
    "[Dorvanel]\r\nVersion = 2.0\r\nErrLog = /tmp/err.log\r\nEmailFiles = \r\nShowEmailWindow = 0\r\n"
    "ShowLogOnError = 1\r\n\r\n"
    "[Action1]\r\nActionType = Sync\r\nSourcePath = /data/src\r\nFilter = *.txt\r\nIncludeSubs = 1\r\n"
    "SubLevel = 2\r\nAttributes = ARH\r\nDestinationPath = /data/dst\r\nAddMissingFolders = 0\r\n"
    "AddMissingFiles = 1\r\nOverrideIfNewer = 0\r\nBackupChanges = 1\r\n\r\n");

} // namespace

// Qt Test runs the private slots in the order they are declared, calling init before and cleanup
// after each test and each data row. A slot ending in _data supplies the rows for the slot of the
// same name.
class IniEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newDocumentFollowsLastAction_data();
    void newDocumentFollowsLastAction();
    void typeChangeEmptiesActionRows();
    void openShowsFileAndSavesItBack();
    void missingKeyIsSavedBackAsMarker();
    void openingMissingFileShowsEmptyDocument();
    void headerWordFailsAtItsRow();
    void addCopyDelete();
    void deletingTheOnlyActionIsRefused();
    void reorder();
    void reorderNeedsTwoActions();
    void validation_data();
    void validation();
    void validationThatFailsReportsIt();
    void saveWithValidation_data();
    void saveWithValidation();
    void readOnlyTarget_data();
    void readOnlyTarget();
    void newAsksToSaveChanges();
    void closeKeepsChangesWhenSaveIsDeclined();
    void storeHeaderSetsNewDocumentDefaults();
    void documentWithoutActionsFailsToStoreEdits();
    void browseCancelChangesNothing();
    void smallWindowKeepsMinimumLayout();
    void openEditorsAreCommitted();
    void escapeOnTypeListKeepsTheAction();
    void typeListIsNineTenthsOfTheColumn();
    void onlyTheActiveCellIsHighlighted();
    void saveAfterAClosedEditorCommitsNothingStale();
    void failedOpenShowsOnlyTheNewFile();
    void actionsPastTheReadersStopAreReadInPart_data();
    void actionsPastTheReadersStopAreReadInPart();

private:
    // The File menu by its keys, the entry by its access key, on the shown editor.
    void chooseFileMenu(Qt::Key entry);
    void openByKeys(const QString &file);
    // The user's own choice or typing in a value cell.
    void userSets(int row, const QString &text);
    // Takes the grid's 1-based row; the editor has to be visible, because the click goes to a
    // position on the screen.
    void clickValueCell(int row);
    ScriptedEditor &editor() { return *m_editor; }
    QString path(const QString &name) const { return m_env->path(name); }

    // The declaration order matters: members are destroyed in reverse, so the editor goes before
    // the window it was built on, and the window before the environment.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ScriptedEditor> m_editor;
};

// The environment is created before the main window, so that it is in place when the window starts
// up.
void IniEditorTest::initTestCase()
{
    m_env = std::make_unique<TestEnvironment>();
    m_window = std::make_unique<MainWindow>();
    QVERIFY(m_window->Startup({}));
}

// Settings outlive a test, so the ones that decide what a new document contains are put back here
// before the editor is built. The two paths differ, which lets a test tell which side a source
// path came from. Validation on save is off unless a test turns it on.
void IniEditorTest::init()
{
    m_window->SetPathText(MainWindow::sLeft, QStringLiteral("/left/path"));
    m_window->SetPathText(MainWindow::sRight, QStringLiteral("/right/path"));
    m_window->SetLastAction(0);
    m_window->Settings()->SetValidateIniOnSave(false);
    m_editor = std::make_unique<ScriptedEditor>(*m_window);
    QVERIFY(m_editor->Setup());
}

// The editor goes away after each test, while the window stays for the next one.
void IniEditorTest::cleanup()
{
    m_editor.reset();
}

// Writes through the body model with the edit role, the way a cell editor does. The grid reports
// this as a user's edit, whereas IniEditorGrid::setText is silent and would leave the document
// unchanged. Row 10 of the grid is model row 9. The text must be acceptable to the cell: a choice
// cell takes entries of its list and refuses others, which fails the check here.
void IniEditorTest::userSets(int row, const QString &text)
{
    DV::GridModel *model = editor().Grid()->view()->bodyModel();
    QVERIFY(model->setData(model->index(row - 1, IniEditor::ColValue - 1), text, Qt::EditRole));
}

// Each row gives a last-action code and what the new document is prefilled with. Codes 1 and 2
// give a snapshot of the left or right path, 3 a synchronisation whose direction depends on
// syncSide, and 5 and 6 a list of the left path. Code 4 leaves the action's type empty although
// the grid shows Sync. Row 14 holds the output file or the destination folder, depending on the
// type, and -1 for row 15 means that nothing is chosen.
void IniEditorTest::newDocumentFollowsLastAction_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("syncSide");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shownType");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("row14");
    QTest::addColumn<int>("row15Choice");

    QTest::newRow("right snapshot") << 2 << 0 << "Snap" << "Snap" << "/right/path" << "/snaps/last.snp" << 1;
    QTest::newRow("left snapshot") << 1 << 0 << "Snap" << "Snap" << "/left/path" << "/snaps/last.snp" << 1;
    QTest::newRow("sync from right") << 3 << 1 << "Sync" << "Sync" << "/right/path" << "/left/path" << 1;
    QTest::newRow("sync from left") << 3 << 0 << "Sync" << "Sync" << "/left/path" << "/right/path" << 1;
    QTest::newRow("compare folders") << 4 << 0 << "" << "Sync" << "" << "" << -1;
    QTest::newRow("full list") << 5 << 0 << "List" << "List" << "/left/path" << "%TMP%/fList.tmp" << -1;
    QTest::newRow("relative list") << 6 << 0 << "List" << "List" << "/left/path" << "%TMP%/fList.tmp" << -1;
}

// The settings have to be in place before mnuFileNew, which reads them while it fills the
// document. SetZipFiles(true) is what makes row 15 of a snapshot show choice 1.
void IniEditorTest::newDocumentFollowsLastAction()
{
    QFETCH(int, code);
    QFETCH(int, syncSide);
    QFETCH(QString, type);
    QFETCH(QString, shownType);
    QFETCH(QString, source);
    QFETCH(QString, row14);
    QFETCH(int, row15Choice);

    RegInfo *settings = m_window->Settings();
    settings->SetSyncSide(syncSide);
    settings->SetLastSnpLoc(QStringLiteral("/snaps/last.snp"));
    settings->SetZipFiles(true);
    m_window->SetLastAction(code);
    editor().mnuFileNew();

    QCOMPARE(editor().windowTitle(), QStringLiteral("Action INI Editor - New Action INI"));
    QVERIFY(!editor().IniChanged());
    QCOMPARE(editor().LastActionCode(), code);
    const auto doc = editor().Document();
    QCOMPARE(doc->Count(), 1);
    QCOMPARE(doc->Item(1)->ActionType(), type);
    QCOMPARE(doc->Item(1)->SourcePath(), source);
    QCOMPARE(doc->Version(), QStringLiteral("2.0"));
    IniEditorGrid *grid = editor().Grid();
    QCOMPARE(grid->text(IniEditor::RowActionType, IniEditor::ColValue), shownType);
    QCOMPARE(grid->text(9, IniEditor::ColValue), source);
    QCOMPARE(grid->text(14, IniEditor::ColValue), row14);
    QCOMPARE(grid->choice(15, IniEditor::ColValue), row15Choice);
    // A list action stores an unchosen FullPath as the text -1, not as 0 or an empty string.
    if (type == QLatin1String("List"))
        QCOMPARE(doc->Item(1)->ListFullPath(), QStringLiteral("-1"));

    // Saved without an edit, the prefilled action keeps its own type.
    QVERIFY(editor().StoreGrid());
    QCOMPARE(doc->Item(1)->ActionType(), type);
}

// Choosing another type relabels the rows below it and clears what was entered for the old type.
// The test starts from a prefilled Sync action, checks that it really has a source, and then
// switches to List.
void IniEditorTest::typeChangeEmptiesActionRows()
{
    m_window->SetLastAction(3);
    editor().mnuFileNew();
    IniEditorGrid *grid = editor().Grid();
    QVERIFY(!grid->text(9, IniEditor::ColValue).isEmpty());

    userSets(IniEditor::RowActionType, QStringLiteral("List"));
    QVERIFY(editor().IniChanged());
    QVERIFY(editor().GridChanged());
    QCOMPARE(grid->text(14, IniEditor::ColKey), QStringLiteral("OutputFileName="));
    QCOMPARE(grid->text(15, IniEditor::ColKey), QStringLiteral("FullPath="));
    // A list action needs fewer rows than a snapshot or a synchronisation, so from row 16 on the
    // key is blank and the value cell locked.
    QVERIFY(grid->text(16, IniEditor::ColKey).isEmpty());
    QVERIFY(grid->isLocked(16, IniEditor::ColValue));
    for (int row = 9; row <= 15; ++row)
        QVERIFY2(grid->text(row, IniEditor::ColValue).isEmpty(), qPrintable(QString::number(row)));

    // The stored action takes the emptied cells as they are: the source becomes empty, the
    // unchosen FullPath becomes -1, and no destination is left over from the Sync action. Storing
    // also clears the grid's changed flag.
    QVERIFY(editor().StoreAction(1));
    const auto action = editor().Document()->Item(1);
    QCOMPARE(action->ActionType(), QStringLiteral("List"));
    QCOMPARE(action->SourcePath(), QString());
    QCOMPARE(action->ListFullPath(), QStringLiteral("-1"));
    QCOMPARE(action->DestinationPath(), QString());
    QVERIFY(!editor().GridChanged());

    // A choice the list does not hold is refused, and a text cell takes what is typed.
    DV::GridModel *model = grid->view()->bodyModel();
    // Model row 10 is grid row 11, a drop-down cell, so the model refuses the 7. The next line
    // goes to grid row 10, the text cell above it.
    QVERIFY(!model->setData(model->index(10, IniEditor::ColValue - 1), QStringLiteral("7"), Qt::EditRole));
    userSets(10, QStringLiteral("*.log"));
    QCOMPARE(grid->text(10, IniEditor::ColValue), QStringLiteral("*.log"));
}

// Follows one file through opening, showing, an unchanged save and an edited save. The answers
// list stays empty and no message is expected, so a prompt that refused the save would show up in
// the text read back.
void IniEditorTest::openShowsFileAndSavesItBack()
{
    const QString file = path(QStringLiteral("two.ini"));
    writeText(file, kTwoActions);
    editor().files.insert(int(IniEditor::FileDialog::OpenIni), file);
    editor().mnuFileOpen();
    QVERIFY(editor().messages.isEmpty());
    QCOMPARE(editor().windowTitle(), QStringLiteral("Action INI Editor - two.ini"));
    QCOMPARE(editor().IniFileName(), file);
    QCOMPARE(m_window->Settings()->LastIniLoc(), file);
    QCOMPARE(editor().Tabs()->count(), 2);

    IniEditorGrid *grid = editor().Grid();
    const int v = IniEditor::ColValue;
    QCOMPARE(grid->text(3, v), QStringLiteral("/tmp/err.log"));
    // For the choice cells checked here the position equals the number in the file: SubLevel 3 is
    // position 3 and ZipFFactor 7 is position 7. The header rows do not follow the file's order:
    // ShowLogOnError is in row 4 although the file lists it last.
    QCOMPARE(grid->choice(4, v), 1);
    QCOMPARE(grid->choice(6, v), 0);
    QCOMPARE(grid->text(8, v), QStringLiteral("Snap"));
    QCOMPARE(grid->text(9, v), QStringLiteral("/data/src"));
    QCOMPARE(grid->text(10, v), QStringLiteral("*.txt"));
    QCOMPARE(grid->choice(11, v), 1);
    QCOMPARE(grid->choice(12, v), 3);
    QCOMPARE(grid->text(13, v), QStringLiteral("ARHS"));
    QCOMPARE(grid->text(14, v), QStringLiteral("/data/out.snp"));
    QCOMPARE(grid->choice(15, v), 1);
    QCOMPARE(grid->choice(16, v), 7);

    // The "Comp" action shows as "Sync" with its common values only.
    editor().Tabs()->setCurrentIndex(1);
    QCOMPARE(editor().CurAction(), 2);
    QCOMPARE(grid->text(8, v), QStringLiteral("Sync"));
    QCOMPARE(grid->text(9, v), QStringLiteral("/data/a"));
    QVERIFY(grid->text(14, v).isEmpty());
    // After the tab change the info label shows the help of the type row, with the line ends of
    // the help cell turned into plain newlines.
    QCOMPARE(editor().InfoLabel()->text(), grid->text(8, IniEditor::ColHelp).replace(QStringLiteral("\r\n"), "\n"));

    // Unchanged, both actions are written back as they were read.
    editor().mnuFileSave();
    QVERIFY(editor().messages.isEmpty());
    const QString saved = readText(file);
    QVERIFY(saved.contains(QStringLiteral("Attributes = ARHS\r\n")));
    QVERIFY(saved.contains(QStringLiteral("ActionType = Comp\r\n")));
    QVERIFY(saved.contains(QStringLiteral("CompToPath = /data/b\r\n")));
    QVERIFY(saved.contains(QStringLiteral("ZipFFactor = 7\r\n")));

    // An edit of the first action's filter reaches the file, and its attribute set stays.
    editor().Tabs()->setCurrentIndex(0);
    // Storing an edited action writes its grid rows back, and the attribute set ARHS has to come
    // through that unchanged.
    userSets(10, QStringLiteral("*.doc"));
    editor().mnuFileSave();
    QVERIFY(!editor().IniChanged());
    const QString edited = readText(file);
    QVERIFY(edited.contains(QStringLiteral("Filter = *.doc\r\n")));
    QVERIFY(edited.contains(QStringLiteral("Attributes = ARHS\r\n")));
    QCOMPARE(editor().windowTitle(), QStringLiteral("Action INI Editor - two.ini"));
}

// When a required key is missing, the reader puts the text Err in its place and stops. The broken
// action is still shown, but Action2 after it is not, so one tab remains of two. Saving over the
// file would then lose Action2, which is why the editor asks first.
void IniEditorTest::missingKeyIsSavedBackAsMarker()
{
    const QString file = path(QStringLiteral("nosource.ini"));
    QString text = kTwoActions;
    text.remove(QStringLiteral("SourcePath = /data/src\r\n"));
    writeText(file, text);
    editor().files.insert(int(IniEditor::FileDialog::OpenIni), file);
    editor().mnuFileOpen();
    QCOMPARE(editor().Grid()->text(9, IniEditor::ColValue), QStringLiteral("Err"));
    QCOMPARE(editor().Tabs()->count(), 1);
    // The reading stopped at Action1: the user is told, naming the file and the error.
    QCOMPARE(editor().messageTitles(), QStringList{QStringLiteral("Incomplete Action INI")});
    QVERIFY(editor().messages.first().text.startsWith(file));
    QVERIFY(editor().messages.first().text.contains(QStringLiteral("SourcePath not specified")));
    QCOMPARE(editor().windowTitle(), QStringLiteral("Action INI Editor - nosource.ini"));

    // Saving over it asks, and No (the default) keeps every action of the file.
    editor().mnuFileSave();
    QCOMPARE(editor().questions, QStringList{QStringLiteral("Replace partly read file?")});
    QCOMPARE(readText(file), text);

    // Saved elsewhere, nothing is lost and nothing is asked.
    const QString copy = path(QStringLiteral("nosource-copy.ini"));
    editor().files.insert(int(IniEditor::FileDialog::SaveIni), copy);
    editor().mnuFileSaveAs();
    // Still one question in total, so saving under another name added none. The Err marker is
    // written to the copy as an ordinary value.
    QCOMPARE(editor().questions.size(), 1);
    QVERIFY(readText(copy).contains(QStringLiteral("SourcePath = Err\r\n")));
    QCOMPARE(readText(file), text);
}

// Opening a path with no file behind it is not an error: the document is empty but takes the name,
// so a later save would go there. The tab bar keeps one tab even with no actions, so the tab count
// and the action count differ here, 1 against 0.
void IniEditorTest::openingMissingFileShowsEmptyDocument()
{
    const QString file = path(QStringLiteral("absent.ini"));
    editor().files.insert(int(IniEditor::FileDialog::OpenIni), file);
    editor().mnuFileOpen();
    QVERIFY(editor().messages.isEmpty());
    QCOMPARE(editor().Document()->Count(), 0);
    QCOMPARE(editor().Tabs()->count(), 1);
    QCOMPARE(editor().Tabs()->tabText(0), QStringLiteral("Action1"));
    QCOMPARE(editor().windowTitle(), QStringLiteral("Action INI Editor - absent.ini"));

    // The one tab of the empty document stands for the first action added to it.
    editor().mnuActAdd();
    QCOMPARE(editor().Document()->Count(), 1);
    QCOMPARE(editor().Tabs()->count(), 1);
    QCOMPARE(editor().Tabs()->currentIndex(), 0);
    QCOMPARE(editor().CurAction(), 1);
}

// The rows above the failing one are already filled when the word yes is rejected as a number. The
// changed log path proves that row 3 comes from this file.
void IniEditorTest::headerWordFailsAtItsRow()
{
    const QString file = path(QStringLiteral("word.ini"));
    QString text = kTwoActions;
    text.replace(QStringLiteral("ShowLogOnError = 1"), QStringLiteral("ShowLogOnError = yes"));
    text.replace(QStringLiteral("ErrLog = /tmp/err.log"), QStringLiteral("ErrLog = /tmp/other.log"));
    writeText(file, text);
    editor().files.insert(int(IniEditor::FileDialog::OpenIni), file);
    editor().mnuFileOpen();
    QCOMPARE(editor().messageTitles(), QStringList{MainWindow::AppTitle});
    QCOMPARE(editor().messages.first().icon, QMessageBox::Critical);
    QCOMPARE(editor().Grid()->text(3, IniEditor::ColValue), QStringLiteral("/tmp/other.log"));
    // The caption names the file a later Save writes.
    QCOMPARE(editor().IniFileName(), file);
    QCOMPARE(editor().windowTitle(), QStringLiteral("Action INI Editor - word.ini"));
}

// Walks the action count through 2, 3, 4 and back to 3, checking the document, the tabs and the
// current action together, since all three have to agree after each command. The third action is
// tab index 2.
void IniEditorTest::addCopyDelete()
{
    const QString file = path(QStringLiteral("two.ini"));
    writeText(file, kTwoActions);
    editor().files.insert(int(IniEditor::FileDialog::OpenIni), file);
    editor().mnuFileOpen();
    QVERIFY(!editor().IniChanged());

    editor().mnuActAdd();
    const auto doc = editor().Document();
    QCOMPARE(doc->Count(), 3);
    QCOMPARE(editor().Tabs()->count(), 3);
    QCOMPARE(editor().Tabs()->currentIndex(), 2);
    QCOMPARE(editor().Tabs()->tabText(2), QStringLiteral("Action3"));
    QCOMPARE(editor().CurAction(), 3);
    QCOMPARE(doc->Item(3)->ActionType(), QStringLiteral("Sync"));
    QVERIFY(editor().IniChanged());

    // Copy right after an edit: the original and the copy both carry it.
    userSets(10, QStringLiteral("*.new"));
    editor().mnuActCopy();
    QCOMPARE(doc->Count(), 4);
    QCOMPARE(editor().CurAction(), 4);
    QCOMPARE(doc->Item(3)->Filter(), QStringLiteral("*.new"));
    QCOMPARE(doc->Item(4)->Filter(), QStringLiteral("*.new"));
    QCOMPARE(doc->Item(4)->ActionType(), QStringLiteral("Sync"));

    // Delete the shown last action: the first is shown afterwards.
    editor().answers = {true};
    editor().mnuActDel();
    QCOMPARE(editor().questions, QStringList{QStringLiteral("Confirm Delete")});
    QCOMPARE(doc->Count(), 3);
    QCOMPARE(editor().Tabs()->count(), 3);
    QCOMPARE(editor().CurAction(), 1);
    QCOMPARE(editor().Tabs()->currentIndex(), 0);
    QCOMPARE(editor().Grid()->text(9, IniEditor::ColValue), QStringLiteral("/data/src"));

    // Declining the confirmation keeps everything.
    editor().mnuActDel();
    QCOMPARE(doc->Count(), 3);
}

// The refusal comes before any confirmation, so the list of questions stays empty and the document
// is not marked as changed.
void IniEditorTest::deletingTheOnlyActionIsRefused()
{
    editor().mnuActDel();
    QCOMPARE(editor().messageTitles(), QStringList{QStringLiteral("Delete Action")});
    QCOMPARE(editor().messages.first().text,
             QStringLiteral("At lease one Action is required.  Please modify this action as necessary."));
    QVERIFY(editor().questions.isEmpty());
    QCOMPARE(editor().Document()->Count(), 1);
    QVERIFY(!editor().IniChanged());
}

// Compares the action objects by address, so reordering has to move the existing objects and not
// put copies in their place. Three actions are needed to tell one step down from two.
void IniEditorTest::reorder()
{
    editor().mnuActAdd();
    editor().mnuActAdd();
    const auto doc = editor().Document();
    const DV::Ptr<DV::IINIAction> first = doc->Item(1);
    const DV::Ptr<DV::IINIAction> second = doc->Item(2);
    // Adding the actions marked the document as changed. Clearing the mark lets the checks below
    // see whether the reordering itself sets it.
    editor().SetIniDirty(false);
    editor().Tabs()->setCurrentIndex(0);
    QCOMPARE(editor().CurAction(), 1);

    // Cancel after moves changes nothing.
    editor().orderScript = [](ActionOrderDialog &dialog) {
        dialog.cmdDown();
        dialog.reject();
    };
    editor().mnuActOrder();
    QCOMPARE(doc->Item(1).get(), first.get());
    QVERIFY(!editor().IniChanged());

    // The current action is the one being moved. Two steps down turn 1, 2, 3 into 2, 1, 3 and then
    // 2, 3, 1, so the old second action ends up first and the old first one last. The editor then
    // shows position 1 again, not the action that was moved.
    editor().orderScript = [](ActionOrderDialog &dialog) {
        QCOMPARE(dialog.List()->topLevelItemCount(), 3);
        dialog.cmdDown();
        dialog.cmdDown();
        dialog.cmdOk();
    };
    editor().mnuActOrder();
    QCOMPARE(doc->Item(1).get(), second.get());
    QCOMPARE(doc->Item(3).get(), first.get());
    QCOMPARE(editor().CurAction(), 1);
    QVERIFY(editor().IniChanged());
}

// A new document has one action, so the command answers with a message, and no order script is
// needed.
void IniEditorTest::reorderNeedsTwoActions()
{
    editor().mnuActOrder();
    QCOMPARE(editor().messageTitles(), QStringList{QStringLiteral("Reorder Actions")});
}

// The source column is just a switch: empty leaves the left path blank, and any other text makes
// the test use a folder it creates.
void IniEditorTest::validation_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");
    QTest::addColumn<bool>("valid");
    QTest::newRow("no source") << "" << "Validate Action INI" << "Errors exist\nAction 1 Error(s):" << false;
    QTest::newRow("clean") << "SOURCE" << "Validate Action INI" << "No design time errors detected." << true;
}

// The left path and the snapshot location have to be set before mnuFileNew, which copies them into
// the action being validated. An existing source folder is what separates the clean row from the
// failing one.
void IniEditorTest::validation()
{
    QFETCH(QString, source);
    QFETCH(QString, title);
    QFETCH(QString, textStart);
    QFETCH(bool, valid);
    const QString folder = path(QStringLiteral("src"));
    QDir().mkpath(folder);
    m_window->SetPathText(MainWindow::sLeft, source.isEmpty() ? QString() : folder);
    m_window->Settings()->SetLastSnpLoc(path(QStringLiteral("out.snp")));
    editor().mnuFileNew();

    QCOMPARE(editor().ValidateIni(true), valid);
    QCOMPARE(editor().messageTitles(), QStringList{title});
    QVERIFY2(editor().messages.first().text.startsWith(textStart), qPrintable(editor().messages.first().text));
    // Validation writes the document to a temporary file. That file has to be gone afterwards,
    // whether errors were found or not, and has to lie in the test's own tmp folder.
    QVERIFY(!QFile::exists(IniEditor::ValidationFilePath()));
    QVERIFY(IniEditor::ValidationFilePath().startsWith(QDir(path(QStringLiteral("tmp"))).absolutePath()));
}

// A failure of the validation itself must count as not valid and be reported as a critical error
// under the application's title, not under the title used for errors found in the INI.
void IniEditorTest::validationThatFailsReportsIt()
{
    // A folder in the way of the validation file makes writing it fail.
    const QString blocker = IniEditor::ValidationFilePath();
    QVERIFY(QDir().mkpath(blocker));
    QVERIFY(!editor().ValidateIni(true));
    // Removed before the remaining checks, so that a failing one does not leave the folder in the
    // way of later tests.
    QDir().rmdir(blocker);
    QCOMPARE(editor().messageTitles(), QStringList{MainWindow::AppTitle});
    QCOMPARE(editor().messages.first().icon, QMessageBox::Critical);
}

// With validation off, errors go unnoticed and the file is written. With it on, a clean document
// is saved without a message, while errors show the list and then ask, and the answer alone
// decides whether the file is written.
void IniEditorTest::saveWithValidation_data()
{
    QTest::addColumn<bool>("validateOnSave");
    QTest::addColumn<bool>("clean");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("written");

    QTest::newRow("off, errors") << false << false << QList<bool>{} << QStringList{} << true;
    QTest::newRow("on, clean") << true << true << QList<bool>{} << QStringList{} << true;
    QTest::newRow("on, errors, no") << true << false << QList<bool>{false}
                                    << QStringList{"Validate Action INI"} << false;
    QTest::newRow("on, errors, yes") << true << false << QList<bool>{true}
                                     << QStringList{"Validate Action INI"} << true;
}

// One run per combination of setting, document and answer. The document counts as unsaved until
// the file has been written, so IniChanged has to be the opposite of written, and the caption
// takes the file name only after a save.
void IniEditorTest::saveWithValidation()
{
    QFETCH(bool, validateOnSave);
    QFETCH(bool, clean);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, titles);
    QFETCH(bool, written);

    const QString folder = path(QStringLiteral("src"));
    QDir().mkpath(folder);
    m_window->SetPathText(MainWindow::sLeft, clean ? folder : QString());
    m_window->Settings()->SetLastSnpLoc(path(QStringLiteral("out.snp")));
    m_window->Settings()->SetValidateIniOnSave(validateOnSave);
    // The editor made by init was set up with validation off. A new one is built after the setting
    // changed, so that its menu item starts in the matching state.
    m_editor = std::make_unique<ScriptedEditor>(*m_window);
    QVERIFY(m_editor->Setup());
    QCOMPARE(editor().MenuItem(QStringLiteral("mnuOpValidate"))->isChecked(), validateOnSave);

    const QString file = path(QStringLiteral("saved.ini"));
    // The rows share one file name, so what an earlier row wrote must not be taken for this row's
    // result.
    QFile::remove(file);
    editor().files.insert(int(IniEditor::FileDialog::SaveIni), file);
    editor().answers = answers;
    userSets(10, QStringLiteral("*.x"));
    editor().mnuFileSave();
    QCOMPARE(editor().messageTitles(), titles);
    QCOMPARE(QFile::exists(file), written);
    QCOMPARE(editor().IniChanged(), !written);
    QCOMPARE(editor().windowTitle(),
             written ? QStringLiteral("Action INI Editor - saved.ini") : QStringLiteral("Action INI Editor - New Action INI"));
    QVERIFY(!QFile::exists(IniEditor::ValidationFilePath()));

    // The menu item turns the setting over at once.
    editor().MenuItem(QStringLiteral("mnuOpValidate"))->trigger();
    QCOMPARE(m_window->Settings()->ValidateIniOnSave(), !validateOnSave);
}

void IniEditorTest::readOnlyTarget_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// The answer decides everything at once: after Yes the file has new contents and is no longer
// read-only, after No it keeps the text old, its protection and the document's unsaved state.
void IniEditorTest::readOnlyTarget()
{
    QFETCH(bool, replace);
    const QString file = path(QStringLiteral("readonly.ini"));
    // The previous row may have left the file behind, and writeText needs to be able to create it
    // anew before it is made read-only.
    QFile::remove(file);
    writeText(file, QStringLiteral("old"));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    editor().files.insert(int(IniEditor::FileDialog::SaveIni), file);
    editor().answers = {replace};
    userSets(10, QStringLiteral("*.y"));
    editor().mnuFileSaveAs();

    QCOMPARE(editor().questions, QStringList{QStringLiteral("Overwrite read only file?")});
    QCOMPARE(readText(file) == QLatin1String("old"), !replace);
    QCOMPARE(IniEditor::IsReadOnlyFile(file), !replace);
    QCOMPARE(editor().IniChanged(), !replace);
    // Gives the owner write access again, so that the file does not hinder later rows or the
    // removal of the folder.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

// Creating a new document must not lose edits without asking, and a save that is abandoned half
// way has to abandon the new document as well.
void IniEditorTest::newAsksToSaveChanges()
{
    const auto before = editor().Document();
    userSets(10, QStringLiteral("*.z"));

    // Yes without a file name, then a cancelled save dialog: the old document stays.
    editor().answers = {true};
    editor().mnuFileNew();
    QCOMPARE(editor().questions, QStringList{QStringLiteral("Save INI")});
    QCOMPARE(editor().dialogsShown, QList<int>{int(IniEditor::FileDialog::SaveIni)});
    QCOMPARE(editor().Document().get(), before.get());
    QVERIFY(editor().IniChanged());
    QCOMPARE(editor().Grid()->text(10, IniEditor::ColValue), QStringLiteral("*.z"));

    // No drops the changes and makes the new prefilled document.
    editor().mnuFileNew();
    QVERIFY(editor().Document().get() != before.get());
    QVERIFY(!editor().IniChanged());
    QVERIFY(editor().Grid()->text(10, IniEditor::ColValue).isEmpty());
}

// Closing passes through two questions here: Yes to saving, then No to saving with errors. The
// second No has to stop the closing as well as the saving, or the edits would be lost.
void IniEditorTest::closeKeepsChangesWhenSaveIsDeclined()
{
    // An empty left path gives the new action no source, which is what makes the validation find
    // an error.
    m_window->SetPathText(MainWindow::sLeft, QString());
    editor().mnuFileNew();
    editor().MenuItem(QStringLiteral("mnuOpValidate"))->setChecked(true);
    userSets(10, QStringLiteral("*.w"));
    const QString file = path(QStringLiteral("close.ini"));
    QFile::remove(file);
    editor().files.insert(int(IniEditor::FileDialog::SaveIni), file);
    editor().answers = {true, false};
    QVERIFY(!editor().CloseIniEditor());
    QCOMPARE(editor().questions, (QStringList{QStringLiteral("Save INI"), QStringLiteral("Save With Errors?")}));
    QVERIFY(editor().IniChanged());
    QVERIFY(!QFile::exists(file));

    // Answering No to the save prompt lets the window close.
    QVERIFY(editor().CloseIniEditor());
}

// Storing the header has a second effect: its values also go to the settings and become the start
// values of the next new document. Choice cells take the full entry, such as 1 {Yes}, because the
// list refuses other text, while the document keeps just the leading number.
void IniEditorTest::storeHeaderSetsNewDocumentDefaults()
{
    userSets(IniEditor::RowErrLog, QStringLiteral("/logs/run.log"));
    userSets(IniEditor::RowShowLog, QStringLiteral("1 {Yes}"));
    userSets(IniEditor::RowEmailFiles, QStringLiteral("ops@example.org|Ops"));
    userSets(IniEditor::RowShowEmail, QStringLiteral("0 {No}"));
    QVERIFY(editor().StoreHeader());
    RegInfo *settings = m_window->Settings();
    QCOMPARE(settings->IniErrFile(), QStringLiteral("/logs/run.log"));
    QVERIFY(settings->IniShowErrLog());
    QCOMPARE(settings->IniEmailFiles(), QStringLiteral("ops@example.org|Ops"));
    QVERIFY(!settings->IniShowEmailDlg());
    QCOMPARE(editor().Document()->ShowEmailDlg(), QStringLiteral("0"));

    // Clears the changed mark, so that mnuFileNew does not stop to ask about saving.
    editor().SetIniDirty(false);
    editor().mnuFileNew();
    QCOMPARE(editor().Grid()->text(IniEditor::RowErrLog, IniEditor::ColValue), QStringLiteral("/logs/run.log"));
    QCOMPARE(editor().Grid()->choice(IniEditor::RowShowLog, IniEditor::ColValue), 1);
    QCOMPARE(editor().Grid()->choice(IniEditor::RowShowEmail, IniEditor::ColValue), 0);
}

// The single tab of an empty document has no action behind it, so an edit has nowhere to go.
// Storing has to fail, and the save has to stop there without creating the file. After both calls
// exactly one message is expected.
void IniEditorTest::documentWithoutActionsFailsToStoreEdits()
{
    editor().files.insert(int(IniEditor::FileDialog::OpenIni), path(QStringLiteral("absent.ini")));
    editor().mnuFileOpen();
    userSets(10, QStringLiteral("*.q"));
    QVERIFY(!editor().StoreAction(editor().CurAction()));
    editor().mnuFileSave();
    QCOMPARE(editor().messageTitles(), QStringList{QStringLiteral("Update Error")});
    QVERIFY(!QFile::exists(path(QStringLiteral("absent.ini"))));
}

// Code 2 gives a snapshot action, whose row 14 is the output file. The dialog has to start at the
// path already in the cell, and an empty result must neither clear the cell nor mark the document
// as changed.
void IniEditorTest::browseCancelChangesNothing()
{
    m_window->SetLastAction(2);
    m_window->Settings()->SetLastSnpLoc(QStringLiteral("/snaps/start.snp"));
    editor().mnuFileNew();
    editor().BrowseButtonClicked(14, IniEditor::ColButton);
    QCOMPARE(editor().dialogsShown, QList<int>{int(IniEditor::FileDialog::Snapshot)});
    QCOMPARE(editor().dialogStarts, QStringList{QStringLiteral("/snaps/start.snp")});
    QCOMPARE(editor().Grid()->text(14, IniEditor::ColValue), QStringLiteral("/snaps/start.snp"));
    QVERIFY(!editor().IniChanged());

    // The counterpart: a chosen path goes into the cell and counts as an edit, although the
    // program wrote it and not the user.
    editor().files.insert(int(IniEditor::FileDialog::ErrorLog), QStringLiteral("/logs/new.log"));
    editor().BrowseButtonClicked(IniEditor::RowErrLog, IniEditor::ColButton);
    QCOMPARE(editor().Grid()->text(IniEditor::RowErrLog, IniEditor::ColValue), QStringLiteral("/logs/new.log"));
    QVERIFY(editor().IniChanged());
}

// Both small sizes have to give the same tab geometry, so the layout stops shrinking at some point
// above 5800 by 5800 and never gets negative sizes. The larger size then shows that it grows
// again. The column width is in twips, 15 to a pixel, so 2000 is about 133 pixels.
void IniEditorTest::smallWindowKeepsMinimumLayout()
{
    editor().LayoutControls(3000, 2000);
    const QRect small = editor().Tabs()->geometry();
    editor().LayoutControls(5800, 5800);
    QCOMPARE(editor().Tabs()->geometry(), small);
    editor().LayoutControls(9000, 7000);
    QVERIFY(editor().Tabs()->width() > small.width());
    QVERIFY(editor().Grid()->columnWidthTwips(IniEditor::ColValue) > 2000);
}

// Covers edits that are still in an open cell editor and not yet in the model when something else
// needs them.
void IniEditorTest::openEditorsAreCommitted()
{
    editor().show();
    QTableView *body = editor().Grid()->view()->bodyView();
    DV::GridModel *model = editor().Grid()->view()->bodyModel();

    // A choice takes effect as soon as it is made in the open list.
    body->edit(model->index(IniEditor::RowActionType - 1, IniEditor::ColValue - 1));
    auto *combo = body->viewport()->findChild<QComboBox *>();
    QVERIFY(combo);
    combo->setCurrentIndex(2);
    // setCurrentIndex alone does not send activated, the signal of a choice made by the user, so
    // the test sends it. Position 2 of the type list is List.
    emit combo->activated(2);
    QCOMPARE(editor().Grid()->text(IniEditor::RowActionType, IniEditor::ColValue), QStringLiteral("List"));
    QCOMPARE(editor().Grid()->text(15, IniEditor::ColKey), QStringLiteral("FullPath="));
    QVERIFY(editor().IniChanged());

    // Text still being typed when a menu command runs is part of what it saves.
    body->edit(model->index(9, IniEditor::ColValue - 1));
    QLineEdit *line = nullptr;
    // The viewport may also hold line edits that are hidden or waiting to be deleted; the visible
    // one is the editor just opened.
    for (QLineEdit *candidate : body->viewport()->findChildren<QLineEdit *>())
        if (candidate->isVisible())
            line = candidate;
    QVERIFY(line);
    line->setText(QStringLiteral("*.typed"));
    const QString file = path(QStringLiteral("typed.ini"));
    editor().files.insert(int(IniEditor::FileDialog::SaveIni), file);
    // The menu item is triggered while the line edit is still open, so the save has to commit that
    // text before it writes the file.
    editor().MenuItem(QStringLiteral("mnuFileSave"))->trigger();
    QVERIFY(readText(file).contains(QStringLiteral("Filter = *.typed\r\n")));
    QVERIFY(readText(file).contains(QStringLiteral("ActionType = List\r\n")));
    QVERIFY(!editor().IniChanged());
}

// Clicks the middle of the cell, in the coordinates of the viewport that receives the event. Grid
// row 8 is model row 7.
void IniEditorTest::clickValueCell(int row)
{
    QTableView *body = editor().Grid()->view()->bodyView();
    const QModelIndex index = body->model()->index(row - 1, IniEditor::ColValue - 1);
    QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, body->visualRect(index).center());
}

// Opening the type list and leaving it with Escape must not count as choosing a type, since that
// would empty the rows below, as typeChangeEmptiesActionRows shows. The destination in row 14 and
// the saved lines prove that nothing was cleared.
void IniEditorTest::escapeOnTypeListKeepsTheAction()
{
    const QString file = path(QStringLiteral("sync.ini"));
    writeText(file, kSyncAction);
    editor().files.insert(int(IniEditor::FileDialog::OpenIni), file);
    editor().mnuFileOpen();
    editor().show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor()));
    QTableView *body = editor().Grid()->view()->bodyView();

    clickValueCell(IniEditor::RowActionType);
    QComboBox *combo = nullptr;
    // The list opens from the event loop some time after the click, so the macro repeats the test
    // until the combo box exists and its list is visible.
    QTRY_VERIFY((combo = body->viewport()->findChild<QComboBox *>()) && combo->view()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!combo->view()->isVisible());
    clickValueCell(10);
    QCOMPARE(editor().Grid()->text(14, IniEditor::ColValue), QStringLiteral("/data/dst"));
    QVERIFY(!editor().IniChanged());
    // Nor does a text editor left with Return and the text it had.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!editor().IniChanged());

    editor().mnuFileSave();
    const QString saved = readText(file);
    for (const char *line : {"ActionType = Sync", "SourcePath = /data/src", "Filter = *.txt", "SubLevel = 2",
                             "Attributes = ARH", "DestinationPath = /data/dst", "AddMissingFolders = 0",
                             "OverrideIfNewer = 0"})
        QVERIFY2(saved.contains(QLatin1String(line) + QLatin1String("\r\n")), line);
}

// The width is measured on the window that holds the list, not on the combo box. One pixel is
// allowed for rounding: a column of 205 pixels gives 184 by integer division, where the exact
// value is 184.5. The check for more than 100 pixels rules out a column too narrow for the
// comparison to mean anything.
void IniEditorTest::typeListIsNineTenthsOfTheColumn()
{
    editor().show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor()));
    QTableView *body = editor().Grid()->view()->bodyView();
    clickValueCell(IniEditor::RowActionType);
    QComboBox *combo = nullptr;
    QTRY_VERIFY((combo = body->viewport()->findChild<QComboBox *>()) && combo->view()->isVisible());
    const int column = body->columnWidth(IniEditor::ColValue - 1);
    QVERIFY(column > 100);
    QVERIFY(qAbs(combo->view()->window()->width() - column * 9 / 10) <= 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// The selection has to follow the current cell when the program moves it, not just on the user's
// clicks; otherwise the old cell would stay highlighted beside the new one.
void IniEditorTest::onlyTheActiveCellIsHighlighted()
{
    const QString file = path(QStringLiteral("two.ini"));
    writeText(file, kTwoActions);
    editor().files.insert(int(IniEditor::FileDialog::OpenIni), file);
    editor().mnuFileOpen();
    editor().show();
    // Waits for an active window, not just an exposed one, because the focus checks below depend
    // on it.
    QVERIFY(QTest::qWaitForWindowActive(&editor()));
    QTableView *body = editor().Grid()->view()->bodyView();
    const auto onlyCurrentSelected = [body] {
        const QModelIndexList selected = body->selectionModel()->selectedIndexes();
        return selected.size() == 1 && selected.first() == body->currentIndex();
    };

    // Tab past the last cell goes on to the tabs and the grid's first value.
    clickValueCell(10);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(onlyCurrentSelected());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(editor().Tabs()->hasFocus());
    QCOMPARE(body->currentIndex().row(), IniEditor::RowErrLog - 1);
    QVERIFY(onlyCurrentSelected());

    // A click on another action's tab moves to its type.
    clickValueCell(10);
    QTabBar *tabs = editor().Tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(editor().CurAction(), 2);
    QCOMPARE(body->currentIndex().row(), IniEditor::RowActionType - 1);
    QVERIFY(onlyCurrentSelected());
}

// After Return the view has closed the editor, but the object lives until its deferred deletion.
// Committing through it once more would make Qt warn that the editor does not belong to the view.
void IniEditorTest::saveAfterAClosedEditorCommitsNothingStale()
{
    // Turns such a warning into a failure of this test; otherwise it would merely be printed.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("commitData|closeEditor")));
    const QString file = path(QStringLiteral("typed.ini"));
    editor().files.insert(int(IniEditor::FileDialog::SaveIni), file);
    editor().show();
    QVERIFY(QTest::qWaitForWindowActive(&editor()));
    QTableView *body = editor().Grid()->view()->bodyView();
    clickValueCell(10);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("*.typed"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the view closes its editor, whose deletion waits
    QVERIFY(body->hasFocus());
    // Save from the menu by its keys while the closed editor is not yet deleted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S);
    QVERIFY(readText(file).contains(QStringLiteral("*.typed")));
}

// Shows the editor on first use, then opens the File menu with Alt+F and picks an entry by its
// key. Going through real keys includes the focus changes that calling the command directly would
// skip. As in the other helpers, a failed check ends just the helper.
void IniEditorTest::chooseFileMenu(Qt::Key entry)
{
    if (!editor().isVisible()) {
        editor().show();
        QVERIFY(QTest::qWaitForWindowActive(&editor()));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), entry);
}

// The path is stored before the menu is used, because the command asks for the file at once.
void IniEditorTest::openByKeys(const QString &file)
{
    editor().files.insert(int(IniEditor::FileDialog::OpenIni), file);
    chooseFileMenu(Qt::Key_O);
}

// A file whose header fails to load must not leave anything of the previously open file on the
// screen or in the next save. The first file has four actions and its own e-mail entry, the second
// one action and another entry, so any leftover is recognisable.
void IniEditorTest::failedOpenShowsOnlyTheNewFile()
{
    const QString four = path(QStringLiteral("four.ini"));
    QString fourText = kTwoActions;
    fourText.replace(QStringLiteral("EmailFiles = "), QStringLiteral("EmailFiles = old@b.c|Old"));
    // Cuts everything before the action section off a copy of the Sync text and renumbers that
    // section, which adds a third action and, in the next statement, a fourth.
    fourText += QString(kSyncAction).remove(0, kSyncAction.indexOf(QStringLiteral("[Action1]"))).replace(
        QStringLiteral("[Action1]"), QStringLiteral("[Action3]"));
    fourText += QString(kSyncAction).remove(0, kSyncAction.indexOf(QStringLiteral("[Action1]"))).replace(
        QStringLiteral("[Action1]"), QStringLiteral("[Action4]"));
    writeText(four, fourText);
    // Its header does not load: "yes" is no number.
    const QString broken = path(QStringLiteral("broken.ini"));
    // Kept as bytes, so that the comparison after the declined save is exact, line ends included.
    const QByteArray brokenText =
        "[Dorvanel]\r\nVersion = 2.0\r\nErrLog = \r\nEmailFiles = a@b.c|A\r\nShowEmailWindow = 0\r\n"
        "ShowLogOnError = yes\r\n\r\n"
        "[Action1]\r\nActionType = List\r\nSourcePath = /data/new\r\nFilter = \r\nIncludeSubs = 0\r\n"
        "SubLevel = 0\r\nAttributes = ARH\r\nOutputFileName = /data/new.txt\r\nFullPath = 1\r\n\r\n";
    writeText(broken, QString::fromUtf8(brokenText));

    openByKeys(four);
    QCOMPARE(editor().Tabs()->count(), 4);
    QVERIFY(editor().messages.isEmpty());
    openByKeys(broken);
    QCOMPARE(editor().messageTitles(), QStringList{MainWindow::AppTitle});
    QCOMPARE(editor().messages.first().text, QStringLiteral("Type mismatch"));
    QCOMPARE(editor().windowTitle(), QStringLiteral("Action INI Editor - broken.ini"));
    IniEditorGrid *grid = editor().Grid();
    const int v = IniEditor::ColValue;
    // The four tabs have to shrink to one. The row of the value that failed stays blank instead of
    // keeping the old choice, while the e-mail row and the action rows show what the new file
    // says.
    QCOMPARE(editor().Tabs()->count(), 1);
    QCOMPARE(grid->text(IniEditor::RowEmailFiles, v), QStringLiteral("a@b.c|A"));
    QCOMPARE(grid->text(IniEditor::RowShowLog, v), QString());
    QCOMPARE(grid->text(8, v), QStringLiteral("List"));
    QCOMPARE(grid->text(9, v), QStringLiteral("/data/new"));
    QCOMPARE(grid->text(14, v), QStringLiteral("/data/new.txt"));

    // One edit, then Save: the question comes first, and No (the default) keeps the file.
    clickValueCell(10);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("*.x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    chooseFileMenu(Qt::Key_S);
    QCOMPARE(editor().questions, QStringList{QStringLiteral("Replace partly read file?")});
    QFile file(broken);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), brokenText);
    file.close();

    // Yes writes what is shown: this file's own header and action, nothing of the other.
    editor().answers = {true};
    // The second attempt asks again, because the No before did not settle the matter, and this
    // time the Yes lets the edited filter through.
    chooseFileMenu(Qt::Key_S);
    const QString saved = readText(broken);
    QVERIFY2(saved.contains(QStringLiteral("EmailFiles = a@b.c|A\r\n")), qPrintable(saved));
    QVERIFY(saved.contains(QStringLiteral("ActionType = List\r\nSourcePath = /data/new\r\nFilter = *.x\r\n")));
    QVERIFY(!saved.contains(QStringLiteral("[Action2]")));
    QVERIFY(!saved.contains(QStringLiteral("old@b.c")));
}

// The reader takes Action1, Action2 and so on in number order and stops at the first one that is
// missing or has no type. With sections 1, 2, 5 and 4 it stops at 3, so two are shown and the
// unread ones are named in file order. In the second row Action2 has no type, so it and Action3
// stay unread. Reading ends at 100 actions, and the last row shows that the order within the file
// does not matter.
void IniEditorTest::actionsPastTheReadersStopAreReadInPart_data()
{
    QTest::addColumn<QList<int>>("sections"); // in file order; 0 is a section without ActionType
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("unread");
    QList<int> hundredAndOne;
    for (int n = 1; n <= 101; ++n)
        hundredAndOne << n;
    QTest::newRow("gap") << QList<int>{1, 2, 5, 4} << 2 << "[Action5] [Action4]";
    QTest::newRow("no type") << QList<int>{1, 0, 3} << 1 << "[Action2] [Action3]";
    QTest::newRow("above 100") << hundredAndOne << 100 << "[Action101]";
    QTest::newRow("complete") << QList<int>{2, 1} << 2 << "";
}

// Builds a file from the listed sections, opens it and saves it unedited. Unless all sections were
// read, the user has to be told which ones were not, and saving over the file has to ask first.
void IniEditorTest::actionsPastTheReadersStopAreReadInPart()
{
    QFETCH(QList<int>, sections);
    QFETCH(int, shown);
    QFETCH(QString, unread);
    // The marker occurs twice and one arg call fills both places: number 5 gives the source
    // /data/5 and the output /data/5.snp, so the sections differ.
    const QString action = QStringLiteral("ActionType = Snap\r\nSourcePath = /data/%1\r\nFilter = \r\nIncludeSubs = 0\r\n"
                                          "SubLevel = 0\r\nAttributes = ARH\r\nOutputFileName = /data/%1.snp\r\n"
                                          "ZipFiles = 0\r\nZipFFactor = 5\r\n\r\n");
    QString text = QStringLiteral("[Dorvanel]\r\nVersion = 2.0\r\nErrLog = \r\nEmailFiles = \r\n"
                                  "ShowEmailWindow = 0\r\nShowLogOnError = 0\r\n\r\n");
    int ordinal = 0;
    for (int n : sections) {
        // Counts sections by position, to number the one without a type: the 0 in 1, 0, 3 becomes
        // Action2.
        ++ordinal;
        if (n == 0)
            text += QStringLiteral("[Action%1]\r\nSourcePath = /data/untyped\r\n\r\n").arg(ordinal);
        else
            text += QStringLiteral("[Action%1]\r\n").arg(n) + action.arg(n);
    }
    const QString file = path(QStringLiteral("gap.ini"));
    writeText(file, text);

    openByKeys(file);
    QCOMPARE(editor().Tabs()->count(), shown);
    chooseFileMenu(Qt::Key_S);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // A file that was read completely is saved without any message or question, so the remaining
    // checks do not apply to it.
    if (unread.isEmpty()) {
        QVERIFY(editor().messages.isEmpty());
        QVERIFY(editor().questions.isEmpty());
        return;
    }
    QCOMPARE(editor().messageTitles(), QStringList{QStringLiteral("Incomplete Action INI")});
    QVERIFY(editor().messages.first().text.startsWith(file));
    QVERIFY2(editor().messages.first().text.endsWith(unread), qPrintable(editor().messages.first().text));
    QCOMPARE(editor().questions, QStringList{QStringLiteral("Replace partly read file?")});
    QCOMPARE(bytes, text.toUtf8());

    // Saved elsewhere, nothing is asked and the original stays.
    const QString copy = path(QStringLiteral("gap-copy.ini"));
    editor().files.insert(int(IniEditor::FileDialog::SaveIni), copy);
    chooseFileMenu(Qt::Key_A);
    QCOMPARE(editor().questions.size(), 1);
    // The copy holds just the actions that were shown; the unread ones are not carried over.
    QCOMPARE(readText(copy).count(QStringLiteral("ActionType = Snap")), shown);
}

// Supplies the main function, which creates the QApplication that the widgets need before the
// tests start. The generated moc code is included below because the test class is declared in this
// source file and not in a header.
QTEST_MAIN(IniEditorTest)
#include "IniEditorTest.moc"
