// The "Run Action INI" command on the real compare window.

#include "ComponentLoader.h"
#include "DVComponents.h"
#include "ITarvex.h"
#include "IniRunCommand.h"
#include "MainWindow.h"
#include "ResultGrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Runs the command against real files in a temporary folder and reads the outcome back from the
// grid, the log file and the window. QtTest calls init() before and cleanup() after each test
// slot, so no test sees the files or window of another.
class MenuIniRunTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void runWritesGridLinesAndResetsTheWindow();
    void cancelledRunSaysSoInItsLastLogLine();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void writeFile(const QString &name, const QByteArray &content) const;
    QString writeIni() const;
    QStringList gridLines() const;
    QStringList logLines() const;

    // Declared before m_window, so that on destruction the window goes first, while its folder
    // still exists.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
};

void MenuIniRunTest::writeFile(const QString &name, const QByteArray &content) const
{
    // Opening a file does not create its folders, and names such as "src/Sub/b.txt" need them.
    QDir().mkpath(QFileInfo(path(name)).absolutePath());
    QFile file(path(name));
    // A failed check returns from this helper alone; the calling test carries on but is recorded
    // as failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QString MenuIniRunTest::writeIni() const
{
    // Two actions in a fixed order: List writes the names under src to list.txt, then Sync copies
    // src to dest, which does not exist beforehand. Both tests rely on this order and on the log
    // being run.log.
    const QByteArray text = "[Dorvanel]\r\nVersion = 2.0\r\nErrLog = " + QFile::encodeName(path("run.log"))
                            + "\r\n\r\n[Action1]\r\nActionType = List\r\nSourcePath = " + QFile::encodeName(path("src"))
                            + "\r\nIncludeSubs = 1\r\nOutputFileName = " + QFile::encodeName(path("list.txt"))
                            + "\r\nFullPath = 0\r\n\r\n[Action2]\r\nActionType = Sync\r\nSourcePath = "
                            + QFile::encodeName(path("src")) + "\r\nIncludeSubs = 1\r\nDestinationPath = "
                            + QFile::encodeName(path("dest")) + "\r\nAddMissingFolders = 1\r\nAddMissingFiles = 1\r\n";
    writeFile("job.ini", text);
    return path("job.ini");
}

QStringList MenuIniRunTest::gridLines() const
{
    QStringList lines;
    // Message lines are read from row 3 on, and the last row is included, so the bound is <= and
    // not <.
    for (int row = 3; row <= m_window->Grid()->MaxRows(); ++row)
        lines << m_window->Grid()->cellText(2, row);
    return lines;
}

QStringList MenuIniRunTest::logLines() const
{
    QFile file(path("run.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // The file ends with CR LF, so the split leaves an empty piece at the end: "a\r\nb\r\n" gives
    // "a", "b" and "". Without it, last() is the final log line.
    lines.removeLast();
    return lines;
}

void MenuIniRunTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The environment must be set before the window is created below, so that its start-up already
    // finds the folders of this test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
    qputenv("TMPDIR", QFile::encodeName(path("tmp")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path("cache")));
    qunsetenv("XDG_RUNTIME_DIR");
    QDir().mkpath(path("tmp"));
    writeFile("src/a.txt", "a");
    writeFile("src/Sub/b.txt", "b");
    m_window = std::make_unique<MainWindow>();
    QVERIFY(m_window->Startup({}));
    // Cleared so that the later NeedsReload check can tell that the run itself set the flag.
    m_window->SetNeedsReload(MainWindow::sLeft, false);
}

void MenuIniRunTest::cleanup()
{
    m_window->Shutdown();
    m_window.reset();
}

void MenuIniRunTest::runWritesGridLinesAndResetsTheWindow()
{
    const QString ini = writeIni();
    IniRunCommand::RunFile(*m_window, ini);

    // the synchronisation's own log lines come between its first and its last line
    const QStringList lines = gridLines();
    // Seven leading and two trailing lines are compared below, so more than nine means at least
    // one line came from the synchronisation itself.
    QVERIFY(lines.size() > 9);
    QCOMPARE(lines.mid(0, 7), (QStringList{"Run Action INI", "    " + ini, "", "Running Action 1  Type = List",
                                           "Action 1 Complete", "", "Running Action 2  Type = Sync"}));
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"Action 2 Complete", ""}));
    QCOMPARE(logLines().last(), QStringLiteral("Action INI Completed Successfully - ExitCode is 0"));
    QCOMPARE(m_window->StatusText(), ini + QStringLiteral(" Action INI Complete"));
    QCOMPARE(m_window->StatusPrefix(), QString());
    QVERIFY(!m_window->IsBusy());
    // The run works on the left collection, which afterwards no longer matches the left path box.
    QVERIFY(m_window->NeedsReload(MainWindow::sLeft));
    QCOMPARE(m_window->PendingExitCode(), 0);
    QVERIFY(QFile::exists(path("dest/Sub/b.txt")));
    QVERIFY(!QFile::exists(path("dest/SyncLog.txt")));
}

void MenuIniRunTest::cancelledRunSaysSoInItsLastLogLine()
{
    // A Cancel click that arrives with the first pending window events of the run.
    QTimer::singleShot(0, m_window.get(), [this] { m_window->SetCanceled(true); });
    // RunFile clears the cancel flag when it starts, so setting it beforehand would have no
    // effect. The timer sets it from the event loop, once the run is under way.
    IniRunCommand::RunFile(*m_window, writeIni());

    const QStringList lines = logLines();
    QVERIFY(lines.contains(QStringLiteral("Action 1 = Canceled By User")));
    QVERIFY(!lines.contains(QStringLiteral("Action 2 Complete")));
    // A cancelled run keeps exit code 0, so the wording is what sets it apart from success.
    QCOMPARE(lines.last(), QStringLiteral("Action INI Canceled By User - ExitCode is 0"));
    // The second action would have created dest; its absence shows that the synchronisation did
    // not run.
    QVERIFY(!QFile::exists(path("dest")));
    QCOMPARE(m_window->PendingExitCode(), 0);
    QVERIFY(!m_window->IsBusy());
}

// Supplies main() with the application object the window needs. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MenuIniRunTest)
#include "MenuIniRunTest.moc"
