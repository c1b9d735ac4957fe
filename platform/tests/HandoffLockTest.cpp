#include "DVError.h"
#include "HandoffLock.h"
#include "IsolatedFolders.h"
#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using DV::Platform::HandoffLock;

namespace {

TEST(HandoffLockTest, SecondHolderWaitsUntilTheFirstLetsGo)
{
    const DV::Test::IsolatedFolders folders;
    std::optional<HandoffLock> first(std::in_place, 1000);
    EXPECT_EQ(QFileInfo(HandoffLock::lockFilePath()).absolutePath(), folders.configHome() + "/dorvanel");
    EXPECT_THROW(HandoffLock(50), DV::Error);
    first.reset();
    EXPECT_NO_THROW(HandoffLock(50));
}

// The lock can come before the first write of the registry store, into the folder that
// holds the store: it makes that folder as private as the store does.
TEST(HandoffLockTest, MakesTheStoreFolderPrivate)
{
    const DV::Test::IsolatedFolders folders;
    { const HandoffLock lock(50); }
    EXPECT_EQ(DV::Test::modeOf(folders.configHome() + "/dorvanel"), mode_t(0700));
}

TEST(HandoffLockTest, HelperLetsGoOfTheInheritedLockOnly)
{
    const DV::Test::IsolatedFolders folders;
    const QString name = HandoffLock::EnvironmentName;
    { const HandoffLock made(50); }
    // The descriptor a helper inherits, and one of another file.
    const int inherited = ::open(QFile::encodeName(HandoffLock::lockFilePath()).constData(), O_RDWR);
    ASSERT_EQ(::flock(inherited, LOCK_EX), 0);
    const int other = ::open(QFile::encodeName(folders.filePath("other")).constData(), O_RDWR | O_CREAT, 0600);

    qputenv(qPrintable(name), QByteArray::number(other));
    HandoffLock::releaseInherited();
    EXPECT_NE(::fcntl(other, F_GETFD), -1) << "another file's descriptor was closed";
    EXPECT_THROW(HandoffLock(50), DV::Error);

    qputenv(qPrintable(name), QByteArray::number(inherited));
    HandoffLock::releaseInherited();
    EXPECT_TRUE(qEnvironmentVariableIsEmpty(qPrintable(name)));
    EXPECT_EQ(::fcntl(inherited, F_GETFD), -1);
    EXPECT_NO_THROW(HandoffLock(50));
    ::close(other);
}

} // namespace
