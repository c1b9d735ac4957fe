/*
 * Checks that a save through SaveFile either replaces the target whole or leaves it as it was,
 * with no temporary file staying beside it. Most tests go through save(), which turns a thrown
 * DV::Error into its description, so success compares equal to an empty string; one uses SaveFile
 * directly, to drop it before commit. Failures come from the DV_SAVE_FAULT variable, a filled disk
 * and unusable paths. The tests then look at contents, folder entries or permission bits.
 */
#include "DVError.h"
#include "FullDisk.h"
#include "QtPrinters.h"
#include "SaveFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/stat.h>

using DV::Platform::SaveFile;
using DV::Test::modeOf;
using DV::Test::readFile;

namespace {

QString name(const QString &path)
{
    return QFileInfo(path).fileName();
}

QStringList entries(const QString &folder)
{
    // Temporaries have names that begin with a dot, so without Hidden a leftover one would go
    // unnoticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Saves content over path and answers the error's description; empty after success.
QString save(const QString &path, const QByteArray &content, SaveFile::Access access = SaveFile::Access::Shared)
{
    try {
        SaveFile file(path, access);
        // Writing in pieces makes one save take many write calls: 2500 bytes go out as 1000, 1000
        // and 500. Empty content skips the loop and is committed without a write.
        for (qsizetype at = 0; at < content.size(); at += 1000)
            file.write(QByteArrayView(content).sliced(at, qMin<qsizetype>(1000, content.size() - at)));
        file.commit();
        return {};
    } catch (const DV::Error &error) {
        return error.description();
    }
}

class SaveFileTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so a fault left set would carry over into the
    // tests that run next.
    void TearDown() override { qunsetenv("DV_SAVE_FAULT"); }
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
};

TEST_F(SaveFileTest, ReplacesTheFileWhole)
{
    DV::Test::writeFile(path("a.txt"), "old");
    const QByteArray content(200000, 'n');
    EXPECT_EQ(save(path("a.txt"), content), QString());
    EXPECT_EQ(readFile(path("a.txt")), content);
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("a.txt")});
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind)
{
    // The first write fails before any byte reaches the disk, the later ones after some have.
    for (const char *fault : {"1", "2", "4"}) {
        SCOPED_TRACE(fault);
        // Each round starts from the old content again, so a round that damaged the file cannot
        // affect the next one.
        DV::Test::writeFile(path("a.txt"), "old");
        qputenv("DV_SAVE_FAULT", fault);
        EXPECT_EQ(save(path("a.txt"), QByteArray(200000, 'n')),
                  QStringLiteral("Path/File access error: No space left on device\r\n") + path("a.txt"));
        EXPECT_EQ(readFile(path("a.txt")), QByteArray("old"));
        EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("a.txt")});
    }
}

// A killed save leaves its temporary file; the next save of the same file removes it, unless
// a running save holds it. Temporaries of other files, and the user's files, stay.
TEST_F(SaveFileTest, AbandonedTemporariesOfTheSameFileAreRemoved)
{
    DV::Test::makeTemporaryBeside(path("a.txt"));
    DV::Test::makeTemporaryBeside(path("a.txt"));
    // Receives an open descriptor of the third temporary. It stays open across the save, which is
    // what marks that temporary as still in use.
    int running = -1;
    const QStringList kept = {name(DV::Test::makeTemporaryBeside(path("a.txt"), &running)),
                              name(DV::Test::makeTemporaryBeside(path("b.txt"))),
                              QStringLiteral(".a.txt.0123abcd.tmp"), QStringLiteral(".a.txt.tmp")};
    DV::Test::writeFile(m_dir.filePath(kept[2]), "the user's");
    DV::Test::writeFile(m_dir.filePath(kept[3]), "the user's");
    EXPECT_EQ(save(path("a.txt"), "new"), QString());
    QStringList expected = kept;
    expected << QStringLiteral("a.txt");
    // entries() lists by name, so the expected names need the same order.
    expected.sort();
    EXPECT_EQ(entries(m_dir.path()), expected);
    ::close(running);
}

TEST_F(SaveFileTest, ADroppedSaveKeepsTheOldFile)
{
    DV::Test::writeFile(path("a.txt"), "old");
    {
        // The block ends without commit(), so the destructor has to discard what was written.
        SaveFile file(path("a.txt"));
        file.write(QByteArray(100000, 'n'));
    }
    EXPECT_EQ(readFile(path("a.txt")), QByteArray("old"));
    EXPECT_EQ(entries(m_dir.path()), QStringList{QStringLiteral("a.txt")});
}

TEST_F(SaveFileTest, OnAFullDiskTheSaveFailsAndTheOldFileStays)
{
    DV::Test::FullDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString target = disk.filePath(QStringLiteral("a.txt"));
    DV::Test::writeFile(target, "old");
    // The old file must be stored before this, while there is still room for it.
    disk.fill();
    // Small enough to stay in the layer's buffer until commit.
    EXPECT_EQ(save(target, QByteArray(5000, 'n')),
              QStringLiteral("Path/File access error: No space left on device\r\n") + target);
    EXPECT_EQ(readFile(target), QByteArray("old"));
    EXPECT_EQ(entries(disk.path()), (QStringList{QStringLiteral(".filler"), QStringLiteral("a.txt")}));
}

TEST_F(SaveFileTest, PermissionBits)
{
    // Fixes the mask for the expected modes: a new shared file gets 0666 less 022, which is 0644.
    // The mask is process-wide, so the former one is put back at the end.
    const mode_t mask = ::umask(022);
    EXPECT_EQ(save(path("new.txt"), "x"), QString());
    EXPECT_EQ(modeOf(path("new.txt")), mode_t(0644));

    DV::Test::writeFile(path("kept.txt"), "old");
    // 0640 differs from the 0644 of a new file, so the check shows that the old file's mode was
    // carried over.
    DV::Test::setMode(path("kept.txt"), 0640);
    EXPECT_EQ(save(path("kept.txt"), "x"), QString());
    EXPECT_EQ(modeOf(path("kept.txt")), mode_t(0640));

    EXPECT_EQ(save(path("private.txt"), "x", SaveFile::Access::Private), QString());
    EXPECT_EQ(modeOf(path("private.txt")), mode_t(0600));
    // A private save does not carry over a wider mode as a shared one does: 0644 goes back to
    // 0600.
    DV::Test::setMode(path("private.txt"), 0644);
    EXPECT_EQ(save(path("private.txt"), "y", SaveFile::Access::Private), QString());
    EXPECT_EQ(modeOf(path("private.txt")), mode_t(0600));
    ::umask(mask);
}

TEST_F(SaveFileTest, ALinkIsSavedThrough)
{
    DV::Test::writeFile(path("real.txt"), "old");
    ASSERT_EQ(::symlink("real.txt", path("link.txt").toUtf8().constData()), 0);
    EXPECT_EQ(save(path("link.txt"), "new"), QString());
    EXPECT_EQ(readFile(path("real.txt")), QByteArray("new"));
    // The link must still be a link; replacing it with a regular file would leave no target here.
    EXPECT_EQ(QFileInfo(path("link.txt")).symLinkTarget(), path("real.txt"));
}

TEST_F(SaveFileTest, AnUnusablePathNamesItself)
{
    DV::Test::writeFile(path("file"), "x");
    ASSERT_TRUE(QDir().mkdir(path("folder")));
    EXPECT_EQ(save(path("none/a.txt"), "x"), QStringLiteral("Path not found\r\n") + path("none/a.txt"));
    // A parent that is a regular file is reported like a missing folder.
    EXPECT_EQ(save(path("file/a.txt"), "x"), QStringLiteral("Path not found\r\n") + path("file/a.txt"));
    EXPECT_EQ(save(path("folder"), "x"),
              QStringLiteral("Path/File access error: Is a directory\r\n") + path("folder"));
}

} // namespace
