// dvview and dvdiff started the way cron starts them: no display or a dead one, no runtime
// folder, a temporary folder that must be refused. They end by themselves, say why on
// standard error, and print nothing after a successful run.

#include "E2eFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>

namespace {

// Adds a one-file source folder to the base fixture, plus helpers that write an action INI file
// and read back the end of its log. Tests change m_env before starting a program, and a change
// stays in force for the later runs of the same test.
class UnattendedRunTest : public E2eFixture {
protected:
    void SetUp() override
    {
        E2eFixture::SetUp();
        writeFile("src/a.txt", "alpha\n");
    }

    QString writeJob(const QString &header = {}, const QString &source = "src")
    {
        // The header text lands before [Action1], so its entries belong to the [Dorvanel] section.
        // Each entry passed in must bring its own line end.
        writeFile("job.ini", ("[Dorvanel]\r\nVersion = 2.0\r\nErrLog = " + path("run.log") + "\r\n" + header
                              + "\r\n[Action1]\r\nActionType = List\r\nSourcePath = " + path(source)
                              + "\r\nOutputFileName = " + path("list.txt") + "\r\n")
                                 .toUtf8());
        return path("job.ini");
    }

    QString logTail() const
    {
        // A log that ends with a line break splits into an empty last element, so three elements
        // are the last two lines, each closed by "\n". For example "a\r\nb\r\nc\r\n" gives
        // "b\nc\n". The qMax keeps the start at 0 for a shorter log.
        const QStringList lines = QString::fromUtf8(readFile(path("run.log"))).split("\r\n");
        return lines.mid(qMax(0, int(lines.size()) - 3)).join('\n');
    }

    // A display number with no server behind it.
    static QString deadDisplay()
    {
        // Counts up past every socket that exists: with X99 and X100 present the result is ":101".
        int number = 99;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            ++number;
        return QStringLiteral(":%1").arg(number);
    }
};

TEST_F(UnattendedRunTest, ActionFileRunsWithoutADisplayOrWithADeadOneAndPrintsNothing)
{
    // The empty display has to come first: DISPLAY is not taken out of m_env again once the second
    // pass has inserted it.
    for (const QString &display : {QString(), deadDisplay()}) {
        SCOPED_TRACE(qPrintable("DISPLAY=" + display));
        if (!display.isEmpty())
            m_env.insert("DISPLAY", display);
        // Without these two removals the list and the mail of the first pass would satisfy the
        // checks of the second.
        QFile::remove(path("list.txt"));
        QFile::remove(mailFile());
        // Nobody can see a mail window either: the message is sent.
        const Run run = runDvview(writeJob("EmailFiles = ops@example.org\r\nShowEmailWindow = 1\r\n"));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.errorOutput, "");
        EXPECT_EQ(readFile(path("list.txt")), "a.txt\r\n");
        EXPECT_TRUE(waitForMail().startsWith("To: ops@example.org\n"));
    }
}

struct NoDisplayCase {
    // Becomes the last part of the test name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    bool deadDisplay;
    QStringList arguments; // relative to the test folder
    const char *reason;
};

// googletest finds this through the namespace of the type and uses it in its messages; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const NoDisplayCase &c, std::ostream *os)
{
    *os << c.name;
}

class NoDisplayTest : public UnattendedRunTest, public testing::WithParamInterface<NoDisplayCase> { };

TEST_P(NoDisplayTest, AnythingButAnActionFileIsRefusedWithExitCodeTwo)
{
    const NoDisplayCase &c = GetParam();
    if (c.deadDisplay)
        m_env.insert("DISPLAY", deadDisplay());
    // The paths are completed here because the parameters are built before any test folder exists.
    QStringList arguments;
    for (const QString &argument : c.arguments)
        arguments << path(argument);
    const Run run = runProgram(DVVIEW_PROGRAM, arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errorOutput.startsWith("dvview: ")) << run.errorOutput.constData();
    EXPECT_TRUE(run.errorOutput.contains(c.reason)) << run.errorOutput.constData();
    EXPECT_TRUE(run.errorOutput.contains("without a display only an action INI file can be run"));
    // "qt.qpa" starts the names of Qt's platform logging categories; finding it would mean that
    // Qt's own complaint had reached the user as well.
    EXPECT_FALSE(run.errorOutput.contains("qt.qpa")) << run.errorOutput.constData();
}

// The row "folder" runs as
// CommandLines/NoDisplayTest.AnythingButAnActionFileIsRefusedWithExitCodeTwo/folder. SetUp creates
// "src" but no "sr", so the first two rows differ only in whether the argument exists.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, NoDisplayTest,
    testing::Values(NoDisplayCase{"folder", false, {"src"}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
                    NoDisplayCase{"typo", false, {"sr"}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
                    NoDisplayCase{"nothing", false, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
                    NoDisplayCase{"folderOnADeadDisplay", true, {"src"}, "cannot be opened"}),
    [](const testing::TestParamInfo<NoDisplayCase> &info) { return std::string(info.param.name); });

#ifdef DVDIFF_PROGRAM
TEST_F(UnattendedRunTest, DvdiffWithoutADisplayReportsAndEndsWithExitCodeTwo)
{
    // Both files exist, so a missing input cannot be the cause of the exit code.
    writeFile("b.txt", "beta\n");
    for (const QString &display : {QString(), deadDisplay()}) {
        SCOPED_TRACE(qPrintable("DISPLAY=" + display));
        if (!display.isEmpty())
            m_env.insert("DISPLAY", display);
        const Run run = runProgram(DVDIFF_PROGRAM, {"/1:" + path("src/a.txt"), "/2:" + path("b.txt")});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errorOutput.startsWith("dvdiff: ")) << run.errorOutput.constData();
    }
}
#endif

struct RefusedTempCase {
    const char *name;
    // The text expected right after the folder name in the message. "cannot be created: " stops at
    // the colon, as the cause that follows it is not compared.
    const char *why;
};

void PrintTo(const RefusedTempCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedTempTest : public UnattendedRunTest, public testing::WithParamInterface<RefusedTempCase> { };

TEST_P(RefusedTempTest, RunFailsWithTheReasonAndKeepsItsLog)
{
    const RefusedTempCase &c = GetParam();
    const std::string name = c.name;
    // Each branch spoils the temporary folder in its own way before the program starts, and leaves
    // in this variable the path that the message must name.
    QString folder = userTemp();
    if (name == "link") {
        // The target is a real folder, so the link itself is the only reason left for a refusal.
        QDir().mkpath(path("elsewhere"));
        ASSERT_TRUE(QFile::link(path("elsewhere"), folder));
    } else if (name == "file") {
        writeFile(folder, "not a folder");
    } else if (name == "otherOwner") {
        // Only root may give a folder to another user, so the case is skipped for everybody else.
        if (::getuid() != 0)
            GTEST_SKIP() << "needs root to give the folder away";
        QDir().mkpath(folder);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    } else {
        m_env.insert("XDG_RUNTIME_DIR", path("missing/run/user"));
        folder = path("missing/run/user/dorvanel");
        // With a plain file at "missing/run", nothing can be created below it, not even by root.
        writeFile("missing/run", "a file where the runtime folder's parent should be");
    }
    const Run run = runDvview(writeJob());
    EXPECT_EQ(run.exitCode, 1);
    const QString reason = "The temporary folder '" + folder + "' " + c.why;
    EXPECT_TRUE(run.errorOutput.contains(reason.toUtf8())) << run.errorOutput.constData();
    EXPECT_TRUE(run.errorOutput.contains("(run log " + path("run.log").toUtf8() + ")")) << run.errorOutput.constData();
    // logTail returns two lines here: the first must carry the reason, the second the exit code.
    EXPECT_TRUE(logTail().startsWith("Final:    " + reason)) << qPrintable(logTail());
    EXPECT_TRUE(logTail().endsWith(".\nINI Processing failed - ExitCode is 1\n")) << qPrintable(logTail());
    // The list is the output of the action, so its absence shows that the run stopped before doing
    // any work.
    EXPECT_FALSE(QFile::exists(path("list.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedTempTest,
    testing::Values(RefusedTempCase{"link", "is a symbolic link."}, RefusedTempCase{"file", "is not a folder."},
                    RefusedTempCase{"otherOwner", "is owned by another user."},
                    RefusedTempCase{"runtimeFolderMissing", "cannot be created: "}),
    [](const testing::TestParamInfo<RefusedTempCase> &info) { return std::string(info.param.name); });

// Started as by a shell whose reader of standard error has gone: the run still ends with
// its own exit code, not killed by the first line it writes there.
TEST_F(UnattendedRunTest, ClosedStandardErrorKeepsTheExitCode)
{
    // The first job exists but names a missing source, which fails the run with 1; the second INI
    // file does not exist at all, which gives 2.
    const struct {
        QString ini;
        int exitCode;
    } cases[] = {{writeJob({}, "missing"), 1}, {path("no-such-job.ini"), 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.ini));
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_dir.path());
        // Runs in the child just before the program is loaded, so it may use only calls that are
        // allowed after a fork. With the read end closed, a write to standard error raises
        // SIGPIPE. The default action is restored because an ignored signal would stay ignored in
        // the new program.
        process.setChildProcessModifier([] {
            int ends[2];
            // 99 differs from both expected codes, so a failed setup cannot pass for a result.
            if (::pipe(ends) != 0)
                ::_exit(99);
            ::close(ends[0]);
            ::dup2(ends[1], STDERR_FILENO);
            ::signal(SIGPIPE, SIG_DFL);
        });
        process.start(DVVIEW_PROGRAM, {c.ini});
        ASSERT_TRUE(process.waitForFinished(60000));
        // Death by SIGPIPE would be reported as CrashExit, so this is checked apart from the code.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
    }
}

// On a real display a box would wait for a click that never comes.
TEST_F(UnattendedRunTest, ActionFileRunOnADisplayShowsNoBox)
{
    const QString server = QStandardPaths::findExecutable("Xvfb");
    if (server.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess xvfb;
    // With -displayfd the server picks a free number itself and writes it to standard output once
    // it accepts clients. Waiting for that line is therefore also the wait for readiness; "5\n"
    // becomes ":5".
    xvfb.start(server, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    ASSERT_TRUE(xvfb.waitForReadyRead(30000)) << "Xvfb did not start";
    const QString display = ":" + QString::fromLatin1(xvfb.readLine()).trimmed();
    m_env.insert("DISPLAY", display);

    // The missing source makes the run fail, and ShowLogOnError then calls for a viewer that does
    // not exist. That error too must go to standard error instead of a box.
    setUserValue("SOFTWARE\\Dorvanel\\V2.0", "TextViewer", path("no/such/viewer"));
    const Run run = runDvview(writeJob("ShowLogOnError = 1\r\n", "missing"));
    xvfb.terminate();
    xvfb.waitForFinished(10000);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errorOutput.contains("The specified text viewer in not responding")) << run.errorOutput.constData();
    EXPECT_TRUE(logTail().endsWith("INI Processing failed - ExitCode is 1\n"));
}

} // namespace
