#include "CompareRunner.h"
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "GridView.h"
#include "ISyncInfo.h"
#include "LaunchCommands.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "RegInfo.h"
#include "ResultGrid.h"
#include "SyncCommand.h"
#include "TestEnvironment.h"
#include "TestFixtures.h"
#include "PathBar.h"
#include "dialogs/SyncOptionsDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Cuts off the last line end, so that it does not count as an extra empty line. A file that cannot
// be opened gives an empty list, which is why the tests check the size before they index into it.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// The options a test picks in the synchronisation dialog.
struct DialogChoice {
    // The defaults confirm the dialog with the left side as source.
    bool accept = true;
    int source = 0;
    // In the order of the dialog's boxes: add folders, add files, override newer, backup.
    bool options[4] = {true, true, true, false};
};

} // namespace

class SyncCommandTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusedPaths_data();
    void refusedPaths();
    void dialogStartsFromSettings();
    void dialogReportsChoices();
    void dialogWithoutSourceStaysOpen();
    void cancelInDialogChangesNothing();
    void leftOntoRight();
    void rightOntoLeftWithoutBackup();
    void namesDifferingOnlyInCaseAreNamedInTheGrid();
    void cancelDuringRun();
    void statusClaimsNothingDuringTheRun_data();
    void statusClaimsNothingDuringTheRun();
    void snapshotTargetFails();
    void logOfQuietRunAndUnwritableLog();

private:
    void answerDialog(const DialogChoice &choice);
    QString path(const QString &name) const { return m_env.path(QStringLiteral("trees/") + name); }

    TestEnvironment m_env;
    std::unique_ptr<MainWindow> m_window;
    QStringList m_messages;
    QList<QStringList> m_started;
    // Set by the timer in answerDialog() once it has found the dialog.
    bool m_dialogShown = false;
};

void SyncCommandTest::init()
{
    clearStoredSettings();
    QDir(path(QString())).removeRecursively();
    writeFile(path(QStringLiteral("L/a.txt")), "left a");
    writeFile(path(QStringLiteral("L/sub/b.txt")), "left b");
    writeFile(path(QStringLiteral("L/c.txt")), "left c");
    // Two days older than its counterpart in L, so it may be replaced even when overriding newer
    // files is switched off. leftOntoRight() depends on this.
    writeFile(path(QStringLiteral("R/a.txt")), "right a, older", QDateTime::currentDateTime().addDays(-2));

    m_messages.clear();
    m_started.clear();
    m_dialogShown = false;
    recordMessages(m_messages);
    QVERIFY(startWindow(m_window));
    compareQuicklyWithSubfolders(*m_window);
    m_window->Launchers()->setStarter([this](const QString &program, const QStringList &arguments, QString &) {
        m_started << (QStringList{program} + arguments);
        return true;
    });
    setPaths(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
}

void SyncCommandTest::cleanup()
{
    m_window.reset();
    MessageBoxes::setObserver({});
}

// Has to be called before the command, which blocks in the dialog; the timer then fires in the
// dialog's event loop. The choice is copied into the lambda because callers pass temporaries that
// are gone by that time.
void SyncCommandTest::answerDialog(const DialogChoice &choice)
{
    QTimer::singleShot(0, this, [this, choice] {
        auto *dialog = qobject_cast<SyncOptionsDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        m_dialogShown = true;
        dialog->sourceButton(choice.source)->setChecked(true);
        for (int i = 0; i < 4; ++i)
            dialog->optionBox(i)->setChecked(choice.options[i]);
        if (choice.accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

// Blanks around a path are ignored, and so is case when the two sides are compared: "/data/Set "
// and " /Data/set" count as the same folder.
void SyncCommandTest::refusedPaths_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("message");
    const QString both = QStringLiteral("Both Left and Right side paths must be specified for this option.");
    QTest::newRow("left blank") << QStringLiteral("   ") << QStringLiteral("/x") << both;
    QTest::newRow("right empty") << QStringLiteral("/x") << QString() << both;
    QTest::newRow("two snapshots") << QStringLiteral("/a/one.snp") << QStringLiteral("/b/two.SNP")
                                   << QStringLiteral("Path for synchronization cannot be a snapshot.");
    QTest::newRow("same but case") << QStringLiteral("/data/Set ") << QStringLiteral(" /Data/set")
                                   << QStringLiteral("Source and Destination cannot be the same.");
}

// No dialog answer is queued, so the command has to refuse and return on its own, before any
// dialog opens.
void SyncCommandTest::refusedPaths()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, message);
    setPaths(*m_window, left, right);
    m_window->MenuItem(QStringLiteral("mnuActSync"))->trigger();
    QCOMPARE(m_messages, QStringList{message});
    QVERIFY(!m_dialogShown);
}

void SyncCommandTest::dialogStartsFromSettings()
{
    SyncOptionsDialog dialog(*m_window);
    QVERIFY(dialog.Setup());
    // A dialog counts as cancelled until it has been accepted.
    QVERIFY(dialog.Canceled());
    QVERIFY(dialog.sourceButton(0)->isChecked());
    for (int i = 0; i < 4; ++i)
        QVERIFY(dialog.optionBox(i)->isChecked());

    // A stored side that matches neither source button must end in an error rather than in a
    // silently chosen direction.
    m_window->Settings()->SetSyncSide(5);
    SyncOptionsDialog broken(*m_window);
    QVERIFY_THROWS_EXCEPTION(DV::Error, broken.Setup());
}

void SyncCommandTest::dialogReportsChoices()
{
    SyncOptionsDialog dialog(*m_window);
    QVERIFY(dialog.Setup());
    dialog.sourceButton(1)->setChecked(true);
    // Differs from the starting state, where every box is checked, so the getters have to report
    // the boxes and not the settings.
    const bool on[4] = {false, true, false, false};
    for (int i = 0; i < 4; ++i)
        dialog.optionBox(i)->setChecked(on[i]);
    dialog.accept();
    QVERIFY(!dialog.Canceled());
    QCOMPARE(dialog.SourceSide(), 1);
    QCOMPARE(dialog.AddFolders(), false);
    QCOMPARE(dialog.AddFiles(), true);
    QCOMPARE(dialog.OverrideNewer(), false);
    QCOMPARE(dialog.Backup(), false);
}

// Setup() is left out on purpose: it would select a source button. Without one, accept() has to
// complain and keep the dialog open, and the dialog must be shown first for its visibility to
// prove that.
void SyncCommandTest::dialogWithoutSourceStaysOpen()
{
    SyncOptionsDialog dialog(*m_window);
    dialog.show();
    dialog.accept();
    QCOMPARE(m_messages, QStringList{QStringLiteral("Must specify Source and Destination Sides.")});
    QVERIFY(dialog.Canceled());
    QVERIFY(dialog.isVisible());
}

// The choices differ from the stored settings in the source side and the first option, so storing
// them despite the cancel would be noticed.
void SyncCommandTest::cancelInDialogChangesNothing()
{
    DialogChoice choice;
    choice.accept = false;
    choice.source = 1;
    choice.options[0] = false;
    answerDialog(choice);
    m_window->Synchronizer()->SynchronizeSides();
    QVERIFY(m_dialogShown);
    const RegInfo &s = *m_window->Settings();
    QCOMPARE(s.SyncSide(), 0);
    QVERIFY(s.SyncFoldrs());
    QVERIFY(!QFile::exists(path(QStringLiteral("R/SyncLog.txt"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("R/c.txt"))));
}

// The full run with backup and log viewing. It checks the copied files, the stored options and the
// log line by line.
void SyncCommandTest::leftOntoRight()
{
    m_window->Settings()->SetViewLog(true);
    // Cleared first, so that the mark found after the run must have been set by it.
    m_window->SetNeedsReload(MainWindow::sRight, false);
    answerDialog(DialogChoice{true, 0, {true, true, false, true}});
    m_window->Synchronizer()->SynchronizeSides();

    QCOMPARE(m_window->StatusText(), QStringLiteral("Process Complete!"));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(m_window->LastAction(), 3);
    QVERIFY(m_window->NeedsReload(MainWindow::sRight));
    QVERIFY(!m_window->IsBusy());
    for (const char *name : {"R/a.txt", "R/c.txt", "R/sub/b.txt"})
        QVERIFY2(QFile::exists(path(QString::fromLatin1(name))), name);
    QFile replaced(path(QStringLiteral("R/a.txt")));
    QVERIFY(replaced.open(QIODevice::ReadOnly));
    QCOMPARE(replaced.readAll(), QByteArray("left a"));

    const RegInfo &s = *m_window->Settings();
    QCOMPARE(s.SyncSide(), 0);
    QVERIFY(s.SyncFoldrs() && s.SyncFiles() && !s.SyncOver() && s.SyncBackup());

    const QString logPath = path(QStringLiteral("R/SyncLog.txt"));
    const QStringList log = readLines(logPath);
    // Eighteen lines come before the activity entries, which therefore start at index 18. This
    // check also covers the fixed indices used below.
    QVERIFY(log.size() > 19);
    QCOMPARE(log[0], QStringLiteral("Dorvanel Synchronization Log File"));
    QVERIFY(log[1].startsWith(QLatin1String("Version:")));
    QCOMPARE(log[4], QStringLiteral("Source Path      : ") + path(QStringLiteral("L")));
    QCOMPARE(log[5], QStringLiteral("Destination Path : ") + path(QStringLiteral("R")));
    // The label alone is 19 characters long, so a longer line means that a backup path follows it.
    QVERIFY(log[6].startsWith(QLatin1String("Backup Path      : ")) && log[6].size() > 19);
    QCOMPARE(log.mid(8, 6), (QStringList{QStringLiteral("Synchronization Options"),
                                         QStringLiteral("Source Side         : Left Side"),
                                         QStringLiteral("Add Missing Folders : True"),
                                         QStringLiteral("Add Missing Files   : True"),
                                         QStringLiteral("Override if Newer   : False"),
                                         QStringLiteral("Backup All Changes  : True")}));
    QCOMPARE(log[16], QStringLiteral("*** Log Activity ***"));
    const QString r = path(QStringLiteral("R"));
    // The entries are compared in order: the old a.txt is backed up before it is replaced, and the
    // files of the root come before those of sub. No entry is expected for the newly made folder.
    QCOMPARE(log.mid(18), (QStringList{QStringLiteral("Backing Up: ") + r + QStringLiteral("/DVBackup/a.txt"),
                                       QStringLiteral("Replacing : ") + r + QStringLiteral("/a.txt"),
                                       QStringLiteral("Adding    : ") + r + QStringLiteral("/c.txt"),
                                       QStringLiteral("Adding    : ") + r + QStringLiteral("/sub/b.txt")}));

    // The log lines also went to the grid, between the opening and closing lines.
    const ResultGrid &grid = *m_window->Grid();
    QVERIFY(grid.MaxRows() >= ResultGrid::HeaderRows + 3 + 3 + 2);
    QCOMPARE(m_started, (QList<QStringList>{{QStringLiteral("xdg-open"), logPath}}));
}

// The opposite direction with most options off. Without backup the log keeps its label but names
// no path, and no DVBackup folder appears.
void SyncCommandTest::rightOntoLeftWithoutBackup()
{
    answerDialog(DialogChoice{true, 1, {false, true, false, false}});
    m_window->Synchronizer()->SynchronizeSides();
    QCOMPARE(m_window->StatusText(), QStringLiteral("Process Complete!"));
    QVERIFY(m_started.isEmpty()); // the log is not shown unless asked for
    const QStringList log = readLines(path(QStringLiteral("L/SyncLog.txt")));
    QVERIFY(log.size() > 18);
    QCOMPARE(log[6], QStringLiteral("Backup Path      : "));
    QCOMPARE(log[9], QStringLiteral("Source Side         : Right Side"));
    QVERIFY(!QDir(path(QStringLiteral("L/DVBackup"))).exists());
    QCOMPARE(m_window->Settings()->SyncSide(), 1);
}

void SyncCommandTest::namesDifferingOnlyInCaseAreNamedInTheGrid()
{
    writeFile(path(QStringLiteral("L/Makefile")), "upper");
    writeFile(path(QStringLiteral("L/makefile")), "lower");
    answerDialog(DialogChoice{true, 0, {true, true, false, false}});
    m_window->Synchronizer()->SynchronizeSides();
    QCOMPARE(m_window->StatusText(), QStringLiteral("Process Complete!"));

    const bool upperSynced = QFile::exists(path(QStringLiteral("R/Makefile")));
    QVERIFY(upperSynced != QFile::exists(path(QStringLiteral("R/makefile"))));
    const QString leftOut = upperSynced ? QStringLiteral("makefile") : QStringLiteral("Makefile");
    const QStringList lines = gridNameColumn(*m_window);
    QVERIFY2(lines.contains(QStringLiteral("Warning   : Left out of the sync, a name differs from it only in letter case: ")
                            + leftOut),
             qPrintable(lines.join(u'\n')));
}

// A cancelled run still writes and shows its log, but it does not mark the target for reloading.
void SyncCommandTest::cancelDuringRun()
{
    // Thirty more files make 33 with those from init(), enough for the run to be stopped well
    // before its end.
    for (int i = 0; i < 30; ++i)
        writeFile(path(QStringLiteral("L/many/f%1.txt").arg(i, 2, 10, QLatin1Char('0'))), "x");
    m_window->Settings()->SetViewLog(true);
    m_window->SetNeedsReload(MainWindow::sRight, false);
    // The first synchronised file stops the run.
    bool armed = false;
    connect(m_window->ProgressBar(), &QProgressBar::valueChanged, this, [&](int value) {
        if (armed && value > 0)
            m_window->SetCanceled(true);
    });
    QTimer::singleShot(0, this, [&] { armed = true; });
    answerDialog(DialogChoice{});
    m_window->Synchronizer()->SynchronizeSides();

    QCOMPARE(m_window->StatusText(), QStringLiteral("Canceled By User"));
    QVERIFY(!m_window->NeedsReload(MainWindow::sRight));
    const QString logPath = path(QStringLiteral("R/SyncLog.txt"));
    const QStringList log = readLines(logPath);
    QVERIFY(log.size() >= 19);
    // Less the 18 leading lines, fewer than 33 entries remain, so not every file was handled.
    QVERIFY(log.size() - 18 < 33);
    QCOMPARE(m_started.size(), 1);
    QVERIFY(!m_window->IsBusy());
}

void SyncCommandTest::statusClaimsNothingDuringTheRun_data()
{
    QTest::addColumn<bool>("comparedFirst"); // else the run loads its source side itself
    QTest::newRow("source loaded before") << true;
    QTest::newRow("source loaded by the run") << false;
}

void SyncCommandTest::statusClaimsNothingDuringTheRun()
{
    QFETCH(bool, comparedFirst);
    for (int i = 0; i < 30; ++i)
        writeFile(path(QStringLiteral("L/many/f%1.txt").arg(i, 2, 10, QLatin1Char('0'))), "x");
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    if (comparedFirst) {
        QTest::mouseClick(m_window->InputFrame()->goButton(), Qt::LeftButton);
        QCOMPARE(m_window->GridModeValue(), int(MainWindow::GridCompared));
    } else {
        m_window->GridWidget()->setFocus();
    }

    QStringList seen;
    bool syncing = false;
    connect(m_window->ProgressBar(), &QProgressBar::valueChanged, this, [&](int value) {
        if (syncing && value > 0)
            seen << m_window->StatusText();
    });
    QTimer::singleShot(0, this, [&] { syncing = true; });
    answerDialog(DialogChoice{});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier); // Action
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_S); // Synchronize...
    QTRY_COMPARE(m_window->StatusText(), QStringLiteral("Process Complete!"));

    QVERIFY(m_dialogShown);
    QVERIFY(seen.size() >= 30);
    for (const QString &status : std::as_const(seen))
        QVERIFY2(!status.startsWith(QLatin1String("Process Complete")), qPrintable(status));
}

// One snapshot among the two paths passes the path check, which refuses a pair of them. The
// failure comes later, because day.snp is a plain file and cannot serve as the destination folder,
// and it is reported in the status line without a message box.
void SyncCommandTest::snapshotTargetFails()
{
    writeFile(path(QStringLiteral("day.snp")), "not really a snapshot");
    m_window->SetPathText(MainWindow::sRight, path(QStringLiteral("day.snp")));
    answerDialog(DialogChoice{});
    m_window->Synchronizer()->SynchronizeSides();
    QCOMPARE(m_window->StatusText(), QStringLiteral("Sync Err: Unable to Create Destination Folder. -- "
                                                    "Check subfolder syntax or user permission."));
    QVERIFY(!m_window->IsBusy());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(m_started.isEmpty());
}

// Uses the sync object directly instead of the command, so that a fixed time can be given for the
// log and a target chosen that cannot take one.
void SyncCommandTest::logOfQuietRunAndUnwritableLog()
{
    // Every record lies in a folder the target lacks, and missing folders are not added.
    QDir(path(QStringLiteral("L"))).removeRecursively();
    writeFile(path(QStringLiteral("L/deep/only.txt")), "x");
    // Loads the left side again, as the tree below it has just been replaced.
    m_window->Comparer()->RunCompareForSide(MainWindow::sLeft);
    const DV::Ptr<DV::ISyncInfo> job =
        DV::Platform::createObject<DV::ISyncInfo>(QString::fromLatin1(DV::ProgId_SyncFInfo));
    job->SetAddFolders(false);
    job->SetTargetRoot(path(QStringLiteral("R")));
    // Skipping every file is still a success; the log says so in its closing line.
    QVERIFY(job->Sync(m_window->SideCollection(MainWindow::sLeft).get()));
    // A fixed time makes the date line predictable: 15:45:12 has to appear as 3:45:12 PM, without
    // a leading zero in the hour.
    const QDateTime when(QDate(2002, 10, 14), QTime(15, 45, 12));
    const QStringList lines = SyncCommand::SyncLogLines(*job, when);
    // The same 18 leading lines as in a normal log, plus one line that takes the place of the
    // entries.
    QCOMPARE(lines.size(), 19);
    QCOMPARE(lines[2], QStringLiteral("10/14/2002 3:45:12 PM"));
    QCOMPARE(lines.last(), QStringLiteral("No file modifications were made."));

    // A folder cannot exist below a plain file, so the log has nowhere to go and writing it must
    // throw.
    writeFile(path(QStringLiteral("plain")), "a file, not a folder");
    job->SetTargetRoot(path(QStringLiteral("plain/below")));
    try {
        SyncCommand::WriteSyncLog(*job);
        QFAIL("a log below a file was written");
    } catch (const DV::Error &e) {
        QCOMPARE(e.source(), QStringLiteral("WriteSyncLog"));
        QVERIFY(e.description().startsWith(QLatin1String("Unable to save log file.\r\n")));
    }
}

// The tests create widgets, so they need the QApplication this macro sets up.
QTEST_MAIN(SyncCommandTest)
#include "SyncCommandTest.moc"
