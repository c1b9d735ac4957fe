// dvview killed with SIGKILL at random moments of a Sync, a Sync with Backup and a Snap with
// zip: every target file is absent, its previous version or equal to its source, a snapshot
// and its zip always belong together, and the next complete run leaves nothing behind.
// DV_KILL_TRIALS sets the trials of each kind (default 3).

#include "E2eFixture.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <zip.h>

#include <functional>
#include <iostream>
#include <random>
#include <sys/stat.h>
#include <utime.h>

namespace {

constexpr int FileCount = 120;
// The step is larger than the 200 bytes sizeOf adds at most, so no two files share a size, in
// whichever version.
constexpr int FileStep = 1000;
constexpr int BaseSize = 60'000;

int trialCount()
{
    bool ok = false;
    const int trials = qEnvironmentVariableIntValue("DV_KILL_TRIALS", &ok);
    // An unset, non-numeric, zero or negative value falls back to 3.
    return ok && trials > 0 ? trials : 3;
}

// Incompressible content of an exact size, the same for the same seed.
QByteArray content(int size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random());
    return bytes;
}

// Spreads the files over six folders: 7 gives s1/f007.bin. runSyncTrials reads the number back out
// of the name, so the digits must stay directly after the one leading letter.
QString relativeName(int i)
{
    return QStringLiteral("s%1/f%2.bin").arg(i % 6).arg(i, 3, 10, QLatin1Char('0'));
}

// The previous version is shorter by a fixed amount: sizes tell the versions apart.
int sizeOf(int i, bool current)
{
    // File 5 has 65,200 bytes in the current version and 65,100 in the previous one.
    return BaseSize + i * FileStep + (current ? 200 : 100);
}

// Counts over the trials of one kind. Apart from the notes, a trial adds at most one to each
// counter, however many files are concerned.
struct Figures {
    int trials = 0;
    int killed = 0;
    int faults = 0;
    int leftTemporaries = 0;    // trials whose kill left a temporary file beside the targets
    int leftScratch = 0;        // trials whose kill left its scratch folders
    int leftAfterNextRun = 0;   // trials where something remained after the next complete run
    QStringList notes;

    void print(const char *kind) const
    {
        std::cout << "[kill figures] " << kind << ": " << trials << " trials, " << killed << " killed mid-run, "
                  << faults << " with a wrong or mixed file; after the kill " << leftTemporaries << " left temporary files, "
                  << leftScratch << " scratch folders; "
                  << leftAfterNextRun << " with leftovers after the next run" << std::endl;
        for (const QString &note : notes)
            std::cout << "    " << qPrintable(note) << std::endl;
    }
};

class KillRunTest : public E2eFixture {
protected:
    void SetUp() override
    {
        // The base class must run first, since it creates the environment and the folders the
        // source files go beside.
        E2eFixture::SetUp();
        for (int i = 0; i < FileCount; ++i)
            writeVersion(path("src/" + relativeName(i)), i, true);
    }

    void writeVersion(const QString &file, int i, bool current) const
    {
        // The version is part of the seed, so file 3 uses seed 6 for the previous version and 7
        // for the current one. versionIn computes the same seeds and must change together with
        // this line.
        writeFile(file, content(sizeOf(i, current), unsigned(i * 2 + current)));
        // The current version is dated one hour back and the previous one a day back, so a source
        // file is newer than its old copy in the target and OverrideIfNewer applies. The time is
        // set after writing, because writing would reset it.
        const time_t stamp = QDateTime::currentSecsSinceEpoch() - (current ? 3600 : 86400);
        const struct utimbuf times {stamp, stamp};
        ::utime(QFile::encodeName(file).constData(), &times);
    }

    QString writeJob(const QString &action, const QString &name = "job.ini") const
    {
        writeFile(name, ("[Dorvanel]\r\nVersion = 2.0\r\nErrLog = " + path("run.log") + "\r\n[Action1]\r\n" + action)
                            .toUtf8());
        return path(name);
    }

    // Starts dvview on the job and kills it after delay milliseconds; false when it ended first.
    bool runAndKill(const QString &ini, int delay) const
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(m_dir.path());
        process.start(DVVIEW_PROGRAM, {ini});
        // A failed start and a run that ended within the delay both give false. The trial is still
        // checked in that case, just not counted as killed.
        if (!process.waitForStarted() || process.waitForFinished(delay))
            return false;
        process.kill();
        // Waits until the process is really gone, so that the checks don't read files while it
        // could still be writing them.
        process.waitForFinished();
        return true;
    }

    // Milliseconds of one complete run.
    qint64 timedRun(const QString &ini) const
    {
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        const Run run = runDvview(ini);
        // A failed run shows its log here but doesn't stop the test; the time is returned all the
        // same.
        EXPECT_EQ(run.exitCode, 0) << readFile(path("run.log")).constData();
        return QDateTime::currentMSecsSinceEpoch() - start;
    }

    // Scratch folders of runs in the temporary and the cache folder.
    QStringList scratchFolders() const
    {
        // A base folder that doesn't exist contributes nothing, so an empty list means no scratch
        // folder in either place.
        QStringList found;
        for (const QString &base : {userTemp(), path("cache/dorvanel")}) {
            for (const QString &name : QDir(base).entryList({"run-*"}, QDir::Dirs | QDir::Hidden))
                found << base + '/' + name;
        }
        return found;
    }

    // Paths are relative to the folder and sorted, so the result can be compared with a fixed list
    // whatever order the directory is read in. Hidden files are included because the temporary
    // files looked for begin with a dot.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    // Seeded differently in each test, so repeated runs of the suite hit other moments; the notes
    // give the delay of a trial that found something.
    std::mt19937 m_random{std::random_device{}()};

    int randomDelay(qint64 fullRun)
    {
        // The range goes to 110 percent of a full run: 800 ms gives delays from 0 to 880 ms. The
        // last part lets some kills fall at the very end or after it.
        return std::uniform_int_distribution<int>(0, int(fullRun * 11 / 10))(m_random);
    }

    // Times one full run, then runs the job trialCount() times killed at a random moment,
    // each time after prepare(); check looks at what the kill left and at the next run.
    Figures killTrials(const QString &ini, const std::function<void()> &prepare,
                       const std::function<void(int trial, int delay, Figures &figures)> &check)
    {
        // The timed run starts from the same state as the trials, otherwise its duration would say
        // little about where a delay falls.
        prepare();
        const qint64 fullRun = timedRun(ini);
        Figures figures;
        for (int trial = 0; trial < trialCount(); ++trial) {
            // Undoes what the previous trial and its follow-up run left, so each trial is
            // independent.
            prepare();
            ++figures.trials;
            const int delay = randomDelay(fullRun);
            figures.killed += runAndKill(ini, delay);
            check(trial, delay, figures);
        }
        return figures;
    }

    // Temporary files and scratch folders right after a kill are only printed, as a killed process
    // can't clean up. A damaged file, or something that outlives the next complete run, fails the
    // test.
    static void report(const Figures &figures, const char *kind)
    {
        figures.print(kind);
        EXPECT_EQ(figures.faults, 0);
        EXPECT_EQ(figures.leftAfterNextRun, 0);
    }

    void runSyncTrials(bool backup);
    void runSnapTrials();

    struct Pair {
        QByteArray snapshot;
        QByteArray zip;
    };

    // The old pair: a snapshot of the previous versions with its zip; the source then holds
    // the current versions.
    Pair makeOldPair(const QString &ini)
    {
        QDir().mkpath(path("out"));
        for (int i = 0; i < FileCount; ++i)
            writeVersion(path("src/" + relativeName(i)), i, false);
        timedRun(ini);
        const Pair old{readFile(path("out/tree.snp")), readFile(path("out/tree.zip"))};
        for (int i = 0; i < FileCount; ++i)
            writeVersion(path("src/" + relativeName(i)), i, true);
        return old;
    }

    // dvview started on the job with one test seam set.
    void startWithSeam(QProcess &process, const QString &ini, const QString &seam, const QString &value) const
    {
        QProcessEnvironment environment = m_env;
        environment.insert(seam, value);
        process.setProcessEnvironment(environment);
        process.start(DVVIEW_PROGRAM, {ini});
    }

    QString snapJob() const
    {
        return writeJob("ActionType = Snap\r\nSourcePath = " + path("src") + "\r\nIncludeSubs = 1\r\n"
                        "OutputFileName = " + path("out") + "/tree.snp\r\nZipFiles = 1\r\nZipFFactor = 5\r\n");
    }

    // A job that only reads the snapshot.
    QString listJob() const
    {
        return writeJob("ActionType = List\r\nSourcePath = " + path("out/tree.snp") + "\r\nIncludeSubs = 1\r\n"
                        "OutputFileName = " + path("list.txt") + "\r\n",
                        "list.ini");
    }
};

// Which version a file holds: 1 the source's, 0 the previous one, -1 neither, -2 absent.
int versionIn(const QByteArray &bytes, bool exists, int i)
{
    // Existence is passed separately because readFile gives the same empty array for a missing
    // file. A caller that passes true for a missing file gets -1.
    if (!exists)
        return -2;
    if (bytes == content(sizeOf(i, true), unsigned(i * 2 + 1)))
        return 1;
    if (bytes == content(sizeOf(i, false), unsigned(i * 2)))
        return 0;
    return -1;
}

// After a kill, each expected file is classified first, then everything else found below the
// target is sorted into temporary file, valid backup or fault. A second run, started on exactly
// what the kill left, shows whether the remains are cleared.
void KillRunTest::runSyncTrials(bool backup)
{
    const QString dest = path("dest");
    const QString ini = writeJob("ActionType = Sync\r\nSourcePath = " + path("src") + "\r\nIncludeSubs = 1\r\n"
                                 "DestinationPath = " + dest + "\r\nAddMissingFolders = 1\r\nAddMissingFiles = 1\r\n"
                                 "OverrideIfNewer = 1\r\nBackupChanges = " + (backup ? "1" : "0") + "\r\n");
    // Even files have their previous version in the target, odd ones are missing.
    const auto prepare = [&] {
        QDir(dest).removeRecursively();
        for (int i = 0; i < FileCount; i += 2)
            writeVersion(dest + '/' + relativeName(i), i, false);
    };
    // The parameter figures is the object killTrials is filling; it hides the outer constant,
    // which has no value until killTrials returns.
    const Figures figures = killTrials(ini, prepare, [&](int trial, int delay, Figures &figures) {
        QSet<QString> expected;
        bool fault = false;
        for (int i = 0; i < FileCount; ++i) {
            const QString file = dest + '/' + relativeName(i);
            expected.insert(relativeName(i));
            const int version = versionIn(readFile(file), QFile::exists(file), i);
            // Absence is accepted only for files the target didn't have before. File 5 may be
            // missing after a kill; file 4 had a previous version, so its absence means data was
            // lost.
            if (version == -1 || (version == -2 && i % 2 == 0)) {
                fault = true;
                figures.notes << QStringLiteral("trial %1 (%2 ms): %3 is %4").arg(trial).arg(delay).arg(relativeName(i),
                                                                                         version == -1 ? "broken" : "gone");
            }
        }
        figures.leftScratch += !scratchFolders().isEmpty();
        bool leftover = false;
        for (const QString &file : filesBelow(dest)) {
            if (expected.contains(file))
                continue;
            const QString name = QFileInfo(file).fileName();
            // A hidden .tmp file is the expected trace of an interrupted write: it is counted, but
            // isn't a fault.
            if (name.startsWith('.') && name.endsWith(".tmp")) {
                leftover = true;
                figures.notes << QStringLiteral("trial %1 (%2 ms): the kill left %3").arg(trial).arg(delay).arg(file);
                continue;
            }
            // A backup holds the previous version of the file it saved.
            const QString inBackup = file.section('/', 1);
            // With the first folder cut off, DVBackup/s2/f008.bin becomes s2/f008.bin, whose base
            // name f008 gives 8. The number is used only after the path was found among the
            // expected ones.
            const int i = QFileInfo(inBackup).baseName().mid(1).toInt();
            // A backup is accepted only if it holds the complete previous version. One with the
            // new content, a partial one, or one in a job without backups goes on to be a fault.
            if (backup && file.startsWith("DVBackup") && expected.contains(inBackup)
                && versionIn(readFile(dest + '/' + file), true, i) == 0)
                continue;
            fault = true;
            figures.notes << QStringLiteral("trial %1 (%2 ms): unexpected %3").arg(trial).arg(delay).arg(file);
        }
        figures.faults += fault;
        figures.leftTemporaries += leftover;

        // There is no prepare() before this run: it has to cope with the remains of the killed
        // one.
        const Run next = runDvview(ini);
        EXPECT_EQ(next.exitCode, 0) << next.errorOutput.constData();
        bool left = !scratchFolders().isEmpty();
        for (const QString &file : filesBelow(dest)) {
            const QString name = QFileInfo(file).fileName();
            left = left || (name.startsWith('.') && name.endsWith(".tmp"));
        }
        for (int i = 0; i < FileCount; ++i) {
            if (versionIn(readFile(dest + '/' + relativeName(i)), true, i) != 1) {
                fault = true;
                figures.notes << QStringLiteral("trial %1: %2 not synchronised by the next run").arg(trial).arg(relativeName(i));
            }
        }
        figures.leftAfterNextRun += left;
    });
    report(figures, backup ? "Sync with Backup" : "Sync");
}

// The sizes the records of a snapshot give, and the sizes of the entries of its zip.
QList<qint64> recordSizes(const QByteArray &snapshot)
{
    QList<qint64> sizes;
    const QList<QByteArray> lines = snapshot.split('\n');
    int separators = 0;
    for (const QByteArray &line : lines) {
        // Records are taken only between the second and the third line of equals signs, and only
        // when they have eight tab-separated fields; the fifth is the size.
        if (line.startsWith("====")) {
            ++separators;
            continue;
        }
        const QList<QByteArray> fields = line.trimmed().split('\t');
        if (separators == 2 && fields.size() == 8)
            sizes << fields[4].toLongLong();
    }
    // Sorted, so that only the set of sizes counts and not the order of the records.
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

QList<qint64> entrySizes(const QString &zipPath)
{
    QList<qint64> sizes;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, nullptr);
    // A missing or unreadable zip gives an empty list, which can't equal the 120 expected sizes.
    if (!archive)
        return sizes;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0)
            sizes << qint64(stat.size);
    }
    // Closes the archive without writing anything to it.
    zip_discard(archive);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// The sizes of a complete set in one version. As each size belongs to one file in one version, a
// list with even one file of the other version differs: file 0 alone would bring 60,100 instead of
// 60,200.
QList<qint64> allSizes(bool current)
{
    QList<qint64> sizes;
    for (int i = 0; i < FileCount; ++i)
        sizes << sizeOf(i, current);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

void KillRunTest::runSnapTrials()
{
    const QString out = path("out");
    const QString ini = snapJob();
    const Pair old = makeOldPair(ini);
    ASSERT_EQ(recordSizes(old.snapshot), allSizes(false));
    const auto prepare = [&] {
        QDir(out).removeRecursively();
        writeFile(out + "/tree.snp", old.snapshot);
        writeFile(out + "/tree.zip", old.zip);
    };
    const Figures figures = killTrials(ini, prepare, [&](int trial, int delay, Figures &figures) {
        // Killed between the two renames: the pair is what the next reader sees.
        if (QFile::exists(out + "/tree.snp.pair")) {
            const Run reader = runDvview(listJob());
            EXPECT_EQ(reader.exitCode, 0) << reader.errorOutput.constData();
            figures.notes << QStringLiteral("trial %1 (%2 ms): killed between the renames, settled by a reader")
                                 .arg(trial).arg(delay);
        }
        const QByteArray snapshot = readFile(out + "/tree.snp");
        const bool oldPair = snapshot == old.snapshot && readFile(out + "/tree.zip") == old.zip;
        const bool newPair = recordSizes(snapshot) == allSizes(true) && entrySizes(out + "/tree.zip") == allSizes(true);
        if (!oldPair && !newPair) {
            ++figures.faults;
            figures.notes << QStringLiteral("trial %1 (%2 ms): snapshot of the %3 files, zip of the %4 files")
                                 .arg(trial)
                                 .arg(delay)
                                 .arg(recordSizes(snapshot) == allSizes(true) ? "new" : "old or no",
                                      entrySizes(out + "/tree.zip") == allSizes(true) ? "new" : "old or no");
        }
        const QStringList pair = {"tree.snp", "tree.zip"};
        figures.leftTemporaries += filesBelow(out) != pair;
        figures.leftScratch += !scratchFolders().isEmpty();

        const Run next = runDvview(ini);
        EXPECT_EQ(next.exitCode, 0) << next.errorOutput.constData();
        const bool left = filesBelow(out) != pair || !scratchFolders().isEmpty();
        if (left)
            figures.notes << QStringLiteral("trial %1: after the next run %2").arg(trial).arg(filesBelow(out).join(", "));
        figures.leftAfterNextRun += left;
        EXPECT_EQ(entrySizes(out + "/tree.zip"), allSizes(true));
    });
    report(figures, "Snap with zip");
}

// A run that reads the snapshot while a save of it waits between its two renames finishes
// the pair; the save then finds its zip in place and succeeds too.
TEST_F(KillRunTest, ReaderMeetingASaveBetweenItsRenamesLeavesTheNewPairAndBothSucceed)
{
    const QString out = path("out");
    const QString ini = snapJob();
    makeOldPair(ini);
    QProcess writer;
    startWithSeam(writer, ini, "DV_SNAPSHOT_PAUSE_BETWEEN_RENAMES", "3000");
    ASSERT_TRUE(writer.waitForStarted());
    const QDeadlineTimer deadline(60000);
    while (!QFile::exists(out + "/tree.snp.pair") && !deadline.hasExpired() && writer.state() == QProcess::Running)
        QThread::msleep(5);
    ASSERT_TRUE(QFile::exists(out + "/tree.snp.pair"));
    const Run reader = runDvview(listJob());
    EXPECT_EQ(reader.exitCode, 0) << readFile(path("run.log")).constData();
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(writer.exitCode(), 0) << readFile(path("run.log")).constData();
    EXPECT_EQ(recordSizes(readFile(out + "/tree.snp")), allSizes(true));
    EXPECT_EQ(entrySizes(out + "/tree.zip"), allSizes(true));
    EXPECT_EQ(filesBelow(out), QStringList({"tree.snp", "tree.zip"}));
}

// Two syncs of one source into one empty target at once: a file the other run made first is
// replaced, not an error.
TEST_F(KillRunTest, TwoSyncsIntoOneTargetAtOnceBothSucceed)
{
    const QString dest = path("dest");
    const QString ini = writeJob("ActionType = Sync\r\nSourcePath = " + path("src") + "\r\nIncludeSubs = 1\r\n"
                                 "DestinationPath = " + dest + "\r\nAddMissingFolders = 1\r\nAddMissingFiles = 1\r\n"
                                 "BackupChanges = 0\r\n");
    int failed = 0;
    for (int trial = 0; trial < trialCount(); ++trial) {
        QDir(dest).removeRecursively();
        QProcess first;
        QProcess second;
        // Both are started before either is waited for, so that they overlap.
        for (QProcess *process : {&first, &second}) {
            process->setProcessEnvironment(m_env);
            process->setWorkingDirectory(m_dir.path());
            process->start(DVVIEW_PROGRAM, {ini});
        }
        bool fault = false;
        // The operator |= doesn't short-circuit, so the second process is waited for even when the
        // first has failed.
        for (QProcess *process : {&first, &second})
            fault |= !process->waitForFinished(60000) || process->exitCode() != 0;
        // Passing true makes a missing file count as -1, so both absent and damaged files fail the
        // trial.
        for (int i = 0; i < FileCount; ++i)
            fault |= versionIn(readFile(dest + '/' + relativeName(i)), true, i) != 1;
        failed += fault;
    }
    std::cout << "[kill figures] two syncs at once: " << trialCount() << " pairs, " << failed << " failed" << std::endl;
    EXPECT_EQ(failed, 0);
}

TEST_F(KillRunTest, KilledSyncLeavesEveryFileWholeAndNothingBehind)
{
    runSyncTrials(false);
}

TEST_F(KillRunTest, KilledSyncWithBackupLeavesEveryFileWholeAndNothingBehind)
{
    runSyncTrials(true);
}

TEST_F(KillRunTest, KilledSnapWithZipLeavesAMatchingPairAndNothingBehind)
{
    runSnapTrials();
}

// Killed between the snapshot's rename and its zip's: the next run that reads or writes the
// snapshot finishes the pair; when the new zip is gone too, a reader refuses the pair naming
// it, and the next save mends it.
TEST_F(KillRunTest, SnapKilledBetweenItsTwoRenamesIsFinishedByTheNextRun)
{
    const QString out = path("out");
    const QString ini = snapJob();
    const Pair old = makeOldPair(ini);
    const QStringList pair = {"tree.snp", "tree.zip"};
    const struct {
        const char *name;
        bool reader;
        bool zipLost;
    } cases[] = {{"read", true, false}, {"written", false, false}, {"read without its zip", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out).removeRecursively();
        writeFile(out + "/tree.snp", old.snapshot);
        writeFile(out + "/tree.zip", old.zip);
        QProcess killed;
        startWithSeam(killed, ini, "DV_SNAPSHOT_KILL_BETWEEN_RENAMES", "1");
        ASSERT_TRUE(killed.waitForFinished(60000));
        ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit);
        ASSERT_EQ(recordSizes(readFile(out + "/tree.snp")), allSizes(true));
        ASSERT_EQ(readFile(out + "/tree.zip"), old.zip);
        ASSERT_TRUE(QFile::exists(out + "/tree.snp.pair"));
        if (c.zipLost) {
            for (const QString &file : filesBelow(out)) {
                if (file.startsWith(".tree.zip."))
                    QFile::remove(out + '/' + file);
            }
            const Run refused = runDvview(listJob());
            EXPECT_EQ(refused.exitCode, 1);
            const QString reason = "The snapshot " + out + "/tree.snp and its zip " + out + "/tree.zip do not belong together";
            EXPECT_TRUE(readFile(path("run.log")).contains(reason.toUtf8())) << readFile(path("run.log")).constData();
            EXPECT_EQ(readFile(out + "/tree.zip"), old.zip);
        }
        const Run next = runDvview(c.reader && !c.zipLost ? listJob() : ini);
        EXPECT_EQ(next.exitCode, 0) << readFile(path("run.log")).constData();
        EXPECT_EQ(recordSizes(readFile(out + "/tree.snp")), allSizes(true));
        EXPECT_EQ(entrySizes(out + "/tree.zip"), allSizes(true));
        EXPECT_EQ(filesBelow(out), pair);
    }
}

} // namespace
