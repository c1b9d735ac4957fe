// The runner on real DVCore objects, with a stand-in for the compare window.

#include "ActionIniRunner.h"
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "DVObject.h"
#include "FileListWriter.h"
#include "FullDisk.h"
#include "IINIActions.h"
#include "ITarvex.h"
#include "IniEmailHandoff.h"
#include "IniRunHost.h"
#include "IniRunLog.h"
#include "NativeName.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using DV::Platform::NativeName;

namespace {

// A file that cannot be opened gives "<missing>", so a comparison with "" proves that the file
// exists and is empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &content)
{
    // Creates the parent folders first, so tests can name nested paths directly. A failed ASSERT
    // here leaves only this function; the calling test records the failure but runs on.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Needed because the call-back and the host refer to each other: the call-back holds a host
// reference, and its SendMsg can only be defined once FakeHost is complete.
class FakeHost;

// Answers "cancel" from the first message on, as a Cancel click during the run would.
class CancelingCallBack : public DV::Object<DV::ICallBack> {
public:
    explicit CancelingCallBack(FakeHost &host) : m_host(host) { }
    QVariant SendMsg(int32_t kind, const QVariant &data) override;

private:
    FakeHost &m_host;
};

// Plays the compare window without a user interface: whatever the runner shows or sets is kept in
// public members for the tests to check, while the left side is a real collection that reads real
// folders.
class FakeHost : public IniRunHost {
public:
    explicit FakeHost(const QString &temp) : m_temp(temp)
    {
        m_left = DV::Platform::createObject<DV::IFileInfos>(QLatin1String(DV::ProgId_FInfos));
    }

    DV::Ptr<DV::IFileInfos> LeftSide() const override { return m_left; }
    void MarkLeftSideStale() override { leftStale = true; }
    bool IsCanceled() const override { return canceled; }
    // Null until a test sets callBack; the host keeps the ownership and hands out a plain pointer.
    DV::ICallBack *CallBack() const override { return callBack.get(); }
    void AddGridMessageLine(const QString &text) override { gridLines << text; }
    void ShowProgressMessage(const QString &text) override { status = text; }
    QString StatusText() const override { return status; }
    bool ExtractZipForCompare(const QString &zipPath) override
    {
        // Follows the contract of IniRunHost: a failed extraction does not escape but answers
        // false and leaves its description in the status text.
        try {
            m_left->Unzip(zipPath, GetZipExtractDir(zipPath));
            return true;
        } catch (const DV::Error &e) {
            status = QStringLiteral("Error while unzipping files - ") + e.description();
            return false;
        }
    }
    QString GetZipExtractDir(const QString &zipPath) const override
    {
        // An archive "x/day.zip" is extracted to "dvzp/L/day.zip" below the temporary folder, so
        // here the archive's file name becomes a folder name.
        return m_temp + QStringLiteral("/dvzp/L/") + QFileInfo(zipPath).fileName();
    }
    QString FindZipContentRoot(const QString &folder) const override { return folder; }
    QString TempFolder() const override { return m_temp; }
    QString ListFile() const override { return m_temp + QStringLiteral("/fList.tmp"); }
    QString AppVersion() const override { return QStringLiteral("2.0.167"); }
    // Names no existing program, so no test can start a real e-mail helper.
    QString EmailHelperProgram() const override { return QStringLiteral("/nonexistent/postvane"); }
    bool ViewIniLogOnComplete() const override { return false; }
    void ViewInTextViewer(const QString &path) override { viewed << path; }
    void ShowFailure(const QString &description) override { failures << description; }
    void ReportUnattended(const QString &text) override { reports << text; }
    int PendingExitCode() const override { return exitCode; }
    void SetPendingExitCode(int code) override { exitCode = code; }

    bool canceled = false;
    bool leftStale = false;
    // The runner's exit codes are 0, 1 and 2, so starting at -1 shows that an expected 0 was
    // really set by the run.
    int exitCode = -1;
    QString status;
    QStringList gridLines;
    QStringList viewed;
    QStringList failures;
    QStringList reports;
    DV::Ptr<DV::ICallBack> callBack;

private:
    QString m_temp;
    DV::Ptr<DV::IFileInfos> m_left;
};

QVariant CancelingCallBack::SendMsg(int32_t, const QVariant &)
{
    // The flag is set from inside the running action, which is why the runner meets the cancel in
    // the middle of action 1 and not before it.
    m_host.canceled = true;
    return true;
}

class RunnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Set before the host creates its first component, so that code looking up the XDG
        // configuration folder finds one inside the test's own directory instead of the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));
        QDir().mkpath(m_dir.filePath("tmp"));
        // Each file holds its own relative name as content. The three levels let the list tests
        // see both the depth and the order of the records.
        for (const char *name : {"src/a.txt", "src/Sub/b.txt", "src/Sub/Deep/c.txt"})
            writeFile(m_dir.filePath(name), name);
        QDir().mkpath(m_dir.filePath("empty"));
        QDir().mkpath(m_dir.filePath("dest"));
        host = std::make_unique<FakeHost>(m_dir.filePath("tmp"));
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The header text lands inside the [Dorvanel] section, after ErrLog, so it must consist of
    // complete lines ending in CR LF. The actions text brings its own section headings.
    QString writeIni(const QString &actions, const QString &header = {})
    {
        const QString ini = path("job.ini");
        writeFile(ini, ("[Dorvanel]\r\nVersion = 2.0\r\nErrLog = " + path("run.log") + "\r\n" + header + "\r\n" + actions)
                           .toUtf8());
        return ini;
    }

    QString listAction(int n, const QString &source, const QString &output)
    {
        // FullPath = 0 asks for relative names. The two paths are filled in by one arg() call, so
        // a percent sign in the first path cannot be taken for the place of the second.
        return QStringLiteral("[Action%1]\r\nActionType = List\r\nSourcePath = %2\r\nIncludeSubs = 1\r\n"
                              "OutputFileName = %3\r\nFullPath = 0\r\n\r\n")
            .arg(n)
            .arg(source, output);
    }

    // The log ends with CR LF, so the split yields an empty last element; the last real line is
    // therefore at size() - 2.
    QStringList logLines() const { return QString::fromUtf8(readFile(path("run.log"))).split("\r\n"); }

    void TearDown() override { DV::Test::removeTree(m_dir.path()); }

    QTemporaryDir m_dir;
    std::unique_ptr<FakeHost> host;
};

TEST_F(RunnerTest, ListLinesDropTheLeadingParentMarker)
{
    const DV::Ptr<DV::IFileInfos> side = host->LeftSide();
    // Must come before GetInfo, which does the reading; the expected lists contain the files of
    // Sub and Sub/Deep only because of it.
    side->SetIncludeSub(true);
    side->GetInfo(path("src"));
    QStringList relative, full;
    // ItemViaIdx answers the record at the collection's cursor, so the loop moves the cursor and
    // takes both forms of the line at each stop.
    for (side->MoveFirst(); !side->IsEOF(); side->MoveNext()) {
        relative << FileListWriter::ListLine(*side->ItemViaIdx(), false);
        full << FileListWriter::ListLine(*side->ItemViaIdx(), true);
    }
    EXPECT_EQ(relative, (QStringList{"a.txt", "Sub/b.txt", "Sub/Deep/c.txt"}));
    EXPECT_EQ(full, (QStringList{path("src/a.txt"), path("src/Sub/b.txt"), path("src/Sub/Deep/c.txt")}));
}

TEST_F(RunnerTest, ListOfAnEmptySourceReplacesAnEarlierList)
{
    const QString ini = writeIni(listAction(1, path("src"), path("out1.txt")) + listAction(2, path("empty"), path("out2.txt")));
    // Without this earlier content the test could not tell a rewritten list from one that was
    // never touched.
    writeFile(path("out2.txt"), "stale\r\n");
    ActionIniRunner(*host).ProcessINIInfo(ini, true);
    EXPECT_EQ(host->exitCode, 0);
    EXPECT_EQ(readFile(path("out1.txt")), "a.txt\r\nSub/b.txt\r\nSub/Deep/c.txt\r\n");
    EXPECT_EQ(readFile(path("out2.txt")), "");
    // The actions load their own sources into the left collection, so it no longer fits the
    // window's path box and the host has to be told.
    EXPECT_TRUE(host->leftStale);
    // Grid lines belong to menu runs, and SetMenuRun was not called here.
    EXPECT_TRUE(host->gridLines.isEmpty());
}

TEST_F(RunnerTest, CancelDuringAMenuRunSaysSoInTheLastLine)
{
    host->callBack = DV::make<CancelingCallBack>(*host);
    // The collection sends its messages to this object while it reads a folder; the first one
    // raises the cancel flag. The reference is released again after the run, while the call-back
    // still exists.
    host->LeftSide()->SetObjRef(host->callBack.get());
    const QString ini = writeIni(listAction(1, path("src"), path("out1.txt")) + listAction(2, path("src"), path("out2.txt")));
    ActionIniRunner runner(*host);
    runner.SetMenuRun(true);
    runner.ProcessINIInfo(ini, false);
    host->LeftSide()->ReleaseObjRef();

    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 4);
    // A cancel counts neither as success in the wording nor as a failure in the code: the line
    // says "Canceled" and the exit code is 0.
    EXPECT_EQ(lines[lines.size() - 2], "Action INI Canceled By User - ExitCode is 0");
    EXPECT_TRUE(lines.contains("Action 1 = Canceled By User"));
    // The cancel ends the whole run, not just the current action: action 2 is neither announced in
    // the log nor does it write its output.
    EXPECT_FALSE(lines.contains("Running Action 2  Type = List"));
    EXPECT_FALSE(QFile::exists(path("out2.txt")));
    EXPECT_EQ(host->exitCode, 0);
    EXPECT_EQ(host->gridLines.mid(0, 4),
              (QStringList{"Run Action INI", "    " + ini, "", "Running Action 1  Type = List"}));
    EXPECT_TRUE(host->failures.isEmpty());
}

TEST_F(RunnerTest, MenuRunShowsTheFailureAndResetsTheExitCode)
{
    const QString ini = writeIni(listAction(1, path("missing"), path("out1.txt")), "ShowLogOnError = 1\r\n");
    ActionIniRunner runner(*host);
    runner.SetMenuRun(true);
    runner.ProcessINIInfo(ini, false);
    // The host ends with 0 although the log records 1, as the last check shows: a failed menu run
    // has already been shown to the user and must not become the exit code of the window.
    EXPECT_EQ(host->exitCode, 0);
    ASSERT_EQ(host->failures.size(), 1);
    EXPECT_EQ(host->failures[0], "Action 1 = Specified Root Path: '" + path("missing") + "' does not exist.");
    // once by the failure and "ShowLogOnError", once more by "ShowLogOnError" alone
    EXPECT_EQ(host->viewed, (QStringList{path("run.log"), path("run.log")}));
    EXPECT_EQ(logLines().at(logLines().size() - 2), "INI Processing failed - ExitCode is 1");
}

TEST_F(RunnerTest, LogFileLayout)
{
    // Element 0 is the log path and not a line of the log. The last element holds a line break of
    // its own and so fills two lines of the file.
    QStringList runLog{path("run.log"), "Loading Action Information from INI", "two\r\nlines"};
    // A fixed time makes the header predictable: 15:45:12 must appear as 3:45:12 PM.
    const QDateTime when(QDate(2002, 10, 14), QTime(15, 45, 12));
    EXPECT_EQ(IniRunLog::WriteIniLog(*host, runLog, path("job.ini"), false, when), path("run.log"));
    EXPECT_EQ(readFile(path("run.log")), "Dorvanel Action INI Process/Error Log File\r\nVersion:2.0.167\r\n"
                                         "10/14/2002 3:45:12 PM\r\n\r\nINI File=" + path("job.ini").toUtf8()
                                             + "\r\n\r\nLoading Action Information from INI\r\ntwo\r\nlines\r\n");
    EXPECT_TRUE(host->viewed.isEmpty());
}

TEST_F(RunnerTest, LogLinesShowBytesThatAreNotUtf8Escaped)
{
    // The single byte E9 is not valid UTF-8 in this place, so the log has to show it as the four
    // characters \xE9 to remain a text file.
    QStringList runLog{path("run.log"), "Permission denied\r\n" + NativeName::decode("/t/caf\xE9.txt")};
    IniRunLog::WriteIniLog(*host, runLog, NativeName::decode("/t/job\xFF.ini"), false);
    // Skips the title, version, date and empty line at indexes 0 to 3, so the comparison starts
    // with the INI path.
    EXPECT_EQ(logLines().mid(4, 4),
              (QStringList{"INI File=/t/job\\xFF.ini", "", "Permission denied", "/t/caf\\xE9.txt"}));
}

TEST_F(RunnerTest, NamesNoTextLineCanHoldAreLeftOutOfTheProductsWithWarningsInTheRunLog)
{
    const QByteArray source = QFile::encodeName(path("odd"));
    DV::Test::writeFile(NativeName::decode(source + "/good.txt"), "g");
    DV::Test::writeFile(NativeName::decode(source + "/caf\xE9.txt"), "one");
    // The escape in this name is a TAB followed by "here.txt", a legal file name on Linux but one
    // that would break a line of TAB-separated text.
    DV::Test::writeFile(NativeName::decode(source + "/tab\there.txt"), "t");
    // All three actions read the same folder, so the differences in the result come from the kind
    // of product: snapshot and list must leave two names out, while the sync can still copy the
    // files.
    const QString ini = writeIni(
        QStringLiteral("[Action1]\r\nActionType = Snap\r\nSourcePath = %1\r\nOutputFileName = %2\r\n\r\n"
                       "[Action2]\r\nActionType = List\r\nSourcePath = %1\r\nOutputFileName = %3\r\nFullPath = 0\r\n\r\n"
                       "[Action3]\r\nActionType = Sync\r\nSourcePath = %1\r\nDestinationPath = %4\r\n"
                       "AddMissingFiles = 1\r\n")
            .arg(path("odd"), path("odd.snp"), path("list.txt"), path("dest")));
    ActionIniRunner runner(*host);
    runner.SetMenuRun(true);
    runner.ProcessINIInfo(ini, true);
    // A name that is left out is a warning; it does not turn the run into a failure.
    EXPECT_EQ(host->exitCode, 0);
    EXPECT_EQ(readFile(path("list.txt")), "good.txt\r\n");
    // Copying works on the real names, so both files arrive in the destination; only their lines
    // in the sync log are left out.
    EXPECT_EQ(DV::Test::readFile(NativeName::decode(QFile::encodeName(path("dest")) + "/caf\xE9.txt")), "one");
    EXPECT_EQ(DV::Test::readFile(NativeName::decode(QFile::encodeName(path("dest")) + "/tab\there.txt")), "t");

    const QString notUtf8 = QStringLiteral("the name is not UTF-8: ");
    const QString tab = QStringLiteral("the name holds a TAB or line break: ");
    const QString listWarnings[] = {"Warning   : Left out of the file list, " + notUtf8 + "caf\\xE9.txt",
                                    "Warning   : Left out of the file list, " + tab + "tab\\x09here.txt"};
    QStringList shown;
    for (const QString &line : logLines()) {
        // The prefix "Action " keeps the completion lines and the final "Action INI" line but
        // drops "Running Action 1", so the list below also fixes the order: the warnings of an
        // action come before its completion line.
        if (line.startsWith("Warning") || line.startsWith("Action "))
            shown << line;
    }
    EXPECT_EQ(shown, (QStringList{"Warning   : Left out of the snapshot, " + notUtf8 + "caf\\xE9.txt",
                                  "Warning   : Left out of the snapshot, " + tab + "tab\\x09here.txt",
                                  "Action 1 Complete", listWarnings[0], listWarnings[1], "Action 2 Complete",
                                  "Warning   : Left out of the log, " + notUtf8 + "Adding    : " + path("dest")
                                      + "/caf\\xE9.txt",
                                  "Warning   : Left out of the log, " + tab + "Adding    : " + path("dest")
                                      + "/tab\\x09here.txt",
                                  "Action 3 Complete", "Action INI Completed Successfully - ExitCode is 0"}));
    EXPECT_TRUE(host->gridLines.contains(listWarnings[0]));
    EXPECT_TRUE(host->gridLines.contains(listWarnings[1]));
}

TEST_F(RunnerTest, NamesDifferingOnlyInCaseShareOneKeyAndEachActionWarnsOfTheFileLeftOut)
{
    // Needs a file system that tells upper from lower case; on another one the second write would
    // replace the first file and there would be no twin to warn about.
    writeFile(path("twins/Makefile"), "upper");
    writeFile(path("twins/makefile"), "lower");
    const QString ini = writeIni(
        QStringLiteral("[Action1]\r\nActionType = Snap\r\nSourcePath = %1\r\nOutputFileName = %2\r\n\r\n"
                       "%3"
                       "[Action3]\r\nActionType = Sync\r\nSourcePath = %1\r\nDestinationPath = %4\r\n"
                       "AddMissingFiles = 1\r\n")
            .arg(path("twins"), path("twins.snp"), listAction(2, path("twins"), path("list.txt")), path("dest")));
    ActionIniRunner runner(*host);
    runner.SetMenuRun(true);
    runner.ProcessINIInfo(ini, true);
    EXPECT_EQ(host->exitCode, 0);

    const QStringList synced = QDir(path("dest")).entryList(QDir::Files);
    ASSERT_EQ(synced.size(), 1);
    // Which twin is kept is not fixed by the test. It takes the survivor from the destination
    // folder, and the list and all three warnings must then agree with that choice.
    const QString leftOut = synced[0] == "Makefile" ? "makefile" : "Makefile";
    EXPECT_EQ(readFile(path("list.txt")), synced[0].toUtf8() + "\r\n");
    QStringList shown;
    for (const QString &line : logLines()) {
        if (line.startsWith("Warning") || line.startsWith("Action "))
            shown << line;
    }
    // Only the place of the product differs between the actions, so %1 is filled in below while
    // the name of the file left out is already part of the text.
    const QString warning = "Warning   : Left out of %1, a name differs from it only in letter case: " + leftOut;
    const QStringList warnings{warning.arg("the snapshot"), warning.arg("the file list"), warning.arg("the sync")};
    EXPECT_EQ(shown, (QStringList{warnings[0], "Action 1 Complete", warnings[1], "Action 2 Complete", warnings[2],
                                  "Action 3 Complete", "Action INI Completed Successfully - ExitCode is 0"}));
    for (const QString &line : warnings)
        EXPECT_TRUE(host->gridLines.contains(line)) << line.toStdString();
}

TEST_F(RunnerTest, UnusableLogPathFallsBackToTheTemporaryFolder)
{
    // The parent folders do not exist, so the log cannot be created at this path.
    const QString bad = path("no/such/folder/run.log");
    QStringList runLog{bad, "line"};
    EXPECT_EQ(IniRunLog::WriteIniLog(*host, runLog, path("job.ini"), true), path("tmp/IniErr.log"));
    const QStringList lines = QString::fromUtf8(readFile(path("tmp/IniErr.log"))).split("\r\n");
    // The final element is the empty one after the last CR LF. The three before it are the added
    // lines: a blank one, 61 asterisks and the path that could not be used.
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QStringList{"", QString(61, '*'), "Specified ErrLog path is invalid " + bad, ""}));
    EXPECT_EQ(host->viewed, QStringList{path("tmp/IniErr.log")});

    // With the temporary folder missing as well, the fallback fails too: the answer is the empty
    // text, and nothing is opened in the viewer even though show is true.
    FakeHost broken(path("no/such/tmp"));
    // A fresh list, because WriteIniLog takes the log by non-const reference and the first one has
    // already been through the fallback.
    QStringList again{bad, "line"};
    EXPECT_EQ(IniRunLog::WriteIniLog(broken, again, path("job.ini"), true), QString());
    EXPECT_TRUE(broken.viewed.isEmpty());
}

// A save that fails (a full disk, or the save layer's fault seam) fails the run and keeps
// the old files; the log names the file.
TEST_F(RunnerTest, AFailedSaveFailsTheRun)
{
    // Shared by the cases below, so each must free the space it used before the next one starts.
    DV::Test::FullDisk disk;
    struct Case {
        const char *name;
        const char *type;
        bool fullDisk;
    };
    for (const Case &c : {Case{"snapshot, write fault", "Snap", false}, Case{"file list, write fault", "List", false},
                          Case{"snapshot, full disk", "Snap", true}, Case{"file list, full disk", "List", true}}) {
        SCOPED_TRACE(c.name);
        if (c.fullDisk && !disk.isMounted())
            continue; // mounting a tmpfs needs root
        // On the full disk: the temporary folder (the list file), the output and the run log.
        const QString folder = c.fullDisk ? disk.path() : path("out");
        FakeHost runHost(c.fullDisk ? folder : path("tmp"));
        // Comparing with a QLatin1String compares the characters; two plain char pointers would be
        // compared by address.
        const QString output = folder + (c.type == QLatin1String("Snap") ? "/day.snp" : "/list.txt");
        const QString log = folder + "/run.log";
        // The file that fails first differs: a list action on the full disk already stops at the
        // temporary list file "fList.tmp", whereas a snapshot stops at its own output, "day.snp".
        const QString failed = QStringLiteral("%1/%2").arg(folder, c.fullDisk && c.type == QLatin1String("List")
                                                                       ? QStringLiteral("fList.tmp")
                                                                       : QFileInfo(output).fileName());
        // The old files must be written before the disk is filled or the fault is switched on,
        // otherwise these preparations would fail themselves.
        writeFile(output, "old output");
        writeFile(log, "old log");
        // The INI file stays outside the full disk, so it can still be written and read and only
        // the saves of the run fail.
        const QString ini = path("job.ini");
        writeFile(ini, QStringLiteral("[Dorvanel]\r\nVersion = 2.0\r\nErrLog = %1\r\n\r\n[Action1]\r\nActionType = %2\r\n"
                                      "SourcePath = %3\r\nOutputFileName = %4\r\n")
                           .arg(log, c.type, path("src"), output)
                           .toUtf8());
        if (c.fullDisk)
            disk.fill();
        else
            qputenv("DV_SAVE_FAULT", "1");
        ActionIniRunner(runHost).ProcessINIInfo(ini, true);
        // Removed at once, because the variable holds for the whole process and would make the
        // saves of later cases and tests fail.
        qunsetenv("DV_SAVE_FAULT");

        EXPECT_EQ(runHost.exitCode, 1);
        EXPECT_EQ(readFile(output), "old output");
        // The run log goes through the same failing save, so its earlier content survives as well.
        EXPECT_EQ(readFile(log), "old log");
        // With the log unwritten, the status text is where the failure can be read; it must name
        // both the action and the file that did not fit.
        if (c.fullDisk) {
            EXPECT_TRUE(runHost.status.startsWith("Action 1 = ")) << runHost.status.toStdString();
            EXPECT_TRUE(runHost.status.contains(failed)) << runHost.status.toStdString();
        }
        // Deletes the filler so that the next case finds room for its own old files.
        QFile::remove(disk.filePath(".filler"));
    }
}

TEST_F(RunnerTest, HandoffKeyHasTheFixedLayoutAndReplacesAnEarlierOne)
{
    const QString snap = path("out.snp");
    writeFile(snap, "x");
    const QString ini = writeIni(QStringLiteral("[Action1]\r\nActionType = Snap\r\nSourcePath = %1\r\nOutputFileName = %2\r\n\r\n"
                                                "[Action2]\r\nActionType = Sync\r\nSourcePath = %1\r\nDestinationPath = %3\r\n")
                                     .arg(path("src"), snap, path("dest")),
                                 "EmailFiles = a@example.org; b@example.org\r\nShowEmailWindow = 0\r\n");
    // The document is only loaded and its actions are never run, so the files on disk at this
    // moment decide what the message reports.
    const auto document = DV::Platform::createObject<DV::IINIActions>(QLatin1String(DV::ProgId_IniActs));
    ASSERT_TRUE(document->LoadIni(ini));
    const auto registry = DV::Platform::createObject<DV::ITarvex>(QLatin1String(DV::ProgId_Tarvex));
    const QString key = IniEmailHandoff::HandoffKey;
    // Remains of an earlier message with numbers higher than the new one uses; they disappear only
    // if the whole key is replaced, not merely written over.
    registry->WriteValue(DV::HiveCurrentUser, key + "\\MsgBody", "MsgLine99", "old");
    registry->WriteValue(DV::HiveCurrentUser, key + "\\Attach", "Attach9", "old");

    const IniEmailHandoff::Message message = IniEmailHandoff::BuildMessage(*document, path("run.log"));
    // A fixed date in place of the default of today; 4 March 2026 must give 03/04/2026, month
    // first.
    IniEmailHandoff::WriteHandoffKey(*registry, *document, message, QDate(2026, 3, 4));

    auto read = [&](const QString &sub, const QString &name) {
        return registry->ReadValue(DV::HiveCurrentUser, key + sub, name, "<none>").toString();
    };
    EXPECT_EQ(read("\\To", "EmailTo1"), "a@example.org; b@example.org");
    EXPECT_EQ(read("", "Subject"), "Attached Info from Dorvanel - 03/04/2026");
    EXPECT_EQ(read("", "ShowEmailWindow"), "0");
    // The snapshot exists and is listed plainly, while the sync never ran, so its SyncLog.txt is
    // marked as missing. The last three lines are those BuildMessage adds.
    const QStringList expected{"Requested files", "", "Action 1 - Snap", "    " + snap, "", "Action 2 - Sync",
                               "    " + path("dest") + "/SyncLog.txt (missing)", "", "Action INI Processing Log",
                               "    " + path("run.log")};
    QStringList body;
    for (int i = 1; i <= expected.size() + 1; ++i)
        body << read("\\MsgBody", QStringLiteral("MsgLine%1").arg(i));
    EXPECT_EQ(body, expected + QStringList{"<none>"});
    EXPECT_EQ(read("\\MsgBody", "MsgLine99"), "<none>");
    EXPECT_EQ(read("\\Attach", "Attach1"), snap);
    EXPECT_EQ(read("\\Attach", "Attach2"), "<none>"); // the log file does not exist
    EXPECT_EQ(read("\\Attach", "Attach9"), "<none>");
    EXPECT_EQ(IniEmailHandoff::HelperArgument(), "HKCU|SOFTWARE\\TmpPostvane");

    // A log path that is not UTF-8 is shown escaped and left unattached.
    const QByteArray oddLog = QFile::encodeName(path("run")) + "\xE9.log";
    // The file really exists here, so only its name, and not its absence, can be the reason for
    // leaving it unattached.
    DV::Test::writeFile(NativeName::decode(oddLog), "log");
    const IniEmailHandoff::Message odd = IniEmailHandoff::BuildMessage(*document, NativeName::decode(oddLog));
    EXPECT_EQ(odd.lines.last(), "    " + path("run") + "\\xE9.log");
    EXPECT_EQ(odd.attachments, QStringList{snap});
}

struct ConversionCase {
    const char *text;
    int expected; // -1: refused
};

// GoogleTest finds this function by its name and parameter type and uses it to show the text of a
// failing case instead of the raw bytes of the struct.
void PrintTo(const ConversionCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class ConversionTest : public testing::TestWithParam<ConversionCase> { };

TEST_P(ConversionTest, BooleanTextRules)
{
    const ConversionCase &c = GetParam();
    // A negative expectation means that the text must raise a DV::Error; otherwise 1 stands for
    // true and 0 for false.
    if (c.expected < 0)
        EXPECT_THROW(ActionIniRunner::ToBool(c.text), DV::Error);
    else
        EXPECT_EQ(ActionIniRunner::ToBool(c.text), c.expected == 1);
}

// "false" in lower case shows that the words are accepted in any such spelling as well as "True",
// "-1" that a number need only differ from zero, and "yes" that other words are refused.
INSTANTIATE_TEST_SUITE_P(Texts, ConversionTest,
                         testing::Values(ConversionCase{"1", 1}, ConversionCase{"0", 0}, ConversionCase{"True", 1},
                                         ConversionCase{"false", 0}, ConversionCase{"-1", 1},
                                         ConversionCase{"yes", -1}, ConversionCase{"", -1}));

} // namespace
