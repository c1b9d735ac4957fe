#include "DVError.h"
#include "FileSystem.h"
#include "FullDisk.h"
#include "IsolatedFolders.h"
#include "NativeName.h"
#include "SpecialFolders.h"
#include "TempFolders.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using DV::Platform::FileSystem;
using DV::Platform::NativeName;
using DV::Test::modeOf;

namespace {

// gtest builds a new fixture for each test, so m_dir is a fresh, empty folder and the file counts
// in the tests are exact.
class FileSystemTest : public ::testing::Test {
protected:
    // The name is joined as it stands, without cleaning: "./a.txt" keeps its "./", which the tests
    // of copying a file onto itself depend on. The name must be UTF-8; other bytes have to go
    // through NativeName::decode.
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // The content goes in before the mode, so a file can be given 0444 and still be written here.
    // The fixed default time keeps results independent of the clock.
    void write(const QString &file, const QByteArray &content, mode_t mode = 0644, time_t modified = 1000000000)
    {
        DV::Test::writeFile(file, content, modified);
        DV::Test::setMode(file, mode);
    }

    // Gives 0 when the action throws nothing, so a comparison with a real error number also fails
    // if no error came. Exceptions of other types pass through and fail the test.
    static uint32_t errorNumber(auto action)
    {
        try {
            action();
        } catch (const DV::Error &error) {
            return error.number();
        }
        return 0;
    }

    // gtest calls this before the fixture is destroyed, while m_dir still knows its path; the
    // removal by m_dir itself comes second.
    void TearDown() override { DV::Test::removeTree(m_dir.path()); }

    QTemporaryDir m_dir;
};

// The numbers are sums: 32 for a plain file, plus 1 when it cannot be written (0444 gives 33),
// plus 2 when its name starts with a point (".hidden" gives 34).
TEST_F(FileSystemTest, AttributesFollowPermissionsAndLeadingPoint)
{
    write(path("plain.txt"), "x", 0644);
    write(path("locked.txt"), "x", 0444);
    write(path(".hidden"), "x", 0600);
    EXPECT_EQ(FileSystem::fileAttributes(path("plain.txt")), 32);
    EXPECT_EQ(FileSystem::fileAttributes(path("locked.txt")), 33);
    EXPECT_EQ(FileSystem::fileAttributes(path(".hidden")), 34);

    // Going from 33 to 32 gives back the owner's write bit alone: 0444 becomes 0644, not 0666. The
    // other direction takes it from 0644 and leaves 0444.
    FileSystem::setFileAttributes(path("locked.txt"), 32);
    EXPECT_EQ(modeOf(path("locked.txt")), mode_t(0644));
    FileSystem::setFileAttributes(path("plain.txt"), 33);
    EXPECT_EQ(modeOf(path("plain.txt")), mode_t(0444));
}

// Source and target start with different modes, 0640 and 0600, so the final 0640 can only have
// come from the source.
TEST_F(FileSystemTest, CopyKeepsContentModeAndTimeAndLeavesNoTemporaryFile)
{
    write(path("src.txt"), "content", 0640, 1234567890);
    write(path("dst.txt"), "old", 0600);
    FileSystem::copyFile(path("src.txt"), path("dst.txt"));
    QFile copy(path("dst.txt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("content"));
    EXPECT_EQ(modeOf(path("dst.txt")), mode_t(0640));
    EXPECT_EQ(FileSystem::requireFile(path("dst.txt")).modified, 1234567890);
    // Just src.txt and dst.txt. QDir::Hidden is needed, as temporary names begin with a point and
    // would otherwise go uncounted.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(FileSystemTest, CopyInChunksReportsProgressAndAStoppedCopyLeavesTheTargetAsItWas)
{
    const QByteArray content(int(20 << 20), 'c');
    write(path("big.bin"), content);
    write(path("old.bin"), "old");
    // Once for a target that does not exist and once for one that does: the first must not appear,
    // the second must keep its old content.
    for (const char *target : {"new.bin", "old.bin"}) {
        int calls = 0;
        // Progress is reported strictly between start and end, so a copied value of 0 or of the
        // full size fails here.
        EXPECT_FALSE(FileSystem::copyFile(path("big.bin"), path(target), true, [&](int64_t copied, int64_t size) {
            EXPECT_EQ(size, content.size());
            EXPECT_GT(copied, 0);
            EXPECT_LT(copied, size);
            // On the first report calls becomes 1, and 1 < 1 is false, which asks the copy to
            // stop. A count still at 1 afterwards shows that no report followed the refusal.
            return ++calls < 1;
        }));
        EXPECT_EQ(calls, 1);
    }
    EXPECT_FALSE(QFile::exists(path("new.bin")));
    QFile old(path("old.bin"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    // big.bin and old.bin alone: neither stopped copy left a partial file, hidden or not.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    std::vector<int64_t> seen;
    EXPECT_TRUE(FileSystem::copyFile(path("big.bin"), path("old.bin"), true, [&](int64_t copied, int64_t) {
        seen.push_back(copied);
        return true;
    }));
    // 20 MiB must take at least two reports, otherwise the order check below would prove nothing.
    EXPECT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    QFile copy(path("old.bin"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), content);
}

// Identity goes by the file reached, not by the spelling of its path: the same name, a hard link,
// a symbolic link and a "./" path are each refused with 70. The final read shows that the content
// was not emptied before the refusal.
TEST_F(FileSystemTest, CopyOntoTheSameFileByAnotherPathIsRefused)
{
    write(path("a.txt"), "keep me");
    ASSERT_EQ(::link(QFile::encodeName(path("a.txt")).constData(), QFile::encodeName(path("hard.txt")).constData()), 0);
    ASSERT_TRUE(QFile::link(path("a.txt"), path("soft.txt")));
    for (const char *other : {"a.txt", "hard.txt", "soft.txt"})
        EXPECT_EQ(errorNumber([&] { FileSystem::copyFile(path("a.txt"), path(other)); }), 70u) << other;
    EXPECT_EQ(errorNumber([&] { FileSystem::copyFile(path("./a.txt"), path("a.txt")); }), 70u);
    QFile file(path("a.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
}

// While the content goes over, a new or a replaced file's copy has no name a kill could leave.
TEST_F(FileSystemTest, CopyHasNoNameUntilItIsComplete)
{
    write(path("src.bin"), QByteArray(17 << 20, 's')); // two progress steps
    for (const bool replacing : {false, true}) {
        if (replacing)
            write(path("dst.bin"), "old");
        // Gathers the folder's listing at each progress report. Once duplicates are gone, a name
        // that showed up even briefly during the copy remains as an extra entry.
        QStringList seen;
        FileSystem::copyFile(path("src.bin"), path("dst.bin"), true, [&](int64_t, int64_t) {
            seen << QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
            return true;
        });
        seen.removeDuplicates();
        seen.sort();
        // In the first pass dst.bin must not be seen at all; in the second it is the old file,
        // still in its place while the new content is written.
        EXPECT_EQ(seen, replacing ? QStringList({QStringLiteral("dst.bin"), QStringLiteral("src.bin")})
                                  : QStringList(QStringLiteral("src.bin")))
            << "replacing: " << replacing;
        EXPECT_EQ(DV::Test::readFile(path("dst.bin")).size(), 17 << 20);
    }
}

// A link where the copy goes is replaced by the copy; what it points to is left alone.
TEST_F(FileSystemTest, CopyOntoALinkReplacesTheLinkItself)
{
    struct Case {
        const char *label;
        const char *pointsTo;
    };
    QDir().mkpath(path("outside"));
    // Mode 0444 serves as a second witness: a copy that went through the link could alter the mode
    // even if the content survived.
    write(path("outside/precious.txt"), "precious", 0444);
    write(path("src.txt"), "new");
    // Three kinds of link: to a file, to nothing, and to a folder. For the last, the copy must
    // take the place of the link and not land inside the folder.
    for (const Case &c : {Case{"file", "outside/precious.txt"}, Case{"dangling", "outside/none.txt"},
                          Case{"folder", "outside"}}) {
        const QString link = path("link.txt");
        ASSERT_TRUE(QFile::link(path(c.pointsTo), link)) << c.label;
        FileSystem::copyFile(path("src.txt"), link);
        EXPECT_FALSE(QFileInfo(link).isSymLink()) << c.label;
        EXPECT_EQ(DV::Test::readFile(link), "new") << c.label;
        EXPECT_EQ(DV::Test::readFile(path("outside/precious.txt")), "precious") << c.label;
        EXPECT_EQ(modeOf(path("outside/precious.txt")), mode_t(0444)) << c.label;
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(QFileInfo::exists(path("outside/none.txt"))) << c.label;
        // The next round makes a link of the same name, and QFile::link fails when that name is
        // taken.
        ASSERT_TRUE(QFile::remove(link));
    }
    EXPECT_EQ(QDir(path("outside")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList(QStringLiteral("precious.txt")));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList(QStringLiteral("src.txt")));
}

// The three numbers separate a missing source (53), a missing target folder (76) and a target that
// exists while overwriting is off (58).
TEST_F(FileSystemTest, CopyErrorsCarryFileSystemNumbers)
{
    write(path("a.txt"), "x");
    EXPECT_EQ(errorNumber([&] { FileSystem::copyFile(path("missing"), path("b.txt")); }), 53u);
    EXPECT_EQ(errorNumber([&] { FileSystem::copyFile(path("a.txt"), path("no/such/b.txt")); }), 76u);
    write(path("b.txt"), "y");
    EXPECT_EQ(errorNumber([&] { FileSystem::copyFile(path("a.txt"), path("b.txt"), false); }), 58u);
}

// Each error keeps its text and names the file on the line after CR LF.
TEST_F(FileSystemTest, ErrorsNameTheirFile)
{
    write(path("a.txt"), "x");
    write(path("b.txt"), "y");
    // 300 bytes, above the 255 that file systems commonly take for one name, so the system itself
    // refuses it.
    const QString longName = path(QString(300, u'n').toUtf8().constData());
    DV::Test::FullDisk disk;
    struct Case {
        const char *text;
        QString file;
        std::function<void()> action;
    };
    // The actions run later, in the loop, and capture by reference, so what they use must outlive
    // the vector. The expected file is the path at fault as the caller spelled it, "./a.txt"
    // included.
    std::vector<Case> cases{
        {"File not found", path("missing"), [&] { FileSystem::copyFile(path("missing"), path("c.txt")); }},
        {"Path not found", path("no/such/c.txt"), [&] { FileSystem::copyFile(path("a.txt"), path("no/such/c.txt")); }},
        {"File already exists", path("b.txt"), [&] { FileSystem::copyFile(path("a.txt"), path("b.txt"), false); }},
        {"Permission denied: a file cannot be copied onto itself", path("./a.txt"),
         [&] { FileSystem::copyFile(path("a.txt"), path("./a.txt")); }},
        {"Path/File access error: File name too long", longName, [&] { FileSystem::copyFile(path("a.txt"), longName); }},
        {"Path not found", path("no/such"), [&] { FileSystem::readFolder(path("no/such"), true); }},
        {"File already exists", path("a.txt"), [&] { FileSystem::createFolder(path("a.txt")); }},
        {"File not found", path("missing"), [&] { FileSystem::deleteFile(path("missing")); }},
        {"Path not found", path("missing"), [&] { FileSystem::deleteFolder(path("missing")); }},
    };
    // Where no small disk could be mounted, this case is left out and the others still run.
    if (disk.isMounted()) {
        disk.fill();
        write(path("big.txt"), QByteArray(100000, 'b'));
        // Local to this block, which ends before the actions run; hence the lambda below captures
        // it by value and the rest by reference.
        const QString full = disk.filePath(QStringLiteral("big.txt"));
        cases.push_back({"Path/File access error: No space left on device", full,
                         [&, full] { FileSystem::copyFile(path("big.txt"), full); }});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            c.action();
            // Reached only if the action returned normally. It records a failure without leaving
            // the loop, so the remaining cases are still tried.
            ADD_FAILURE() << "no error";
        } catch (const DV::Error &error) {
            EXPECT_EQ(error.description(), QString::fromUtf8(c.text) + QStringLiteral("\r\n") + c.file);
        }
    }
}

TEST_F(FileSystemTest, FolderListingHoldsOnlyRegularFilesAndRealFolders)
{
    write(path("file.txt"), "x");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(path("file.txt"), path("link-to-file")));
    ASSERT_TRUE(QFile::link(path("sub"), path("link-to-folder")));
    ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(path("socket"));
    // The strict comparison leaves room for the closing zero, which the zeroed address already
    // supplies. A long temporary path would not fit in sun_path.
    if (size_t(socketPath.size()) < sizeof(address.sun_path)) { // else the test goes without a socket
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    }

    const DV::Platform::FolderListing listing = FileSystem::readFolder(m_dir.path(), true);
    QStringList files;
    for (const auto &entry : listing.files)
        files << entry.name;
    files.sort();
    // A link to a regular file counts as a file under its own name. The link to a folder, the
    // dangling link, the fifo and the socket appear in neither list.
    EXPECT_EQ(files, (QStringList{QStringLiteral("file.txt"), QStringLiteral("link-to-file")}));
    EXPECT_EQ(listing.folders, std::vector<QString>{QStringLiteral("sub")});
    ::close(sock);

    // The filter is asked about files only: "sub" does not start with "file" and is listed all the
    // same, while "link-to-file" drops out.
    const auto wanted = FileSystem::readFolder(m_dir.path(), true, [](QStringView name) { return name.startsWith(u"file"); });
    ASSERT_EQ(wanted.files.size(), 1u);
    EXPECT_EQ(wanted.files[0].name, QStringLiteral("file.txt"));
    EXPECT_EQ(wanted.folders, std::vector<QString>{QStringLiteral("sub")});

    // The second argument decides about a folder that is itself a link: false refuses it with 76,
    // true reads what it points to.
    EXPECT_EQ(errorNumber([&] { FileSystem::readFolder(path("link-to-folder"), false); }), 76u);
    EXPECT_NO_THROW(FileSystem::readFolder(path("link-to-folder"), true));
}

// Names are chosen to collide if decoding loses bytes: "caf\xE9.txt" and "caf\xE8.txt" would both
// end in the same replacement character, and "\xFF\xFE.txt" would turn into the name that really
// consists of two such characters.
TEST_F(FileSystemTest, NamesThatAreNotUtf8KeepTheirOwnBytes)
{
    // Each name with the content that is only its own.
    const std::vector<std::pair<QByteArray, QByteArray>> names{
        {"caf\xE9.txt", "one"},
        {"caf\xE8.txt", "two"},
        {"\xFF\xFE.txt", "bytes"},
        {"\xEF\xBF\xBD\xEF\xBF\xBD.txt", "replacement characters"},
        {"\xEF\xBB\xBFbom.txt", "mark"},
    };
    const QString base = QDir(m_dir.path()).filePath(QStringLiteral("src"));
    const QString target = QDir(m_dir.path()).filePath(QStringLiteral("tgt"));
    const QString badFolder = base + QLatin1Char('/') + NativeName::decode("dir\xFFbad");
    FileSystem::createFolder(base);
    FileSystem::createFolder(target);
    FileSystem::createFolder(badFolder);
    for (const auto &[name, content] : names)
        write(base + QLatin1Char('/') + NativeName::decode(name), content);
    write(badFolder + QStringLiteral("/in.txt"), "inside");

    const DV::Platform::FolderListing listing = FileSystem::readFolder(base, true);
    // Equal counts mean that no two names merged when they were written or listed.
    ASSERT_EQ(listing.files.size(), names.size());
    ASSERT_EQ(listing.folders.size(), 1u);
    EXPECT_EQ(NativeName::encode(listing.folders[0]), QByteArray("dir\xFFbad"));
    for (const DV::Platform::FileEntry &entry : listing.files) {
        const QByteArray name = NativeName::encode(entry.name);
        // Uses the name just as the listing gave it, so the round trip from disk to QString and
        // back is tested for source and target alike.
        FileSystem::copyFile(base + QLatin1Char('/') + entry.name, target + QLatin1Char('/') + entry.name);
        const auto known = std::find_if(names.begin(), names.end(), [&](const auto &n) { return n.first == name; });
        ASSERT_NE(known, names.end()) << name.toStdString();
        // The content identifies the file: a copy made from the wrong one of two similar names
        // would be found here.
        EXPECT_EQ(DV::Test::readFile(target + QLatin1Char('/') + entry.name), known->second) << name.toStdString();
    }
    EXPECT_EQ(FileSystem::readFolder(target, true).files.size(), names.size());
    const DV::Platform::FolderListing inside = FileSystem::readFolder(badFolder, true);
    ASSERT_EQ(inside.files.size(), 1u);
    EXPECT_EQ(FileSystem::requireFile(badFolder + QStringLiteral("/in.txt")).size, 6);
    // The folder still holds in.txt, so this also covers deleting a folder with content.
    FileSystem::deleteFolder(badFolder);
    EXPECT_FALSE(FileSystem::folderExists(badFolder));
}

TEST_F(FileSystemTest, AddressesAndPropertiesKeepTheBytesOfTheName)
{
    // path() reads UTF-8 and would lose the lone byte E9, so that part of the name is added
    // through NativeName::decode.
    const QString name = path("caf") + NativeName::decode("\xE9 x.txt");
    write(name, "four", 0640, 1234567890);
    const QUrl url = FileSystem::fileUrl(name);
    // The raw byte is escaped as it is, %E9, and not as the UTF-8 form of é, which would be
    // %C3%A9. The space becomes %20.
    EXPECT_TRUE(url.toEncoded().endsWith("/caf%E9%20x.txt")) << url.toEncoded().toStdString();
    EXPECT_EQ(FileSystem::pathFromUrl(url), name);
    EXPECT_EQ(FileSystem::pathFromUrl(QUrl::fromLocalFile(QStringLiteral(u"/t/é x.txt"))), QStringLiteral(u"/t/é x.txt"));
    // An address that is not a local file gives an empty path, not an error.
    EXPECT_EQ(FileSystem::pathFromUrl(QUrl(QStringLiteral("http://example.org/a"))), QString());

    const std::optional<DV::Platform::EntryInfo> info = FileSystem::entryInfo(name);
    ASSERT_TRUE(info.has_value());
    EXPECT_FALSE(info->folder);
    EXPECT_EQ(info->size, 4);
    EXPECT_EQ(info->modified, 1234567890);
    // Permission bits alone; the file type bits that stat keeps in the same field must be gone.
    EXPECT_EQ(info->mode, 0640u);
    EXPECT_TRUE(FileSystem::entryInfo(m_dir.path())->folder);
    EXPECT_FALSE(FileSystem::entryInfo(path("missing")).has_value());
}

// 5 << 30 is 5368709120, above 4294967296; cut to 32 bits it would read as 1073741824. The qint64
// cast comes before the shift, which would overflow an int. Resizing writes no data, so the file
// need not take up that space.
TEST_F(FileSystemTest, SizesAreSixtyFourBit)
{
    QFile file(path("sparse.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(5) << 30));
    file.close();
    EXPECT_EQ(FileSystem::requireFile(path("sparse.bin")).size, int64_t(5) << 30);
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_base.isValid()); }

    // The place to expect when no runtime folder is set: the user id in the name keeps users who
    // share one temporary folder apart.
    QString expected() const { return m_base.path() + QStringLiteral("/dorvanel-") + QString::number(::getuid()); }

    DV::Test::IsolatedFolders m_base;
};

// The folder is made beforehand with 0755, so the test covers one that is found and must be
// tightened to 0700, not just one newly created.
TEST_F(TempFolderTest, UserTempFolderIsPrivate)
{
    ASSERT_TRUE(QDir(m_base.path()).mkdir(QFileInfo(expected()).fileName()));
    ::chmod(QFile::encodeName(expected()).constData(), 0755);
    EXPECT_EQ(DV::Platform::TempFolders::userTempFolder(), expected());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(expected()).constData(), &st), 0);
    // The mask 07777 also takes in the setuid, setgid and sticky bits, so none of these may be
    // left set.
    EXPECT_EQ(st.st_mode & 07777, mode_t(0700));
    EXPECT_EQ(DV::Platform::SpecialFolders::tempFolder(), expected());
}

// The link leads to an existing folder, so the refusal is about the link itself and not about a
// missing target.
TEST_F(TempFolderTest, SymbolicLinkIsRefused)
{
    ASSERT_TRUE(QDir(m_base.path()).mkdir(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(m_base.filePath(QStringLiteral("elsewhere")), expected()));
    EXPECT_THROW(DV::Platform::TempFolders::userTempFolder(), DV::Error);
}

// No user id in this name, as XDG_RUNTIME_DIR already belongs to a single user.
TEST_F(TempFolderTest, RuntimeFolderWinsWhenSet)
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_base.path()));
    EXPECT_EQ(DV::Platform::TempFolders::userTempFolder(), m_base.path() + QStringLiteral("/dorvanel"));
}

TEST_F(TempFolderTest, TmpdirThatNamesNoFolderFallsBackToTmp)
{
    qputenv("TMPDIR", QFile::encodeName(m_base.filePath(QStringLiteral("gone"))));
    EXPECT_EQ(DV::Platform::TempFolders::userTempFolder(),
              QStringLiteral("/tmp/dorvanel-") + QString::number(::getuid()));
}

// A killed run leaves its scratch folder; the next process removes it unless its process
// still holds it, and takes a name of its own (not that of an earlier process of its pid).
TEST_F(TempFolderTest, ScratchFoldersBelongToTheirProcessAndStartEmpty)
{
    // The function pointer lets the ordinary and the bulk scratch folder pass through the same
    // checks, each under its own base.
    struct Case {
        const char *label;
        QString base;
        QString (*take)();
    };
    const QString samePid = QStringLiteral("run-") + QString::number(::getpid());
    const QRegularExpression ownName(QRegularExpression::anchoredPattern(samePid + QStringLiteral("-[0-9a-f]{16}")));
    for (const Case &c : {Case{"scratch", expected(), DV::Platform::TempFolders::scratchFolder},
                          Case{"bulk", m_base.filePath(QStringLiteral("cache/dorvanel")),
                               DV::Platform::TempFolders::bulkScratchFolder}}) {
        const QDir base(c.base);
        // Three leftovers: one bearing this process's pid but no random part, one with no lock
        // file, and one whose lock is held. The first two must go and the third must stay.
        DV::Test::writeFile(base.filePath(samePid + QStringLiteral("/DVExtract/sub/b.txt")), "stale");
        // Linux pids end at 4194304, so no running process can have this number, nor 999999998.
        // The second is spared for its lock alone.
        DV::Test::writeFile(base.filePath(QStringLiteral("run-999999999/L/a.txt")), "stale");
        DV::Test::writeFile(base.filePath(QStringLiteral("run-999999998/lock")), "");
        DV::Test::writeFile(base.filePath(QStringLiteral("run-999999998/dvzp/a.txt")), "in use");
        QFile held(base.filePath(QStringLiteral("run-999999998/lock")));
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        // flock belongs to the open file, not to the process, so this lock shuts out a later open
        // in the same process and can play another program. It lasts until held is destroyed at
        // the end of the round.
        ASSERT_EQ(::flock(held.handle(), LOCK_EX), 0);

        const QString scratch = c.take();
        EXPECT_EQ(QFileInfo(scratch).path(), c.base) << c.label;
        EXPECT_TRUE(ownName.match(QFileInfo(scratch).fileName()).hasMatch()) << scratch.toStdString();
        EXPECT_EQ(modeOf(c.base), mode_t(0700)) << c.label;
        EXPECT_EQ(modeOf(scratch), mode_t(0700)) << c.label;
        EXPECT_EQ(QDir(scratch).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList(QStringLiteral("lock"))) << c.label;
        EXPECT_FALSE(QFileInfo::exists(base.filePath(samePid))) << c.label;
        EXPECT_FALSE(QFileInfo::exists(base.filePath(QStringLiteral("run-999999999")))) << c.label;
        EXPECT_EQ(DV::Test::readFile(base.filePath(QStringLiteral("run-999999998/dvzp/a.txt"))), "in use") << c.label;
        QFile ours(scratch + QStringLiteral("/lock"));
        ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
        // A new open of the lock file competes with the one the process keeps, so failing to get
        // the lock proves that it is held. LOCK_NB makes the attempt return at once instead of
        // waiting forever.
        EXPECT_NE(::flock(ours.handle(), LOCK_EX | LOCK_NB), 0) << c.label << ": the process holds its folder";
        // Within one process the folder is chosen once; a second call must not make another.
        EXPECT_EQ(c.take(), scratch) << c.label;
    }
}

// Processes in separate pid namespaces (containers that share one home) may both be pid 1:
// each still gets folders of its own, and no start removes the folders of a running one.
TEST_F(TempFolderTest, ProcessesOfOnePidInSeparateNamespacesGetFoldersOfTheirOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a pid namespace needs root";
    // The probes stay in the vector and keep running while the folders are compared; QProcess
    // cannot be moved, hence the pointers.
    std::vector<std::unique_ptr<QProcess>> probes;
    QStringList folders;
    for (int i = 0; i < 2; ++i) {
        auto &probe = probes.emplace_back(std::make_unique<QProcess>());
        // With --fork the probe is the first process of the new namespace and so has pid 1 there,
        // both times.
        probe->start(QStringLiteral("unshare"), {QStringLiteral("--pid"), QStringLiteral("--fork"),
                                                 QStringLiteral(DV_SCRATCH_FOLDER_PROBE)});
        QStringList lines;
        // Two lines are awaited, one folder path each. canReadLine is asked first because output
        // already buffered would not wake waitForReadyRead; each wait gives up after 10 seconds.
        while (lines.size() < 2 && (probe->canReadLine() || probe->waitForReadyRead(10000))) {
            while (probe->canReadLine())
                lines << QString::fromLocal8Bit(probe->readLine()).trimmed();
        }
        if (lines.size() < 2)
            GTEST_SKIP() << "no pid namespace: " << probe->readAllStandardError().toStdString();
        folders << lines;
    }
    // This process now takes its own folders while both probes still run, a further chance for
    // their folders to be removed wrongly.
    DV::Platform::TempFolders::scratchFolder();
    DV::Platform::TempFolders::bulkScratchFolder();
    for (const QString &folder : folders) {
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("run-1-"))) << folder.toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/lock"))) << folder.toStdString();
        // Four paths in all, two from each probe; a count of 1 for each means that nothing is
        // shared although the pids are equal.
        EXPECT_EQ(folders.count(folder), 1) << folder.toStdString();
    }
    for (auto &probe : probes) {
        // The end of its input is the signal for a probe to finish, so the folders can be checked
        // above for as long as the channel stays open.
        probe->closeWriteChannel();
        EXPECT_TRUE(probe->waitForFinished(10000));
    }
    // A probe that ends normally takes its folders with it; they are not left for the next start
    // to remove.
    for (const QString &folder : folders)
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
}

} // namespace
