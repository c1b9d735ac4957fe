// dvview runs action INI files unattended: exit codes, produced files, run log, e-mail.

#include "E2eFixture.h"
#include "FullDisk.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <zip.h>

namespace {

// Tests here run dvview as a separate process on an INI path in a private folder and compare its
// exit code, output files and run log with exact expectations. SetUp makes a small source tree,
// writeIni and section assemble the job file, and logLines splits the resulting log so that tests
// can compare whole lines. A job whose header names an ErrLog is checked through run.log;
// otherwise the log is looked for as IniErr.log in the user's temporary folder. Two parameterised
// fixtures derive from this class and put one test body through several broken files or failing
// actions.
class ActionIniRunTest : public E2eFixture {
protected:
    void SetUp() override
    {
        E2eFixture::SetUp();
        writeFile("src/a.txt", "alpha\n");
        writeFile("src/Sub/b.txt", "beta\n");
        QDir().mkpath(path("dest"));
        // The output folder has to exist before a run: the unwritable cases of FailingActionTest
        // get their failure from a parent folder that was not made.
        QDir().mkpath(path("out"));
    }

    // An action file with the header values given and the actions' sections.
    QString writeIni(const QString &header, const QStringList &actions)
    {
        // Each header value brings its own line ending, so the one added here leaves a blank line
        // before the first section.
        QString text = "[Dorvanel]\r\nVersion = 2.0\r\n" + header + "\r\n";
        // Sections count from 1: actions[0] becomes [Action1], the number the log uses in "Action
        // 1 Complete".
        for (int i = 0; i < actions.size(); ++i)
            text += QStringLiteral("[Action%1]\r\n").arg(i + 1) + actions[i] + "\r\n";
        writeFile("job.ini", text.toUtf8());
        return path("job.ini");
    }

    // Ends with a line break so that further header values can be appended directly, as the e-mail
    // tests do.
    QString errLog() const { return "ErrLog = " + path("run.log") + "\r\n"; }

    // A list of pairs keeps the keys in the order written by the test, where a QMap would sort
    // them.
    static QString section(const QList<QPair<QString, QString>> &keys)
    {
        QString text;
        for (const auto &[key, value] : keys)
            text += key + " = " + value + "\r\n";
        return text;
    }

    QStringList logLines(const QString &logPath) const
    {
        QStringList lines = QString::fromUtf8(readFile(logPath)).split("\r\n");
        // Text ending in a line break splits into one empty element too many. Just that one is
        // dropped, so "a\r\n\r\n" gives {"a", ""} and a blank last line still shows up in
        // comparisons. Empty text gives an empty list, which is why tests assert the size before
        // they index.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Returns void because the ASSERT macros need it. A failed assertion leaves only this helper,
    // not the calling test.
    void makeZip(const QString &relative, const QList<QPair<QByteArray, QByteArray>> &entries)
    {
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(path(relative)).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        for (const auto &[name, data] : entries) {
            // The final 0 tells libzip not to free the buffer. It is not copied either and is read
            // as late as zip_close, so the entries must stay alive until then; the loop therefore
            // binds references into the caller's list instead of copies.
            zip_source_t *source = zip_source_buffer(archive, data.constData(), data.size(), 0);
            ASSERT_GE(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8), 0);
        }
        // The archive is written to disk here, so a write error shows up in this result and not in
        // the calls above.
        ASSERT_EQ(zip_close(archive), 0);
    }

    const QString separator = QString(59, '=');
};

// The order of the actions matters: Sync fills the empty dest from src before Comp compares the
// two. Snap and List write to out, which lies outside src, so their files cannot turn up in the
// listing.
TEST_F(ActionIniRunTest, EveryActionTypeRunsAndTheResultsAreMailed)
{
    const QString snap = path("out/tree.snp");
    const QString list = path("out/list.txt");
    const QString ini = writeIni(
        errLog() + "EmailFiles = ops@example.org; audit@example.org\r\nShowEmailWindow = 0\r\n",
        {section({{"ActionType", "Snap"}, {"SourcePath", path("src")}, {"IncludeSubs", "1"}, {"OutputFileName", snap}}),
         section({{"ActionType", "Sync"}, {"SourcePath", path("src")}, {"IncludeSubs", "1"},
                  {"DestinationPath", path("dest")}, {"AddMissingFolders", "1"}, {"AddMissingFiles", "1"}}),
         section({{"ActionType", "List"}, {"SourcePath", path("src")}, {"IncludeSubs", "1"}, {"OutputFileName", list},
                  {"FullPath", "0"}}),
         section({{"ActionType", "Comp"}, {"SourcePath", path("src")}, {"CompToPath", path("dest")},
                  {"OutputFileName", ""}})});

    const Run run = runDvview(ini);
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.constData();

    EXPECT_TRUE(QFile::exists(snap));
    EXPECT_EQ(readFile(path("dest/a.txt")), "alpha\n");
    EXPECT_EQ(readFile(path("dest/Sub/b.txt")), "beta\n");
    // The Sync leaves no log file, yet the mail below still names it, marked "(missing)", and the
    // run counts as a success.
    EXPECT_FALSE(QFile::exists(path("dest/SyncLog.txt")));
    EXPECT_EQ(readFile(list), "a.txt\r\nSub/b.txt\r\n");

    const QStringList lines = logLines(path("run.log"));
    // Six heading lines plus the eight compared from index 6 make 14. The fatal check keeps the
    // indexing below within the list.
    ASSERT_GE(lines.size(), 14);
    EXPECT_EQ(lines[0], "Dorvanel Action INI Process/Error Log File");
    EXPECT_TRUE(lines[1].startsWith("Version:2.")) << qPrintable(lines[1]);
    // The time of the run cannot be known beforehand, so only its shape is checked.
    EXPECT_TRUE(QRegularExpression("^\\d{1,2}/\\d{1,2}/\\d{4} \\d{1,2}:\\d\\d:\\d\\d [AP]M$").match(lines[2]).hasMatch())
        << qPrintable(lines[2]);
    EXPECT_EQ(lines.mid(3, 3), (QStringList{"", "INI File=" + ini, ""}));
    EXPECT_EQ(lines.mid(6), (QStringList{"Loading Action Information from INI", "Action 1 Complete", "Action 2 Complete",
                                         "Action 3 Complete", "Action 4 Complete", "", separator,
                                         "Action INI Completed Successfully - ExitCode is 0"}));

    // The mail command may finish after dvview has exited, so the test waits for its record before
    // looking at it. An empty result means the wait timed out.
    const QByteArray mail = waitForMail();
    ASSERT_FALSE(mail.isEmpty()) << "no message handed over";
    EXPECT_EQ(readFile(path("mail/args")), "-t\n");
    // The recipients are separated by a semicolon in the INI file but by a comma in the header,
    // with the second one on a folded line that starts with a space.
    EXPECT_TRUE(mail.contains("To: ops@example.org,\n audit@example.org\n"));
    EXPECT_TRUE(mail.contains("\nSubject: Attached Info from Dorvanel - "
                              + QDate::currentDate().toString("MM/dd/yyyy").toUtf8() + "\n"));
    // One block for each action in order, then the run log. Comp had an empty OutputFileName and
    // so reports that no files were produced.
    const QByteArray body = "Requested files\n\nAction 1 - Snap\n    " + snap.toUtf8() + "\n\nAction 2 - Sync\n    "
                            + path("dest").toUtf8() + "/SyncLog.txt (missing)\n\nAction 3 - List\n    " + list.toUtf8()
                            + "\n\nAction 4 - Comp\n    No files produced\n\nAction INI Processing Log\n    "
                            + path("run.log").toUtf8() + "\n";
    EXPECT_TRUE(mail.contains(body)) << mail.left(2000).constData();
    for (const char *name : {"tree.snp", "list.txt", "run.log"})
        EXPECT_TRUE(mail.contains(QByteArray("Content-Disposition: attachment; filename=\"") + name + "\"\n")) << name;
}

// Without an INI file there is no ErrLog value to read, so the log is expected in the temporary
// folder and standard error has to name that place.
TEST_F(ActionIniRunTest, MissingActionFileEndsWithExitCodeTwo)
{
    const Run run = runDvview(path("nothere.ini"));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errorOutput, "dvview: Action INI file not found: " + path("nothere.ini").toUtf8() + " (run log "
                                   + userTemp().toUtf8() + "/IniErr.log)\n");
    const QStringList lines = logLines(userTemp() + "/IniErr.log");
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[4], "INI File=" + path("nothere.ini"));
    EXPECT_EQ(lines.mid(lines.size() - 5),
              (QStringList{"", separator, "Final:    The specified INI file does not exist.",
                           "Action INI file not found: " + path("nothere.ini"), "INI Processing failed - ExitCode is 2"}));
}

struct BrokenFileCase {
    const char *name;
    QByteArray content;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the type. Without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenFileCase &c, std::ostream *os)
{
    *os << c.name;
}

class BrokenActionFileTest : public ActionIniRunTest, public testing::WithParamInterface<BrokenFileCase> { };

TEST_P(BrokenActionFileTest, FailsWithExitCodeOneAndALog)
{
    // Written directly, not through writeIni, because the content must stay malformed. None of the
    // cases holds an ErrLog value, hence IniErr.log below.
    writeFile("job.ini", GetParam().content);
    const Run run = runDvview(path("job.ini"));
    EXPECT_EQ(run.exitCode, 1);
    const QStringList lines = logLines(userTemp() + "/IniErr.log");
    ASSERT_GE(lines.size(), 4);
    // Comparing the tail leaves the heading out of it. "Final:" is followed by spaces alone here,
    // with the reason on the next line.
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QStringList{separator, "Final:    ", "The action INI file could not be loaded: " + path("job.ini"),
                           "INI Processing failed - ExitCode is 1"}));
    EXPECT_TRUE(lines.contains("Loading Action Information from INI"));
}

// The same bytes on every run. As 131 is odd, i * 131 + 7 passes through all 256 byte values
// before repeating: 7, 138, then 269 % 256 = 13, and so on. The 4096 bytes hold 16 such rounds,
// zero bytes included.
QByteArray binaryContent()
{
    QByteArray bytes(4096, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + 7) % 256);
    return bytes;
}

// The cases go from no content at all to a well-formed file lacking one key: halfWritten stops
// inside the word Snap, noSource has a valid type but no SourcePath. The lambda turns the case
// name into part of the test name, so names must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenActionFileTest,
    testing::Values(BrokenFileCase{"empty", ""}, BrokenFileCase{"binary", binaryContent()},
                    BrokenFileCase{"headerOnly", "[Dorvanel]\r\nVersion = 2.0\r\n"},
                    BrokenFileCase{"halfWritten", "[Dorvanel]\r\nVersion = 2.0\r\n\r\n[Action1]\r\nActionType = Sn"},
                    BrokenFileCase{"noSource", "[Dorvanel]\r\nVersion = 2.0\r\n\r\n[Action1]\r\nActionType = List\r\n"}),
    [](const testing::TestParamInfo<BrokenFileCase> &info) { return std::string(info.param.name); });

// The filter "*.none" matches neither source file, which makes the second action fail after the
// first has completed.
TEST_F(ActionIniRunTest, SecondOfThreeActionsFailsAndTheThirdDoesNotRun)
{
    const QString ini = writeIni(
        errLog(), {section({{"ActionType", "Comp"}, {"SourcePath", path("src")}, {"CompToPath", path("dest")},
                            {"OutputFileName", ""}}),
                   section({{"ActionType", "Snap"}, {"SourcePath", path("src")}, {"Filter", "*.none"},
                            {"OutputFileName", path("out/none.snp")}}),
                   section({{"ActionType", "List"}, {"SourcePath", path("src")}, {"OutputFileName", path("out/l.txt")}})});
    const Run run = runDvview(ini);
    EXPECT_EQ(run.exitCode, 1);
    const QStringList lines = logLines(path("run.log"));
    // Everything from index 6 to the end is compared, so a line about a third action would fail
    // the test.
    EXPECT_EQ(lines.mid(6), (QStringList{"Loading Action Information from INI", "Action 1 Complete",
                                         "Action 2 = No matching info for Snapshot.", "", separator,
                                         "Final:    Action 2 = No matching info for Snapshot.",
                                         "INI Processing failed - ExitCode is 1"}));
    EXPECT_FALSE(QFile::exists(path("out/none.snp")));
    EXPECT_FALSE(QFile::exists(path("out/l.txt")));
}

struct FailingActionCase {
    const char *name;
    const char *type;
    const char *source;  // relative to the test folder
    const char *output;  // relative
    const char *failure; // the start of the action's failure text; %1 is the test folder
};

void PrintTo(const FailingActionCase &c, std::ostream *os)
{
    *os << c.name;
}

class FailingActionTest : public ActionIniRunTest, public testing::WithParamInterface<FailingActionCase> { };

TEST_P(FailingActionTest, LogsTheFailureAndEndsWithExitCodeOne)
{
    const FailingActionCase &c = GetParam();
    // The space after \x04 ends the hex escape; a hex digit there would be taken into it. The text
    // opens with the signature of a ZIP entry but has no archive structure behind it.
    writeFile("broken.zip", "PK\x03\x04 this is not really an archive");
    // libzip stores the name as given, so the first entry points two folders above wherever it is
    // unpacked. The harmless second entry must not make the action succeed.
    makeZip("hostile.zip", {{"../../evil.txt", "evil"}, {"ok.txt", "fine"}});
    // Both zip cases name this file as their output, so the check below shows that a failed List
    // leaves an earlier result untouched.
    writeFile("out/previous.txt", "earlier content\r\n");
    const QString ini = writeIni(errLog(), {section({{"ActionType", c.type}, {"SourcePath", path(c.source)},
                                                     {"IncludeSubs", "1"}, {"OutputFileName", path(c.output)}})});
    const Run run = runDvview(ini);
    EXPECT_EQ(run.exitCode, 1);
    const QString log = QString::fromUtf8(readFile(path("run.log")));
    const QString failure = "Action 1 = " + QString::fromUtf8(c.failure).replace("%1", m_dir.path());
    // The expected text is only a beginning, since some messages go on with details that vary. It
    // has to appear twice: where the action failed, and again after the separator as the final
    // reason.
    EXPECT_TRUE(log.contains("\r\nLoading Action Information from INI\r\n" + failure)) << qPrintable(log);
    EXPECT_TRUE(log.contains("\r\n" + separator + "\r\nFinal:    " + failure)) << qPrintable(log);
    EXPECT_TRUE(log.endsWith("\r\nINI Processing failed - ExitCode is 1\r\n"));
    EXPECT_EQ(readFile(path("out/previous.txt")), "earlier content\r\n");
    EXPECT_FALSE(QFile::exists(userTemp() + "/evil.txt"));
    EXPECT_FALSE(QFile::exists(path("tmp/evil.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, FailingActionTest,
    testing::Values(
        FailingActionCase{"missingSource", "List", "nothere", "out/l.txt", "Specified Root Path: '%1/nothere' does not exist."},
        FailingActionCase{"unwritableList", "List", "src", "nofolder/deeper/l.txt",
                          "Cannot write the file list to %1/nofolder/deeper/l.txt: "},
        FailingActionCase{"unwritableSnapshot", "Snap", "src", "nofolder/deeper/s.snp", "Unable to save snp File."},
        FailingActionCase{"brokenZip", "List", "broken.zip", "out/previous.txt", "Error while unzipping files - "},
        FailingActionCase{"hostileZip", "List", "hostile.zip", "out/previous.txt", "Error while unzipping files - "}),
    [](const testing::TestParamInfo<FailingActionCase> &info) { return std::string(info.param.name); });

// Both entries share the folders project/src, and the listing starts below them:
// project/src/deep/b.txt is listed as deep/b.txt.
TEST_F(ActionIniRunTest, ZipSourceIsListedFromItsContentRoot)
{
    makeZip("week.zip", {{"project/src/a.txt", "a"}, {"project/src/deep/b.txt", "b"}});
    const QString ini = writeIni(errLog(), {section({{"ActionType", "List"}, {"SourcePath", path("week.zip")},
                                                     {"IncludeSubs", "1"}, {"OutputFileName", path("out/zip.txt")}})});
    EXPECT_EQ(runDvview(ini).exitCode, 0);
    EXPECT_EQ(readFile(path("out/zip.txt")), "a.txt\r\ndeep/b.txt\r\n");
}

TEST_F(ActionIniRunTest, UnusableErrLogFallsBackToTheTemporaryFolder)
{
    const QString bad = path("no/such/folder/run.log");
    const QString ini = writeIni("ErrLog = " + bad + "\r\n",
                                 {section({{"ActionType", "Comp"}, {"SourcePath", path("src")},
                                           {"CompToPath", path("dest")}, {"OutputFileName", ""}})});
    EXPECT_EQ(runDvview(ini).exitCode, 0);
    const QStringList lines = logLines(userTemp() + "/IniErr.log");
    ASSERT_GE(lines.size(), 6);
    // An unusable log path does not fail the run. The note about it comes after the closing line,
    // under a row of 61 asterisks, not the 59 equals signs of separator.
    EXPECT_EQ(lines.mid(lines.size() - 6),
              (QStringList{"", separator, "Action INI Completed Successfully - ExitCode is 0", "", QString(61, '*'),
                           "Specified ErrLog path is invalid " + bad}));
}

// With no room for the hand-off key the helper cannot be told of the message: it is kept
// in dead.letter, and standard error says where.
TEST_F(ActionIniRunTest, FullConfigurationDiskKeepsTheMessageInDeadLetter)
{
    DV::Test::FullDisk disk(64);
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    QDir().mkpath(disk.filePath("dorvanel"));
    // The settings are copied while there is still room. Only then is the disk filled and the
    // configuration folder pointed at it, so dvview can read its settings but not write to them.
    ASSERT_TRUE(QFile::copy(path("config/dorvanel/user.reg"), disk.filePath("dorvanel/user.reg")));
    disk.fill();
    m_env.insert("XDG_CONFIG_HOME", disk.path());
    const QString ini = writeIni(errLog() + "EmailFiles = ops@example.org\r\nShowEmailWindow = 0\r\n",
                                 {section({{"ActionType", "List"}, {"SourcePath", path("src")},
                                           {"OutputFileName", path("out/list.txt")}})});
    const Run run = runDvview(ini);
    // The actions themselves succeeded, so the failed hand-over shows on standard error and not in
    // the exit code.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.errorOutput.contains("dvview: no e-mail handed over: Cannot write registry file"))
        << run.errorOutput.constData();
    EXPECT_TRUE(run.errorOutput.contains("The message was kept in " + path("home/dead.letter").toUtf8() + "."))
        << run.errorOutput.constData();
    const QByteArray letter = readFile(path("home/dead.letter"));
    EXPECT_TRUE(letter.startsWith("From ")) << letter.constData();
    EXPECT_TRUE(letter.contains("\nTo: ops@example.org\n")) << letter.constData();
    EXPECT_TRUE(letter.contains("    " + path("out/list.txt").toUtf8() + "\n")) << letter.constData();
    EXPECT_TRUE(letter.contains("Action INI Processing Log")) << letter.constData();
    // Passing means waiting out the whole timeout, hence 2 seconds in place of the default 15.
    EXPECT_TRUE(waitForMail(2000).isEmpty());
}

TEST_F(ActionIniRunTest, NonsenseRecipientsSendNothingAndDoNotChangeTheRun)
{
    const QString ini = writeIni(errLog() + "EmailFiles = not an address; $(reboot)\r\nShowEmailWindow = 0\r\n",
                                 {section({{"ActionType", "Comp"}, {"SourcePath", path("src")},
                                           {"CompToPath", path("dest")}, {"OutputFileName", ""}})});
    EXPECT_EQ(runDvview(ini).exitCode, 0);
    EXPECT_EQ(logLines(path("run.log")).last(), "Action INI Completed Successfully - ExitCode is 0");
    // The recipients text reaches the user hive unchanged, with the $(reboot) part still literal
    // and not expanded by a shell.
    EXPECT_TRUE(readFile(path("config/dorvanel/user.reg")).contains("not an address; $(reboot)"));
    EXPECT_TRUE(waitForMail(2000).isEmpty());
}

} // namespace
