/*
 * Runs whole synchronisations between real folders below a temporary directory and compares log
 * lines, callback messages, errors and the files left behind. A shared fixture writes source files
 * with fixed times, scans them into records, configures a job and hands it the records; the
 * table-driven fixtures derive from it, so a table row starts from a fresh directory. Some cases
 * bring about their conditions with the operating system itself: a racing thread, forked
 * processes, the kernel's permission events or a small mounted file system. A case that needs root
 * for this is skipped without it.
 */
#include "CoreHelpers.h"
#include "DVComponents.h"
#include "DVObject.h"
#include "FullDisk.h"
#include "IFileInfos.h"
#include "ISyncInfo.h"
#include "ISyncWarnings.h"
#include "ITarvex.h"
#include "NativeName.h"
#include "IsolatedFolders.h"
#include "LocalTimeZone.h"
#include "QtPrinters.h"
#include "TempFolders.h"
#include "TestFiles.h"
#include "TestObjects.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every test runs with its own configuration and temporary folders.
const DV::Test::IsolatedFolders isolated;

// A fixed moment in seconds since the epoch, the default modification time of the files written
// here. Tests state the age of a target relative to it, T - 60 for an older one or T + 100 for a
// newer one, so that no outcome depends on the clock.
constexpr int64_t T = 1'600'000'000;

using DV::Test::readFile;

void writeFile(const QString &path, const QByteArray &content, int64_t mtime = T)
{
    DV::Test::writeFile(path, content, mtime);
}

// Follows symbolic links, as it calls stat and not lstat: the mode and time are those of the file
// pointed to. The struct starts zeroed, so a path that cannot be read does not yield leftover
// stack bytes.
struct stat statOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Records every message; answers cancel at the given message number (1-based) of a kind.
class RecordingCallBack : public DV::Object<DV::ICallBack> {
public:
    RecordingCallBack(int cancelKind, int cancelAt) : m_cancelKind(cancelKind), m_cancelAt(cancelAt) { }
    QVariant SendMsg(int32_t kind, const QVariant &data) override
    {
        messages.append(qMakePair(kind, data.toString()));
        // The count moves for messages of the chosen kind alone, since the left side of the
        // condition is tested first. With MsgProgress and 4, three progress messages pass and the
        // fourth cancels, whatever log messages came between. As the count is raised before it is
        // compared, a cancelAt of 0 never matches and the object just records.
        if (kind == m_cancelKind && ++m_count == m_cancelAt)
            m_cancelled = true;
        // Once set, the answer stays true, so a message sent after the cancel does not take it
        // back.
        return m_cancelled;
    }
    QList<QPair<int, QString>> messages;

private:
    int m_cancelKind;
    int m_cancelAt;
    int m_count = 0;
    bool m_cancelled = false;
};

// The defaults add everything without a backup, which is what sync({}) runs. The order of the
// fields matters, because the tests fill them by position: {true, false, false, true} allows new
// folders, adds no files, replaces on a difference in time or size and backs up first.
struct Options {
    bool addFolders = true;
    bool addFiles = true;
    // True narrows the replacing instead of widening it: a target at T + 100 then stays, and so
    // does one at T - 3, while one at T - 5 is replaced. With false, a target one second older is
    // already replaced.
    bool overrideNewer = false;
    bool backup = false;
};

// Source and target are src and dst below a temporary directory of the test's own; neither exists
// until something is put there. m_job holds the job last started, so that a test can still ask it
// for its log, warnings or roots after the run.
class SyncTest : public ::testing::Test {
public:
    QString src(const QString &relative = {}) const { return m_dir.path() + QStringLiteral("/src") + tail(relative); }
    QString dst(const QString &relative = {}) const { return m_dir.path() + QStringLiteral("/dst") + tail(relative); }
    // An empty relative path adds no slash, so dst() names the folder exactly as BackupRoot,
    // TargetRoot and the log lines are compared with it.
    static QString tail(const QString &relative) { return relative.isEmpty() ? QString() : QLatin1Char('/') + relative; }
    void put(const char *relative, const QByteArray &content, int64_t mtime)
    {
        writeFile(dst(QString::fromUtf8(relative)), content, mtime);
    }

    // src: a.txt ("new"), sub/b.txt ("b")
    void makeSource()
    {
        writeFile(src(QStringLiteral("a.txt")), "new");
        writeFile(src(QStringLiteral("sub/b.txt")), "b");
    }

    // Takes a folder or the path of a snapshot file. The settings go in before GetInfo, which does
    // the reading. The records describe the files as they are at this moment, and several tests
    // rely on that: they scan first, then delete or rewrite a source file, and then run the job.
    DV::Ptr<DV::IFileInfos> scan(const QString &root)
    {
        auto infos = DV::Test::create<DV::IFileInfos>(DV::ProgId_FInfos);
        infos->SetIncludeSub(true);
        infos->SetFileAttribs(QStringLiteral("ARHS"));
        infos->GetInfo(root);
        return infos;
    }

    // Only configures the job and leaves m_job alone. A test that wants a callback sets it between
    // this call and Sync, and forked children use it to get a job of their own.
    static DV::Ptr<DV::ISyncInfo> newJob(const Options &options, const QString &target)
    {
        auto job = DV::Test::create<DV::ISyncInfo>(DV::ProgId_SyncFInfo);
        job->SetAddFolders(options.addFolders);
        job->SetAddFiles(options.addFiles);
        job->SetOverrideNewer(options.overrideNewer);
        job->SetBackup(options.backup);
        job->SetTargetRoot(target);
        return job;
    }

    // Runs a synchronisation of the source folder onto dst; answers the log lines.
    QStringList sync(const Options &options, DV::IFileInfos *source = nullptr)
    {
        // Records handed in are used as they stand, with whatever the test has changed in them or
        // in the files since the scan; without any, the source folder is scanned afresh.
        DV::Ptr<DV::IFileInfos> scanned = source ? DV::Ptr<DV::IFileInfos>(source) : scan(src());
        m_job = newJob(options, dst());
        // The answer is dropped here, so a test that is about the answer calls Sync itself. An
        // error passes through to the caller, with m_job already set.
        m_job->Sync(scanned.get());
        return m_job->LogInfo().toStringList();
    }

    void TearDown() override { DV::Test::removeTree(m_dir.path()); }

    QTemporaryDir m_dir;
    DV::Ptr<DV::ISyncInfo> m_job;
};

// One state of the target and one set of options, with the log and the a.txt they lead to. A row
// without a prepare function starts with no target folder at all.
struct ScenarioCase {
    const char *label;
    Options options;
    std::function<void(SyncTest &)> prepare; // target files before the run
    QStringList log;                         // "%D" stands for the target folder
    QString aContent;                        // dst/a.txt afterwards; empty: absent
};

// GoogleTest finds this overload through the argument's namespace and prints the label, where it
// would otherwise print the bytes of the struct.
void PrintTo(const ScenarioCase &c, std::ostream *os)
{
    *os << c.label;
}

class SyncScenarioTest : public SyncTest, public ::testing::WithParamInterface<ScenarioCase> { };

TEST_P(SyncScenarioTest, LogsEachDecisionAndLeavesTheExpectedFiles)
{
    const ScenarioCase &c = GetParam();
    makeSource();
    if (c.prepare)
        c.prepare(*this);
    // The rows are built before a test has its temporary folder, so they cannot name it.
    // "%D/a.txt" gets the real path of dst here, just before the comparison.
    QStringList expected;
    for (const QString &line : c.log)
        expected << QString(line).replace(QStringLiteral("%D"), dst());
    EXPECT_EQ(sync(c.options), expected);
    EXPECT_EQ(QString::fromUtf8(readFile(dst(QStringLiteral("a.txt")))), c.aContent);
    // sync drops the answer of the first run, so a second run with fresh records over its result
    // checks it.
    EXPECT_TRUE(m_job->Sync(scan(src()).get())) << "a run that was not cancelled answers true";
}

// A record that is neither in the target nor allowed to be added leaves no line, which is why rows
// without addFiles expect nothing about sub/b.txt when only a.txt was put there. The rows five and
// three seconds apart lie on either side of the 4 s tolerance that applies when only older files
// are replaced.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, SyncScenarioTest,
    ::testing::Values(
        ScenarioCase{"addEverything", {}, {},
                     {QStringLiteral("Adding    : %D/a.txt"), QStringLiteral("Adding    : %D/sub/b.txt")}, QStringLiteral("new")},
        ScenarioCase{"addFilesWithoutFolders", {false, true, false, false}, {},
                     {QStringLiteral("Adding    : %D/a.txt")}, QStringLiteral("new")},
        ScenarioCase{"addNothing", {true, false, false, false}, {}, {}, QString()},
        ScenarioCase{"current",
                     {},
                     [](SyncTest &t) {
                         // Both size and time match the source, which is what makes a file
                         // current. The rows that follow break one of them at a time: "old" has
                         // the three bytes of "new" but is a second older, and "older" has the
                         // same time but five bytes.
                         t.put("a.txt", "new", T);
                         t.put("sub/b.txt", "b", T);
                     },
                     {QStringLiteral("Current   : a.txt is up to date."), QStringLiteral("Current   : ../sub/b.txt is up to date.")},
                     QStringLiteral("new")},
        ScenarioCase{"replaceOneSecondApart", {true, false, false, false},
                     [](SyncTest &t) { t.put("a.txt", "old", T - 1); },
                     {QStringLiteral("Replacing : %D/a.txt")}, QStringLiteral("new")},
        ScenarioCase{"replaceOtherSize", {true, false, false, false},
                     [](SyncTest &t) { t.put("a.txt", "older", T); },
                     {QStringLiteral("Replacing : %D/a.txt")}, QStringLiteral("new")},
        ScenarioCase{"newerOnlyFiveSeconds", {true, false, true, false},
                     [](SyncTest &t) { t.put("a.txt", "old", T - 5); },
                     {QStringLiteral("Replacing : %D/a.txt")}, QStringLiteral("new")},
        ScenarioCase{"newerOnlyThreeSeconds", {true, false, true, false},
                     [](SyncTest &t) { t.put("a.txt", "old", T - 3); },
                     {QStringLiteral("Current   : a.txt is up to date.")}, QStringLiteral("old")},
        ScenarioCase{"newerOnlyTargetNewer", {true, false, true, false},
                     [](SyncTest &t) { t.put("a.txt", "old", T + 100); },
                     {QStringLiteral("Current   : a.txt is up to date.")}, QStringLiteral("old")},
        ScenarioCase{"backupBeforeReplacing", {true, false, false, true},
                     [](SyncTest &t) { t.put("a.txt", "old", T - 60); },
                     {QStringLiteral("Backing Up: %D/DVBackup/a.txt"), QStringLiteral("Replacing : %D/a.txt")},
                     QStringLiteral("new")},
        ScenarioCase{"backupNumbering", {true, false, false, true},
                     [](SyncTest &t) {
                         // Two folders hold the first two names, so the backup has to go to
                         // DVBackup2. Since a.txt is not in the target and files are not added,
                         // sub/b.txt is the one record with lines, and a.txt is absent afterwards.
                         QDir().mkpath(t.dst(QStringLiteral("DVBackup")));
                         QDir().mkpath(t.dst(QStringLiteral("DVBackup1")));
                         t.put("sub/b.txt", "old", T - 60);
                     },
                     {QStringLiteral("Backing Up: %D/DVBackup2/sub/b.txt"), QStringLiteral("Replacing : %D/sub/b.txt")},
                     QString()},
        ScenarioCase{"backupNamesTakenByADanglingLinkAndAFile", {true, false, false, true},
                     [](SyncTest &t) {
                         QDir().mkpath(t.dst());
                         // The link points to nothing, so a check that follows links would take
                         // the name DVBackup for free although the entry exists. The plain file
                         // below takes DVBackup1, which leaves DVBackup2 as the first name a
                         // folder can have.
                         QFile::link(t.dst(QStringLiteral("gone")), t.dst(QStringLiteral("DVBackup")));
                         t.put("DVBackup1", "a file", T);
                         t.put("sub/b.txt", "old", T - 60);
                     },
                     {QStringLiteral("Backing Up: %D/DVBackup2/sub/b.txt"), QStringLiteral("Replacing : %D/sub/b.txt")},
                     QString()}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(SyncTest, CopiesKeepContentModeAndModificationTimeAndLeaveNoTemporaryFile)
{
    makeSource();
    // Mode 0440 is not one that newly created files usually get, so the target shows it only when
    // the mode is carried over from the source.
    QFile::setPermissions(src(QStringLiteral("a.txt")), QFile::ReadOwner | QFile::ReadGroup);
    sync({});
    EXPECT_EQ(readFile(dst(QStringLiteral("sub/b.txt"))), "b");
    EXPECT_EQ(statOf(dst(QStringLiteral("sub/b.txt"))).st_mtime, T);
    EXPECT_EQ(statOf(dst(QStringLiteral("a.txt"))).st_mode & 07777, 0440u);
    // Hidden files are listed too, because a leftover temporary whose name starts with a dot would
    // otherwise go unnoticed. The folder sub does not appear, as only files are asked for.
    EXPECT_EQ(QDir(dst()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("a.txt")));
    // The second run ties the copied time to the comparison: had the copies been stamped with the
    // time of copying, both files would be replaced again here.
    EXPECT_EQ(sync({}), QStringList({QStringLiteral("Current   : a.txt is up to date."),
                                     QStringLiteral("Current   : ../sub/b.txt is up to date.")}));
}

TEST_F(SyncTest, ReadOnlyTargetIsReplaced)
{
    makeSource();
    writeFile(dst(QStringLiteral("a.txt")), "old", T - 10);
    QFile::setPermissions(dst(QStringLiteral("a.txt")), QFile::ReadOwner);
    EXPECT_EQ(sync({true, false, false, false}), QStringList(QStringLiteral("Replacing : ") + dst(QStringLiteral("a.txt"))));
    EXPECT_EQ(readFile(dst(QStringLiteral("a.txt"))), "new");
    // The new file has the mode of the source and not the 0400 of the file it replaced.
    EXPECT_EQ(statOf(dst(QStringLiteral("a.txt"))).st_mode & 07777, statOf(src(QStringLiteral("a.txt"))).st_mode & 07777);
}

// The target holds a.txt -> ../outside/precious.txt (read-only); a Sync with Backup replaces
// the link by the copy, neither backs up nor changes what it points to.
TEST_F(SyncTest, LinkWhereAFileGoesIsReplacedWithoutTouchingWhatItPointsTo)
{
    makeSource();
    const QString precious = m_dir.path() + QStringLiteral("/outside/precious.txt");
    writeFile(precious, "precious", T - 60);
    // With mode 0400 and a time of its own, the outside file shows a change of mode as well as one
    // of content, should anything act on it through the link.
    QFile::setPermissions(precious, QFile::ReadOwner);
    QDir().mkpath(dst());
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside/precious.txt"), dst(QStringLiteral("a.txt"))));
    const QStringList log = sync({true, true, false, true});
    // The log also holds the line for sub/b.txt, so it is searched for this line and not compared
    // as a whole.
    EXPECT_TRUE(log.contains(QStringLiteral("Replacing : ") + dst(QStringLiteral("a.txt")))) << log.join(u'|').toStdString();
    // Reading a.txt gives "new" even if the copy had been written through the link, so the link
    // itself has to be seen to be gone.
    EXPECT_FALSE(QFileInfo(dst(QStringLiteral("a.txt"))).isSymLink());
    EXPECT_EQ(readFile(dst(QStringLiteral("a.txt"))), "new");
    EXPECT_EQ(readFile(precious), "precious");
    EXPECT_EQ(statOf(precious).st_mode & 07777, 0400u);
    EXPECT_FALSE(QFileInfo::exists(dst(QStringLiteral("DVBackup/a.txt"))));
}

// A link where a folder goes, right below the target or below a folder already synchronised:
// nothing is written there, and the error names the link.
TEST_F(SyncTest, LinkWhereAFolderGoesIsAnErrorNamingIt)
{
    makeSource();
    writeFile(src(QStringLiteral("sub/deeper/c.txt")), "c");
    const QString outside = m_dir.path() + QStringLiteral("/outside");
    for (const char *linked : {"sub", "sub/deeper"}) {
        // The target is built anew for each of the two links, while the outside folder is kept and
        // must stay empty throughout. sub is made as a real folder in both passes, since
        // "sub/deeper" needs it as its parent.
        QDir(dst()).removeRecursively();
        QDir().mkpath(outside);
        QDir().mkpath(dst(QStringLiteral("sub")));
        const QString link = dst(QString::fromUtf8(linked));
        // For "sub" this removes the folder just made, so that the link can take its name. For
        // "sub/deeper" nothing stands there yet and the call has nothing to do.
        QDir(link).removeRecursively();
        ASSERT_TRUE(QFile::link(outside, link));
        try {
            sync({true, true, false, true});
            ADD_FAILURE() << "no error: " << linked;
        } catch (const DV::Error &error) {
            EXPECT_EQ(error.number(), DV::ErrBase);
            EXPECT_EQ(error.source(), QStringLiteral("ProcessSync"));
            EXPECT_EQ(error.description(), QStringLiteral("The target folder '%1' is a symbolic link.").arg(link));
        }
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
            << linked;
        // The record of a.txt comes before those below sub, so its copy is complete by the time
        // the error ends the run.
        EXPECT_EQ(readFile(dst(QStringLiteral("a.txt"))), "new");
    }
    // After the loop the target is that of the second pass, where sub is a real folder and only
    // sub/deeper is a link, so sub/b.txt was due before the error.
    EXPECT_EQ(readFile(dst(QStringLiteral("sub/b.txt"))), "b") << "written before the linked folder";
}

// While a sync of many folders runs, a thread renames each target folder away once it is
// made and puts a link to an outside folder in its place: the sync may fail on a folder gone
// or a link, but writes nothing outside the target.
TEST_F(SyncTest, FolderSwappedForALinkDuringTheSyncIsNeverWrittenThrough)
{
    // 200 folders of 30 files make 6000 copies, which gives the other thread many moments between
    // the making of a folder and the last write into it.
    constexpr int Folders = 200;
    constexpr int FilesEach = 30;
    for (int folder = 0; folder < Folders; ++folder) {
        for (int file = 0; file < FilesEach; ++file)
            writeFile(src(QStringLiteral("d%1/f%2.txt").arg(folder).arg(file)), "content");
    }
    const QString outside = m_dir.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QDir().mkpath(dst());
    std::atomic<bool> done{false};
    std::atomic<int> swapped{0};
    std::thread swapper([&] {
        std::vector<bool> seen(Folders);
        // Ends when all folders are swapped or the sync is over, whichever comes first; after a
        // sync that failed early, some folders never appear.
        while (!done && swapped < Folders) {
            for (int folder = 0; folder < Folders; ++folder) {
                const QByteArray name = QFile::encodeName(dst(QStringLiteral("d%1").arg(folder)));
                struct stat info {};
                // lstat does not follow links, so a link already put in place is not mistaken for
                // a folder. Missing names are passed over and looked at again in the next round.
                if (seen[folder] || ::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
                    continue;
                // Marked before the attempt, so a folder is tried once even if the swap fails.
                // Between the rename and the symlink the name is free for a moment; if the sync
                // makes the folder again just then, the symlink fails and the swap is not counted.
                seen[folder] = true;
                if (::rename(name.constData(), (name + ".moved").constData()) == 0
                    && ::symlink(QFile::encodeName(outside).constData(), name.constData()) == 0)
                    ++swapped;
            }
        }
    });
    // Scanned with the thread already running, so that it is looking for folders when the sync
    // makes its first one. The thread touches names below dst only, so the scan of src is not
    // disturbed.
    DV::Ptr<DV::IFileInfos> scanned = scan(src());
    try {
        sync({}, scanned.get());
    } catch (const DV::Error &) {
    }
    // Reached after a finished sync as well as after a failed one. The thread uses locals of this
    // test by reference, so it has to be stopped and joined before they go.
    done = true;
    swapper.join();
    // If no folder had been swapped in time, the empty outside folder below would prove nothing.
    EXPECT_GT(swapped.load(), 0);
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Temporaries that a killed run left are removed from the folders a sync visits; one that a
// running copy holds stays, and so does every file of the user's, whatever its name.
TEST_F(SyncTest, OnlyAbandonedTemporariesOfTheSystemAreRemoved)
{
    makeSource();
    // These names look like those of temporaries, or nearly so, but belong to ordinary files. A
    // clean-up that went by the name alone would delete them.
    const QStringList users = {QStringLiteral(".a.txt.0123abcd.tmp"), QStringLiteral("sub/.budget.ods.0badcafe.tmp"),
                               QStringLiteral("sub/.b.txt.tmp"), QStringLiteral("a.txt.0123abcd.tmp")};
    for (const QString &name : users)
        writeFile(dst(name), "the user's");
    // The third temporary lies beside gone.txt, which no record names: the clean-up covers the
    // whole listing of a visited folder and not just the names being copied. TargetFolderReader
    // hands the temporaries it lists to TemporaryFiles::removeAbandoned.
    const QStringList stale = {DV::Test::makeTemporaryBeside(dst(QStringLiteral("a.txt"))),
                               DV::Test::makeTemporaryBeside(dst(QStringLiteral("sub/b.txt"))),
                               DV::Test::makeTemporaryBeside(dst(QStringLiteral("gone.txt")))};
    // The helper gives back an open descriptor that keeps this temporary in use, as a running copy
    // would. It must stay open until the checks are done; closed before the sync, the file would
    // count as abandoned like the others.
    int running = -1;
    const QString held = DV::Test::makeTemporaryBeside(dst(QStringLiteral("a.txt")), &running);
    sync({});
    for (const QString &path : stale)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(held));
    for (const QString &name : users)
        EXPECT_EQ(readFile(dst(name)), "the user's") << name.toStdString();
    ::close(running);
}

TEST_F(SyncTest, BackupWithNothingReplacedLeavesNoBackupFolder)
{
    makeSource();
    sync({true, true, false, true});
    EXPECT_FALSE(QFileInfo::exists(dst(QStringLiteral("DVBackup"))));
    // BackupRoot still answers the name that the run had chosen, although no such folder is left.
    EXPECT_EQ(m_job->BackupRoot(), dst(QStringLiteral("DVBackup")));
}

TEST_F(SyncTest, BackupCopyHoldsTheReplacedContent)
{
    makeSource();
    writeFile(dst(QStringLiteral("sub/b.txt")), "old b", T - 60);
    sync({true, false, false, true});
    EXPECT_EQ(readFile(dst(QStringLiteral("DVBackup/sub/b.txt"))), "old b");
    // The backup keeps the time of the file it saves, T - 60, and not that of the replacement or
    // of the run.
    EXPECT_EQ(statOf(dst(QStringLiteral("DVBackup/sub/b.txt"))).st_mtime, T - 60);
    EXPECT_EQ(readFile(dst(QStringLiteral("sub/b.txt"))), "b");
}

TEST_F(SyncTest, NamesThatAreNotUtf8AreCopiedAndBackedUpUnderTheirOwnBytes)
{
    using DV::Platform::NativeName;
    // A conversion that turns bad bytes into U+FFFD would merge these names: caf\xE9 with caf\xE8,
    // and \xFF\xFE with the fourth name, which really consists of two U+FFFD and is valid UTF-8.
    // The last literal is split because the b, a and d of "bad" are hex digits and would be read
    // as part of the escape \xFF.
    const std::vector<std::pair<QByteArray, QByteArray>> files{
        {"caf\xE9.txt", "one"}, {"caf\xE8.txt", "two"}, {"\xFF\xFE.txt", "bytes"},
        {"\xEF\xBF\xBD\xEF\xBF\xBD.txt", "replacement characters"}, {"dir\xFF" "bad/in.txt", "inside"}};
    for (const auto &[name, content] : files)
        writeFile(src(NativeName::decode(name)), content);
    writeFile(dst(NativeName::decode("caf\xE9.txt")), "old one", T - 60);
    writeFile(dst(NativeName::decode("\xEF\xBF\xBD\xEF\xBF\xBD.txt")), "old replacement", T - 60);
    QStringList log = sync({true, true, false, true});
    // Sorted before comparing, so the order in which the scan lists such names plays no part.
    log.sort();
    const QString warning = QStringLiteral("Warning   : Left out of the log, the name is not UTF-8: ");
    // Only lines with a path that is not UTF-8 turn into warnings, with the bad bytes spelled out
    // as in \xE9. The name made of real U+FFFD characters stays an ordinary line, which keeps it
    // apart from the bytes \xFF\xFE.
    EXPECT_EQ(log, QStringList({QStringLiteral("Backing Up: ") + dst(QStringLiteral(u"DVBackup/\uFFFD\uFFFD.txt")),
                                QStringLiteral("Replacing : ") + dst(QStringLiteral(u"\uFFFD\uFFFD.txt")),
                                warning + QStringLiteral("Adding    : ") + dst(QStringLiteral("\\xFF\\xFE.txt")),
                                warning + QStringLiteral("Adding    : ") + dst(QStringLiteral("caf\\xE8.txt")),
                                warning + QStringLiteral("Adding    : ") + dst(QStringLiteral("dir\\xFFbad/in.txt")),
                                warning + QStringLiteral("Backing Up: ") + dst(QStringLiteral("DVBackup/caf\\xE9.txt")),
                                warning + QStringLiteral("Replacing : ") + dst(QStringLiteral("caf\\xE9.txt"))}));
    for (const auto &[name, content] : files)
        EXPECT_EQ(readFile(dst(NativeName::decode(name))), content) << name.toStdString();
    EXPECT_EQ(readFile(dst(QStringLiteral("DVBackup/") + NativeName::decode("caf\xE9.txt"))), "old one");
    EXPECT_EQ(readFile(dst(QStringLiteral("DVBackup/") + NativeName::decode("\xEF\xBF\xBD\xEF\xBF\xBD.txt"))),
              "old replacement");
    // Five copied files and two backups make seven. Two names merged on the way would leave fewer,
    // and a name altered on the way would show up in the reads above.
    EXPECT_EQ(scan(dst())->Count(), int64_t(files.size() + 2));
}

// The second run finds every file current: the log's lines are built when asked for, and the
// warnings alone, as a caller that reads no other line asks for them, are the same lines.
TEST_F(SyncTest, CurrentLinesAndWarningsAreTheLinesOfTheLog)
{
    using DV::Platform::NativeName;
    // One name that is not UTF-8, one with a TAB and one plain name: the first two cannot stand in
    // a log line, each for a reason of its own, and the third can.
    writeFile(src(NativeName::decode("caf\xE9.txt")), "one");
    writeFile(src(QStringLiteral("tab\there.txt")), "tab");
    writeFile(src(QStringLiteral("sub/plain.txt")), "plain");
    sync({});
    QStringList log = sync({});
    log.sort();
    const QString warning = QStringLiteral("Warning   : Left out of the log, ");
    EXPECT_EQ(log, QStringList({QStringLiteral("Current   : ../sub/plain.txt is up to date."),
                                warning + QStringLiteral("the name holds a TAB or line break: Current   : tab\\x09here.txt is up to date."),
                                warning + QStringLiteral("the name is not UTF-8: Current   : caf\\xE9.txt is up to date.")}));
    QStringList warnings;
    // The expected warnings are picked from the full log in its own order and without sorting,
    // since Warnings() has to give that same part in the same order.
    for (const QString &line : m_job->LogInfo().toStringList()) {
        if (NativeName::isWarning(line))
            warnings << line;
    }
    EXPECT_EQ(warnings.size(), 2);
    // The job is asked for its second interface here. For current files SyncLog::warnings goes by
    // the stored fits flag and not by the text, so this fails if the flag and the finished lines
    // ever disagree.
    EXPECT_EQ(DV::Ptr<DV::ISyncWarnings>::query(m_job)->Warnings(), warnings);
}

TEST_F(SyncTest, AllHundredBackupFoldersTakenFails)
{
    makeSource();
    QDir().mkpath(dst(QStringLiteral("DVBackup")));
    // DVBackup and DVBackup1 to DVBackup99 are the hundred names; with all of them taken, the run
    // gives up instead of reusing one.
    for (int i = 1; i <= 99; ++i)
        QDir().mkpath(dst(QStringLiteral("DVBackup%1").arg(i)));
    try {
        sync({true, true, false, true});
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_EQ(error.source(), QStringLiteral("Sync"));
        EXPECT_EQ(error.description(),
                  QStringLiteral("Unable to Create Backup Folder.\r\nCheck subfolder syntax or user permission."));
    }
}

// Two processes start a sync with Backup into one target at the same moment, each from a
// source of its own, so that each replaces what it finds: each takes a backup folder of its
// own, and neither fails.
TEST_F(SyncTest, SyncsWithBackupStartedTogetherTakeBackupFoldersOfTheirOwn)
{
    // The comma operator writes a source file just before it is scanned, so both scans are done
    // before any child exists. The contents differ in length, 3 and 6 bytes, because both files
    // carry the time T: with equal sizes, the later process would find the other's file current,
    // replace nothing and keep no backup folder.
    const DV::Ptr<DV::IFileInfos> sources[] = {
        (writeFile(src(QStringLiteral("one/a.txt")), "one"), scan(src(QStringLiteral("one")))),
        (writeFile(src(QStringLiteral("two/a.txt")), "second"), scan(src(QStringLiteral("two"))))};
    int failed = 0;
    // Whether the two runs really overlap is a matter of timing, so the start is repeated a
    // hundred times, with a fresh target for each pair.
    for (int pair = 0; pair < 100; ++pair) {
        QDir(dst()).removeRecursively();
        put("a.txt", "old", T - 60);
        // A starting gate: nothing is ever written to the pipe. Both children block on reading it,
        // and when the parent closes its write end they get the end of file at about the same
        // moment.
        int barrier[2];
        ASSERT_EQ(::pipe(barrier), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = ::fork();
            // A child first closes the write end it inherited, because the read reports the end of
            // file only once no writer is left, itself included.
            if (children[i] == 0) {
                ::close(barrier[1]);
                char byte;
                (void)!::read(barrier[0], &byte, 1); // returns once the parent closes its end
                // An error leaves done false and gives exit status 1. The child leaves through
                // _exit, so it runs neither the teardown nor the destructors, which would delete
                // the temporary folder under its sibling and the parent.
                bool done = false;
                try {
                    done = newJob({true, true, false, true}, dst())->Sync(sources[i].get());
                } catch (const DV::Error &) {
                }
                ::_exit(done ? 0 : 1);
            }
        }
        ::close(barrier[0]);
        ::close(barrier[1]);
        bool fault = false;
        for (const pid_t child : children) {
            int status = 0;
            // The right side of |= is evaluated even when fault is already true, so both children
            // are waited for and none is left over for the next pair.
            fault |= ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        }
        // A shared backup folder would leave DVBackup alone, and a name skipped without need would
        // leave a higher number.
        fault |= QDir(dst()).entryList({QStringLiteral("DVBackup*")}, QDir::Dirs)
            != QStringList({QStringLiteral("DVBackup"), QStringLiteral("DVBackup1")});
        failed += fault;
    }
    EXPECT_EQ(failed, 0) << "of 100 pairs";
}

// Rewrites a file each time a reader is about to read it (before the first read only, or
// before every read), through the kernel's permission events: a real race, made certain.
class RewriteOnRead {
public:
    RewriteOnRead(const QString &path, bool everyRead, std::function<QByteArray(int change)> content)
        : m_path(path), m_everyRead(everyRead), m_content(std::move(content))
    {
        m_events = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
        // Without the needed privilege one of these calls fails. The constructor then returns
        // without starting the thread, isWatching() answers false and the test is skipped.
        if (m_events < 0
            || ::fanotify_mark(m_events, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, QFile::encodeName(path).constData()) != 0)
            return;
        m_thread = std::thread([this] { answer(); });
    }
    // The thread polls and reads the descriptor, so it is joined before the descriptor is closed.
    // It looks at m_done again after at most one 20 ms wait when no event comes.
    ~RewriteOnRead()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_events >= 0)
            ::close(m_events);
    }
    bool isWatching() const { return m_thread.joinable(); }
    int changes() const { return m_changes; }

private:
    void answer()
    {
        while (!m_done) {
            pollfd ready{m_events, POLLIN, 0};
            // The short timeout is there for m_done: a wait without end would keep the
            // destructor's join from returning once nobody reads the file any more.
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t got = ::read(m_events, buffer, sizeof buffer);
            auto *event = reinterpret_cast<const fanotify_event_metadata *>(buffer);
            // One read can deliver several events. A failed read gives -1, which FAN_EVENT_OK
            // rejects as too short, so the loop is then not entered.
            for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                // The reader is still held by the kernel at this point, so it is certain to get
                // bytes written after it had opened the file. The count is raised first, so
                // content is called with 1 for the first change.
                if (m_everyRead || m_changes == 0)
                    DV::Test::writeFile(m_path, m_content(++m_changes));
                // An event left unanswered would hold its reader for good. The descriptor in the
                // event identifies it in the answer and belongs to this process, so it is closed
                // only after the answer is written.
                const fanotify_response allow{event->fd, FAN_ALLOW};
                (void)!::write(m_events, &allow, sizeof allow);
                ::close(event->fd);
            }
        }
    }

    QString m_path;
    bool m_everyRead;
    std::function<QByteArray(int change)> m_content;
    int m_events = -1;
    // Both atomics are shared: the test's thread sets m_done and reads m_changes while the
    // answering thread runs.
    std::atomic<bool> m_done{false};
    std::atomic<int> m_changes{0};
    std::thread m_thread;
};

struct ChangeCase {
    const char *label;
    bool replace;   // an older target a.txt stands; else it is added
    bool everyRead; // a.txt changes before every read of it, not only the first
    std::function<QByteArray(int change)> content;
};

void PrintTo(const ChangeCase &c, std::ostream *os)
{
    *os << c.label;
}

class SyncSourceChangeTest : public SyncTest, public ::testing::WithParamInterface<ChangeCase> { };

// a.txt changes while it is copied: copied again from the start, it is whole; when it changes
// all the time, its copy is kept with a warning and the next run copies it again, whatever
// the 4 s tolerance of newer only says. b.txt goes on.
TEST_P(SyncSourceChangeTest, IsCopiedAgainOrWarnedOfAndCopiedByTheNextRun)
{
    const ChangeCase &c = GetParam();
    writeFile(src(QStringLiteral("a.txt")), QByteArray(100'000, 'o'));
    writeFile(src(QStringLiteral("b.txt")), "b");
    if (c.replace)
        writeFile(dst(QStringLiteral("a.txt")), "old", T - 60);
    const QString changing = src(QStringLiteral("a.txt"));
    // Scanned before the watch begins, so the records hold the size and time from before any
    // change, and the scan itself cannot set one off.
    DV::Ptr<DV::IFileInfos> scanned = scan(src());
    QStringList log;
    {
        // The block ends the watch: from its closing brace on, the source no longer changes, and
        // the reads and runs below see a file at rest.
        const RewriteOnRead writer(changing, c.everyRead, c.content);
        if (!writer.isWatching())
            GTEST_SKIP() << "the kernel's permission events need root";
        log = sync({true, true, true, false}, scanned.get());
        EXPECT_GT(writer.changes(), 0);
    }
    const QString verb = c.replace ? QStringLiteral("Replacing : ") : QStringLiteral("Adding    : ");
    QStringList expected{verb + dst(QStringLiteral("a.txt")), QStringLiteral("Adding    : ") + dst(QStringLiteral("b.txt"))};
    // The warning belongs to a.txt and comes right after its line, ahead of the line for b.txt.
    if (c.everyRead)
        expected.insert(1, QStringLiteral("Warning   : ") + changing + QStringLiteral(" changed while it was copied"));
    EXPECT_EQ(log, expected);
    EXPECT_EQ(readFile(dst(QStringLiteral("b.txt"))), "b");
    if (!c.everyRead) {
        // With one change before the first read, the whole copy has to equal content(1). Any of
        // the first 'o' bytes left in it would show that the copy went on and was not started
        // again.
        EXPECT_EQ(readFile(dst(QStringLiteral("a.txt"))), c.content(1));
        EXPECT_EQ(sync({true, true, true, false}).first(), QStringLiteral("Current   : a.txt is up to date."));
    } else {
        // This run also replaces older files only, so a kept copy whose time is close to that of
        // the source could pass for current. It has to be replaced all the same.
        EXPECT_EQ(sync({true, true, true, false}).first(), QStringLiteral("Replacing : ") + dst(QStringLiteral("a.txt")));
        EXPECT_EQ(readFile(dst(QStringLiteral("a.txt"))), readFile(changing));
    }
}

// Exactly as long as the file first written, so the size does not give the change away.
QByteArray sameSizeOtherBytes(int)
{
    return QByteArray(100'000, 'n');
}

// Another size and another letter with each change: the first gives 99,000 times 'b', the second
// 98,000 times 'c'. Bytes of two changes in one copy can thus be told apart.
QByteArray shorterEachTime(int change)
{
    return QByteArray(100'000 - 1000 * change, char('a' + change % 26));
}

// The row with 600 bytes makes the source end long before the 100,000 bytes that its record
// promises.
INSTANTIATE_TEST_SUITE_P(
    Changes, SyncSourceChangeTest,
    ::testing::Values(ChangeCase{"rewrittenWhileAdded", false, false, sameSizeOtherBytes},
                      ChangeCase{"rewrittenWhileReplacing", true, false, sameSizeOtherBytes},
                      ChangeCase{"cutShortWhileReplacing", true, false, [](int) { return QByteArray(600, 't'); }},
                      ChangeCase{"changingAllTheTimeWhileAdded", false, true, shorterEachTime},
                      ChangeCase{"changingAllTheTimeWhileReplacing", true, true, shorterEachTime}),
    [](const auto &info) { return std::string(info.param.label); });

// A target of 320 kB holding four older 60 kB files, 80 kB free: replaced one after another,
// each fits; a replacement larger than the free space fails alone, after those before it.
struct NearlyFullCase {
    const char *label;
    int lastFileKilobytes;
    bool fits;
};

void PrintTo(const NearlyFullCase &c, std::ostream *os)
{
    *os << c.label;
}

class SyncNearlyFullTest : public SyncTest, public ::testing::WithParamInterface<NearlyFullCase> { };

TEST_P(SyncNearlyFullTest, ReplacesWhatARecordByRecordRunReplaces)
{
    const NearlyFullCase &c = GetParam();
    const DV::Test::FullDisk target(320);
    if (!target.isMounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QStringList names = {QStringLiteral("a.bin"), QStringLiteral("b.bin"), QStringLiteral("c.bin"),
                               QStringLiteral("z/last.bin")};
    for (const QString &name : names) {
        // Four files of 61,440 bytes leave about 80 kB of the 320. A new file needs its space
        // while the old one is still there, so two prepared at once would need 120 kB: the case
        // passes only if the replacements take turns when space runs out.
        writeFile(target.filePath(name), QByteArray(60 << 10, 'o'), T - 60);
        writeFile(src(name), QByteArray((name == names.last() ? c.lastFileKilobytes : 60) << 10, 'n'));
    }
    m_job = newJob({true, false, false, false}, target.path());
    // The error is kept instead of being judged in the handler, because the log and the first
    // three files are checked in both cases.
    std::optional<DV::Error> failure;
    try {
        m_job->Sync(scan(src()).get());
    } catch (const DV::Error &error) {
        failure = error;
    }
    QStringList expected;
    // The record that fails leaves no "Replacing" line, so the log ends with the third file when
    // the last does not fit.
    for (const QString &name : c.fits ? names : names.mid(0, 3))
        expected << QStringLiteral("Replacing : ") + target.filePath(name);
    EXPECT_EQ(m_job->LogInfo().toStringList(), expected);
    for (const QString &name : names.mid(0, 3))
        EXPECT_EQ(readFile(target.filePath(name)), QByteArray(60 << 10, 'n')) << name.toStdString();
    if (c.fits) {
        EXPECT_FALSE(failure) << failure->what();
        EXPECT_EQ(readFile(target.filePath(names.last())), QByteArray(60 << 10, 'n'));
    } else {
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->description().startsWith(QStringLiteral("Path/File access error: No space left on device\r\n")))
            << failure->what();
        EXPECT_TRUE(failure->description().endsWith(target.filePath(names.last()))) << failure->what();
        // The old file is still whole: running out of space while the replacement is written does
        // not cost the target its content.
        EXPECT_EQ(readFile(target.filePath(names.last())), QByteArray(60 << 10, 'o'));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncNearlyFullTest,
                         ::testing::Values(NearlyFullCase{"fourReplacementsFitOneByOne", 60, true},
                                           NearlyFullCase{"replacementLargerThanTheFreeSpace", 150, false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SyncTest, SourceDeletedSinceTheScanIsMissing)
{
    makeSource();
    writeFile(dst(QStringLiteral("sub/b.txt")), "old", T - 60);
    DV::Ptr<DV::IFileInfos> scanned = scan(src());
    QFile::remove(src(QStringLiteral("a.txt")));
    QFile::remove(src(QStringLiteral("sub/b.txt")));
    // a.txt has no target, so its one line is "Missing". For sub/b.txt an older target stands,
    // which is backed up before the source turns out to be gone; hence a backup line without a
    // "Replacing" line.
    EXPECT_EQ(sync({true, true, false, true}, scanned.get()),
              QStringList({QStringLiteral("Missing   : a.txt Source file not fond"),
                           QStringLiteral("Backing Up: ") + dst(QStringLiteral("DVBackup/sub/b.txt")),
                           QStringLiteral("Missing   : ../sub/b.txt Source file not fond")}));
    EXPECT_EQ(readFile(dst(QStringLiteral("sub/b.txt"))), "old");
}

TEST_F(SyncTest, MissingTargetRootIsCreatedWithAllLevelsWhateverAddFolders)
{
    makeSource();
    // The target ends in a slash and three of its levels are missing, with AddFolders off. The
    // option covers folders below the root, so the root is still made, while sub is not.
    m_job = newJob({false, true, false, false}, m_dir.path() + QStringLiteral("/x/y/z/"));
    m_job->Sync(scan(src()).get());
    // The slash at the end is gone, so paths built from the root do not get two.
    EXPECT_EQ(m_job->TargetRoot(), m_dir.path() + QStringLiteral("/x/y/z"));
    EXPECT_EQ(readFile(m_dir.path() + QStringLiteral("/x/y/z/a.txt")), "new");
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + QStringLiteral("/x/y/z/sub")));
    EXPECT_EQ(m_job->SourceRoot(), src());
}

struct RefusalCase {
    const char *label;
    // target comes in as dst, and a row may point it elsewhere; the records answered are the ones
    // that the job gets.
    std::function<DV::Ptr<DV::IFileInfos>(SyncTest &, QString &target)> prepare;
    const char *source;
    const char *description;
};

class SyncRefusalTest : public SyncTest, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(SyncRefusalTest, FailsWithItsErrorAndWritesNothing)
{
    makeSource();
    QString target = dst();
    DV::Ptr<DV::IFileInfos> source = GetParam().prepare(*this, target);
    m_job = newJob({}, target);
    try {
        m_job->Sync(source.get());
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_EQ(error.number(), DV::ErrBase);
        EXPECT_EQ(error.source(), QString::fromUtf8(GetParam().source));
        EXPECT_EQ(error.description(), QString::fromUtf8(GetParam().description));
    }
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + QStringLiteral("/outside.txt")));
    // src still has just a.txt and sub. This matters for the rows whose target is the source
    // itself, where a backup or temporary file would land among the user's files.
    EXPECT_EQ(QDir(src()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncRefusalTest,
    ::testing::Values(
        RefusalCase{"noSourceFiles",
                    [](SyncTest &t, QString &) {
                        QDir().mkpath(t.dst(QStringLiteral("empty")));
                        return t.scan(t.dst(QStringLiteral("empty")));
                    },
                    "Sync", "No Source Files to Synchronize."},
        RefusalCase{"sameFolderByText", [](SyncTest &t, QString &target) { target = t.src(); return t.scan(t.src()); },
                    "ProcessSync", "Source and Destination cannot be the same."},
        RefusalCase{"sameFolderThroughLink",
                    [](SyncTest &t, QString &target) {
                        // The target is a link to the source, so the two paths differ as text, and
                        // only what they lead to shows that they are one folder.
                        target = t.dst(QStringLiteral("link"));
                        QDir().mkpath(t.dst());
                        QFile::link(t.src(), target);
                        return t.scan(t.src());
                    },
                    "ProcessSync", "Source and Destination cannot be the same."},
        RefusalCase{"recordLeadingOutside",
                    [](SyncTest &t, QString &) {
                        DV::Ptr<DV::IFileInfos> infos = t.scan(t.src());
                        auto record = infos->Item(QStringLiteral("../sub/b.txt"));
                        // The first ".." of a record's path stands for the root itself, as in
                        // "../sub/b.txt" for sub/b.txt. The two that follow are what climbs out of
                        // the target.
                        record->SetRelativePath(QStringLiteral("../../.."));
                        record->SetFileName(QStringLiteral("outside.txt"));
                        return infos;
                    },
                    "ProcessSync", "The record '../../../outside.txt' leads outside the target folder."},
        RefusalCase{"unusableTargetRoot",
                    [](SyncTest &t, QString &target) {
                        // A file takes the name of the parent folder, so no folder can be made
                        // below it, not even by root.
                        writeFile(t.dst(), "a file, not a folder");
                        target = t.dst(QStringLiteral("below"));
                        return t.scan(t.src());
                    },
                    "Sync", "Unable to Create Destination Folder.\r\nCheck subfolder syntax or user permission."}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(SyncTest, CancelAtTheFirstMessageDoesNothing)
{
    makeSource();
    DV::Ptr<RecordingCallBack> callBack(new RecordingCallBack(DV::MsgProgress, 1));
    m_job = newJob({true, true, false, true}, dst());
    m_job->SetObjRef(callBack.get());
    EXPECT_FALSE(m_job->Sync(scan(src()).get()));
    // With no line logged, LogInfo answers an invalid variant and not an empty list; callers have
    // to tell the two apart.
    EXPECT_FALSE(m_job->LogInfo().isValid());
    EXPECT_TRUE(m_job->Canceled());
    EXPECT_EQ(QDir(dst()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(SyncTest, CancelWithALogLineFinishesTheRecordAndStops)
{
    makeSource();
    writeFile(dst(QStringLiteral("a.txt")), "old", T - 60);
    DV::Ptr<RecordingCallBack> callBack(new RecordingCallBack(DV::MsgLog, 1));
    m_job = newJob({true, true, false, true}, dst());
    m_job->SetObjRef(callBack.get());
    EXPECT_FALSE(m_job->Sync(scan(src()).get()));
    // The cancel is answered to the "Backing Up" line, in the middle of the first record. That
    // record is still finished, so the target never ends up backed up but not replaced.
    EXPECT_EQ(m_job->LogInfo().toStringList(),
              QStringList({QStringLiteral("Backing Up: ") + dst(QStringLiteral("DVBackup/a.txt")),
                           QStringLiteral("Replacing : ") + dst(QStringLiteral("a.txt"))}));
    EXPECT_FALSE(QFileInfo::exists(dst(QStringLiteral("sub"))));
    // No second progress message appears: the run stops before it begins the next record, which is
    // also why sub was never made.
    const QList<QPair<int, QString>> expected = {{DV::MsgProgress, QString()},
                                                 {DV::MsgLog, QStringLiteral("Backing Up: ") + dst(QStringLiteral("DVBackup/a.txt"))},
                                                 {DV::MsgLog, QStringLiteral("Replacing : ") + dst(QStringLiteral("a.txt"))}};
    EXPECT_EQ(callBack->messages, expected);
}

TEST_F(SyncTest, WithoutCallBackASetCancelFlagIsIgnored)
{
    makeSource();
    m_job = newJob({}, dst());
    // The flag is set by hand and no callback is there to answer a message; both files are still
    // added, which gives the two lines.
    m_job->SetCanceled(true);
    m_job->Sync(scan(src()).get());
    EXPECT_EQ(m_job->LogInfo().toStringList().size(), 2);
}

TEST_F(SyncTest, SourceRootBeforeAnySyncFails)
{
    // Made without newJob, so the flags show the job's own defaults: unlike Options in these
    // tests, a new job adds nothing and backs up nothing until it is told to.
    auto job = DV::Test::create<DV::ISyncInfo>(DV::ProgId_SyncFInfo);
    EXPECT_THROW(job->SourceRoot(), DV::Error);
    EXPECT_FALSE(job->LogInfo().isValid());
    EXPECT_FALSE(job->AddFiles());
    EXPECT_FALSE(job->Backup());
}

// A file that looks like a PE file but is broken: its version reads as "VerErr".
QByteArray brokenPe()
{
    QByteArray bytes(256, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // In a DOS header the four bytes at 0x3C give the position of the PE header, here 0x40, where
    // the signature is put. What follows is all zeros, so the headers lead to no version.
    bytes[0x3C] = char(0x40);
    // The length is passed explicitly, since the signature ends in two zero bytes that a plain C
    // string would lose.
    bytes.replace(0x40, 4, "PE\0\0", 4);
    return bytes;
}

struct VersionCase {
    const char *label;
    const char *sourceVersion; // written into the source record
    bool targetBroken;
    int64_t targetTime;
    QStringList log; // "%F" stands for the target file
};

class SyncVersionTest : public SyncTest, public ::testing::WithParamInterface<VersionCase> { };

TEST_P(SyncVersionTest, NewerOnlyDecidesByVersionFirst)
{
    const VersionCase &c = GetParam();
    writeFile(src(QStringLiteral("tool.exe")), "new tool");
    writeFile(dst(QStringLiteral("tool.exe")), c.targetBroken ? brokenPe() : QByteArray("old tool"), c.targetTime);
    if (c.targetBroken) {
        // Makes sure that the made-up file really reads as the error marker; otherwise the row
        // would test a target without a version.
        ASSERT_EQ(CoreHelpers::GetFileVersion(dst(QStringLiteral("tool.exe"))), CoreHelpers::VersionErrorMarker);
    }
    DV::Ptr<DV::IFileInfos> scanned = scan(src());
    // The key of a file right in the root starts with a space, unlike "../sub/b.txt" for one in a
    // folder. The version is written into the record, because the source file is plain text and
    // has none.
    scanned->Item(QStringLiteral(" tool.exe"))->SetVersion(QString::fromUtf8(c.sourceVersion));
    QStringList expected;
    for (const QString &line : c.log)
        expected << QString(line).replace(QStringLiteral("%F"), dst(QStringLiteral("tool.exe")));
    EXPECT_EQ(sync({true, true, true, false}, scanned.get()), expected);
}

// The first row replaces a target that is 100 s newer, because the version outweighs the date.
// Without versions on either side the date decides and the newer target stays. In the last two
// rows the target is older and would go by date, but a version that cannot be determined keeps it,
// with a line of its own ahead of "Current".
INSTANTIATE_TEST_SUITE_P(
    Versions, SyncVersionTest,
    ::testing::Values(
        VersionCase{"sourceVersionTargetNone", "1.0.0.0", false, T + 100, {QStringLiteral("Replacing : %F")}},
        VersionCase{"bothEmptyTargetNewer", "", false, T + 100, {QStringLiteral("Current   : tool.exe is up to date.")}},
        VersionCase{"brokenTargetVersion", "1.0.0.0", true, T - 100,
                    {QStringLiteral("VerErr *** Can not determine version - File not replaced! %F"),
                     QStringLiteral("Current   : tool.exe is up to date.")}},
        VersionCase{"brokenSourceVersion", "VerErr", false, T - 100,
                    {QStringLiteral("VerErr *** Can not determine version - File not replaced! %F"),
                     QStringLiteral("Current   : tool.exe is up to date.")}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(SyncTest, VersionExtensionsComeFromTheSettings)
{
    auto registry = DV::Test::create<DV::ITarvex>(DV::ProgId_Tarvex);
    registry->WriteValue(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\Dorvanel\\V2.0"), QStringLiteral("VersionExtensions"),
                         QStringLiteral("bin"));
    writeFile(src(QStringLiteral("tool.exe")), "new tool");
    writeFile(src(QStringLiteral("data.bin")), "new data");
    // Both targets are the same broken file, so the outcome differs only by extension: data.bin is
    // now compared by version and kept, while tool.exe goes by its date and is replaced.
    writeFile(dst(QStringLiteral("tool.exe")), brokenPe(), T - 100);
    writeFile(dst(QStringLiteral("data.bin")), brokenPe(), T - 100);
    const QStringList log = sync({true, true, true, false});
    // The configuration is shared by all tests of this program, so the value must not be left for
    // the next one.
    registry->DeleteKey(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\Dorvanel\\V2.0"));
    EXPECT_EQ(log, QStringList({QStringLiteral("VerErr *** Can not determine version - File not replaced! ") + dst(QStringLiteral("data.bin")),
                                QStringLiteral("Current   : data.bin is up to date."),
                                QStringLiteral("Replacing : ") + dst(QStringLiteral("tool.exe"))}));
}

TEST_F(SyncTest, SnapshotSourceComesOutOfItsZipAndIsCurrentTheNextTime)
{
    makeSource();
    const QString snapshot = m_dir.path() + QStringLiteral("/s.snp");
    scan(src())->SaveSnapshot(snapshot, true, 6);
    // With the source folder gone, the content can come only from the zip beside the snapshot.
    QDir(src()).removeRecursively();
    DV::Ptr<DV::IFileInfos> loaded = scan(snapshot);
    ASSERT_TRUE(loaded->IsSnapshot());
    EXPECT_EQ(sync({}, loaded.get()),
              QStringList({QStringLiteral("Adding    : ") + dst(QStringLiteral("a.txt")),
                           QStringLiteral("Adding    : ") + dst(QStringLiteral("sub/b.txt"))}));
    EXPECT_EQ(readFile(dst(QStringLiteral("sub/b.txt"))), "b");
    EXPECT_EQ(statOf(dst(QStringLiteral("sub/b.txt"))).st_mtime, T);
    // The same records are used again, so the times that went through the snapshot and the zip
    // have to match those of the copied files.
    EXPECT_EQ(sync({}, loaded.get()),
              QStringList({QStringLiteral("Current   : a.txt is up to date."),
                           QStringLiteral("Current   : ../sub/b.txt is up to date.")}));
    EXPECT_FALSE(QFileInfo::exists(DV::Platform::TempFolders::bulkScratchFolder() + QStringLiteral("/DVExtract")));
}

// The runtime folder is a small RAM-backed file system; a snapshot's files are extracted to
// the disk-backed cache folder instead.
TEST_F(SyncTest, SnapshotSourceLargerThanTheTemporaryFolderIsExtractedToTheCache)
{
    const DV::Test::FullDisk small(256);
    if (!small.isMounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    writeFile(src(QStringLiteral("big.bin")), QByteArray(1 << 20, 'b'));
    const QString snapshot = m_dir.path() + QStringLiteral("/s.snp");
    scan(src())->SaveSnapshot(snapshot, true, 1);
    // TMPDIR applies to the whole process, so it is put back right after the run. EXPECT_NO_THROW
    // catches an error of the sync, which would otherwise jump past that step. The file of 1 MiB
    // cannot fit into the 256 kB that TMPDIR now names.
    const QByteArray temporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(small.path()));
    QStringList log;
    EXPECT_NO_THROW(log = sync({}, scan(snapshot).get()));
    qputenv("TMPDIR", temporary);
    EXPECT_EQ(log, QStringList(QStringLiteral("Adding    : ") + dst(QStringLiteral("big.bin"))));
    EXPECT_EQ(readFile(dst(QStringLiteral("big.bin"))).size(), 1 << 20);
}

TEST_F(SyncTest, SnapshotSourceWithoutItsZipFails)
{
    makeSource();
    const QString snapshot = m_dir.path() + QStringLiteral("/s.snp");
    scan(src())->SaveSnapshot(snapshot, false, 0);
    DV::Ptr<DV::IFileInfos> loaded = scan(snapshot);
    try {
        sync({}, loaded.get());
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_EQ(error.source(), QStringLiteral("ProcessSync"));
        EXPECT_EQ(error.description(), QStringLiteral("Unable to locate Snapshot's zip file.  The *.zip file must be in "
                                                      "the same directory with the same base name as the Snapshot."));
    }
}

TEST_F(SyncTest, SnapshotRootLeadingOutsideTheExtractionFolderIsRefused)
{
    const QString snapshot = m_dir.path() + QStringLiteral("/s.snp");
    QFile file(snapshot);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written by hand to get a root with ".." in it. It lists one file, so the run does not stop
    // earlier for want of records.
    file.write("[Snp.GUID]{979E01D4-9469-11d6-84CD-0020358F9E47}\r\n[App.Major]2\r\n[App.Minor]0\r\n"
               "[SavedOn]1/1/2020\r\n=\r\n[Snp.Root]/../../etc\r\n[Snp.Recurs]True\r\n[Snp.Levels]0\r\n"
               "[Snp.Filter]\r\n[Snp.FileCount]1\r\n[Snp.FileAttribs]ARHS\r\n=\r\n"
               "\tpasswd\t\tText\t1\t1/1/2020\t\t32\r\n");
    file.close();
    // The zip has to exist, or the error would be the one about a missing zip. Its content is no
    // zip at all, so the expected error also shows that the root is judged before the zip is read.
    writeFile(m_dir.path() + QStringLiteral("/s.zip"), "not read");
    try {
        sync({}, scan(snapshot).get());
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_EQ(error.source(), QStringLiteral("ProcessSync"));
        EXPECT_EQ(error.description(), QStringLiteral("The snapshot's root '/../../etc' leads outside the extraction folder."));
    }
    EXPECT_FALSE(QFileInfo::exists(dst(QStringLiteral("passwd"))));
}

// 2:30 AM of 10/27/2024 comes twice in Berlin, in summer time and an hour later in winter
// time: a snapshot's date text cannot tell them apart, so a file of either moment is current
// with its own snapshot, with or without OverrideNewer; a target ten seconds older is not.
TEST_F(SyncTest, FileChangedInTheRepeatedHourIsCurrentWithItsOwnSnapshot)
{
    constexpr const char *Berlin = "Europe/Berlin";
    if (!DV::Test::LocalTimeZone::available(Berlin))
        GTEST_SKIP() << "no zone information";
    const DV::Test::LocalTimeZone zone(Berlin);
    // The two moments are 3600 s apart and both read 2:30 on a clock in Berlin.
    for (const int64_t moment : {1729989000, 1729992600}) {
        for (const bool overrideNewer : {false, true}) {
            for (const int64_t targetOlderBy : {0, 10}) {
                SCOPED_TRACE(testing::Message() << moment << (overrideNewer ? " newer only" : "") << " -" << targetOlderBy);
                // Each of the eight combinations starts from an empty folder; a DVBackup left from
                // the one before would move the next backup to DVBackup1.
                QDir(m_dir.path()).removeRecursively();
                writeFile(src(QStringLiteral("a.txt")), "x", moment);
                writeFile(dst(QStringLiteral("a.txt")), "x", moment - targetOlderBy);
                const QString snapshot = m_dir.path() + QStringLiteral("/s.snp");
                scan(src())->SaveSnapshot(snapshot, true, 6);
                const QStringList replaced = {QStringLiteral("Backing Up: ") + dst(QStringLiteral("DVBackup/a.txt")),
                                              QStringLiteral("Replacing : ") + dst(QStringLiteral("a.txt"))};
                // Content and size are equal, so the time alone decides. Ten seconds exceed the 4
                // s tolerance of newer only, so both settings replace the older target.
                EXPECT_EQ(sync({true, true, overrideNewer, true}, scan(snapshot).get()),
                          targetOlderBy == 0 ? QStringList(QStringLiteral("Current   : a.txt is up to date.")) : replaced);
            }
        }
    }
}

// An extraction folder left from before never stands in for the snapshot's zip.
TEST_F(SyncTest, SnapshotZipLackingAnEntryBehavesLikeADeletedSource)
{
    makeSource();
    const QString snapshot = m_dir.path() + QStringLiteral("/s.snp");
    DV::Ptr<DV::IFileInfos> scanned = scan(src());
    // Removed between the scan and the saving: the snapshot still lists a.txt, but its zip cannot
    // contain it.
    QFile::remove(src(QStringLiteral("a.txt")));
    scanned->SaveSnapshot(snapshot, true, 6);
    // The path is the one where an extraction would put a.txt: the source's full path below
    // DVExtract. If leftovers were used, "stale" would be copied and the log would say "Adding".
    writeFile(DV::Platform::TempFolders::bulkScratchFolder() + QStringLiteral("/DVExtract") + src(QStringLiteral("a.txt")),
              "stale");
    EXPECT_EQ(sync({}, scan(snapshot).get()),
              QStringList({QStringLiteral("Missing   : a.txt Source file not fond"),
                           QStringLiteral("Adding    : ") + dst(QStringLiteral("sub/b.txt"))}));
}

} // namespace

// A stop part way through a sync of more records than are decided ahead, over many folders,
// half of them replacing older targets with Backup on.
struct StopCase {
    const char *label;
    int cancelAtProgress; // 0: no cancel
    int failAtRecord;     // 0: no failure; else the target of that record is a folder
};

void PrintTo(const StopCase &c, std::ostream *os)
{
    *os << c.label;
}

class SyncStopTest : public SyncTest, public ::testing::WithParamInterface<StopCase> {
public:
    // Every file and folder below dst, by relative path; folders end in "/".
    QStringList targetTree() const
    {
        QStringList entries;
        QDirIterator it(dst(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            entries << QDir(dst()).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
        }
        entries.sort();
        return entries;
    }
};

TEST_P(SyncStopTest, LeavesWhatARecordByRecordRunLeaves)
{
    const StopCase &c = GetParam();
    QStringList names;
    for (int folder = 0; folder < 15; ++folder) {
        for (int file = 0; file < 10; ++file) {
            // 15 folders of 10 files make 150 records. The folder numbers have two digits, d00 to
            // d14, so that sorting by name keeps the order of counting and names[n - 1] is the nth
            // record.
            const QString name = QStringLiteral("d%1/f%2.txt").arg(folder, 2, 10, QLatin1Char('0')).arg(file);
            writeFile(src(name), name.toUtf8());
            if (file % 2 == 0)
                writeFile(dst(name), "old", T - 60);
            names << name;
        }
    }
    // A folder under the name of the record's target file makes that record fail. It is made
    // before the tree is noted, so it counts as something that was there from the start.
    if (c.failAtRecord)
        QDir().mkpath(dst(names[c.failAtRecord - 1]));
    const QStringList before = targetTree();

    const int stop = c.cancelAtProgress ? c.cancelAtProgress : c.failAtRecord;
    QStringList expectedTree = before;
    QStringList expectedLog;
    QList<QPair<int, QString>> expectedMessages;
    // Records before the stop have to be complete, with files, lines and messages; from the stop
    // on, nothing may remain. A cancel at 4 thus expects three finished records.
    for (int record = 1; record < stop; ++record) {
        const QString name = names[record - 1];
        expectedMessages << qMakePair(int(DV::MsgProgress), QString());
        QStringList lines;
        // Files with an even number had an older target, so they are backed up and replaced; the
        // odd ones are added.
        if (name.endsWith(QLatin1String("0.txt")) || name.endsWith(QLatin1String("2.txt"))
            || name.endsWith(QLatin1String("4.txt")) || name.endsWith(QLatin1String("6.txt"))
            || name.endsWith(QLatin1String("8.txt"))) {
            lines << QStringLiteral("Backing Up: ") + dst(QStringLiteral("DVBackup/") + name)
                  << QStringLiteral("Replacing : ") + dst(name);
            const QString folder = QStringLiteral("DVBackup/") + name.section(QLatin1Char('/'), 0, 0) + QLatin1Char('/');
            // The backup folders are added again for each file in them; the repeats are removed
            // below, before the trees are compared.
            expectedTree << QStringLiteral("DVBackup/") << folder << QStringLiteral("DVBackup/") + name;
        } else {
            lines << QStringLiteral("Adding    : ") + dst(name);
            expectedTree << name;
        }
        expectedLog << lines;
        for (const QString &line : lines)
            expectedMessages << qMakePair(int(DV::MsgLog), line);
    }
    // The record at which the run stops has still announced its progress: the cancel is the answer
    // to that very message, and a failing record fails after it.
    expectedMessages << qMakePair(int(DV::MsgProgress), QString());
    expectedTree.removeDuplicates();
    expectedTree.sort();

    DV::Ptr<RecordingCallBack> callBack(new RecordingCallBack(DV::MsgProgress, c.cancelAtProgress));
    m_job = newJob({true, true, false, true}, dst());
    m_job->SetObjRef(callBack.get());
    if (c.failAtRecord)
        EXPECT_THROW(m_job->Sync(scan(src()).get()), DV::Error);
    else
        EXPECT_FALSE(m_job->Sync(scan(src()).get()));
    EXPECT_EQ(m_job->LogInfo().toStringList(), expectedLog);
    EXPECT_EQ(callBack->messages, expectedMessages);
    // Copies and folders prepared for records whose turn never came must be gone again, with no
    // backup folder left for them either.
    EXPECT_EQ(targetTree(), expectedTree);
}

// The stops fall at different places in the 150 records: 37 is d03/f6.txt, a replacement, and 101
// is d10/f0.txt, the first of its folder. The failures at 58 and 150 are d05/f7.txt and
// d14/f9.txt, odd numbers and so files that would have been added.
INSTANTIATE_TEST_SUITE_P(Stops, SyncStopTest,
                         ::testing::Values(StopCase{"cancelAtTheFirstRecord", 1, 0},
                                           StopCase{"cancelInTheFirstFolder", 4, 0},
                                           StopCase{"cancelWithManyDecidedAhead", 37, 0},
                                           StopCase{"cancelPastTheFirstWindow", 101, 0},
                                           StopCase{"failureAtAnAddedFile", 0, 58},
                                           StopCase{"failureAtTheLastRecord", 0, 150}),
                         [](const auto &info) { return std::string(info.param.label); });
