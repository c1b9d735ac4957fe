/*
 * Drives a real MainWindow over small folder trees and checks its commands for launching viewers,
 * listing files, creating folders, changing permissions, saving and opening snapshots and
 * comparing two files. Before each test or data row, init() rebuilds the trees, empties the
 * recording members and calls newWindow(), which puts lambdas in place of the program starter,
 * desktop opener, diff launcher and file prompt. A test first sets the replies those lambdas and
 * the message box observer will give, then runs a command. Afterwards it compares the recorded
 * calls and messages, the status text and the files on disk.
 */
#include "CompareRunner.h"
#include "LaunchCommands.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "PathBar.h"
#include "RegInfo.h"
#include "SnapshotCommands.h"
#include "TestEnvironment.h"
#include "TestFixtures.h"
#include "dialogs/CompareFilesDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// A file that can't be opened gives the same empty result as an empty file, so callers should
// expect non-empty content if a missing file has to fail the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks at the permission bit instead of trying to open the file, so the answer is the same when
// the tests run as root. A missing file has no bits set and counts as not writable.
bool ownerWritable(const QString &path)
{
    return QFile::permissions(path) & QFile::WriteOwner;
}

} // namespace

// Qt Test runs the private slots in declared order, with init() and cleanup() around each one, or
// around each row where a _data() function exists.
class SideCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openWithAssociatedApp();
    void textViewerCommand_data();
    void textViewerCommand();
    void textViewerFallback_data();
    void textViewerFallback();
    void fileLists_data();
    void fileLists();
    void emptyLeftSideListsNothing();
    void createFolder_data();
    void createFolder();
    void makeWriteable();
    void snapshotNames_data();
    void snapshotNames();
    void dialogStartNames_data();
    void dialogStartNames();
    void saveSnapshot();
    void saveSnapshotRefusals();
    void caseTwinsAreNamedInTheGrid_data();
    void caseTwinsAreNamedInTheGrid();
    void openSnapshotAndCompare();
    void startupWithOneSnapshot();
    void compareDialogChecks_data();
    void compareDialogChecks();
    void compareDialogHistory();
    void compareDialogDrop();
    void compareAnyFileStartsDiff();

private:
    // The _data() functions call this too, and Qt Test runs them ahead of init(), so it may rely
    // on m_env but not on the window or the trees. An empty name gives the root of the trees.
    QString path(const QString &name) const { return m_env.path(QStringLiteral("trees/") + name); }
    void newWindow(const QStringList &arguments = {});

    TestEnvironment m_env;
    std::unique_ptr<MainWindow> m_window;
    // Texts of the message boxes in the order they came up; icon and title are dropped.
    QStringList m_messages;
    QList<bool> m_answers; // answers to the next questions; No when none is left
    // One entry for each start attempt, the program first and its arguments after it. Attempts
    // that are made to fail are recorded as well.
    QList<QStringList> m_started;
    QList<QStringList> m_diffs;
    // Programs for which the starter reports a failure; the others appear to start.
    QStringList m_failingPrograms;
    QList<FileDialogRequest> m_requests;
    // What the file prompt returns. Left empty, as after init(), it stands for a cancelled dialog.
    QString m_chosenFile;
};

void SideCommandsTest::init()
{
    clearStoredSettings();
    // The old trees go first because ro.txt is left read-only and an ordinary user could not open
    // it for writing again. It also removes snapshots, zips and folders that an earlier test
    // created, so checks that a file does not exist mean something.
    QDir(path(QString())).removeRecursively();
    writeFile(path(QStringLiteral("L/a.txt")), "a");
    writeFile(path(QStringLiteral("L/sub/b.txt")), "b");
    writeFile(path(QStringLiteral("L/ro.txt")), "r");
    QFile::setPermissions(path(QStringLiteral("L/ro.txt")), QFile::ReadOwner | QFile::ReadGroup);
    writeFile(path(QStringLiteral("R/a.txt")), "a");
    QDir().mkpath(path(QStringLiteral("empty")));

    m_messages.clear();
    m_answers.clear();
    m_started.clear();
    m_diffs.clear();
    m_failingPrograms.clear();
    m_requests.clear();
    m_chosenFile.clear();
    // Set before the window is built, so messages raised at startup are recorded too. Each
    // reported box uses up one answer, whatever its icon: with one true queued, the first box gets
    // Yes and a second one finds the list empty and gets No.
    MessageBoxes::setObserver([this](QMessageBox::Icon, const QString &, const QString &text) {
        m_messages << text;
        return !m_answers.isEmpty() && m_answers.takeFirst();
    });
    newWindow();
}

// The hooks belong to the command objects of one window, so they have to be set again for each new
// window. That is why startupWithOneSnapshot() comes through here for its second window instead of
// calling startWindow() itself.
void SideCommandsTest::newWindow(const QStringList &arguments)
{
    QVERIFY(startWindow(m_window, arguments));
    compareQuicklyWithSubfolders(*m_window);
    m_window->Launchers()->setStarter([this](const QString &program, const QStringList &arguments, QString &error) {
        // Recorded before the outcome is decided, so a failed attempt counts in m_started; the
        // expected counts in textViewerFallback_data() depend on this.
        m_started << (QStringList{program} + arguments);
        if (!m_failingPrograms.contains(program))
            return true;
        error = QStringLiteral("No such program");
        return false;
    });
    // With no application ever found, OpenWithAssociatedApp() has to go on to its question about
    // the text viewer.
    m_window->Launchers()->setOpener([](const QUrl &) { return DV::Platform::DesktopOpener::Result::NoApplication; });
    m_window->Comparer()->setLauncher([this](const QString &program, const QStringList &arguments) {
        m_diffs << (QStringList{program} + arguments);
        return true;
    });
    m_window->Snapshots()->setFilePrompt([this](const FileDialogRequest &request) {
        m_requests << request;
        return m_chosenFile;
    });
}

void SideCommandsTest::cleanup()
{
    // The window goes while the observer is still set, so a message raised during its destruction
    // still reaches the test. The observer captures this and must not stay installed after the
    // last test.
    m_window.reset();
    MessageBoxes::setObserver({});
}

void SideCommandsTest::openWithAssociatedApp()
{
    LaunchCommands &launch = *m_window->Launchers();
    launch.OpenWithAssociatedApp(path(QStringLiteral("L/gone.txt")));
    QCOMPARE(m_messages, QStringList{QStringLiteral("Unable to locate requested files!")});

    // No application takes the file: declining the text viewer starts nothing, accepting starts it.
    m_messages.clear();
    // No answer is queued here, so the observer replies No.
    launch.OpenWithAssociatedApp(path(QStringLiteral("L/a.txt")));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages[0].startsWith(QLatin1String("There is no application associated with this type of file.")));
    QVERIFY(m_started.isEmpty());
    m_answers << true;
    launch.OpenWithAssociatedApp(path(QStringLiteral("L/a.txt")));
    // The list was not cleared between the two calls, so a single entry shows that only the
    // accepted one started something.
    QCOMPARE(m_started, (QList<QStringList>{{QStringLiteral("xdg-open"), path(QStringLiteral("L/a.txt"))}}));
}

void SideCommandsTest::textViewerCommand_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("command");
    const QString file = QStringLiteral("/data/my notes.txt");
    // Both Notepad spellings stand for the desktop's default viewer: the command becomes xdg-open,
    // and the setting's own text does not show up among the arguments.
    QTest::newRow("default Notepad") << QStringLiteral("Notepad.exe") << QStringList{QStringLiteral("xdg-open"), file};
    QTest::newRow("plain notepad") << QStringLiteral("notepad") << QStringList{QStringLiteral("xdg-open"), file};
    QTest::newRow("program") << QStringLiteral("gedit") << QStringList{QStringLiteral("gedit"), file};
    // The setting itself is split at the blank, giving the program kate and the argument --new,
    // and the file is added last.
    QTest::newRow("program with argument")
        << QStringLiteral("kate --new") << QStringList{QStringLiteral("kate"), QStringLiteral("--new"), file};
}

void SideCommandsTest::textViewerCommand()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, command);
    m_window->Settings()->SetTextViewer(setting);
    // A path with blanks stays one argument: no shell splits it.
    m_window->Launchers()->ViewInTextViewer(QStringLiteral("/data/my notes.txt"));
    QCOMPARE(m_started, QList<QStringList>{command});
    QVERIFY(m_messages.isEmpty());
}

void SideCommandsTest::textViewerFallback_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("fallbackFails");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("messages");
    // The counts follow the chain of attempts. Declined: the configured viewer fails (1 start) and
    // its question gets No (1 message). Accepted: xdg-open is tried as well (2 starts), and only
    // if that fails too does an error box follow the question (2 messages).
    QTest::newRow("declined") << false << false << 1 << 1;
    QTest::newRow("default viewer") << true << false << 2 << 1;
    QTest::newRow("default viewer fails") << true << true << 2 << 2;
}

void SideCommandsTest::textViewerFallback()
{
    QFETCH(bool, accept);
    QFETCH(bool, fallbackFails);
    QFETCH(int, starts);
    QFETCH(int, messages);
    m_window->Settings()->SetTextViewer(QStringLiteral("/nowhere/viewer"));
    m_failingPrograms << QStringLiteral("/nowhere/viewer");
    if (fallbackFails)
        m_failingPrograms << QStringLiteral("xdg-open");
    m_answers << accept;
    m_window->Launchers()->ViewInTextViewer(QStringLiteral("/x.txt"));
    QCOMPARE(m_started.size(), starts);
    QCOMPARE(m_messages.size(), messages);
    QVERIFY(m_messages[0].startsWith(QLatin1String("The specified text viewer in not responding.")));
    // The second line of the text is the error string set by the starter lambda, so this also
    // checks that the reason is passed on to the user.
    if (fallbackFails)
        QCOMPARE(m_messages[1], QStringLiteral("Error while launching text viewer\nNo such program"));
}

void SideCommandsTest::fileLists_data()
{
    QTest::addColumn<bool>("fullPaths");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QByteArray>("content");
    // Full paths are expected as UTF-8 bytes, because readAll() returns the raw content. The rows
    // fix the order, the forward slashes and the CR LF after each line, the last one included.
    const QByteArray root = path(QStringLiteral("L")).toUtf8();
    QTest::newRow("full") << true << QStringLiteral("L")
                          << QByteArray(root + "/a.txt\r\n" + root + "/ro.txt\r\n" + root + "/sub/b.txt\r\n");
    QTest::newRow("relative") << false << QStringLiteral("L") << QByteArray("a.txt\r\nro.txt\r\nsub/b.txt\r\n");
    QTest::newRow("relative, root only") << false << QStringLiteral("R") << QByteArray("a.txt\r\n");
}

void SideCommandsTest::fileLists()
{
    QFETCH(bool, fullPaths);
    QFETCH(QString, tree);
    QFETCH(QByteArray, content);
    // The right side stays empty and the test asks for no compare, so the list must come about
    // from the left path alone.
    setPaths(*m_window, path(tree), QString());
    m_window->Launchers()->ListSideFiles(fullPaths);
    const QString list = m_window->ListFile();
    QCOMPARE(readAll(list), content);
    QCOMPARE(m_started, (QList<QStringList>{{QStringLiteral("xdg-open"), list}}));
}

void SideCommandsTest::emptyLeftSideListsNothing()
{
    // The right side does hold a file, so this also shows that an empty left side does not make
    // the command list the right one.
    setPaths(*m_window, path(QStringLiteral("empty")), path(QStringLiteral("R")));
    m_window->Launchers()->ListSideFiles(true);
    QVERIFY(!QFile::exists(m_window->ListFile()));
    QVERIFY(m_started.isEmpty());

    // A side that fails to load lists nothing, not what an earlier load left.
    setPaths(*m_window, path(QStringLiteral("L")), QString());
    m_window->Launchers()->ListSideFiles(true);
    // The list from the successful call is removed and the starts are cleared, so the checks at
    // the end can only see what the call on the missing folder does.
    QFile::remove(m_window->ListFile());
    m_started.clear();
    setPaths(*m_window, path(QStringLiteral("missing")), QString());
    m_window->Launchers()->ListSideFiles(true);
    QVERIFY(!QFile::exists(m_window->ListFile()));
    QVERIFY(m_started.isEmpty());
}

void SideCommandsTest::createFolder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("created");
    const QString fresh = path(QStringLiteral("New/Sub"));
    // Blanks alone count as no path.
    QTest::newRow("empty") << QStringLiteral("   ") << QStringLiteral("Must specify a path to create.") << false;
    QTest::newRow("file") << path(QStringLiteral("L/a.txt"))
                          << QStringLiteral("Specified path points to an existing File.") << false;
    QTest::newRow("folder") << path(QStringLiteral("L")) << QStringLiteral("Specified path already exists.") << false;
    QTest::newRow("wildcard") << path(QStringLiteral("Bad?Name"))
                              << QStringLiteral("A Folder name can not contain \\/:*?\"<>|") << false;
    // The blanks around the path are trimmed, as the status text shows, and both New and New/Sub
    // are created in one go.
    QTest::newRow("two levels") << QStringLiteral(" ") + fresh + QStringLiteral(" ")
                                << QStringLiteral("Created '") + fresh + u'\'' << true;
}

void SideCommandsTest::createFolder()
{
    QFETCH(QString, text);
    QFETCH(QString, status);
    QFETCH(bool, created);
    m_window->SetPathText(MainWindow::sRight, text);
    m_window->MenuItem(QStringLiteral("mnuRgtMakeFldr"))->trigger();
    QCOMPARE(m_window->StatusText(), status);
    // In the rejected rows this checks that New/Sub is absent, which holds because init() has
    // wiped the trees.
    QCOMPARE(QDir(path(QStringLiteral("New/Sub"))).exists(), created);
    QVERIFY(!QDir(path(QStringLiteral("Bad?Name"))).exists());
    QVERIFY(m_messages.isEmpty());
}

void SideCommandsTest::makeWriteable()
{
    setPaths(*m_window, path(QStringLiteral("L")), QString());
    LaunchCommands &launch = *m_window->Launchers();
    launch.MakeSideWriteable(MainWindow::sLeft);
    // Of the three files under L only ro.txt is read-only, so the count is 1 and not 3.
    QCOMPARE(m_window->StatusText(), QStringLiteral("1 file(s) marked as writeable."));
    QVERIFY(ownerWritable(path(QStringLiteral("L/ro.txt"))));
    QVERIFY(m_window->NeedsReload(MainWindow::sLeft));
    const DV::Ptr<DV::IFileInfos> side = m_window->SideCollection(MainWindow::sLeft);
    // The entries already in memory are checked besides the file on disk: their lowest attribute
    // bit must be clear even though the side is marked for reload.
    for (side->MoveFirst(); !side->IsEOF(); side->MoveNext())
        QCOMPARE(side->ItemViaIdx()->Attrib() & 1, 0);
    QCOMPARE(m_window->GridModeValue(), int(MainWindow::GridLeftListed));

    // Nothing is left to change on the second call, and this path too must end with the window no
    // longer busy.
    launch.MakeSideWriteable(MainWindow::sLeft);
    QCOMPARE(m_window->StatusText(), QStringLiteral("No files marked as writeable."));
    QVERIFY(!m_window->IsBusy());

    // A snapshot side keeps its files as they are.
    m_chosenFile = path(QStringLiteral("day.snp"));
    // The snapshot has to be saved while the left path still names the folder; only afterwards
    // does the path switch to the snapshot file.
    m_window->Snapshots()->SaveSideSnapshot(MainWindow::sLeft);
    // Made read-only again, otherwise the last check could not tell whether the command had
    // touched the file.
    QFile::setPermissions(path(QStringLiteral("L/ro.txt")), QFile::ReadOwner);
    m_window->SetPathText(MainWindow::sLeft, m_chosenFile);
    launch.MakeSideWriteable(MainWindow::sLeft);
    QCOMPARE(m_window->StatusText(), QStringLiteral("Cannot mark snapshot files as writeable."));
    QVERIFY(!ownerWritable(path(QStringLiteral("L/ro.txt"))));
}

void SideCommandsTest::snapshotNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isSnapshot");
    QTest::addColumn<QString>("folder");
    // For a snapshot name the folder runs up to and including the last slash. A name without a
    // slash, or one that is no snapshot, comes back unchanged.
    QTest::newRow("snapshot") << QStringLiteral("/snaps/day.snp") << true << QStringLiteral("/snaps/");
    QTest::newRow("capitals") << QStringLiteral("/snaps/DAY.SNP") << true << QStringLiteral("/snaps/");
    QTest::newRow("bare name") << QStringLiteral("x.snp") << true << QStringLiteral("x.snp");
    QTest::newRow("too short") << QStringLiteral("snp") << false << QStringLiteral("snp");
    // Four characters are enough: the bare extension counts as a snapshot, while "snp" without the
    // dot does not.
    QTest::newRow("only the extension") << QStringLiteral(".snp") << true << QStringLiteral(".snp");
    QTest::newRow("folder") << QStringLiteral("/data") << false << QStringLiteral("/data");
}

void SideCommandsTest::snapshotNames()
{
    // This local hides the path() helper within the function.
    QFETCH(QString, path);
    QFETCH(bool, isSnapshot);
    QFETCH(QString, folder);
    QCOMPARE(SnapshotCommands::PathIsSnapshot(path), isSnapshot);
    QCOMPARE(SnapshotCommands::SnapshotFolderOf(path), folder);
}

void SideCommandsTest::dialogStartNames_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("expected");
    const QString folder = path(QStringLiteral("L"));
    // The open dialog looks at the disk: an existing folder gets the pattern appended, an existing
    // file is kept, and a missing path falls back to the bare pattern. The root row guards against
    // a double slash.
    QTest::newRow("open: empty") << false << QString() << QStringLiteral("*.snp");
    QTest::newRow("open: folder") << false << folder << folder + QStringLiteral("/*.snp");
    QTest::newRow("open: root") << false << QStringLiteral("/") << QStringLiteral("/*.snp");
    QTest::newRow("open: file") << false << folder + QStringLiteral("/a.txt") << folder + QStringLiteral("/a.txt");
    QTest::newRow("open: missing") << false << QStringLiteral("/no/such/x") << QStringLiteral("*.snp");
    // Saving differs from opening for an empty start, where the pattern gets a leading slash. A
    // folder gives the same result with or without its trailing slash, and a name ending in .snp
    // is kept.
    QTest::newRow("save: empty") << true << QString() << QStringLiteral("/*.snp");
    QTest::newRow("save: folder") << true << QStringLiteral("/snaps") << QStringLiteral("/snaps/*.snp");
    QTest::newRow("save: folder with slash") << true << QStringLiteral("/snaps/") << QStringLiteral("/snaps/*.snp");
    QTest::newRow("save: file") << true << QStringLiteral("/snaps/day.snp") << QStringLiteral("/snaps/day.snp");
}

void SideCommandsTest::dialogStartNames()
{
    QFETCH(bool, save);
    QFETCH(QString, start);
    QFETCH(QString, expected);
    QCOMPARE(save ? SnapshotCommands::SaveDialogStartName(start) : SnapshotCommands::OpenDialogStartName(start), expected);
}

void SideCommandsTest::saveSnapshot()
{
    setPaths(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    SnapshotCommands &snaps = *m_window->Snapshots();
    RegInfo &settings = *m_window->Settings();
    settings.SetLastSnpLoc(QStringLiteral("/snaps"));

    // m_chosenFile is still empty, so the prompt reports a cancel; the stored location and the
    // last action must then stay as they were.
    snaps.SaveSideSnapshot(MainWindow::sRight); // cancelled in the dialog
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests[0].title, QStringLiteral("Right Side: Save Snapshot As..."));
    QCOMPARE(m_requests[0].startName, QStringLiteral("/snaps/*.snp"));
    QVERIFY(m_requests[0].save);
    QCOMPARE(settings.LastSnpLoc(), QStringLiteral("/snaps"));
    QCOMPARE(m_window->LastAction(), 0);

    m_chosenFile = path(QStringLiteral("left.snp"));
    // A ratio alone must not produce a zip; that takes SetZipFiles(true), as the right side shows
    // further down.
    settings.SetZipRatio(9);
    snaps.SaveSideSnapshot(MainWindow::sLeft);
    QCOMPARE(m_window->StatusText(), QStringLiteral("Process Complete"));
    QVERIFY(QFile::exists(m_chosenFile));
    QVERIFY(!QFile::exists(path(QStringLiteral("left.zip")))); // zip files off
    QCOMPARE(settings.LastSnpLoc(), m_chosenFile);
    QCOMPARE(m_window->Value(MainWindow::mvLastSnapshot).toString(), m_chosenFile);
    // The last action tells the sides apart: 0 before any save, 1 after the left side, 2 after the
    // right.
    QCOMPARE(m_window->LastAction(), 1);

    m_chosenFile = path(QStringLiteral("right.snp"));
    settings.SetZipFiles(true);
    snaps.SaveSideSnapshot(MainWindow::sRight);
    QCOMPARE(m_window->LastAction(), 2);
    QVERIFY(QFile::exists(path(QStringLiteral("right.zip"))));
    QVERIFY(!m_window->IsBusy());
}

void SideCommandsTest::caseTwinsAreNamedInTheGrid_data()
{
    QTest::addColumn<bool>("snapshot");
    QTest::newRow("file list") << false;
    QTest::newRow("snapshot") << true;
}

void SideCommandsTest::caseTwinsAreNamedInTheGrid()
{
    QFETCH(bool, snapshot);
    // The two names differ only in case, so both files exist only on a case-sensitive file system.
    writeFile(path(QStringLiteral("twins/Makefile")), "upper");
    writeFile(path(QStringLiteral("twins/makefile")), "lower");
    setPaths(*m_window, path(QStringLiteral("twins")), QString());
    if (snapshot) {
        m_chosenFile = path(QStringLiteral("twins.snp"));
        m_window->Snapshots()->SaveSideSnapshot(MainWindow::sLeft);
    } else {
        m_window->Launchers()->ListSideFiles(false);
    }
    // Leaving a file out is a warning and not a failure, so the command still reports completion.
    QCOMPARE(m_window->StatusText(), QStringLiteral("Process Complete"));
    const QStringList left = m_window->SideCollection(MainWindow::sLeft)->LeftOutNames();
    // One of the twins is kept and the other left out. Which one is not fixed here, so the
    // expected line is built from the reported name.
    QCOMPARE(left.size(), 1);
    const QStringList lines = gridNameColumn(*m_window);
    const QString what = snapshot ? QStringLiteral("the snapshot") : QStringLiteral("the file list");
    // The two-argument arg() fills both places in one pass, so a percent sign in a file name would
    // not be taken for a placeholder.
    QVERIFY2(lines.contains(QStringLiteral("Warning   : Left out of %1, a name differs from it only in letter case: %2")
                                .arg(what, left[0])),
             qPrintable(lines.join(u'\n')));
}

void SideCommandsTest::saveSnapshotRefusals()
{
    m_chosenFile = path(QStringLiteral("x.snp"));
    setPaths(*m_window, path(QStringLiteral("empty")), QString());
    m_window->Snapshots()->SaveSideSnapshot(MainWindow::sLeft);
    QCOMPARE(m_window->StatusText(), QStringLiteral("There is no Left Side data to save."));
    QVERIFY(!QFile::exists(m_chosenFile));

    // A side that fails to load saves nothing, not even what an earlier load left.
    setPaths(*m_window, path(QStringLiteral("L")), QString());
    // Loads the side for real, so there is old data that a careless save could write. After this
    // only the path text changes.
    m_window->Comparer()->RunCompareForSide(MainWindow::sLeft);
    m_window->SetPathText(MainWindow::sLeft, path(QStringLiteral("missing")));
    m_window->Snapshots()->SaveSideSnapshot(MainWindow::sLeft);
    QVERIFY(!QFile::exists(m_chosenFile));
    // The wording of the failure is left open; it just must not claim success.
    QVERIFY(m_window->StatusText() != QStringLiteral("Process Complete"));

    const QString snapshot = path(QStringLiteral("left.snp"));
    m_chosenFile = snapshot;
    setPaths(*m_window, path(QStringLiteral("L")), QString());
    m_window->Snapshots()->SaveSideSnapshot(MainWindow::sLeft);
    QVERIFY(QFile::exists(snapshot));
    // A new name is needed, since left.snp exists by now and could not show whether the refused
    // save wrote anything.
    m_chosenFile = path(QStringLiteral("again.snp"));
    m_window->SetPathText(MainWindow::sRight, snapshot);
    m_window->Snapshots()->SaveSideSnapshot(MainWindow::sRight);
    QCOMPARE(m_window->StatusText(), QStringLiteral("Right Side is already a Dorvanel Snapshot File."));
    QCOMPARE(m_window->Settings()->LastSnpLoc(), m_chosenFile); // remembered all the same
    QVERIFY(!QFile::exists(m_chosenFile));
}

void SideCommandsTest::openSnapshotAndCompare()
{
    PathBar &bar = *m_window->InputFrame();
    setPaths(*m_window, path(QStringLiteral("L")), QString());
    bar.filterBox()->setEditText(QStringLiteral("*.txt"));
    bar.levelsBox()->setCurrentIndex(2);
    m_chosenFile = path(QStringLiteral("left.snp"));
    m_window->Snapshots()->SaveSideSnapshot(MainWindow::sLeft);
    QVERIFY(QFile::exists(m_chosenFile));

    // Filter, subfolder choice and levels are reset, and the right path is emptied below, so the
    // values checked after opening can only have come from the snapshot.
    bar.filterBox()->setEditText(QString());
    bar.incSubBox()->setCurrentIndex(0);
    bar.levelsBox()->setCurrentIndex(0);
    setPaths(*m_window, m_chosenFile, QString());
    m_window->Snapshots()->OpenSnapshotAndCompare(MainWindow::sLeft);
    // The snapshot goes on the left and the folder it was taken from is filled in on the right.
    QCOMPARE(m_window->PathText(MainWindow::sRight), path(QStringLiteral("L")));
    QCOMPARE(bar.filterBox()->currentText(), QStringLiteral("*.txt"));
    QCOMPARE(bar.incSubBox()->currentIndex(), 1);
    QCOMPARE(bar.levelsBox()->currentIndex(), 2);
    QCOMPARE(bar.attribBox()->currentText(), QStringLiteral("ARH"));
    QVERIFY(m_window->StatusText().startsWith(QLatin1String("Compare Complete")));

    writeFile(path(QStringLiteral("broken.snp")), "not a snapshot\r\n");
    m_window->SetPathText(MainWindow::sLeft, path(QStringLiteral("broken.snp")));
    // The status still reads "Compare Complete" from the compare above, so it is blanked to make
    // sure that the text checked next comes from this call.
    m_window->SetStatus(QString());
    m_window->Snapshots()->OpenSnapshotAndCompare(MainWindow::sLeft);
    QVERIFY(!m_window->StatusText().isEmpty());
    QVERIFY(!m_window->StatusText().startsWith(QLatin1String("Compare Complete")));
}

void SideCommandsTest::startupWithOneSnapshot()
{
    setPaths(*m_window, path(QStringLiteral("L")), QString());
    m_chosenFile = path(QStringLiteral("left.snp"));
    m_window->Snapshots()->SaveSideSnapshot(MainWindow::sLeft);
    QVERIFY(QFile::exists(m_chosenFile));

    newWindow({m_chosenFile});
    QCOMPARE(m_window->PathText(MainWindow::sLeft), m_chosenFile);
    // The left path is there at once, but the right one and the compare may follow later, so these
    // checks keep running the event loop until they hold or time out.
    QTRY_COMPARE(m_window->PathText(MainWindow::sRight), path(QStringLiteral("L")));
    QTRY_VERIFY(m_window->StatusText().startsWith(QLatin1String("Compare Complete")));
}

void SideCommandsTest::compareDialogChecks_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("message");
    // Index of the path box that should get the focus, or -1 where the dialog accepts both files.
    QTest::addColumn<int>("focus");
    const QString a = path(QStringLiteral("L/a.txt"));
    const QString need = QStringLiteral("You must specify a file to compare.");
    const QString missing = QStringLiteral("Specified file does not exist.");
    // The left box is checked first, so it gets the focus and there is just one message although
    // both are empty.
    QTest::newRow("both empty") << QString() << QString() << need << 0;
    QTest::newRow("right empty") << a << QStringLiteral("  ") << need << 1;
    QTest::newRow("left missing") << path(QStringLiteral("L/gone.txt")) << a << missing << 0;
    // A folder is no file to compare and is reported as missing.
    QTest::newRow("right is a folder") << a << path(QStringLiteral("L")) << missing << 1;
    QTest::newRow("both exist, with blanks") << QStringLiteral("  ") + a << a + QStringLiteral(" ") << QString() << -1;
}

void SideCommandsTest::compareDialogChecks()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, message);
    QFETCH(int, focus);
    CompareFilesDialog dialog(*m_window);
    QVERIFY(dialog.Setup());
    dialog.pathBox(0)->setEditText(left);
    dialog.pathBox(1)->setEditText(right);
    dialog.accept();
    QCOMPARE(m_messages, message.isEmpty() ? QStringList() : QStringList{message});
    // A refused accept() leaves the dialog in the cancelled state, so a caller can't take the
    // rejected paths for a result.
    QCOMPARE(dialog.Canceled(), !message.isEmpty());
    // focusWidget() gives the child that last took the focus inside the dialog, which works even
    // though the dialog is never shown.
    if (focus >= 0)
        QCOMPARE(dialog.focusWidget(), dialog.pathBox(focus));
    else
        QCOMPARE(dialog.File1(), left.trimmed());
}

void SideCommandsTest::compareDialogHistory()
{
    RegInfo &settings = *m_window->Settings();
    QStringList files;
    // Eleven files, one more than the history keeps. They must exist on disk because accept()
    // refuses missing ones.
    for (int i = 0; i < 11; ++i) {
        files << path(QStringLiteral("h/%1.txt").arg(i));
        writeFile(files.last(), "h");
    }
    for (const QString &file : files) {
        CompareFilesDialog dialog(*m_window);
        QVERIFY(dialog.Setup());
        dialog.pathBox(0)->setEditText(file);
        dialog.pathBox(1)->setEditText(files[0]);
        dialog.accept();
        QVERIFY(!dialog.Canceled());
    }
    QCOMPARE(settings.LeftCmpList().size(), 10);
    // The newest comes first: after eleven rounds files[10] leads and files[0] has dropped off the
    // end. On the right files[0] was used each time and is stored once.
    QCOMPARE(settings.LeftCmpList().first(), files[10]);
    QVERIFY(!settings.LeftCmpList().contains(files[0]));
    QCOMPARE(settings.RightCmpList(), QStringList{files[0]});

    CompareFilesDialog again(*m_window);
    QVERIFY(again.Setup());
    QCOMPARE(again.pathBox(0)->count(), 10);
    // files[5] is already in the list, so it moves to the front: the size stays 10 and it occurs
    // once.
    again.pathBox(0)->setEditText(files[5]);
    again.pathBox(1)->setEditText(files[0]);
    again.accept();
    QCOMPARE(settings.LeftCmpList().size(), 10);
    QCOMPARE(settings.LeftCmpList().first(), files[5]);
    QCOMPARE(settings.LeftCmpList().count(files[5]), 1);

    CompareFilesDialog cancelled(*m_window);
    QVERIFY(cancelled.Setup());
    // files[1] is the oldest entry by now, so storing it in spite of the cancel would visibly push
    // files[5] from the front.
    cancelled.pathBox(0)->setEditText(files[1]);
    cancelled.reject();
    QCOMPARE(settings.LeftCmpList().first(), files[5]);
}

void SideCommandsTest::compareDialogDrop()
{
    CompareFilesDialog dialog(*m_window);
    QVERIFY(dialog.Setup());
    const QString a = path(QStringLiteral("L/a.txt"));
    const QString b = path(QStringLiteral("L/sub/b.txt"));
    // The first dropped path that exists wins: gone1 is skipped and b is taken ahead of a.
    dialog.DropFiles(1, {path(QStringLiteral("gone1")), b, a});
    QCOMPARE(dialog.File2(), b);
    // With no existing file in the drop, the box keeps its text.
    dialog.DropFiles(1, {path(QStringLiteral("gone2"))});
    QCOMPARE(dialog.File2(), b);

    // Through the drop event of the box itself.
    dialog.show();
    // The events only keep a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a)});
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.pathBox(0), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.pathBox(0), &drop);
    QCOMPARE(dialog.File1(), a);
}

void SideCommandsTest::compareAnyFileStartsDiff()
{
    const QString a = path(QStringLiteral("L/a.txt"));
    const QString b = path(QStringLiteral("R/a.txt"));
    // Queued before the call because CompareAnyFile() does not return while its modal dialog is
    // open; the timer fires inside the dialog's own event loop and fills it in.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<CompareFilesDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->pathBox(0)->setEditText(a);
        dialog->pathBox(1)->setEditText(b);
        dialog->accept();
    });
    m_window->Launchers()->CompareAnyFile();
    QCOMPARE(m_diffs.size(), 1);
    // mid(1) skips the program name, so the test fixes only the arguments and their order.
    QCOMPARE(m_diffs[0].mid(1), (QStringList{QStringLiteral("/1:") + a, QStringLiteral("/2:") + b}));
    QVERIFY(!m_window->IsBusy());

    QTimer::singleShot(0, this, [] { QApplication::activeModalWidget()->close(); });
    m_window->Launchers()->CompareAnyFile();
    // Closing the dialog must start no diff, so the count stays at the 1 from the first call.
    QCOMPARE(m_diffs.size(), 1);
}

// The .moc include after this is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(SideCommandsTest)
#include "SideCommandsTest.moc"
