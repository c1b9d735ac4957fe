/*
 * Runs ZipArchive and the result code tables against real archives in a temporary folder, and
 * checks entry names, contents, times and DV::Error values. Writing tests go through SetZipName,
 * InitNewZip, AddToZip and Close, reading tests through SetZipName, InitExtract and ExtractFile or
 * ExtractAll; both depend on that order. Archives that ZipArchive itself would not produce are
 * made with libzip directly, or by changing the bytes of a finished archive. The fixture gives a
 * test its own folder, and the parameterized tests take their cases from small structs listed
 * below them.
 */
#include "FileSystem.h"
#include "FullDisk.h"
#include "NativeName.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "ZipArchive.h"
#include "ZipResultCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

using DV::Test::readFile;
using DV::Test::writeFile;
using DV::Test::zipEntries;

// Gives the modification time in whole seconds, or -1 when stat fails, so a missing file shows up
// as a failed comparison with the expected time.
int64_t modTime(const QString &path)
{
    // The keyword struct is needed here, because the function stat hides the type of the same
    // name.
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mtime : -1;
}

// One entry for writeRawArchive. With symlink set, the entry is marked as a Unix symbolic link
// instead of a regular file.
struct HostileEntry {
    const char *name;
    bool symlink;
};

// An archive written directly with libzip, holding names the wrapper must refuse.
void writeRawArchive(const QString &zipPath, const std::vector<HostileEntry> &entries)
{
    // ZIP_TRUNCATE starts from an empty archive even if the file exists. The ASSERT checks in this
    // helper return from the helper alone; the calling test goes on.
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    ASSERT_NE(archive, nullptr);
    static const char data[] = "payload";
    for (const HostileEntry &entry : entries) {
        // The size leaves out the terminating null, so an entry holds the 7 bytes of "payload".
        // libzip does not copy the buffer and reads it at zip_close, which is why data is static.
        zip_source_t *source = zip_source_buffer(archive, data, sizeof data - 1, 0);
        const zip_int64_t index = zip_file_add(archive, entry.name, source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0);
        // For Unix entries the file mode sits in the upper 16 bits of the external attributes:
        // S_IFLNK | 0777 is 0xA1FF, stored as 0xA1FF0000.
        if (entry.symlink)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The sources are read and the archive is written here, so a bad source would show up now and
    // not when it was added.
    ASSERT_EQ(zip_close(archive), 0);
}

// googletest builds a new fixture object per test, so tests share no files and may reuse names
// such as out.zip and a.txt.
class ZipArchiveTest : public ::testing::Test {
protected:
    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Writes an archive of the given files (relative to the test folder) at level.
    QString makeArchive(const QStringList &files, int16_t level = 6)
    {
        // The name is the same on every call, so a second call in one test works on the archive
        // the first one left. Several tests rely on this to check replacement.
        const QString zipPath = path(QStringLiteral("out.zip"));
        ZipArchive archive;
        archive.SetCompFactor(level);
        archive.SetZipName(zipPath);
        archive.InitNewZip();
        for (const QString &file : files)
            archive.AddToZip(path(file));
        // With an empty list nothing has been added by now, and Close must then leave an existing
        // out.zip alone.
        archive.Close();
        return zipPath;
    }

    // Runs before m_dir is destroyed, so the tree is already cleared when QTemporaryDir does its
    // own removal.
    void TearDown() override { DV::Test::removeTree(m_dir.path()); }

    QTemporaryDir m_dir;
};

// A level passed to SetCompFactor and the level CompFactor must then answer. Values outside 0 to 9
// move to the nearer end: 12 reads back as 9 and -3 as 0.
struct FactorCase {
    int16_t written;
    int16_t read;
};

class CompFactorTest : public ::testing::TestWithParam<FactorCase> { };

TEST_P(CompFactorTest, IsClampedToZeroToNine)
{
    ZipArchive archive;
    archive.SetCompFactor(GetParam().written);
    EXPECT_EQ(archive.CompFactor(), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Levels, CompFactorTest,
                         ::testing::Values(FactorCase{12, 9}, FactorCase{-3, 0}, FactorCase{0, 0},
                                           FactorCase{9, 9}, FactorCase{5, 5}));

// A path given to SetZipName and the path ZipName must answer, both as UTF-8.
struct NameCase {
    const char *written;
    const char *stored;
};

class ZipNameTest : public ::testing::TestWithParam<NameCase> { };

TEST_P(ZipNameTest, KeepsZipNamesAndTurnsOthersIntoCompanionNames)
{
    ZipArchive archive;
    archive.SetZipName(QString::fromUtf8(GetParam().written));
    EXPECT_EQ(archive.ZipName(), QString::fromUtf8(GetParam().stored));
}

// The zip suffix is recognised in any case and kept as written, here ".ZIP". Otherwise just the
// last suffix of the file name is replaced: day.1.snp becomes day.1.zip, and the dot in the folder
// my.dir does not count. A name without a suffix gets .zip appended.
INSTANTIATE_TEST_SUITE_P(Names, ZipNameTest,
                         ::testing::Values(NameCase{"/work/Backup.ZIP", "/work/Backup.ZIP"},
                                           NameCase{"/my.dir/day.1.snp", "/my.dir/day.1.zip"},
                                           NameCase{"/snaps/none", "/snaps/none.zip"}));

// One row of the adding table or, with unzip set, of the extracting table. The number is
// 0x80040000 plus the code: 18 gives 0x80040012, and -1 gives 0x8003FFFF, just below the base.
struct CodeCase {
    bool unzip;
    int code;
    uint32_t number;
    const char *text;
};

class ResultCodeTest : public ::testing::TestWithParam<CodeCase> { };

TEST_P(ResultCodeTest, NumberSourceAndText)
{
    const CodeCase &c = GetParam();
    const DV::Error error = c.unzip ? ZipResultCodes::unzipError(c.code) : ZipResultCodes::zipError(c.code);
    EXPECT_EQ(error.number(), c.number);
    EXPECT_EQ(error.source(), QStringLiteral("ZipSupport"));
    EXPECT_EQ(error.description(), QString::fromUtf8(c.text));
}

// Uses a code from both tables, since zipError and unzipError each have to append the detail to
// their own text.
TEST(ZipResultCodes, DetailFollowsTheTableTextAfterCrLf)
{
    EXPECT_EQ(ZipResultCodes::zipError(18, QStringLiteral("/data/a.txt")).description(),
              QStringLiteral("Could not open a specified file to read\r\n/data/a.txt"));
    EXPECT_EQ(ZipResultCodes::unzipError(9, QStringLiteral("/data/none.zip")).description(),
              QStringLiteral("File not found error\r\n/data/none.zip"));
}

// Code 9 stands in both halves with different texts, which shows that the tables are kept apart.
// Codes 1 and 30 for adding and 7 for extracting have no text of their own and get the general
// sentence with the code at its end.
INSTANTIATE_TEST_SUITE_P(
    Tables, ResultCodeTest,
    ::testing::Values(
        CodeCase{false, -1, 0x8003FFFFu, "Zip library msg [used by procname(), zipbare()] Your guess is as good as mine"},
        CodeCase{false, 1, 0x80040001u, "Unspecified error occurred during Zip operation - Err Code:1"},
        CodeCase{false, 3, 0x80040003u, "Zip file structure error"},
        CodeCase{false, 9, 0x80040009u, "User interrupt or termination"},
        CodeCase{false, 13, 0x8004000Du, "Missing or empty zip file"},
        CodeCase{false, 18, 0x80040012u, "Could not open a specified file to read"},
        CodeCase{false, 21, 0x80040015u, "Improper use of a Multi-Volume Zip file"},
        CodeCase{false, 30, 0x8004001Eu, "Unspecified error occurred during Zip operation - Err Code:30"},
        CodeCase{true, 3, 0x80040003u, "Structure error in zip file"},
        CodeCase{true, 5, 0x80040005u, "Out of memory"},
        CodeCase{true, 7, 0x80040007u, "Unspecified error occurred during Unzip operation - Err Code:7"},
        CodeCase{true, 9, 0x80040009u, "File not found error"},
        CodeCase{true, 12, 0x8004000Cu, "Nothing to do"},
        CodeCase{true, 39, 0x80040027u, "Bad Crc"},
        CodeCase{true, 50, 0x80040032u, "Disk full"}));

// One libzip error at one stage, with the code expected when adding and the code expected when
// extracting.
struct MappingCase {
    int libzipError;
    ZipResultCodes::Stage stage;
    int zipCode;
    int unzipCode;
};

class LibzipMappingTest : public ::testing::TestWithParam<MappingCase> { };

// The system error is passed as 0, so these cases cover the mapping by libzip error and stage
// alone.
TEST_P(LibzipMappingTest, MapsOntoTheTablesWhereTheyMeanTheSame)
{
    const MappingCase &c = GetParam();
    EXPECT_EQ(ZipResultCodes::zipCodeFor(c.libzipError, 0, c.stage), c.zipCode);
    EXPECT_EQ(ZipResultCodes::unzipCodeFor(c.libzipError, 0, c.stage), c.unzipCode);
}

using Stage = ZipResultCodes::Stage;
// Results from 100 up are UnmappedBase plus libzip's own number: ZIP_ER_CRC is 7, so adding gives
// 107, while extracting has the table entry 39. The stage matters as well: ZIP_ER_OPEN becomes 18
// when adding fails to read a source, but 15 when it fails to write output.
INSTANTIATE_TEST_SUITE_P(Libzip, LibzipMappingTest,
                         ::testing::Values(MappingCase{ZIP_ER_EOF, Stage::OpenArchive, 2, 2},
                                           MappingCase{ZIP_ER_NOZIP, Stage::OpenArchive, 3, 3},
                                           MappingCase{ZIP_ER_MEMORY, Stage::ReadSource, 4, 4},
                                           MappingCase{ZIP_ER_CRC, Stage::ReadSource, 107, 39},
                                           MappingCase{ZIP_ER_NOPASSWD, Stage::ReadSource, 126, 41},
                                           MappingCase{ZIP_ER_COMPNOTSUPP, Stage::ReadSource, 116, 42},
                                           MappingCase{ZIP_ER_TMPOPEN, Stage::WriteArchive, 10, 112},
                                           MappingCase{ZIP_ER_OPEN, Stage::ReadSource, 18, 111},
                                           MappingCase{ZIP_ER_OPEN, Stage::WriteOutput, 15, 28},
                                           MappingCase{ZIP_ER_NOENT, Stage::OpenArchive, 15, 9}));

// Adds the parameter through WithParamInterface because ZipArchiveTest already derives from
// testing::Test; TestWithParam would bring that base in a second time.
class LevelTest : public ZipArchiveTest, public ::testing::WithParamInterface<int16_t> { };

TEST_P(LevelTest, RoundTripKeepsContentNamesAndModificationTime)
{
    const QByteArray content = QByteArray("some text that compresses well ").repeated(200);
    // The time is an odd number of seconds on purpose. The basic time field of a zip entry counts
    // in steps of two seconds, so the exact match below needs a finer time in the archive.
    writeFile(path(QStringLiteral("src/Sub/a.txt")), content, 1'000'000'001);
    writeFile(path(QStringLiteral("src/b.bin")), "b", 1'200'000'000);
    const QString zipPath = makeArchive({QStringLiteral("src/Sub/a.txt"), QStringLiteral("src/b.bin")}, GetParam());

    // Entries carry the file's absolute path without its leading slash: /tmp/x/src/b.bin is stored
    // as tmp/x/src/b.bin. The other tests build their entry names the same way.
    QString prefix = m_dir.path().mid(1);
    EXPECT_EQ(zipEntries(zipPath),
              QStringList({prefix + QStringLiteral("/src/Sub/a.txt"), prefix + QStringLiteral("/src/b.bin")}));

    ZipArchive reader;
    reader.SetZipName(zipPath);
    reader.InitExtract(path(QStringLiteral("x")));
    ASSERT_TRUE(reader.ExtractFile(prefix + QStringLiteral("/src/Sub/a.txt")));
    // Extraction keeps the whole stored path below the target, so the copy lies under x/ followed
    // by the original folder path.
    const QString extracted = path(QStringLiteral("x/")) + prefix + QStringLiteral("/src/Sub/a.txt");
    EXPECT_EQ(readFile(extracted), content);
    EXPECT_EQ(modTime(extracted), 1'000'000'001);
    // ExtractFile must write the named entry and no other.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("x/")) + prefix + QStringLiteral("/src/b.bin")));
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTest, ::testing::Values(int16_t(0), int16_t(1), int16_t(9)));

TEST_F(ZipArchiveTest, StoredLevelDoesNotCompressAndMaximumDoes)
{
    writeFile(path(QStringLiteral("a.txt")), QByteArray(100000, 'a'));
    makeArchive({QStringLiteral("a.txt")}, 0);
    // Measured before the next call, which writes to the same out.zip.
    const qint64 stored = QFileInfo(path(QStringLiteral("out.zip"))).size();
    makeArchive({QStringLiteral("a.txt")}, 9);
    const qint64 compressed = QFileInfo(path(QStringLiteral("out.zip"))).size();
    // Stored data keeps its 100000 bytes and the headers come on top, so the archive must be
    // larger than its content.
    EXPECT_GT(stored, 100000);
    EXPECT_LT(compressed, 1000);
}

// An absent entry is an ordinary answer, unlike an absent archive, for which InitExtract throws.
TEST_F(ZipArchiveTest, MissingEntryAnswersFalseWithoutError)
{
    writeFile(path(QStringLiteral("a.txt")), "a");
    const QString zipPath = makeArchive({QStringLiteral("a.txt")});
    ZipArchive reader;
    reader.SetZipName(zipPath);
    reader.InitExtract(path(QStringLiteral("x")));
    EXPECT_FALSE(reader.ExtractFile(QStringLiteral("no/such/entry.txt")));
}

TEST_F(ZipArchiveTest, ExtractingAgainReplacesAnEarlierReadOnlyCopy)
{
    writeFile(path(QStringLiteral("a.txt")), "a");
    // Made read-only before it is archived, so that the archive records this permission and
    // extraction gives it to the copy.
    QFile::setPermissions(path(QStringLiteral("a.txt")), QFile::ReadOwner);
    const QString zipPath = makeArchive({QStringLiteral("a.txt")});
    const QString entry = m_dir.path().mid(1) + QStringLiteral("/a.txt");
    // The second round meets the read-only copy left by the first and has to replace it.
    for (int round = 0; round < 2; ++round) {
        ZipArchive reader;
        reader.SetZipName(zipPath);
        reader.InitExtract(path(QStringLiteral("x")));
        ASSERT_TRUE(reader.ExtractFile(entry));
    }
    EXPECT_EQ(readFile(path(QStringLiteral("x/")) + entry), "a");
    // Shows that the permission came back from the archive; without it the second round would not
    // have met a read-only file.
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("x/")) + entry).permissions() & QFile::WriteOwner);
}

TEST_F(ZipArchiveTest, ArchiveWithoutAddedFileLeavesTheOldOneUntouched)
{
    writeFile(path(QStringLiteral("out.zip")), "old archive");
    // InitNewZip and Close run with no AddToZip between them.
    makeArchive({});
    EXPECT_EQ(readFile(path(QStringLiteral("out.zip"))), "old archive");
}

TEST_F(ZipArchiveTest, NewArchiveReplacesTheOldOneAndSkipsItself)
{
    writeFile(path(QStringLiteral("a.txt")), "a");
    writeFile(path(QStringLiteral("b.txt")), "b");
    makeArchive({QStringLiteral("a.txt")});
    // The first call left an out.zip, which is now listed as a file to add to itself. It must be
    // passed over without an error, leaving b.txt as the sole entry.
    makeArchive({QStringLiteral("out.zip"), QStringLiteral("b.txt")});
    EXPECT_EQ(zipEntries(path(QStringLiteral("out.zip"))), QStringList(m_dir.path().mid(1) + QStringLiteral("/b.txt")));
    // The link has another name but leads to the archive, so comparing path texts would not be
    // enough to recognise it.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("out.zip")), path(QStringLiteral("link.zip"))));
    makeArchive({QStringLiteral("link.zip"), QStringLiteral("a.txt")});
    EXPECT_EQ(zipEntries(path(QStringLiteral("out.zip"))), QStringList(m_dir.path().mid(1) + QStringLiteral("/a.txt")));
}

// Closed aside, a new archive waits complete under another name, one of the system's own
// temporaries that no folder listing shows; the old one stays until PutInPlace, and a
// wrapper dropped in between leaves only the old one.
TEST_F(ZipArchiveTest, ArchiveClosedAsideTakesItsNameOnlyWhenPutInPlace)
{
    writeFile(path(QStringLiteral("a.txt")), "a");
    // The first round drops the wrapper while its archive waits; the second puts it in place.
    for (const bool put : {false, true}) {
        writeFile(path(QStringLiteral("out.zip")), "old archive");
        {
            // Lives in its own block so that its destructor has run before the folder is checked
            // below.
            ZipArchive archive;
            archive.SetZipName(path(QStringLiteral("out.zip")));
            archive.InitNewZip();
            archive.AddToZip(path(QStringLiteral("a.txt")));
            archive.CloseAside();
            EXPECT_EQ(readFile(path(QStringLiteral("out.zip"))), "old archive");
            // The plain listing has three files: a.txt, the old out.zip and the waiting archive.
            // readFolder must report two files and name the third among the temporaries.
            EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
            const DV::Platform::FolderListing listing = DV::Platform::FileSystem::readFolder(m_dir.path(), true);
            EXPECT_EQ(listing.files.size(), 2u);
            EXPECT_EQ(listing.temporaries, std::vector<QString>{QFileInfo(archive.StagedName()).fileName()});
            if (put)
                archive.PutInPlace();
        }
        char mark = 0;
        // The attribute that marks a temporary must not be on out.zip in either round, or folder
        // listings would go on hiding the finished archive.
        EXPECT_LT(::getxattr(QFile::encodeName(path(QStringLiteral("out.zip"))).constData(), "user.dorvanel.temporary",
                             &mark, 1), 0) << "the archive in place is no temporary";
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("a.txt"), QStringLiteral("out.zip")}));
        // The text "old archive" has no zip entries, so 0 means the old file is still there and 1
        // means the new archive, with a.txt, has replaced it.
        EXPECT_EQ(zipEntries(path(QStringLiteral("out.zip"))).size(), put ? 1 : 0) << put;
    }
}

// A file already missing when it is added is reported by AddToZip itself with code 18, without
// waiting for Close.
TEST_F(ZipArchiveTest, AddingAMissingFileRaisesTheReadError)
{
    ZipArchive archive;
    archive.SetZipName(path(QStringLiteral("out.zip")));
    archive.InitNewZip();
    try {
        archive.AddToZip(path(QStringLiteral("gone.txt")));
        // Reached when nothing was thrown. FAIL returns from the test and raises no DV::Error, so
        // the handler below cannot mistake it for the expected error.
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_EQ(error.number(), DV::ErrBase + 18);
        EXPECT_EQ(error.source(), QStringLiteral("ZipSupport"));
    }
}

// The archive reads its files when it is closed: one gone by then is named in the error,
// else the archive that could not be written.
TEST_F(ZipArchiveTest, AFailedCloseNamesItsFile)
{
    DV::Test::writeFile(path(QStringLiteral("a.txt")), "a");
    DV::Test::writeFile(path(QStringLiteral("b.txt")), "b");
    ZipArchive archive;
    archive.SetZipName(path(QStringLiteral("out.zip")));
    archive.InitNewZip();
    archive.AddToZip(path(QStringLiteral("a.txt")));
    archive.AddToZip(path(QStringLiteral("b.txt")));
    // Removed after AddToZip has accepted it, so the loss can come to light in Close alone.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("b.txt"))));
    try {
        archive.Close();
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        // A source that vanishes before Close gives code 15, not the 18 that AddToZip raises for a
        // missing file.
        EXPECT_EQ(error.number(), DV::ErrBase + 15);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("Couldn't open to write")));
        // The line break before the path and the colon after it check that the detail begins with
        // the file's full path and goes on with a reason.
        EXPECT_TRUE(error.description().contains(u'\n' + path(QStringLiteral("b.txt")) + QStringLiteral(": ")))
            << error.description().toStdString();
    }

    DV::Test::FullDisk disk;
    if (!disk.isMounted())
        return; // mounting a tmpfs needs root
    disk.fill();
    // The source lies outside the full disk, so it can be read and the failure comes from writing
    // the archive.
    DV::Test::writeFile(path(QStringLiteral("big.bin")), QByteArray(100000, 'b'));
    ZipArchive full;
    full.SetZipName(disk.filePath(QStringLiteral("out.zip")));
    full.InitNewZip();
    full.AddToZip(path(QStringLiteral("big.bin")));
    try {
        full.Close();
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_TRUE(error.description().contains(u'\n' + disk.filePath(QStringLiteral("out.zip")) + QStringLiteral(": ")))
            << error.description().toStdString();
    }
}

TEST_F(ZipArchiveTest, ExtractAllRecreatesFolders)
{
    writeFile(path(QStringLiteral("src/a/b/c.txt")), "c", 1'300'000'000);
    writeFile(path(QStringLiteral("src/d.txt")), "d");
    // Files alone are added, no folder entries, so ExtractAll has to create src/a/b from the entry
    // names.
    const QString zipPath = makeArchive({QStringLiteral("src/a/b/c.txt"), QStringLiteral("src/d.txt")});
    ZipArchive reader;
    reader.SetZipName(zipPath);
    reader.InitExtract(path(QStringLiteral("all")));
    EXPECT_TRUE(reader.ExtractAll());
    const QString base = path(QStringLiteral("all/")) + m_dir.path().mid(1);
    EXPECT_EQ(readFile(base + QStringLiteral("/src/a/b/c.txt")), "c");
    EXPECT_EQ(modTime(base + QStringLiteral("/src/a/b/c.txt")), 1'300'000'000);
    EXPECT_EQ(readFile(base + QStringLiteral("/src/d.txt")), "d");
}

TEST_F(ZipArchiveTest, EntryNamesAreTheFilesOwnBytes)
{
    using DV::Platform::NativeName;
    const auto &files = DV::Test::byteNamedFiles();
    QStringList added;
    for (const auto &[name, content] : files) {
        // decode turns the name's bytes into a QString that leads back to the same bytes on disk,
        // even where they are not valid UTF-8.
        added << QStringLiteral("src/") + NativeName::decode(name);
        writeFile(path(added.last()), content);
    }
    const QString zipPath = makeArchive(added);
    const QString prefix = m_dir.path().mid(1) + QStringLiteral("/src/");
    QStringList expected;
    for (const QString &name : added)
        expected << m_dir.path().mid(1) + QLatin1Char('/') + name;
    // Compared as an ordered list: entries must appear in the order in which they were added.
    EXPECT_EQ(zipEntries(zipPath), expected);

    ZipArchive reader;
    reader.SetZipName(zipPath);
    reader.InitExtract(path(QStringLiteral("all")));
    EXPECT_TRUE(reader.ExtractAll());
    ZipArchive one;
    one.SetZipName(zipPath);
    one.InitExtract(path(QStringLiteral("one")));
    EXPECT_TRUE(one.ExtractFile(prefix + NativeName::decode("caf\xE8.txt")));
    EXPECT_EQ(readFile(path(QStringLiteral("one/")) + prefix + NativeName::decode("caf\xE8.txt")), "two");
    // U+FFFD is what a lossy conversion puts in place of an invalid byte. This name must match
    // nothing, otherwise differently named files could be taken for one another.
    EXPECT_FALSE(one.ExtractFile(prefix + QStringLiteral(u"caf\uFFFD.txt")));
    for (const auto &[name, content] : files)
        EXPECT_EQ(readFile(path(QStringLiteral("all/")) + prefix + NativeName::decode(name)), content) << name.toStdString();
}

TEST_F(ZipArchiveTest, ForeignEntryNamesThatAreNotUtf8ExtractWithTheirBytes)
{
    const QString zipPath = path(QStringLiteral("foreign.zip"));
    // The names differ in a single byte that is not valid UTF-8. A lossy conversion would give
    // both the same name, and one file would overwrite the other.
    writeRawArchive(zipPath, {{"caf\xE9.txt", false}, {"caf\xE8.txt", false}});
    ZipArchive reader;
    reader.SetZipName(zipPath);
    reader.InitExtract(path(QStringLiteral("x")));
    EXPECT_TRUE(reader.ExtractAll());
    for (const char *name : {"caf\xE9.txt", "caf\xE8.txt"})
        EXPECT_EQ(readFile(path(QStringLiteral("x/")) + DV::Platform::NativeName::decode(name)), "payload") << name;
}

// A named set of entries; the label becomes part of the test name.
struct HostileCase {
    const char *label;
    std::vector<HostileEntry> entries;
};

// googletest finds this overload by the argument's type and prints the label instead of the raw
// bytes of the struct.
void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.label;
}

class HostileArchiveTest : public ZipArchiveTest, public ::testing::WithParamInterface<HostileCase> { };

// A good entry comes first in each case, so the empty target at the end proves that all names are
// checked before the first file is written.
TEST_P(HostileArchiveTest, IsRefusedBeforeAnythingIsWritten)
{
    const QString zipPath = path(QStringLiteral("hostile.zip"));
    writeRawArchive(zipPath, GetParam().entries);
    ZipArchive reader;
    reader.SetZipName(zipPath);
    // Two levels deep, so that a climbing name would still land inside the test folder: from
    // target/inner, both ../evil and a/../../evil lead to target/evil, which is checked below.
    reader.InitExtract(path(QStringLiteral("target/inner")));
    try {
        reader.ExtractAll();
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_EQ(error.number(), DV::ErrBase + 3);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("Structure error in zip file\r\n")));
    }
    EXPECT_TRUE(QDir(path(QStringLiteral("target/inner"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("target/evil"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("evil"))));
}

// The lambda takes the test names from the labels, which therefore must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Entries, HostileArchiveTest,
    ::testing::Values(HostileCase{"dotdot", {{"good.txt", false}, {"../evil", false}}},
                      HostileCase{"nested", {{"good.txt", false}, {"a/../../evil", false}}},
                      HostileCase{"absolute", {{"good.txt", false}, {"/tmp/evil", false}}},
                      HostileCase{"symlink", {{"good.txt", false}, {"link", true}}}),
    [](const auto &info) { return std::string(info.param.label); });

// ExtractFile must apply the name check as well, even when the caller asks for exactly that entry.
TEST_F(ZipArchiveTest, SingleHostileEntryIsRefused)
{
    const QString zipPath = path(QStringLiteral("hostile.zip"));
    writeRawArchive(zipPath, {{"../evil", false}});
    ZipArchive reader;
    reader.SetZipName(zipPath);
    reader.InitExtract(path(QStringLiteral("target/inner")));
    EXPECT_THROW(reader.ExtractFile(QStringLiteral("../evil")), DV::Error);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("target/evil"))));
}

TEST_F(ZipArchiveTest, ExistingLinkInTheTargetIsNotFollowed)
{
    const QString zipPath = path(QStringLiteral("plain.zip"));
    // The name itself is harmless; what leads out of the target is the link already lying there.
    writeRawArchive(zipPath, {{"link/evil", false}});
    QDir().mkpath(path(QStringLiteral("target")));
    QDir().mkpath(path(QStringLiteral("outside")));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("target/link"))));
    ZipArchive reader;
    reader.SetZipName(zipPath);
    reader.InitExtract(path(QStringLiteral("target")));
    // Following target/link would create outside/evil, so an error must come instead of a file.
    EXPECT_THROW(reader.ExtractAll(), DV::Error);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("outside/evil"))));
}

struct BrokenCase {
    const char *label;
    QByteArray content;
};

class BrokenArchiveTest : public ZipArchiveTest, public ::testing::WithParamInterface<BrokenCase> { };

// The error may come from InitExtract or from ExtractAll; both lie in the try block and either is
// accepted.
TEST_P(BrokenArchiveTest, GivesAZipSupportError)
{
    const QString zipPath = path(QStringLiteral("broken.zip"));
    writeFile(zipPath, GetParam().content);
    ZipArchive reader;
    reader.SetZipName(zipPath);
    try {
        reader.InitExtract(path(QStringLiteral("x")));
        reader.ExtractAll();
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_EQ(error.source(), QStringLiteral("ZipSupport"));
        EXPECT_FALSE(error.description().isEmpty());
    }
}

// The header's length is given as 6 because its last byte is null; without it QByteArray would
// stop there and hold 5 bytes.
INSTANTIATE_TEST_SUITE_P(Files, BrokenArchiveTest,
                         ::testing::Values(BrokenCase{"garbage", QByteArray("this is no zip archive at all")},
                                           BrokenCase{"empty", QByteArray()},
                                           BrokenCase{"truncatedHeader", QByteArray("PK\x03\x04\x14\x00", 6)}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ZipArchiveTest, TruncatedArchiveGivesAnError)
{
    writeFile(path(QStringLiteral("a.txt")), QByteArray(5000, 'x'));
    // Level 0 stores the 5000 bytes as they are, so half of the archive ends inside the entry's
    // data and the central directory at the end is lost.
    const QString zipPath = makeArchive({QStringLiteral("a.txt")}, 0);
    QByteArray bytes = readFile(zipPath);
    writeFile(zipPath, bytes.left(bytes.size() / 2));
    ZipArchive reader;
    reader.SetZipName(zipPath);
    EXPECT_THROW(
        {
            reader.InitExtract(path(QStringLiteral("x")));
            reader.ExtractAll();
        },
        DV::Error);
}

// The error comes from InitExtract already, with the extracting table's code 9, "File not found
// error".
TEST_F(ZipArchiveTest, MissingArchiveIsFileNotFound)
{
    ZipArchive reader;
    reader.SetZipName(path(QStringLiteral("none.zip")));
    try {
        reader.InitExtract(path(QStringLiteral("x")));
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_EQ(error.number(), DV::ErrBase + 9);
    }
}

} // namespace

namespace {

// Writes the entries deflated and answers the archive's bytes.
QByteArray deflatedArchive(const QString &zipPath, const std::vector<std::pair<const char *, QByteArray>> &entries)
{
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    for (const auto &[name, data] : entries) {
        // The source refers to the caller's bytes without copying them, so entries must stay alive
        // until zip_close has read them.
        const zip_int64_t index =
            zip_file_add(archive, name, zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0), 0);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    zip_close(archive);
    return readFile(zipPath);
}

// Sets the size that every entry declares, in its local header and in the central directory.
void declareSize(QByteArray &bytes, uint32_t size)
{
    // Writes the size with its low byte first, as zip headers do: 1000 is 0x3E8 and becomes E8 03
    // 00 00. Matches are found by the four signature bytes alone, so the entry data must not
    // contain them.
    const auto patch = [&](const QByteArray &signature, qsizetype offset) {
        for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
            for (int i = 0; i < 4; ++i)
                bytes[at + offset + i] = char(size >> (8 * i));
        }
    };
    // The uncompressed size lies 22 bytes into a local header and 24 bytes into a central
    // directory record. Both are changed so that they agree with each other.
    patch(QByteArray("PK\x03\x04", 4), 22);
    patch(QByteArray("PK\x01\x02", 4), 24);
}

} // namespace

// An entry that inflates beyond the size it declares is stopped there, whether one entry
// or all are extracted, and nothing of it is kept.
TEST_F(ZipArchiveTest, EntryGrowingPastItsDeclaredSizeIsStopped)
{
    const QString zipPath = path(QStringLiteral("bomb.zip"));
    // Four MiB of zeros deflate to a small archive, which then declares 1000 bytes, so inflating
    // runs far past the declared size.
    QByteArray bytes = deflatedArchive(zipPath, {{"bomb.bin", QByteArray(4 << 20, '\0')}});
    declareSize(bytes, 1000);
    writeFile(zipPath, bytes);
    for (const bool all : {false, true}) {
        ZipArchive reader;
        reader.SetZipName(zipPath);
        reader.InitExtract(path(QStringLiteral("x")));
        try {
            all ? reader.ExtractAll() : reader.ExtractFile(QStringLiteral("bomb.bin"));
            FAIL() << "no error, all: " << all;
        } catch (const DV::Error &error) {
            EXPECT_EQ(error.number(), DV::ErrBase + 3) << all;
            EXPECT_TRUE(error.description().contains(QStringLiteral("bomb.bin: larger than its declared size of 1000 bytes")))
                << error.description().toStdString();
        }
        // Hidden files are listed too, so a partly written file left under a temporary name would
        // also be noticed.
        EXPECT_EQ(QDir(path(QStringLiteral("x"))).entryList(QDir::Files | QDir::Hidden), QStringList()) << all;
    }
}

// Entries that together need more than the free space are refused before anything is written.
TEST_F(ZipArchiveTest, EntriesLargerThanTheFreeSpaceAreRefusedBeforeWriting)
{
    const DV::Test::FullDisk disk(512);
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    // Kept in the test folder, so that the archive itself takes no space on the small disk.
    const QString zipPath = path(QStringLiteral("big.zip"));
    deflatedArchive(zipPath, {{"first.bin", QByteArray(300 << 10, '\0')}, {"second.bin", QByteArray(300 << 10, '\0')}});
    struct Case {
        const char *label;
        bool all;
    };
    // The order matters: the filler written for the second case stays on the disk and would change
    // the first.
    for (const Case &c : {Case{"all", true}, Case{"one", false}}) {
        const QString target = disk.path() + QStringLiteral("/x");
        // Clears what an earlier round may have left, so that the space needed and the final
        // listing depend on this round alone.
        QDir(target).removeRecursively();
        // Together the entries need 600 KiB, but first.bin alone just 300 KiB. The 400 KiB filler
        // takes up the room that a single entry would otherwise fit into.
        if (!c.all)
            writeFile(disk.path() + QStringLiteral("/filler"), QByteArray(400 << 10, 'f'));
        ZipArchive reader;
        reader.SetZipName(zipPath);
        reader.InitExtract(target);
        try {
            c.all ? reader.ExtractAll() : reader.ExtractFile(QStringLiteral("first.bin"));
            FAIL() << "no error: " << c.label;
        } catch (const DV::Error &error) {
            EXPECT_EQ(error.number(), DV::ErrBase + 50) << c.label;
            EXPECT_TRUE(error.description().startsWith(QStringLiteral("Disk full")));
            // The detail names the target folder rather than an entry, because the space is
            // compared before extraction starts.
            EXPECT_TRUE(error.description().contains(target + QStringLiteral(": the archive's files need ")))
                << error.description().toStdString();
        }
        EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList()) << c.label;
    }
}
