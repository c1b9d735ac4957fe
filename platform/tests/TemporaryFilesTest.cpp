#include "DVError.h"
#include "FatDisk.h"
#include "FileSystem.h"
#include "NativeName.h"
#include "QtPrinters.h"
#include "SaveFile.h"
#include "TemporaryFiles.h"
#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using DV::Platform::FileSystem;
using DV::Platform::NativeName;
using DV::Platform::TemporaryFiles;

namespace {

QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

QStringList fileNames(const DV::Platform::FolderListing &listing)
{
    QStringList names;
    for (const DV::Platform::FileEntry &file : listing.files)
        names << file.name;
    return sorted(names);
}

// Only what was made here is taken for a temporary, listed apart from the files and swept;
// one that its maker holds stays. hasAttributes: a user's file under the name of a fresh
// temporary is told apart too (without attributes the name is all there is).
void checkOnlyOwnTemporariesAreTaken(const QString &folder, bool hasAttributes)
{
    int heldFd = -1;
    const QString abandoned = FileSystem::fileName(DV::Test::makeTemporaryBeside(folder + QStringLiteral("/a.txt")));
    const QString held = FileSystem::fileName(DV::Test::makeTemporaryBeside(folder + QStringLiteral("/a.txt"), &heldFd));
    const QString longName = QString(250, u'n') + QStringLiteral(".txt");
    const QString ofLongName = FileSystem::fileName(DV::Test::makeTemporaryBeside(folder + u'/' + longName));
    EXPECT_LE(NativeName::encode(ofLongName).size(), 255);

    QString forged = abandoned;
    forged[forged.size() - 5] = forged[forged.size() - 5] == u'0' ? u'1' : u'0';
    QStringList users = {QStringLiteral(".budget.ods.0badcafe.tmp"), forged, QStringLiteral(".a.txt.tmp")};
    if (hasAttributes)
        users << FileSystem::fileName(NativeName::decode(TemporaryFiles::nameBeside(NativeName::encode(folder + QStringLiteral("/b.txt")))));
    for (const QString &name : users)
        DV::Test::writeFile(folder + u'/' + name, "the user's");

    const DV::Platform::FolderListing listing = FileSystem::readFolder(folder, true);
    EXPECT_EQ(sorted(QStringList(listing.temporaries.begin(), listing.temporaries.end())),
              sorted({abandoned, held, ofLongName}));
    EXPECT_EQ(fileNames(listing), sorted(users));

    EXPECT_TRUE(TemporaryFiles::removeAbandoned(folder + u'/' + abandoned));
    EXPECT_TRUE(TemporaryFiles::removeAbandoned(folder + u'/' + ofLongName));
    EXPECT_FALSE(TemporaryFiles::removeAbandoned(folder + u'/' + held)) << "its maker holds it";
    for (const QString &name : users)
        EXPECT_FALSE(TemporaryFiles::removeAbandoned(folder + u'/' + name)) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + u'/' + abandoned));
    EXPECT_TRUE(QFileInfo::exists(folder + u'/' + held));
    for (const QString &name : users)
        EXPECT_EQ(DV::Test::readFile(folder + u'/' + name), "the user's") << name.toStdString();
    ::close(heldFd);
}

// Saves run while another thread sweeps their folder as a sync does: not one of them may
// lose its temporary, neither while it is made nor while it takes its name.
void checkSweepsSpareSavesInProgress(const QString &base, int saves)
{
    const QString folder = base + QStringLiteral("/saves");
    ASSERT_TRUE(FileSystem::makePath(folder));
    std::atomic<bool> done = false;
    QString sweepFailure;
    std::thread sweeper([&] {
        try {
            while (!done) {
                for (const QString &name : FileSystem::readFolder(folder, true).temporaries)
                    TemporaryFiles::removeAbandoned(folder + u'/' + name);
            }
        } catch (const DV::Error &error) {
            sweepFailure = error.description();
        }
    });
    QStringList failures;
    const QString path = folder + QStringLiteral("/a.txt");
    for (int i = 0; i < saves; ++i) {
        try {
            DV::Platform::SaveFile file(path);
            file.write(QByteArray::number(i));
            file.commit();
        } catch (const DV::Error &error) {
            failures << error.description();
        }
    }
    done = true;
    sweeper.join();
    EXPECT_EQ(failures.join(u'\n').toStdString(), "");
    EXPECT_EQ(sweepFailure.toStdString(), "");
    EXPECT_EQ(DV::Test::readFile(path), QByteArray::number(saves - 1));
}

TEST(TemporaryFilesTest, OnlyTheSystemsOwnTemporariesAreTakenForThem)
{
    QTemporaryDir dir;
    checkOnlyOwnTemporariesAreTaken(dir.path(), true);
}

TEST(TemporaryFilesTest, OnlyTheSystemsOwnTemporariesAreTakenForThemOnFat)
{
    DV::Test::FatDisk fat;
    if (!fat.isMounted())
        GTEST_SKIP() << "no FAT file system can be mounted here (root, mkfs.vfat and FAT or fusefat needed)";
    checkOnlyOwnTemporariesAreTaken(fat.path(), false);
}

TEST(TemporaryFilesTest, ASweepNeverTakesATemporaryInProgress)
{
    QTemporaryDir dir;
    checkSweepsSpareSavesInProgress(dir.path(), 500);
}

// Without extended attributes the name is the mark, and only the lock keeps a sweep off.
// (The FAT of FUSE loses names in folders of many files, so a ramfs stands in.)
TEST(TemporaryFilesTest, ASweepNeverTakesATemporaryInProgressWithoutAttributes)
{
    QTemporaryDir dir;
    if (::geteuid() != 0 || ::mount("ramfs", QFile::encodeName(dir.path()).constData(), "ramfs", 0, nullptr) != 0)
        GTEST_SKIP() << "mounting a ramfs needs root";
    checkSweepsSpareSavesInProgress(dir.path(), 2000);
    ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
}

} // namespace
