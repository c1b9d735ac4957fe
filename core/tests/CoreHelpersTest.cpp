/*
 * Pins down the results of the CoreHelpers functions for paths, display texts, version and time
 * comparison, and file writing. Pure functions are mostly driven by tables of inputs and expected
 * texts, with q() turning the UTF-8 literals into QString. Functions that touch the disk run in
 * CoreFileTest, whose temporary folder is new for each test. Tests that change process-wide state,
 * such as the default locale or an environment variable, put it back before they end.
 */
#include "CoreHelpers.h"
#include "DVError.h"
#include "FullDisk.h"
#include "IsolatedFolders.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace CoreHelpers;
using DV::Test::modeOf;

namespace {

struct TextCase {
    const char *a;
    const char *b;
    const char *expected;
};

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// --- Paths ---

class RelativeFromRootTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(RelativeFromRootTest, RemovesTheLeadingRoot)
{
    EXPECT_EQ(RelativeFromRoot(q(GetParam().a), q(GetParam().b)), q(GetParam().expected));
}

// The root is replaced by "..", whether or not it ends in a slash, so "/data/a" gives "../a" for
// both "/data" and "/data/". The comparison is case-sensitive: "/data" is no root of "/Data/a", so
// that path is kept whole behind "..".
INSTANTIATE_TEST_SUITE_P(Cases, RelativeFromRootTest,
                         ::testing::Values(TextCase{"/data/a/b", "/data", "../a/b"}, TextCase{"/data", "/data", ""},
                                           TextCase{"/a", "/", "../a"}, TextCase{"/a/b", "/", "../a/b"},
                                           TextCase{"/data/a", "/data/", "../a"},
                                           // only the leading root goes: a folder repeating its name stays
                                           TextCase{"/d/x/d", "/d", "../x/d"},
                                           TextCase{"/d/d/d", "/d", "../d/d"}, TextCase{"/Data/a", "/data", "../Data/a"}));

struct PathCase {
    // The function under test is part of the row, so helpers of the same signature share one
    // table.
    QString (*function)(const QString &, const QString &);
    const char *a;
    const char *b;
    const char *expected;
};

class PathJoinTest : public ::testing::TestWithParam<PathCase> { };

TEST_P(PathJoinTest, JoinsWithSlash)
{
    const PathCase &c = GetParam();
    EXPECT_EQ(c.function(q(c.a), q(c.b)), q(c.expected)) << c.a << " + " << c.b;
}

// Relative paths carry a leading ".." that stands for the root. TargetFolderFor and
// ResolveRelative swap it for a real folder, so "../a/b" with "/t" becomes "/t/a/b". Joining to
// "/" must not double the slash, and ChangeExtension replaces only the last extension, so
// "day.1.snp" becomes "day.1.zip".
INSTANTIATE_TEST_SUITE_P(
    Cases, PathJoinTest,
    ::testing::Values(PathCase{JoinPath, "", "x", "/x"}, PathCase{JoinPath, "/a", "x", "/a/x"},
                      PathCase{JoinPath, "/", "x", "/x"}, PathCase{JoinDirAndName, "", "x", "x"},
                      PathCase{JoinDirAndName, "/a/", "x", "/a/x"}, PathCase{JoinDirAndName, "../a", "x.txt", "../a/x.txt"},
                      PathCase{TargetFolderFor, "", "/t", "/t"}, PathCase{TargetFolderFor, "../a/b", "/t", "/t/a/b"},
                      PathCase{TargetFolderFor, "../a", "/", "/a"}, PathCase{ResolveRelative, "/r", "../a/x.txt", "/r/a/x.txt"},
                      PathCase{ResolveRelative, "", "../a/x.txt", "a/x.txt"}, PathCase{ResolveRelative, "/r", "x.txt", "/r/x.txt"},
                      PathCase{RebaseWithoutDrive, "/tmp/dvzp", "/data/a.txt", "/tmp/dvzp/data/a.txt"},
                      PathCase{RebaseWithoutDrive, "", "/data/a.txt", "data/a.txt"},
                      PathCase{ChangeExtension, "/my.dir/day.1.snp", "zip", "/my.dir/day.1.zip"},
                      PathCase{ChangeExtension, "/snaps/none", "zip", "/snaps/none.zip"},
                      // a point in a folder name starts no extension
                      PathCase{ChangeExtension, "/my.dir/none", "zip", "/my.dir/none.zip"}));

TEST(CoreHelpers, ZipNameAndPathKinds)
{
    EXPECT_EQ(ZipNameFor(q("/my.dir/day.1.snp")), q("/my.dir/day.1.zip"));
    EXPECT_TRUE(IsSnapshotFile(q("/a/b.SNP")));
    // The dot is required; a name that merely ends in the letters snp is no snapshot.
    EXPECT_FALSE(IsSnapshotFile(q("/a/bsnp")));
    EXPECT_TRUE(IsFtpPath(q("FTP://host/x")));
    EXPECT_FALSE(IsFtpPath(q("/ftp://")));
    // Without a folder the key starts with a space instead of a path, which keeps files of the
    // root ahead of those in folders when keys are sorted.
    EXPECT_EQ(MakeKey(QString(), q("x.txt")), q(" x.txt"));
    EXPECT_EQ(MakeKey(q("../a/b"), q("x.txt")), q("../a/b/x.txt"));
    EXPECT_EQ(ExtensionOf(u"x.tar.gz"), QStringView(u"gz"));
    // A leading dot counts as the start of an extension, unlike the usual reading of hidden file
    // names.
    EXPECT_EQ(ExtensionOf(u".profile"), QStringView(u"profile"));
    EXPECT_TRUE(ExtensionOf(u"readme").isEmpty());
    EXPECT_EQ(FolderDepth(u""), 0);
    // The leading ".." is not counted, so only a and b add to the depth.
    EXPECT_EQ(FolderDepth(u"../a/b"), 2);
}

// --- Display texts ---

struct SizeCase {
    int64_t size;
    const char *text;
};

class FormatSizeKBTest : public ::testing::TestWithParam<SizeCase> { };

TEST_P(FormatSizeKBTest, RoundsUpFromTwoBytesOver)
{
    EXPECT_EQ(FormatSizeKB(GetParam().size), q(GetParam().text)) << GetParam().size;
}

// A remainder of one byte is dropped and two or more round up: 1025 stays at 1KB while 1026
// becomes 2KB. The last size, 5368709120 bytes, does not fit into 32 bits and divides into 5242880
// KB.
INSTANTIATE_TEST_SUITE_P(Cases, FormatSizeKBTest,
                         ::testing::Values(SizeCase{0, "0KB"}, SizeCase{1, "0KB"}, SizeCase{2, "1KB"},
                                           SizeCase{1024, "1KB"}, SizeCase{1025, "1KB"}, SizeCase{1026, "2KB"},
                                           SizeCase{1048576, "1,024KB"},
                                           SizeCase{int64_t(5) << 30, "5,242,880KB"}));

TEST(CoreHelpers, AttributeLettersAndSets)
{
    // 39 is 32 + 4 + 2 + 1, for A, S, H and R; the letters come out in the fixed order ARHS and
    // not in the order of the bits.
    EXPECT_EQ(FormatAttribLetters(39), q("ARHS"));
    EXPECT_EQ(FormatAttribLetters(0), QString());
    EXPECT_EQ(FormatAttribLetters(36), q("AS"));
    EXPECT_EQ(FormatAttribLetters(1), q("R"));

    QString set = q("ar");
    // 34 is A plus H, and a file passes only if each of its letters is in the set, so the H fails
    // it. The set is passed by reference and comes back in upper case, which is why the calls need
    // variables.
    EXPECT_FALSE(AttribPassesFilter(34, set));
    EXPECT_EQ(set, q("AR"));
    for (const char *text : {"AR", "ARH", "ARHS", ""}) {
        QString any = q(text);
        EXPECT_TRUE(AttribPassesFilter(32, any)) << text;
    }
    QString withoutS = q("ARH");
    EXPECT_FALSE(AttribPassesFilter(36, withoutS));
    QString withoutR = q("AH");
    EXPECT_FALSE(AttribPassesFilter(33, withoutR));
}

TEST(CoreHelpers, DateTextIsEnglishWhateverTheLocale)
{
    // German would write the date differently and group thousands with a point, so a helper that
    // used the default locale would fail here.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatModDate(QDateTime(QDate(2002, 3, 7), QTime(21, 5, 30))), q("3/7/02 9:05 PM"));
    EXPECT_EQ(FormatModDate(QDateTime(QDate(2002, 10, 14), QTime(0, 45))), q("10/14/02 12:45 AM"));
    EXPECT_EQ(FormatSizeKB(1048576), q("1,024KB"));
    // The default locale belongs to the whole process; later tests would otherwise run with the
    // German one.
    QLocale::setDefault(QLocale::c());
}

// --- Tests on times and versions ---

TEST(CoreHelpers, FourSecondsApartIsTheSameTime)
{
    const QDateTime t(QDate(2020, 1, 1), QTime(12, 0, 0));
    for (int seconds : {-4, 0, 4})
        EXPECT_TRUE(SameTimeWithin4s(t, t.addSecs(seconds))) << seconds;
    for (int seconds : {-5, 5})
        EXPECT_FALSE(SameTimeWithin4s(t, t.addSecs(seconds))) << seconds;
    // The first argument is the earlier time: the result is true only if the second lies more than
    // four seconds after it, so swapping them gives false.
    EXPECT_FALSE(IsLaterByMoreThan4s(t, t.addSecs(4)));
    EXPECT_TRUE(IsLaterByMoreThan4s(t, t.addSecs(5)));
    EXPECT_FALSE(IsLaterByMoreThan4s(t.addSecs(5), t));
}

struct VersionCase {
    const char *a;
    const char *b;
    bool greater;
};

class VersionIsGreaterTest : public ::testing::TestWithParam<VersionCase> { };

TEST_P(VersionIsGreaterTest, ComparesNumberByNumber)
{
    EXPECT_EQ(VersionIsGreater(q(GetParam().a).split(u'.'), q(GetParam().b).split(u'.')), GetParam().greater);
}

// Parts are compared as numbers from left to right, and the first difference decides: 1.10 is
// greater than 1.9, though as text it would be smaller. A negative part is accepted as a number,
// so "1.-1" is simply less than "1.2".
INSTANTIATE_TEST_SUITE_P(Cases, VersionIsGreaterTest,
                         ::testing::Values(VersionCase{"1.0.1.0", "1.0.0.5", true},
                                           VersionCase{"1.0.0.5", "1.0.1.0", false},
                                           VersionCase{"2.0.0.0", "1.9.9.9", true},
                                           VersionCase{"1.2.3.4", "1.2.3.4", false},
                                           VersionCase{"1.10", "1.9", true}, VersionCase{"1.-1", "1.2", false}));

TEST(CoreHelpers, VersionComparisonFailsOnNonNumbersAndShortVersions)
{
    EXPECT_THROW(VersionIsGreater(q("1.x").split(u'.'), q("1.0").split(u'.')), DV::Error);
    // The parts of the first version set the length: its third part has no partner in "1.0", which
    // is an error. The other way round, the extra part of the second version is ignored and the
    // two count as equal.
    EXPECT_THROW(VersionIsGreater(q("1.0.0").split(u'.'), q("1.0").split(u'.')), DV::Error);
    EXPECT_FALSE(VersionIsGreater(q("1.0").split(u'.'), q("1.0.0").split(u'.')));
}

TEST(CoreHelpers, ContainsNoCaseIsASubstringTest)
{
    const QString list = q("exe,dll,ocx,tlb");
    EXPECT_TRUE(ContainsNoCase(list, u"DLL"));
    // Callers that check an extension against such a list must expect partial hits: "dl" is found
    // inside dll and "x" inside exe.
    EXPECT_TRUE(ContainsNoCase(list, u"dl"));
    EXPECT_TRUE(ContainsNoCase(list, u"x"));
    EXPECT_FALSE(ContainsNoCase(list, u""));
    EXPECT_FALSE(ContainsNoCase(list, u"txt"));
    EXPECT_FALSE(ContainsNoCase(list, u"dllx"));
    // Case folding reaches beyond ASCII, but accents stay significant, so "éxe" does not match
    // exe.
    EXPECT_TRUE(ContainsNoCase(q("Ärger,exe"), u"ärg"));
    EXPECT_FALSE(ContainsNoCase(q("exe,dll"), u"éxe"));
}

TEST(CoreHelpers, LowerCaseIsToLowerAndSharesTextWithNothingToChange)
{
    // QString::toLower is the reference. The samples include a character outside the 16-bit range
    // before a capital letter, and a title-case letter that is neither plain upper nor plain lower
    // case.
    for (const QString &text : {q(""), q("file_1.txt"), q("File_1_Report.TXT"), q("ÄRGER.Txt"), q("caf\u00c9.DOC"),
                                q("\U0001F600A.txt"), q("ǅ")}) {
        EXPECT_EQ(LowerCase(text), text.toLower()) << qPrintable(text);
    }
    const QString lower = q("already lower.txt");
    // Text that is already lower case is returned as the same shared data, without a new copy.
    EXPECT_TRUE(LowerCase(lower).isSharedWith(lower));
}

// --- Files ---

class CoreFileTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return m_dir.filePath(q(name)); }
    void write(const QString &file, const QByteArray &content, mode_t mode)
    {
        // The content goes in before the mode is set, because a file with mode 0444 could not be
        // opened for writing by an ordinary user.
        DV::Test::writeFile(file, content);
        DV::Test::setMode(file, mode);
    }
    QTemporaryDir m_dir;
};

TEST_F(CoreFileTest, WriteTxtFileEndsEveryLineWithCrLf)
{
    QVariant lines;
    AppendToArray(lines, q("first"));
    AppendToArray(lines, q("zweite Zeile ä"));
    EXPECT_EQ(lines.toStringList().size(), 2);
    // The old content is longer than the new, so a write that failed to cut the file would leave a
    // tail behind.
    write(path("out.txt"), "old content that is longer", 0644);
    WriteTxtFile(path("out.txt"), lines);
    QFile file(path("out.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first\r\nzweite Zeile \xC3\xA4\r\n"));
}

TEST_F(CoreFileTest, WriteTxtFileReportsItsOwnErrorAndKeepsTheOldFile)
{
    DV::Test::FullDisk disk;
    struct Case {
        const char *name;
        QString target;
        const char *fault;
    };
    std::vector<Case> cases{{"missing folder", path("no/such/folder/out.txt"), ""},
                            {"write fault", path("out.txt"), "1"}};
    // The full-disk case runs only where the small disk could be mounted; the other cases run
    // regardless.
    if (disk.isMounted())
        cases.push_back({"full disk", disk.filePath(q("out.txt")), ""});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.target.contains(q("no/such")))
            write(c.target, "old", 0644);
        // The old file has to be written before the disk is filled, since afterwards there is no
        // room for it.
        if (c.target.startsWith(disk.path()))
            disk.fill();
        // Set just before the call, so that the helper write above is not affected; the value "1"
        // belongs to the write fault case.
        qputenv("DV_SAVE_FAULT", c.fault);
        try {
            WriteTxtFile(c.target, QStringList{q("x")});
            ADD_FAILURE() << "no error";
        } catch (const DV::Error &error) {
            // Whatever the cause, callers see the same number, source and description, so they
            // need not tell the failures apart.
            EXPECT_EQ(error.number(), DV::ErrBase);
            EXPECT_EQ(error.source(), q("WriteTxtFile"));
            EXPECT_EQ(error.description(), q("Cannot create text file."));
        }
        qunsetenv("DV_SAVE_FAULT");
        if (!c.target.contains(q("no/such"))) {
            // A failed write must leave the previous file complete, neither emptied nor partly
            // overwritten.
            EXPECT_EQ(DV::Test::readFile(c.target), QByteArray("old"));
        }
    }
}

TEST_F(CoreFileTest, ClearReadOnlyAddsOwnerWriteOnly)
{
    write(path("ro.txt"), "x", 0444);
    EXPECT_TRUE(ClearReadOnly(path("ro.txt")));
    // Only the owner gains write permission: 0444 becomes 0644, not 0666.
    EXPECT_EQ(modeOf(path("ro.txt")), mode_t(0644));
    // The return value says whether the mode was changed, so a file that is already writable gives
    // false, and so does a missing one, without an error.
    EXPECT_FALSE(ClearReadOnly(path("ro.txt")));
    EXPECT_FALSE(ClearReadOnly(path("missing.txt")));
}

TEST_F(CoreFileTest, CopyOverReadOnlyReplacesAReadOnlyTarget)
{
    write(path("src.txt"), "new", 0444);
    write(path("dst.txt"), "old", 0444);
    CopyOverReadOnly(path("src.txt"), path("dst.txt"), false);
    EXPECT_EQ(modeOf(path("dst.txt")), mode_t(0444)); // a copy of a read-only source is read-only
    // The first copy left the target read-only, so this call again has to replace a read-only
    // file. With true as the last argument the copy ends up writable, although its source is 0444.
    CopyOverReadOnly(path("src.txt"), path("dst.txt"), true);
    EXPECT_EQ(modeOf(path("dst.txt")), mode_t(0644));
    QFile file(path("dst.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new"));
    EXPECT_THROW(CopyOverReadOnly(path("missing.txt"), path("dst.txt"), false), DV::Error);
}

TEST(CoreHelpers, SpecialFoldersAreEtcUsrLibAndTheTempFolder)
{
    // Has to exist before GetSpecialFolders is called, because the third folder is expected below
    // its path.
    const DV::Test::IsolatedFolders tmp;
    const QStringList folders = GetSpecialFolders();
    // Stops the test on a wrong size, as the indexing below needs all three entries.
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders[0], q("/etc"));
    EXPECT_EQ(folders[1], q("/usr/lib"));
    EXPECT_TRUE(folders[2].startsWith(tmp.path() + q("/dorvanel-")));
}

} // namespace
