/*
 * Drives saving and loading of snapshots through the DV::IFileInfos interface with real files in a
 * temporary folder. Save tests write a tree, scan it, call SaveSnapshot and compare the bytes, or
 * a second collection loaded from them by GetInfo. Load tests feed text composed by headerLines(),
 * joinLines() and writeSnapshot(), so that a single line can be altered. The SnapshotTest fixture
 * owns the folder and the common steps, and two derived fixtures run tables of load options and of
 * broken files. The remaining tests cover cancelled and failed saves, names that fit no line, and
 * the companion zip.
 */
#include "DVComponents.h"
#include "DVObject.h"
#include "FullDisk.h"
#include "IFileInfoCompares.h"
#include "IFileInfos.h"
#include "IsolatedFolders.h"
#include "LocalTimeZone.h"
#include "NativeName.h"
#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestObjects.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test runs with its own configuration and temporary folders.
const DV::Test::IsolatedFolders isolated;

// The separator and tags are spelled out here instead of being taken from SnapshotFormat, so a
// change of the format by the writer makes the comparisons fail.
const QString Separator = QString(75, QLatin1Char('='));
const QString CurrentTagLine = QStringLiteral("[Snp.GUID]{979E01D4-9469-11d6-84CD-0020358F9E47}");
const QString LegacyTagLine = QStringLiteral("[Snp.GUID]{EDE35BC0-EEFB-11d5-84CC-0020358F9E47}");
// Default modification time of the test files. It is 12:26:40 in UTC, so its text there carries a
// time part; a moment at midnight would be written as the date alone.
constexpr int64_t FixedTime = 1'600'000'000; // 9/13/2020 in any time zone near UTC

using DV::Test::readFile;
using DV::Test::zipEntries;

// Each call gives a collection of its own with the default options. The empty-collection test
// shows some of them: no subfolders, level 0 and an empty filter.
DV::Ptr<DV::IFileInfos> newInfos()
{
    return DV::Test::create<DV::IFileInfos>(DV::ProgId_FInfos);
}

void writeFile(const QString &path, const QByteArray &content, int64_t mtime = FixedTime)
{
    DV::Test::writeFile(path, content, mtime);
}

// Positions count from 1 and are passed as a qlonglong variant; a string passed to Item() asks by
// key instead. The list keeps the collection's order, so comparing two lists also compares the
// order. Keys of files in the root begin with a space, as in " a.txt", and those below it with
// "../".
QStringList keysOf(DV::IFileInfos &infos)
{
    QStringList keys;
    for (int64_t i = 1; i <= infos.Count(); ++i)
        keys << infos.Item(QVariant::fromValue<qlonglong>(i))->Key();
    return keys;
}

// The last line gets its CR LF too. Splitting such a text again therefore yields one empty piece
// more than there are lines.
QString joinLines(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The twelve header lines of a snapshot of root, as this system writes them.
QStringList headerLines(const QString &root, const QString &recurs, int levels, const QString &filter, int count,
                        const QString &attribs)
{
    // Tests replace and remove lines by index, so the order here is part of their contract: 0 is
    // the tag, 1 and 2 the version, 3 the date, 6 the recursion, 7 the levels, 9 the file count
    // and 10 the attributes. The date is a fixed text, so a test comparing a saved file has to put
    // the same text into its fourth line first.
    return {CurrentTagLine,
            QStringLiteral("[App.Major]2"),
            QStringLiteral("[App.Minor]0"),
            QStringLiteral("[SavedOn]10/14/2002 3:45:12 PM"),
            Separator,
            QStringLiteral("[Snp.Root]") + root,
            QStringLiteral("[Snp.Recurs]") + recurs,
            QStringLiteral("[Snp.Levels]") + QString::number(levels),
            QStringLiteral("[Snp.Filter]") + filter,
            QStringLiteral("[Snp.FileCount]") + QString::number(count),
            QStringLiteral("[Snp.FileAttribs]") + attribs,
            Separator};
}

// Every file of a test lies below m_dir, reached through path(). The names tree, day.snp and
// in.snp are shared by the helpers: scanTree() reads the first, saveTree() writes the second and
// writeSnapshot() the third.
class SnapshotTest : public ::testing::Test {
protected:
    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // a.txt, .hidden, ro.txt (read-only), sub/b.doc, sub/deep/c.txt
    void makeTree()
    {
        writeFile(path(QStringLiteral("tree/a.txt")), "aaa");
        writeFile(path(QStringLiteral("tree/.hidden")), "h");
        writeFile(path(QStringLiteral("tree/ro.txt")), "r");
        // Set after the content is written, because an ordinary user could not write to the file
        // afterwards. The missing write permission and the leading dot of .hidden give the load
        // tests something to select by with the letters R and H.
        QFile::setPermissions(path(QStringLiteral("tree/ro.txt")), QFile::ReadOwner | QFile::ReadGroup);
        writeFile(path(QStringLiteral("tree/sub/b.doc")), "bb");
        writeFile(path(QStringLiteral("tree/sub/deep/c.txt")), "c");
    }

    // The options have to be set before GetInfo(), which does the scan with them. Subfolders and
    // all four letters admit every file of makeTree(). Each call scans afresh, so files changed
    // since an earlier scan show their new state.
    DV::Ptr<DV::IFileInfos> scanTree()
    {
        DV::Ptr<DV::IFileInfos> infos = newInfos();
        infos->SetIncludeSub(true);
        infos->SetFileAttribs(QStringLiteral("ARHS"));
        infos->GetInfo(path(QStringLiteral("tree")));
        return infos;
    }

    // The zip, if asked for, gets the snapshot's base name: day.snp goes with day.zip.
    QString saveTree(bool zip = false)
    {
        const QString snapshot = path(QStringLiteral("day.snp"));
        scanTree()->SaveSnapshot(snapshot, zip, 6);
        return snapshot;
    }

    // The assertion leaves only this helper, not the calling test. The file is closed by its
    // destructor, so the content is complete when the helper returns.
    void writeSnapshot(const QString &content)
    {
        QFile file(path(QStringLiteral("in.snp")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }

    void TearDown() override { DV::Test::removeTree(m_dir.path()); }

    QTemporaryDir m_dir;
};

TEST_F(SnapshotTest, EmptyCollectionWritesTheTwelveHeaderLinesOnly)
{
    QDir().mkpath(path(QStringLiteral("empty")));
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    infos->SetFileAttribs(QStringLiteral("ARH"));
    infos->GetInfo(path(QStringLiteral("empty")));
    infos->SaveSnapshot(path(QStringLiteral("e.snp")), false, 0);

    const QByteArray bytes = readFile(path(QStringLiteral("e.snp")));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // Twelve lines, each ended by CR LF, split into thirteen pieces; the empty last one is dropped
    // before counting.
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    ASSERT_EQ(lines.size(), 12);
    // The moment of saving is not known, so only its form is checked. The time part is optional,
    // because a save at exactly midnight writes the date alone.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[SavedOn\\]\\d{1,2}/\\d{1,2}/\\d{4}( \\d{1,2}:\\d\\d:\\d\\d [AP]M)?$"))
                    .match(lines[3])
                    .hasMatch())
        << lines[3].toStdString();
    // With the date's form checked, the fixed text of headerLines() takes its place and the whole
    // header can be compared at once.
    lines[3] = QStringLiteral("[SavedOn]10/14/2002 3:45:12 PM");
    EXPECT_EQ(lines, headerLines(path(QStringLiteral("empty")), QStringLiteral("False"), 0, QString(), 0,
                                 QStringLiteral("ARH")));
    // Twelve line feeds and no doubled CR: a line end translated a second time on its way to the
    // disk would show here.
    EXPECT_FALSE(bytes.contains("\r\r") || QString::fromUtf8(bytes).count(QLatin1Char('\n')) != 12);
}

TEST_F(SnapshotTest, RecordLineHoldsEightTabSeparatedFields)
{
    writeFile(path(QStringLiteral("tree/sub/x.txt")), "hello");
    DV::Ptr<DV::IFileInfos> infos = scanTree();
    infos->SaveSnapshot(path(QStringLiteral("x.snp")), false, 0);
    const QStringList lines = QString::fromUtf8(readFile(path(QStringLiteral("x.snp")))).split(QStringLiteral("\r\n"));
    // Twelve header lines, one record and the empty piece after the last CR LF make 14, so the
    // record has index 12.
    ASSERT_EQ(lines.size(), 14);
    const QStringList fields = lines[12].split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 8);
    // The folder is recorded relative to the root, with ".." standing for the root itself. Field
    // 3, the type text, is not compared.
    EXPECT_EQ(fields[0], QStringLiteral("../sub"));
    EXPECT_EQ(fields[1], QStringLiteral("x.txt"));
    EXPECT_EQ(fields[2], QStringLiteral("txt"));
    EXPECT_EQ(fields[4], QStringLiteral("5"));
    // The expected text is formed in the local zone of the machine, as the writer does, so the
    // test does not depend on where it runs.
    EXPECT_EQ(fields[5], QLocale::c().toString(QDateTime::fromSecsSinceEpoch(FixedTime), QStringLiteral("M/d/yyyy h:mm:ss AP")));
    // A file without a version still has its field, left empty; dropping it would shift the
    // attributes and make the line too short to load.
    EXPECT_EQ(fields[6], QString());
    EXPECT_EQ(fields[7], QStringLiteral("32"));
}

TEST_F(SnapshotTest, DateTextsAreEnglishWhateverTheLocaleAndMidnightIsTheDateAlone)
{
    const QDateTime midnight(QDate(2020, 1, 2), QTime(0, 0));
    const QDateTime evening(QDate(2021, 11, 30), QTime(21, 5, 7));
    writeFile(path(QStringLiteral("tree/m.txt")), "m", midnight.toSecsSinceEpoch());
    writeFile(path(QStringLiteral("tree/n.txt")), "n", evening.toSecsSinceEpoch());
    // Only the save runs under the German locale. The default belongs to the whole process, so it
    // is set back right after the save, before the load and the later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    scanTree()->SaveSnapshot(path(QStringLiteral("d.snp")), false, 0);
    QLocale::setDefault(QLocale::c());
    const QStringList lines = QString::fromUtf8(readFile(path(QStringLiteral("d.snp")))).split(QStringLiteral("\r\n"));
    // Records are written in key order, so m.txt is at index 12 and n.txt at 13. Month, day and
    // hour are not padded while minutes and seconds are: 21:05:07 becomes 9:05:07 PM.
    EXPECT_EQ(lines[12].split(QLatin1Char('\t'))[5], QStringLiteral("1/2/2020"));
    EXPECT_EQ(lines[13].split(QLatin1Char('\t'))[5], QStringLiteral("11/30/2021 9:05:07 PM"));

    DV::Ptr<DV::IFileInfos> loaded = newInfos();
    loaded->GetInfo(path(QStringLiteral("d.snp")));
    // The date alone has to load as 0:00 of that day, or files changed at midnight would differ
    // from their own snapshot.
    EXPECT_EQ(loaded->Item(QStringLiteral(" m.txt"))->Modified().toDateTime(), midnight);
    EXPECT_EQ(loaded->Item(QStringLiteral(" n.txt"))->Modified().toDateTime(), evening);
}

constexpr const char *NewYork = "America/New_York";

// Local times around a change of the offset from UTC keep their moment through a snapshot.
TEST_F(SnapshotTest, DateTextsAcrossADaylightSavingChangeRoundTrip)
{
    if (!DV::Test::LocalTimeZone::available(NewYork))
        GTEST_SKIP() << "no zone information";
    // Has to live until the end of the test: saving turns moments into local texts and loading
    // turns them back, and both need the same zone.
    const DV::Test::LocalTimeZone zone(NewYork);
    struct Moment {
        const char *name;
        int64_t seconds;
        const char *text;
    };
    // The first two moments are one second apart, yet their texts differ by an hour and a second,
    // as the clock jumps from 2:00 to 3:00. The midnight of 11/7/2021 still belongs to daylight
    // time, four hours behind UTC, although the day ends in standard time; an offset taken from
    // the end of the day would be an hour off.
    const Moment moments[] = {{"a.txt", 1615705199, "3/14/2021 1:59:59 AM"}, // the last second of standard time
                              {"b.txt", 1615705200, "3/14/2021 3:00:00 AM"}, // the first of daylight time
                              {"c.txt", 1615741200, "3/14/2021 1:00:00 PM"},
                              {"d.txt", 1636257600, "11/7/2021"}, // midnight on the day of the change back
                              {"e.txt", 1600000000, "9/13/2020 8:26:40 AM"}};
    for (const Moment &m : moments)
        writeFile(path(QStringLiteral("tree/") + QLatin1String(m.name)), "x", m.seconds);
    scanTree()->SaveSnapshot(path(QStringLiteral("z.snp")), false, 0);
    const QStringList lines = QString::fromUtf8(readFile(path(QStringLiteral("z.snp")))).split(QStringLiteral("\r\n"));
    DV::Ptr<DV::IFileInfos> loaded = newInfos();
    loaded->SetFileAttribs(QStringLiteral("ARHS"));
    loaded->GetInfo(path(QStringLiteral("z.snp")));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[12 + i].split(QLatin1Char('\t'))[5], QString::fromUtf8(moments[i].text));
        EXPECT_EQ(loaded->Item(QLatin1Char(' ') + QLatin1String(moments[i].name))->Modified().toDateTime().toSecsSinceEpoch(),
                  moments[i].seconds)
            << moments[i].name;
    }
}

// 1:30 AM of 11/7/2021 comes twice, in daylight time and an hour later in standard time: the
// snapshot's text cannot tell them apart, so either moment matches it.
TEST_F(SnapshotTest, FilesChangedInTheRepeatedHourEqualTheirOwnSnapshot)
{
    if (!DV::Test::LocalTimeZone::available(NewYork))
        GTEST_SKIP() << "no zone information";
    const DV::Test::LocalTimeZone zone(NewYork);
    // 1636263000 is 1:30 AM in daylight time and 1636266600, 3600 seconds later, is 1:30 AM in
    // standard time. Both are saved as the same text.
    writeFile(path(QStringLiteral("tree/daylight.txt")), "x", 1636263000);
    writeFile(path(QStringLiteral("tree/standard.txt")), "x", 1636266600);
    writeFile(path(QStringLiteral("tree/later.txt")), "x", 1636266600);
    scanTree()->SaveSnapshot(path(QStringLiteral("z.snp")), false, 0);
    // The counter-check: after the save this file moves on to 2:30 AM, which no reading of the
    // saved 1:30 AM can match. Without it, a comparison that ignored an hour's difference
    // everywhere would pass too.
    writeFile(path(QStringLiteral("tree/later.txt")), "x", 1636266600 + 3600);

    DV::Ptr<DV::IFileInfos> loaded = newInfos();
    loaded->SetFileAttribs(QStringLiteral("ARHS"));
    loaded->GetInfo(path(QStringLiteral("z.snp")));
    const auto comparison = DV::Test::create<DV::IFileInfoCompares>(DV::ProgId_FInfoCompares);
    // The loaded snapshot is the first side and a fresh scan the second, so later.txt is compared
    // with its new time.
    comparison->Compare(loaded.get(), scanTree().get());
    QStringList pairs;
    for (comparison->MoveFirst(); !comparison->IsEOF(); comparison->MoveNext())
        pairs << comparison->ItemViaIdx()->Key() + QLatin1Char('=') + QString::number(comparison->ItemViaIdx()->Different());
    // 0 means equal. Only the modification time of later.txt was changed, its content and name
    // being the same, so 4 is the answer for that difference alone.
    EXPECT_EQ(pairs, QStringList({QStringLiteral(" daylight.txt=0"), QStringLiteral(" later.txt=4"),
                                  QStringLiteral(" standard.txt=0")}));
}

// One row of the table: the options for loading the snapshot that saveTree() made of makeTree(),
// and the keys that must remain, in collection order. The label becomes part of the test's name,
// so it has to be unique and made of letters and digits.
struct SelectionCase {
    const char *label;
    bool includeSub;
    int16_t subLevel;
    const char *filter;
    const char *attribs;
    QStringList keys;
};

// GoogleTest finds this function by the type of its argument and prints the label in failure
// messages instead of the bytes of the struct. It has to stay in the namespace of SelectionCase.
void PrintTo(const SelectionCase &c, std::ostream *os)
{
    *os << c.label;
}

// SnapshotTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SnapshotSelectionTest : public SnapshotTest, public ::testing::WithParamInterface<SelectionCase> { };

TEST_P(SnapshotSelectionTest, LoadKeepsTheRecordsTheOptionsAdmit)
{
    makeTree();
    const QString snapshot = saveTree();
    const SelectionCase &c = GetParam();
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    // All options are set before GetInfo(), since the load selects records by them.
    infos->SetIncludeSub(c.includeSub);
    infos->SetSubLevel(c.subLevel);
    infos->SetFilter(QString::fromUtf8(c.filter));
    infos->SetFileAttribs(QString::fromUtf8(c.attribs));
    infos->GetInfo(snapshot);
    EXPECT_EQ(keysOf(*infos), c.keys);
    // GetInfo() is the same call that scans folders; given a snapshot file it loads it instead.
    // The root comes from the header, not from where the file lies. The zip path is only derived
    // from the snapshot's name: this snapshot was saved without a zip, and the path is answered
    // all the same.
    EXPECT_TRUE(infos->IsSnapshot());
    EXPECT_EQ(infos->ZipPath(), path(QStringLiteral("day.zip")));
    EXPECT_EQ(infos->Root(), path(QStringLiteral("tree")));
}

// A space sorts before a dot, so the files of the root come ahead of those in subfolders.
const QStringList AllKeys = {QStringLiteral(" .hidden"), QStringLiteral(" a.txt"), QStringLiteral(" ro.txt"),
                             QStringLiteral("../sub/b.doc"), QStringLiteral("../sub/deep/c.txt")};

// The snapshot was saved with subfolders, no filter and ARHS, so every row but the first narrows
// that selection. In rootOnly the level of 3 has no effect, because subfolders are off. In
// oneLevel the level of 1 admits ../sub but not ../sub/deep, while 0 in the other rows sets no
// limit. In otherFilter both b.doc and .hidden drop out, as neither name ends in .txt.
INSTANTIATE_TEST_SUITE_P(
    Options, SnapshotSelectionTest,
    ::testing::Values(
        SelectionCase{"sameOptions", true, 0, "", "ARHS", AllKeys},
        SelectionCase{"withoutHidden", true, 0, "", "AR",
                      {QStringLiteral(" a.txt"), QStringLiteral(" ro.txt"), QStringLiteral("../sub/b.doc"),
                       QStringLiteral("../sub/deep/c.txt")}},
        SelectionCase{"withoutReadOnly", true, 0, "", "AH",
                      {QStringLiteral(" .hidden"), QStringLiteral(" a.txt"), QStringLiteral("../sub/b.doc"),
                       QStringLiteral("../sub/deep/c.txt")}},
        SelectionCase{"otherFilter", true, 0, "*.txt", "ARHS",
                      {QStringLiteral(" a.txt"), QStringLiteral(" ro.txt"), QStringLiteral("../sub/deep/c.txt")}},
        SelectionCase{"rootOnly", false, 3, "", "ARHS",
                      {QStringLiteral(" .hidden"), QStringLiteral(" a.txt"), QStringLiteral(" ro.txt")}},
        SelectionCase{"oneLevel", true, 1, "", "ARHS",
                      {QStringLiteral(" .hidden"), QStringLiteral(" a.txt"), QStringLiteral(" ro.txt"),
                       QStringLiteral("../sub/b.doc")}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(SnapshotTest, RoundTripKeepsEveryField)
{
    makeTree();
    DV::Ptr<DV::IFileInfos> scanned = scanTree();
    scanned->SaveSnapshot(path(QStringLiteral("rt.snp")), false, 0);
    QDir(path(QStringLiteral("tree"))).removeRecursively(); // a snapshot of a folder that is gone still loads
    DV::Ptr<DV::IFileInfos> loaded = newInfos();
    loaded->SetIncludeSub(true);
    loaded->SetFileAttribs(QStringLiteral("ARHS"));
    loaded->GetInfo(path(QStringLiteral("rt.snp")));
    // Has to hold before the loop: the records are paired by position, and with different keys
    // unrelated files would be compared.
    ASSERT_EQ(keysOf(*loaded), keysOf(*scanned));
    for (int64_t i = 1; i <= scanned->Count(); ++i) {
        const auto a = scanned->Item(QVariant::fromValue<qlonglong>(i));
        const auto b = loaded->Item(QVariant::fromValue<qlonglong>(i));
        EXPECT_EQ(b->RelativePath(), a->RelativePath());
        EXPECT_EQ(b->RelativeName(), a->RelativeName());
        EXPECT_EQ(b->FileName(), a->FileName());
        EXPECT_EQ(b->FullPath(), a->FullPath());
        EXPECT_EQ(b->Ext(), a->Ext());
        EXPECT_EQ(b->ExtType(), a->ExtType());
        EXPECT_EQ(b->Size(), a->Size());
        EXPECT_EQ(b->Modified().toDateTime(), a->Modified().toDateTime());
        EXPECT_EQ(b->Version(), a->Version());
        EXPECT_EQ(b->Attrib(), a->Attrib());
        // The one field that does not survive: a loaded record answers an empty Path(), while its
        // FullPath() is composed from the recorded root and equals that of the scan.
        EXPECT_EQ(b->Path(), QString());
    }
}

TEST_F(SnapshotTest, HeaderOnlyReadingSetsRootAndOptionsOfAFolderThatIsGone)
{
    writeSnapshot(joinLines(headerLines(QStringLiteral("/no/such/folder"), QStringLiteral("True"), 3,
                                        QStringLiteral("*.txt"), 1, QStringLiteral("arh"))
                            << QStringLiteral("\ta.txt\ttxt\tText\t1\t1/1/2020\t\t32")));
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    // Reads the options into the collection but none of the records: the file holds one, Count()
    // stays 0 and the collection does not count as a snapshot. The root is taken as written
    // without looking for it on disk, and the letters arh come back in upper case.
    infos->GetSnapshotHdr(path(QStringLiteral("in.snp")));
    EXPECT_EQ(infos->Root(), QStringLiteral("/no/such/folder"));
    EXPECT_TRUE(infos->IncludeSub());
    EXPECT_EQ(infos->SubLevel(), 3);
    EXPECT_EQ(infos->Filter(), QStringLiteral("*.txt"));
    EXPECT_EQ(infos->FileAttribs(), QStringLiteral("ARH"));
    EXPECT_EQ(infos->Count(), 0);
    EXPECT_FALSE(infos->IsSnapshot());
}

// The recorded set is compared upper-cased: recorded as "ar", a load with "AR" is a load
// with the same set and filters nothing again.
TEST_F(SnapshotTest, LowerCaseAttributeSetsAreTheSameSetsUpperCased)
{
    writeSnapshot(joinLines(headerLines(QStringLiteral("/r"), QStringLiteral("False"), 0, QString(), 1, QStringLiteral("ar"))
                            << QStringLiteral("\t.h.txt\ttxt\tText\t1\t1/1/2020\t\t34")));
    for (const char *attribs : {"AR", "ar"}) {
        DV::Ptr<DV::IFileInfos> infos = newInfos();
        infos->SetFileAttribs(QString::fromLatin1(attribs));
        infos->GetInfo(path(QStringLiteral("in.snp")));
        // The record's attributes, 34, are not admitted by AR, so its presence shows whether a
        // selection took place. Asked for with AR, the set equals the recorded one in upper case
        // and the record is kept: 1. Asked for with ar, the sets differ as texts, the records are
        // selected again and this one drops out: 0.
        EXPECT_EQ(infos->Count(), std::string(attribs) == "AR" ? 1 : 0) << attribs;
        EXPECT_EQ(infos->FileAttribs(), QStringLiteral("AR")) << attribs;
    }
}

TEST_F(SnapshotTest, EmptyAttributeSetReadsAsArh)
{
    // The attribute line is there but holds no letters. That differs from a legacy file, which has
    // no such line at all and reads as ARHS.
    writeSnapshot(joinLines(headerLines(QStringLiteral("/r"), QStringLiteral("False"), 0, QString(), 0, QString())));
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    infos->GetSnapshotHdr(path(QStringLiteral("in.snp")));
    EXPECT_EQ(infos->FileAttribs(), QStringLiteral("ARH"));
}

TEST_F(SnapshotTest, LegacyFormatLoadsWithEveryAttributeAndLfLineEndsAndByteOrderMark)
{
    QStringList lines = headerLines(QStringLiteral("/data"), QStringLiteral("True"), 0, QString(), 99, QString());
    lines[0] = LegacyTagLine;
    // Index 10 is the attribute line, so the separator moves up and the header has eleven lines.
    // The file count of 99 stays although two records follow.
    lines.removeAt(10); // no attribute line
    lines << QStringLiteral("\th.txt\ttxt\tText\t4\t3/7/2002 9:05:00 PM\t\t34")
          << QStringLiteral("../s\tb.txt\ttxt\tText\t2\t3/7/2002\t1.0.0.1\t39");
    QFile file(path(QStringLiteral("in.snp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The three bytes in front are the UTF-8 byte order mark. They come before the tag, so a
    // reader that compared the first line without skipping them would reject the file. Here all
    // lines end in LF alone.
    file.write("\xEF\xBB\xBF" + lines.join(QLatin1Char('\n')).toUtf8() + "\n");
    file.close();

    DV::Ptr<DV::IFileInfos> infos = newInfos();
    infos->SetIncludeSub(true);
    infos->SetFileAttribs(QStringLiteral("ARHS"));
    infos->GetInfo(path(QStringLiteral("in.snp")));
    ASSERT_EQ(keysOf(*infos), QStringList({QStringLiteral(" h.txt"), QStringLiteral("../s/b.txt")}));
    const auto b = infos->Item(QStringLiteral("../s/b.txt"));
    // The leading ".." of a recorded folder stands for the root: "../s" below "/data" gives
    // "/data/s", not "/s".
    EXPECT_EQ(b->FullPath(), QStringLiteral("/data/s/b.txt"));
    EXPECT_EQ(b->Version(), QStringLiteral("1.0.0.1"));
    EXPECT_EQ(b->Attrib(), 39);
    // The record has a date without a time, which loads as midnight.
    EXPECT_EQ(b->Modified().toDateTime(), QDateTime(QDate(2002, 3, 7), QTime(0, 0)));

    // Reading the header also sets the options of a collection that is already filled. The format
    // without an attribute line answers with all four letters.
    infos->GetSnapshotHdr(path(QStringLiteral("in.snp")));
    EXPECT_EQ(infos->FileAttribs(), QStringLiteral("ARHS"));
}

TEST_F(SnapshotTest, RootRecordedAsTheDriveRootGivesFullPathsBelowIt)
{
    writeSnapshot(joinLines(headerLines(QStringLiteral("/"), QStringLiteral("True"), 0, QString(), 1,
                                        QStringLiteral("ARHS"))
                            << QStringLiteral("../Sub\ta.txt\ttxt\tText\t1\t1/1/2020\t\t32")));
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    infos->SetIncludeSub(true);
    infos->SetFileAttribs(QStringLiteral("ARHS"));
    infos->GetInfo(path(QStringLiteral("in.snp")));
    // Two things are checked at once. The root already ends in a slash, so joining must not give
    // "//Sub/a.txt". The item is found under lower-case letters although "../Sub" was recorded,
    // while the full path keeps the recorded case, as it must to name a file on a case-sensitive
    // disk.
    EXPECT_EQ(infos->Item(QStringLiteral("../sub/a.txt"))->FullPath(), QStringLiteral("/Sub/a.txt"));
}

// One damaged file and the exact error it must raise. The source tells how far the reader got:
// ProcessSnp for the tag, version and date of saving, ProcessSnpVer2_0 for the scan options and
// the records, FInfos for the collection refusing a key.
struct BrokenCase {
    const char *label;
    QStringList lines;
    uint32_t number;
    const char *source;
    const char *cause; // the text after "Incorrect File format." and CR LF
};

class BrokenSnapshotTest : public SnapshotTest, public ::testing::WithParamInterface<BrokenCase> { };

QStringList withHeader(const QStringList &records)
{
    return headerLines(QStringLiteral("/data"), QStringLiteral("True"), 0, QString(), 1, QStringLiteral("ARHS"))
        << records;
}

// Takes the list by value, so the caller's lines stay as they are.
QStringList replaced(QStringList lines, int index, const QString &line)
{
    lines[index] = line;
    return lines;
}

TEST_P(BrokenSnapshotTest, FailsWithTheFormatErrorAndItsCause)
{
    const BrokenCase &c = GetParam();
    writeSnapshot(joinLines(c.lines));
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    infos->SetIncludeSub(true);
    infos->SetFileAttribs(QStringLiteral("ARHS"));
    try {
        infos->GetInfo(path(QStringLiteral("in.snp")));
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_EQ(error.number(), c.number);
        EXPECT_EQ(error.source(), QString::fromUtf8(c.source));
        // The first line is the same for all rows and the cause follows after CR LF. Some causes
        // are complete messages themselves, so their opening words appear twice in the whole text.
        EXPECT_EQ(error.description(),
                  QStringLiteral("Unable to load snp File. Incorrect File format.\r\n") + QString::fromUtf8(c.cause));
    }
}

// Starts with a TAB because the folder field of a file in the root is empty. The eight fields are:
// empty, a.txt, txt, Text, 1, the date, an empty version and 32.
const QString GoodRecord = QStringLiteral("\ta.txt\ttxt\tText\t1\t1/1/2020 1:00:00 AM\t\t32");

// Rows with withHeader({}) damage the header, the others a record. Cutting after 2 lines fails in
// the first stage, cutting after 8 in the second. An empty line is an error even at the end, not a
// line to be skipped. In leadsOutside the first ".." is the root and the second climbs above it.
// Dates need a four-digit year and two-digit minutes, as the writer makes them. In duplicateKey
// the names a.txt and A.TXT differ only in case, which is enough to collide.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSnapshotTest,
    ::testing::Values(
        BrokenCase{"unknownTag", replaced(withHeader({}), 0, QStringLiteral("[Snp.GUID]{00000000-0000-0000-0000-000000000000}")),
                   DV::ErrBase, "ProcessSnp", "Unable to load snp File. Incorrect File format."},
        BrokenCase{"lowerCaseTag", replaced(withHeader({}), 0, CurrentTagLine.toLower()), DV::ErrBase, "ProcessSnp",
                   "Unable to load snp File. Incorrect File format."},
        BrokenCase{"badMajor", replaced(withHeader({}), 1, QStringLiteral("[App.Major]two")), DV::ErrBase, "ProcessSnp",
                   "Unable to load snp File. Incorrect File format."},
        BrokenCase{"badSavedOn", replaced(withHeader({}), 3, QStringLiteral("[SavedOn]yesterday")), DV::ErrBase,
                   "ProcessSnp", "Unable to load snp File. Incorrect File format."},
        BrokenCase{"truncatedInAppHeader", withHeader({}).mid(0, 2), DV::ErrBase, "ProcessSnp",
                   "Unable to load snp File. Incorrect File format."},
        BrokenCase{"version21", replaced(withHeader({}), 2, QStringLiteral("[App.Minor]1")), DV::ErrBase, "ProcessSnp",
                   "Unable to load snp File.  File requires reader capable of processing version 2.1!"},
        BrokenCase{"badLevels", replaced(withHeader({}), 7, QStringLiteral("[Snp.Levels]deep")), DV::ErrBase,
                   "ProcessSnpVer2_0", "Unable to load snp File.  Reader update required!"},
        BrokenCase{"badRecurs", replaced(withHeader({}), 6, QStringLiteral("[Snp.Recurs]maybe")), DV::ErrBase,
                   "ProcessSnpVer2_0", "Unable to load snp File.  Reader update required!"},
        BrokenCase{"badFileCount", replaced(withHeader({}), 9, QStringLiteral("[Snp.FileCount]many")), DV::ErrBase,
                   "ProcessSnpVer2_0", "Unable to load snp File.  Reader update required!"},
        BrokenCase{"truncatedInScanHeader", withHeader({}).mid(0, 8), DV::ErrBase, "ProcessSnpVer2_0",
                   "Unable to load snp File.  Reader update required!"},
        BrokenCase{"shortLine", withHeader({QStringLiteral("\ta.txt\ttxt\tText\t1")}), DV::ErrBase, "ProcessSnpVer2_0",
                   "Line 13: the line has fewer than eight fields."},
        BrokenCase{"emptyLine", withHeader({GoodRecord, QString()}), DV::ErrBase, "ProcessSnpVer2_0",
                   "Line 14: the line has fewer than eight fields."},
        BrokenCase{"badSize", withHeader({QStringLiteral("\ta.txt\ttxt\tText\tbig\t1/1/2020\t\t32")}), DV::ErrBase,
                   "ProcessSnpVer2_0", "Line 13: the size 'big' is not a number of bytes."},
        BrokenCase{"badDate", withHeader({QStringLiteral("\ta.txt\ttxt\tText\t1\t13/45/2020\t\t32")}), DV::ErrBase,
                   "ProcessSnpVer2_0", "Line 13: the date '13/45/2020' is not a date."},
        BrokenCase{"twoDigitYear", withHeader({QStringLiteral("\ta.txt\ttxt\tText\t1\t10/14/02 3:45:12 PM\t\t32")}),
                   DV::ErrBase, "ProcessSnpVer2_0", "Line 13: the date '10/14/02 3:45:12 PM' is not a date."},
        BrokenCase{"oneDigitMinutes", withHeader({QStringLiteral("\ta.txt\ttxt\tText\t1\t10/14/2002 3:5:12 PM\t\t32")}),
                   DV::ErrBase, "ProcessSnpVer2_0", "Line 13: the date '10/14/2002 3:5:12 PM' is not a date."},
        BrokenCase{"twoDigitYearSavedOn", replaced(withHeader({}), 3, QStringLiteral("[SavedOn]10/14/02 3:45:12 PM")),
                   DV::ErrBase, "ProcessSnp", "Unable to load snp File. Incorrect File format."},
        BrokenCase{"badAttributes", withHeader({QStringLiteral("\ta.txt\ttxt\tText\t1\t1/1/2020\t\tA")}), DV::ErrBase,
                   "ProcessSnpVer2_0", "Line 13: the attributes 'A' are not a number."},
        BrokenCase{"leadsOutside", withHeader({QStringLiteral("../../etc\tpasswd\t\tText\t1\t1/1/2020\t\t32")}),
                   DV::ErrBase, "ProcessSnpVer2_0", "Line 13: the record '../../etc\tpasswd' leads outside the snapshot's root."},
        BrokenCase{"absoluteFolder", withHeader({QStringLiteral("/etc\tpasswd\t\tText\t1\t1/1/2020\t\t32")}),
                   DV::ErrBase, "ProcessSnpVer2_0", "Line 13: the record '/etc\tpasswd' leads outside the snapshot's root."},
        BrokenCase{"dotDotName", withHeader({QStringLiteral("../a\t..\t\tText\t1\t1/1/2020\t\t32")}), DV::ErrBase,
                   "ProcessSnpVer2_0", "Line 13: the record '../a\t..' leads outside the snapshot's root."},
        BrokenCase{"duplicateKey", withHeader({GoodRecord, QStringLiteral("\tA.TXT\ttxt\tText\t1\t1/1/2020\t\t32")}), 457,
                   "FInfos", "This key is already associated with an element of this collection"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(SnapshotTest, FailedLoadKeepsTheRecordsReadBeforeAndTheRecordedRoot)
{
    writeSnapshot(joinLines(withHeader({GoodRecord, QStringLiteral("bad")})));
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    EXPECT_THROW(infos->GetInfo(path(QStringLiteral("in.snp"))), DV::Error);
    // A failed load is not rolled back: the collection keeps the recorded root and the records up
    // to the bad line. Callers that catch the error must not expect an empty collection.
    EXPECT_EQ(keysOf(*infos), QStringList(QStringLiteral(" a.txt")));
    EXPECT_EQ(infos->Root(), QStringLiteral("/data"));
}

TEST_F(SnapshotTest, GigabyteLineIsRefusedWithoutReadingIt)
{
    writeSnapshot(joinLines(withHeader({})));
    const QByteArray native = QFile::encodeName(path(QStringLiteral("in.snp")));
    // Enlarging the file takes hardly any disk space, as the added part is a hole that reads as
    // zeros. It holds no line feed, so nearly 1 GiB forms one line, and the reader has to give up
    // at its limit of 1048576 bytes instead of looking for the end.
    ASSERT_EQ(::truncate(native.constData(), int64_t(1) << 30), 0); // a sparse line of NUL bytes
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    try {
        infos->GetInfo(path(QStringLiteral("in.snp")));
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_EQ(error.description(), QStringLiteral("Unable to load snp File. Incorrect File format.\r\n"
                                                      "Line 13: the line is longer than 1048576 bytes."));
    }
}

TEST_F(SnapshotTest, FileCountIsNotCompared)
{
    QStringList lines = withHeader({GoodRecord, QStringLiteral("\tb.txt\ttxt\tText\t1\t1/1/2020\t\t32")});
    // The header says 7 and two records follow. The load has to accept this, because a cancelled
    // save, or one that leaves records out, writes fewer lines than its count.
    lines[9] = QStringLiteral("[Snp.FileCount]7");
    writeSnapshot(joinLines(lines));
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    infos->GetInfo(path(QStringLiteral("in.snp")));
    EXPECT_EQ(infos->Count(), 2);
}

// Answers cancel at the given progress step and counts the steps.
class CancellingCallBack : public DV::Object<DV::ICallBack> {
public:
    explicit CancellingCallBack(int cancelAt) : m_cancelAt(cancelAt) { }
    QVariant SendMsg(int32_t kind, const QVariant &) override
    {
        if (kind != DV::MsgProgress)
            return QVariant();
        // Counts first and then compares: with cancelAt 3 the answers are false, false, true.
        // Further steps would go on answering true. Messages of other kinds were turned away above
        // and do not count.
        return ++m_steps >= m_cancelAt;
    }
    int m_steps = 0;

private:
    int m_cancelAt;
};

TEST_F(SnapshotTest, CancelledSaveLeavesTheShorterFileThatStillLoads)
{
    makeTree();
    DV::Ptr<DV::IFileInfos> infos = scanTree();
    DV::Ptr<CancellingCallBack> callBack(new CancellingCallBack(3));
    // Attached after the scan, so that m_steps counts only the steps of the save. The call-back is
    // created in this test and detached again before the checks.
    infos->SetObjRef(callBack.get());
    infos->SaveSnapshot(path(QStringLiteral("c.snp")), false, 0);
    infos->ReleaseObjRef();
    EXPECT_TRUE(infos->Cancel());
    const QString text = QString::fromUtf8(readFile(path(QStringLiteral("c.snp"))));
    // The count was written before the first progress step, so it still names all five files of
    // the tree.
    EXPECT_TRUE(text.contains(QStringLiteral("[Snp.FileCount]5\r\n")));
    // Progress is asked ahead of each record: steps 1 and 2 let theirs through and step 3 ends the
    // loop, which leaves two lines after the twelve of the header.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 12 + 2);

    DV::Ptr<DV::IFileInfos> loaded = newInfos();
    loaded->SetIncludeSub(true);
    loaded->SetFileAttribs(QStringLiteral("ARHS"));
    loaded->GetInfo(path(QStringLiteral("c.snp")));
    EXPECT_EQ(loaded->Count(), 2);
}

TEST_F(SnapshotTest, SavingOverAReadOnlySnapshotReplacesIt)
{
    makeTree();
    writeFile(path(QStringLiteral("day.snp")), "old");
    // Taken away after the old content is in place. The save has to get past this permission, and
    // the new file must begin with the current tag instead of the old text.
    QFile::setPermissions(path(QStringLiteral("day.snp")), QFile::ReadOwner);
    saveTree();
    EXPECT_TRUE(readFile(path(QStringLiteral("day.snp"))).startsWith(CurrentTagLine.toUtf8()));
}

TEST_F(SnapshotTest, FailedSaveKeepsTheOldSnapshot)
{
    makeTree();
    writeFile(path(QStringLiteral("day.snp")), "old snapshot");
    // A folder that is not empty stands where the zip should go, and a rename cannot replace it.
    QDir().mkpath(path(QStringLiteral("day.zip/blocked"))); // the companion zip cannot be written
    try {
        saveTree(true);
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        // The source is that of the cause, because the writer changes only the description on the
        // way up.
        EXPECT_EQ(error.source(), QStringLiteral("ZipSupport"));
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("Unable to save snp File.\r\n")));
    }
    // The zip's failure has to surface before the text takes its name; otherwise a new snapshot
    // would stand beside no matching zip.
    EXPECT_EQ(readFile(path(QStringLiteral("day.snp"))), "old snapshot");
    // Counts the files directly in the folder. The tree lies in a folder of its own and day.zip is
    // a folder here, so day.snp is the only one expected.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary file left
}

// A write that fails (a full disk, or the save layer's fault seam) fails the save.
TEST_F(SnapshotTest, AFailedWriteFailsTheSaveAndKeepsTheOldSnapshot)
{
    makeTree();
    DV::Test::FullDisk disk;
    struct Case {
        const char *name;
        QString folder;
        const char *fault;
    };
    // The injected fault can run anywhere. The full disk is added only where one is mounted, and
    // both must end in the same message.
    std::vector<Case> cases{{"write fault", path(QStringLiteral("out")), "1"}};
    if (disk.isMounted())
        cases.push_back({"full disk", disk.path(), ""});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString snapshot = c.folder + QStringLiteral("/day.snp");
        writeFile(snapshot, "old snapshot");
        // Filled only after the old snapshot is written, which would otherwise find no room
        // itself.
        if (disk.isMounted() && c.folder == disk.path())
            disk.fill();
        // Set as late as possible and removed right after the save, since the environment belongs
        // to the whole process and would make later saves fail as well.
        qputenv("DV_SAVE_FAULT", c.fault);
        try {
            scanTree()->SaveSnapshot(snapshot, false, 0);
            ADD_FAILURE() << "no error";
        } catch (const DV::Error &error) {
            EXPECT_EQ(error.description(),
                      QStringLiteral("Unable to save snp File.\r\nPath/File access error: No space left on device\r\n")
                          + snapshot);
        }
        qunsetenv("DV_SAVE_FAULT");
        EXPECT_EQ(readFile(snapshot), "old snapshot");
        // Neither the old content nor the folder may show a trace of the attempt: no name
        // containing .tmp is left.
        EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
    }
}

// The zip's temporaries that a killed save left beside it are removed; the user's files of
// like names, and temporaries of another file, stay.
TEST_F(SnapshotTest, AbandonedZipTemporariesOfTheSameZipAreRemoved)
{
    makeTree();
    // Two of them, so that removing just the first one found is not enough.
    const QStringList stale = {DV::Test::makeTemporaryBeside(path(QStringLiteral("day.zip"))),
                               DV::Test::makeTemporaryBeside(path(QStringLiteral("day.zip")))};
    // These begin like the zip and some carry endings that look random, so a clean-up that went by
    // the prefix day.zip alone would delete them.
    const QStringList users = {QStringLiteral("day.zip.notes"), QStringLiteral("day.zip.a1B2c3"),
                               QStringLiteral("day.zip.Zz09xy.Q1w2e3"), QStringLiteral("day.zip.a1B2c3.txt")};
    for (const QString &name : users)
        writeFile(path(name), "the user's");
    const QString other = DV::Test::makeTemporaryBeside(path(QStringLiteral("other.zip")));
    saveTree(true);
    for (const QString &file : stale)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString &name : users)
        EXPECT_EQ(readFile(path(name)), "the user's") << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(zipEntries(path(QStringLiteral("day.zip"))).size(), 5);
}

TEST_F(SnapshotTest, NameWithTabOrLineBreakIsLeftOutAndTheFileStillLoads)
{
    writeFile(path(QStringLiteral("tree/good.txt")), "g");
    writeFile(path(QStringLiteral("tree/tab\there.txt")), "t");
    writeFile(path(QStringLiteral("tree/line\nbreak.txt")), "l");
    writeFile(path(QStringLiteral("tree/cr\rhere.txt")), "c");
    DV::Ptr<DV::IFileInfos> scanned = scanTree();
    // The scan takes in all four files; leaving names out happens only when lines are written. The
    // file count in the header is therefore 4, while one record loads.
    ASSERT_EQ(scanned->Count(), 4);
    scanned->SaveSnapshot(path(QStringLiteral("t.snp")), false, 0);
    DV::Ptr<DV::IFileInfos> loaded = newInfos();
    loaded->GetInfo(path(QStringLiteral("t.snp")));
    EXPECT_EQ(keysOf(*loaded), QStringList(QStringLiteral(" good.txt")));
}

// Keeps the log lines it is sent.
class LogLines : public DV::Object<DV::ICallBack> {
public:
    // Other kinds, progress among them, get an empty answer, and the save runs to its end.
    QVariant SendMsg(int32_t kind, const QVariant &data) override
    {
        if (kind == DV::MsgLog)
            lines << data.toString();
        return QVariant();
    }
    QStringList lines;
};

TEST_F(SnapshotTest, NameNoLineCanHoldIsLeftOutOfLinesAndZipWithAWarningNamingItsBytes)
{
    using DV::Platform::NativeName;
    writeFile(path(QStringLiteral("tree/good.txt")), "g");
    writeFile(path(QStringLiteral("tree/tab\there.txt")), "t");
    writeFile(path(QStringLiteral("tree/line\nbreak.txt")), "l");
    writeFile(path(QStringLiteral("tree/") + NativeName::decode("caf\xE9.txt")), "one");
    // The literal is split because a hexadecimal escape takes in all hex digits that follow, and
    // b, a and d are such digits. Here the folder's name is the one that is not UTF-8 while the
    // file's own name is plain, so the folder field has to be checked too.
    writeFile(path(QStringLiteral("tree/") + NativeName::decode("dir\xFF" "bad/in.txt")), "inside");
    DV::Ptr<DV::IFileInfos> scanned = scanTree();
    ASSERT_EQ(scanned->Count(), 5);
    auto log = DV::make<LogLines>();
    // Attached after the scan, so that the lines collected are those of the save.
    scanned->SetObjRef(log.get());
    scanned->SaveSnapshot(path(QStringLiteral("t.snp")), true, 6);
    scanned->ReleaseObjRef();

    QStringList warnings = log->lines;
    // Sorted on both sides, so the test does not depend on the order in which the records are met.
    warnings.sort();
    EXPECT_EQ(warnings,
              QStringList({QStringLiteral("Warning   : Left out of the snapshot, the name holds a TAB or line break: "
                                          "line\\x0Abreak.txt"),
                           QStringLiteral("Warning   : Left out of the snapshot, the name holds a TAB or line break: "
                                          "tab\\x09here.txt"),
                           QStringLiteral("Warning   : Left out of the snapshot, the name is not UTF-8: "
                                          "../dir\\xFFbad/in.txt"),
                           QStringLiteral("Warning   : Left out of the snapshot, the name is not UTF-8: caf\\xE9.txt")}));
    DV::Ptr<DV::IFileInfos> loaded = newInfos();
    loaded->SetIncludeSub(true);
    loaded->GetInfo(path(QStringLiteral("t.snp")));
    EXPECT_EQ(keysOf(*loaded), QStringList(QStringLiteral(" good.txt")));
    // Zip entries are named by the full path without its leading slash, which mid(1) takes off.
    // The four names refused as lines must be missing here as well, since a zip entry without a
    // record could not be asked for by key.
    EXPECT_EQ(zipEntries(path(QStringLiteral("t.zip"))), QStringList(path(QStringLiteral("tree/good.txt")).mid(1)));
}

// The zip library refuses the UTF-8 mark on a name with a control character; such a name
// is stored as its bytes, and one name never fails the others.
TEST_F(SnapshotTest, NameWithAControlCharacterIsZippedUnderItsOwnBytesAndGivenBack)
{
    using DV::Platform::NativeName;
    // None of these holds a TAB, CR or LF and all are valid UTF-8, so every one fits a line and
    // has to be recorded. The fourth mixes a letter outside ASCII with a control character.
    const QByteArray names[] = {"ctl\x01.txt", "\x1f", "esc\x1b[0m.txt", "caf\xC3\xA9\x02.txt", "del\x7f.txt", "plain.txt"};
    for (const QByteArray &name : names)
        writeFile(path(QStringLiteral("tree/sub/") + NativeName::decode(name)), name);
    DV::Ptr<DV::IFileInfos> scanned = scanTree();
    ASSERT_EQ(scanned->Count(), int64_t(std::size(names)));
    scanned->SaveSnapshot(path(QStringLiteral("c.snp")), true, 6);

    QStringList expected;
    for (const QByteArray &name : names)
        expected << path(QStringLiteral("tree/sub/") + NativeName::decode(name)).mid(1);
    QStringList entries = zipEntries(path(QStringLiteral("c.zip")));
    expected.sort();
    entries.sort();
    EXPECT_EQ(entries, expected);

    DV::Ptr<DV::IFileInfos> loaded = newInfos();
    loaded->SetIncludeSub(true);
    loaded->GetInfo(path(QStringLiteral("c.snp")));
    ASSERT_EQ(loaded->Count(), int64_t(std::size(names)));
    for (const QByteArray &name : names) {
        const QString key = QStringLiteral("../sub/") + NativeName::decode(name).toLower();
        const QString extracted = loaded->ExtractZipFile(key, 0);
        // Compared as bytes after encoding, because the name on disk has to come back unchanged
        // and not merely look alike.
        EXPECT_EQ(NativeName::encode(QFileInfo(extracted).fileName()), name) << NativeName::escaped(key).toStdString();
        EXPECT_EQ(readFile(extracted), name);
    }
}

TEST_F(SnapshotTest, RootThatIsNotUtf8IsRefusedAndKeepsTheOldSnapshot)
{
    const QString root = path(DV::Platform::NativeName::decode("caf\xE9"));
    writeFile(root + QStringLiteral("/a.txt"), "a");
    writeFile(path(QStringLiteral("n.snp")), "old");
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    infos->GetInfo(root);
    try {
        infos->SaveSnapshot(path(QStringLiteral("n.snp")), false, 0);
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        // A record with such a name is only left out with a warning, but the root is part of every
        // full path, so the whole save is refused. The message shows the byte escaped as \xE9,
        // which keeps it readable text.
        EXPECT_EQ(error.description(),
                  QStringLiteral("Unable to save snp File.\r\nA name that is not UTF-8 cannot be saved in a snapshot: ")
                      + path(QStringLiteral("caf\\xE9")));
    }
    // The header values are checked before the temporary file is created, so the old snapshot is
    // never touched.
    EXPECT_EQ(readFile(path(QStringLiteral("n.snp"))), "old");
}

TEST_F(SnapshotTest, RootWithALineBreakIsRefusedAndKeepsTheOldSnapshot)
{
    writeFile(path(QStringLiteral("two\nlines/a.txt")), "a");
    writeFile(path(QStringLiteral("n.snp")), "old");
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    infos->GetInfo(path(QStringLiteral("two\nlines")));
    try {
        infos->SaveSnapshot(path(QStringLiteral("n.snp")), false, 0);
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        // Only the beginning is compared; the rest is the root itself, with its line break and the
        // temporary folder's name.
        EXPECT_TRUE(error.description().startsWith(
            QStringLiteral("Unable to save snp File.\r\nA line break cannot be saved in a snapshot: ")));
    }
    EXPECT_EQ(readFile(path(QStringLiteral("n.snp"))), "old");
}

TEST_F(SnapshotTest, CompanionZipHoldsTheFilesThatExistAndGivesThemBack)
{
    makeTree();
    DV::Ptr<DV::IFileInfos> scanned = scanTree();
    // Removed between scan and save: the record is still in the collection and gets its line, but
    // there is no file to put into the zip.
    QFile::remove(path(QStringLiteral("tree/sub/b.doc"))); // gone since the scan
    scanned->SaveSnapshot(path(QStringLiteral("day.snp")), true, 9);
    const QString prefix = path(QStringLiteral("tree")).mid(1);
    EXPECT_EQ(zipEntries(path(QStringLiteral("day.zip"))),
              QStringList({prefix + QStringLiteral("/.hidden"), prefix + QStringLiteral("/a.txt"),
                           prefix + QStringLiteral("/ro.txt"), prefix + QStringLiteral("/sub/deep/c.txt")}));

    DV::Ptr<DV::IFileInfos> loaded = newInfos();
    loaded->SetIncludeSub(true);
    loaded->SetFileAttribs(QStringLiteral("ARHS"));
    loaded->GetInfo(path(QStringLiteral("day.snp")));
    // Five records against four zip entries: the snapshot lists what was scanned, the zip only
    // what could still be read.
    EXPECT_EQ(loaded->Count(), 5);
    const QString left = loaded->ExtractZipFile(QStringLiteral("../sub/deep/c.txt"), 0);
    // The second argument picks the folder to extract to: 0 leads to L and 5, below, to R. Copies
    // of the same file from two snapshots thus stay apart. The full path of the file is rebuilt
    // below that folder.
    EXPECT_TRUE(left.endsWith(QStringLiteral("/L/") + prefix + QStringLiteral("/sub/deep/c.txt"))) << left.toStdString();
    EXPECT_EQ(readFile(left), "c");
    // Extraction gives the copy the file's recorded time instead of the time of extraction.
    EXPECT_EQ(QFileInfo(left).lastModified().toSecsSinceEpoch(), FixedTime);
    const QString right = loaded->ExtractZipFile(QStringLiteral(" a.txt"), 5);
    EXPECT_TRUE(right.endsWith(QStringLiteral("/R/") + prefix + QStringLiteral("/a.txt")));
    // A record without a zip entry and a key without a record both answer an empty path and raise
    // no error, so callers have to check for it.
    EXPECT_EQ(loaded->ExtractZipFile(QStringLiteral("../sub/b.doc"), 0), QString());
    EXPECT_EQ(loaded->ExtractZipFile(QStringLiteral(" none.txt"), 0), QString());
    EXPECT_TRUE(loaded->ItemExists(QStringLiteral(" a.txt"), true));
}

// Saved from inside the tree by a relative path, the zip is named differently from the
// record of its previous version; it is still the archive itself and stays out.
TEST_F(SnapshotTest, ZipSavedInsideItsOwnTreeLeavesItselfOut)
{
    makeTree();
    // The working directory belongs to the whole process and is put back after the saves, before
    // any path is checked.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path(QStringLiteral("tree"))));
    // The first run scans the five files alone. From the second run on, the scan also finds
    // day.snp and day.zip of the run before, so seven records are written and the zip has to skip
    // itself.
    for (int run = 0; run < 3; ++run)
        scanTree()->SaveSnapshot(QStringLiteral("day.snp"), true, 6);
    QDir::setCurrent(previous);
    const QString prefix = path(QStringLiteral("tree")).mid(1);
    // Six entries: the five files and the previous day.snp, which is an ordinary file to the zip.
    // Only day.zip is missing.
    EXPECT_EQ(zipEntries(path(QStringLiteral("tree/day.zip"))),
              QStringList({prefix + QStringLiteral("/.hidden"), prefix + QStringLiteral("/a.txt"),
                           prefix + QStringLiteral("/day.snp"), prefix + QStringLiteral("/ro.txt"),
                           prefix + QStringLiteral("/sub/b.doc"), prefix + QStringLiteral("/sub/deep/c.txt")}));
}

TEST_F(SnapshotTest, SaveThatAddsNoFileLeavesAnOldArchiveUntouched)
{
    QDir().mkpath(path(QStringLiteral("empty")));
    writeFile(path(QStringLiteral("e.zip")), "old archive");
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    infos->GetInfo(path(QStringLiteral("empty")));
    infos->SaveSnapshot(path(QStringLiteral("e.snp")), true, 5);
    // With nothing to add, no new zip is staged and the rename of the pair does not take place.
    // The old file is not even a real archive, so opening it as one would have failed.
    EXPECT_EQ(readFile(path(QStringLiteral("e.zip"))), "old archive");
}

TEST_F(SnapshotTest, UnzipExtractsEveryEntryAndRefusesHostileArchives)
{
    makeTree();
    saveTree(true);
    DV::Ptr<DV::IFileInfos> infos = newInfos();
    // The name is given without an extension, and day.zip is found for it.
    EXPECT_TRUE(infos->Unzip(path(QStringLiteral("day")), path(QStringLiteral("side"))));
    // Entries carry full paths without the leading slash, so the file lies below side under its
    // whole former path.
    EXPECT_EQ(readFile(path(QStringLiteral("side")) + path(QStringLiteral("tree/sub/b.doc"))), "bb");

    // Built directly with the zip library, because a save names its entries by full path and would
    // not produce one that climbs upwards.
    zip_t *archive = zip_open(QFile::encodeName(path(QStringLiteral("evil.zip"))).constData(), ZIP_CREATE, nullptr);
    // The last argument of zip_source_buffer is 0, so the library does not free the text, which is
    // a literal.
    zip_file_add(archive, "../../escaped.txt", zip_source_buffer(archive, "x", 1, 0), 0);
    // The library writes the archive to disk only on closing, so this has to succeed before
    // Unzip() can read it.
    ASSERT_EQ(zip_close(archive), 0);
    try {
        infos->Unzip(path(QStringLiteral("evil.zip")), path(QStringLiteral("side2/inner")));
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_EQ(error.source(), QStringLiteral("ZipSupport"));
        EXPECT_EQ(error.number(), DV::ErrBase + 3);
    }
    // From side2/inner the two steps up lead to the test's own folder, so this is where the file
    // would appear if the entry's name were followed. Checking it shows that nothing was written
    // before the error was raised.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("escaped.txt"))));
}

} // namespace
