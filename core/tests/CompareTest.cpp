/*
 * Scans two folder trees, or a snapshot and a tree, into file lists and compares them, then checks
 * which records are paired, in what order and with which difference bits. A shared fixture writes
 * the files, keeps both lists as members and flattens a comparison into "key=bits" strings. In
 * those strings 1 means only the right side has the file and 2 only the left. Files on both sides
 * add up 4 for time, 8 for size, 16 for version and 32 for attributes. Further tests cover
 * progress, cancelling, and how long pairs hold on to records and key texts.
 */
#include "IFileInfoCompares.h"
#include "NativeName.h"
#include "PeTestImage.h"
#include "QtPrinters.h"
#include "TestTree.h"

namespace {

QByteArray peImage(uint32_t versionLs)
{
    PeTestImage image;
    image.versionLs = versionLs;
    const std::vector<uint8_t> bytes = image.bytes();
    // The pointer and length constructor copies the bytes, which is needed because the vector ends
    // with this function.
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

class CompareTest : public TestTree {
protected:
    void SetUp() override
    {
        TestTree::SetUp();
        // The folder has to exist even when a test puts nothing into it, since compare() always
        // scans it. The base set-up runs first so that m_dir is ready for use.
        QDir(m_dir.path()).mkdir(QStringLiteral("right"));
    }

    QString rightRoot() const { return m_dir.filePath(QStringLiteral("right")); }

    // Writes a file below the right root.
    void rightFile(const QString &relative, const QByteArray &content = "x", mode_t mode = 0644,
                   time_t modified = 1000000000)
    {
        // The right tree is a sibling of the left root, so the path climbs out of root() first.
        // Both sides thus go through the same helper and get content, mode and time in the same
        // way.
        file(QStringLiteral("../right/") + relative, content, mode, modified);
    }

    // The options are set before GetInfo because that call does the reading. Both sides must be
    // scanned with the same options, or files would seem to exist on one side only.
    DV::Ptr<DV::IFileInfos> scan(const QString &folder)
    {
        auto side = newSide();
        side->SetIncludeSub(true);
        side->SetFileAttribs(QStringLiteral("ARHS"));
        side->GetInfo(folder);
        return side;
    }

    static DV::Ptr<DV::IFileInfoCompares> newComparison()
    {
        return DV::Test::create<DV::IFileInfoCompares>(DV::ProgId_FInfoCompares);
    }

    // Both lists stay in members so that a test can look at their cursors or reload them after the
    // comparison. The call back is attached to the comparison and not to the lists, so it records
    // no message for the scans.
    DV::Ptr<DV::IFileInfoCompares> compare(DV::ICallBack *callBack = nullptr)
    {
        m_left = scan(root());
        m_right = scan(rightRoot());
        auto comparison = newComparison();
        if (callBack)
            comparison->SetObjRef(callBack);
        comparison->Compare(m_left.get(), m_right.get());
        comparison->ReleaseObjRef();
        return comparison;
    }

    // Gives one "key=bits" text per pair, in the order of the comparison. The key of a file
    // directly in the root starts with a space, as in " a=2"; one in a subfolder starts with its
    // path, as in "../sub/x=2". The walk uses the comparison's own cursor and leaves it at the
    // end.
    static QStringList pairsOf(DV::IFileInfoCompares *comparison)
    {
        QStringList pairs;
        for (comparison->MoveFirst(); !comparison->IsEOF(); comparison->MoveNext()) {
            const auto pair = comparison->ItemViaIdx();
            pairs << pair->Key() + QLatin1Char('=') + QString::number(pair->Different());
        }
        return pairs;
    }

    DV::Ptr<DV::IFileInfos> m_left;
    DV::Ptr<DV::IFileInfos> m_right;
};

struct DifferenceCase {
    const char *name;
    QByteArray rightContent;
    mode_t rightMode;
    // Added to the modification time that file() and rightFile() use by default; negative values
    // make the right file older.
    int secondsLater;
    // The expected sum of the bits, not a single criterion.
    int32_t bits;
};

class DifferenceBitsTest : public CompareTest, public ::testing::WithParamInterface<DifferenceCase> { };

TEST_P(DifferenceBitsTest, SumsTheCriteriaThatDiffer)
{
    const DifferenceCase &c = GetParam();
    file(QStringLiteral("tool.exe"), peImage(4));
    // Only the right file varies; the left one is always version 4, mode 0644 and the base time,
    // so each bit comes from the case's own values.
    rightFile(QStringLiteral("tool.exe"), c.rightContent, c.rightMode, 1000000000 + c.secondsLater);
    const auto comparison = compare();
    EXPECT_EQ(pairsOf(comparison.get()), QStringList{QStringLiteral(" tool.exe=%1").arg(c.bits)});
}

// Times up to four seconds apart count as equal, while five seconds in either direction set bit 4.
// A changed version alone gives 16 because the image keeps its length; appending "tail" adds 8 for
// the size. "plain" has no version at all, which also counts as a version difference: 16 + 8 = 24.
// With version, size, mode and a time 60 seconds later, the sum is 4 + 8 + 16 + 32 = 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, DifferenceBitsTest,
    ::testing::Values(DifferenceCase{"Equal", peImage(4), 0644, 0, 0},
                      DifferenceCase{"FourSecondsLaterIsTheSameTime", peImage(4), 0644, 4, 0},
                      DifferenceCase{"FiveSecondsLater", peImage(4), 0644, 5, 4},
                      DifferenceCase{"FiveSecondsEarlier", peImage(4), 0644, -5, 4},
                      DifferenceCase{"OtherVersion", peImage(5), 0644, 0, 16},
                      DifferenceCase{"NoVersionAndOtherSize", "plain", 0644, 0, 24},
                      DifferenceCase{"ReadOnly", peImage(4), 0444, 0, 32},
                      DifferenceCase{"SizeVersionAttributes", peImage(5) + "tail", 0444, 0, 56},
                      DifferenceCase{"AllFour", peImage(5) + "tail", 0444, 60, 60}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompareTest, MissingSidesAndRightOnlyPairsInKeyOrder)
{
    for (const char *name : {"a", "c", "e", "sub/x"})
        file(QString::fromLatin1(name));
    for (const char *name : {"b", "c", "f", "sub-y/z", "sub/w"})
        rightFile(QString::fromLatin1(name));
    const auto comparison = compare();
    // Root files come first because a space sorts before a dot. Folder and name are ordered
    // separately: "../sub/x" precedes "../sub-y/z", although '-' sorts before '/' and a plain
    // comparison of the whole keys would turn them round.
    EXPECT_EQ(pairsOf(comparison.get()),
              (QStringList{QStringLiteral(" a=2"), QStringLiteral(" b=1"), QStringLiteral(" c=0"),
                           QStringLiteral(" e=2"), QStringLiteral(" f=1"), QStringLiteral("../sub/w=1"),
                           QStringLiteral("../sub/x=2"), QStringLiteral("../sub-y/z=1")}));
    // The stored key is " b", so the lookup ignores case. The leading space belongs to the key but
    // not to the relative name.
    const auto pair = comparison->Item(QStringLiteral(" B"));
    ASSERT_TRUE(pair);
    EXPECT_FALSE(pair->FInfoLeft());
    EXPECT_EQ(pair->FInfoRight()->FullPath(), rightRoot() + QStringLiteral("/b"));
    EXPECT_EQ(pair->RelativeName(), QStringLiteral("b"));
    EXPECT_EQ(comparison->Item(QStringLiteral("../sub/w"))->RelativeName(), QStringLiteral("../sub/w"));
    EXPECT_FALSE(comparison->Item(QStringLiteral(" nope")));
    // Positions count from 1 and there are eight pairs, so 9 is the first position past the end.
    EXPECT_FALSE(comparison->Item(9));
    // a complete comparison leaves both cursors past their last record
    EXPECT_TRUE(m_left->IsEOF());
    EXPECT_TRUE(m_right->IsEOF());
}

TEST_F(CompareTest, NamesThatAreNotUtf8PairWithTheirOwnBytesOnly)
{
    using DV::Platform::NativeName;
    // A lone E9 or E8 byte is not valid UTF-8. If decoding turned such bytes into U+FFFD, these
    // two names would become equal to each other and to the right file whose name really contains
    // that character. Three separate pairs show that the bytes stay distinct.
    file(NativeName::decode("caf\xE9.txt"), "one");
    file(NativeName::decode("caf\xE8.txt"), "two");
    rightFile(NativeName::decode("caf\xE9.txt"), "one");
    rightFile(QStringLiteral(u"caf\uFFFD.txt"), "two");
    const auto comparison = compare();
    EXPECT_EQ(pairsOf(comparison.get()),
              (QStringList{QLatin1Char(' ') + NativeName::decode("caf\xE8.txt=2"),
                           QLatin1Char(' ') + NativeName::decode("caf\xE9.txt=0"), QStringLiteral(u" caf\uFFFD.txt=1")}));
}

TEST_F(CompareTest, RightOnlyKeysGoBetweenLeftKeysAlsoInLongLists)
{
    // The left side gets the even numbers 0 to 298 and the right side the multiples of three from
    // 0 to 447. Padding to four digits makes key order the same as number order.
    for (int i = 0; i < 150; ++i)
        file(QStringLiteral("f%1").arg(i * 2, 4, 10, QLatin1Char('0')));
    for (int i = 0; i < 150; ++i)
        rightFile(QStringLiteral("f%1").arg(i * 3, 4, 10, QLatin1Char('0')));
    const auto comparison = compare();
    QStringList expected;
    for (int n = 0; n < 450; ++n) {
        // For example, 6 is on both sides and gives 0, 4 is only on the left and gives 2, 3 is
        // only on the right and gives 1. From 300 on the left list is used up, so 300 gives 1
        // although it is even.
        const bool left = n % 2 == 0 && n < 300, right = n % 3 == 0;
        if (left || right)
            expected << QStringLiteral(" f%1=%2").arg(n, 4, 10, QLatin1Char('0')).arg(left && right ? 0 : left ? 2 : 1);
    }
    EXPECT_EQ(pairsOf(comparison.get()), expected);
}

// Snapshot lines are kept in file order, which need not be key order.
TEST_F(CompareTest, LeftSnapshotOutOfKeyOrderPairsEachFileOnce)
{
    const QString separator(75, QLatin1Char('='));
    QStringList lines{QStringLiteral("[Snp.GUID]{979E01D4-9469-11d6-84CD-0020358F9E47}"),
                      QStringLiteral("[App.Major]2"),
                      QStringLiteral("[App.Minor]0"),
                      QStringLiteral("[SavedOn]10/14/2002 3:45:12 PM"),
                      separator,
                      QStringLiteral("[Snp.Root]/recorded"),
                      QStringLiteral("[Snp.Recurs]True"),
                      QStringLiteral("[Snp.Levels]0"),
                      QStringLiteral("[Snp.Filter]"),
                      QStringLiteral("[Snp.FileCount]4"),
                      QStringLiteral("[Snp.FileAttribs]ARHS"),
                      separator};
    // The first tab-separated field is the folder, empty for the root, and the second is the name.
    // The order c, a, sub/x, b is deliberately not key order, and the file count in the header
    // equals the number of these records.
    for (const char *record : {"\tc\t\tFile\t1\t1/1/2020\t\t32", "\ta\t\tFile\t1\t1/1/2020\t\t32",
                               "../sub\tx\t\tFile\t1\t1/1/2020\t\t32", "\tb\t\tFile\t1\t1/1/2020\t\t32"})
        lines << QString::fromLatin1(record);
    DV::Test::writeFile(m_dir.filePath(QStringLiteral("side.snp")), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    for (const char *name : {"a", "b", "c", "d", "sub/x"})
        rightFile(QString::fromLatin1(name));
    // The left list is loaded from the snapshot file instead of a folder, so compare() can't be
    // used here: it would scan root().
    m_left = newSide();
    m_left->SetIncludeSub(true);
    m_left->SetFileAttribs(QStringLiteral("ARHS"));
    m_left->GetInfo(m_dir.filePath(QStringLiteral("side.snp")));
    m_right = scan(rightRoot());
    const auto comparison = newComparison();
    comparison->Compare(m_left.get(), m_right.get());
    // Only the presence of each side is noted, because the sizes and dates in the snapshot don't
    // describe the files written on the right. A file that failed to pair would show up twice, as
    // " a=L" and " a=R".
    QStringList sides;
    for (comparison->MoveFirst(); !comparison->IsEOF(); comparison->MoveNext()) {
        const auto pair = comparison->ItemViaIdx();
        sides << pair->Key() + QLatin1Char('=') + (pair->FInfoLeft() ? QStringLiteral("L") : QString())
                + (pair->FInfoRight() ? QStringLiteral("R") : QString());
    }
    // Sorting takes the order of the pairs out of the check; what counts is that each file occurs
    // once.
    sides.sort();
    EXPECT_EQ(sides, (QStringList{QStringLiteral(" a=LR"), QStringLiteral(" b=LR"), QStringLiteral(" c=LR"),
                                  QStringLiteral(" d=R"), QStringLiteral("../sub/x=LR")}));
}

TEST_F(CompareTest, EmptySides)
{
    for (const char *name : {"c", "a", "b"})
        rightFile(QString::fromLatin1(name));
    auto comparison = compare();
    EXPECT_EQ(pairsOf(comparison.get()),
              (QStringList{QStringLiteral(" a=1"), QStringLiteral(" b=1"), QStringLiteral(" c=1")}));
    // Recreating the folder empties the right side while keeping it scannable. With no pairs, the
    // cursor is at the beginning and at the end at once.
    QDir(rightRoot()).removeRecursively();
    QDir(m_dir.path()).mkdir(QStringLiteral("right"));
    comparison = compare();
    EXPECT_EQ(comparison->Count(), 0);
    EXPECT_TRUE(comparison->IsBOF() && comparison->IsEOF());
}

TEST_F(CompareTest, ProgressIsReportedOncePerRecordOfEachSide)
{
    for (const char *name : {"a", "b"})
        file(QString::fromLatin1(name));
    for (const char *name : {"b", "c", "d"})
        rightFile(QString::fromLatin1(name));
    auto callBack = DV::make<RecordingCallBack>();
    compare(callBack.get());
    // Messages count records, not pairs: two on the left and three on the right make five,
    // although "b" is on both sides and only four pairs result.
    EXPECT_EQ(callBack->kinds, std::vector<int32_t>(5, DV::MsgProgress));
    for (const QVariant &data : callBack->data_)
        EXPECT_FALSE(data.isValid());
}

struct CancelCase {
    int cancelAfter; // messages answered with false before the first true
    QStringList pairs;
};

class CompareCancelTest : public CompareTest, public ::testing::WithParamInterface<CancelCase> { };

TEST_P(CompareCancelTest, StopsAtOnceAndKeepsThePairsWithoutBits)
{
    for (const char *name : {"a", "c"})
        file(QString::fromLatin1(name));
    for (const char *name : {"b", "c"})
        rightFile(QString::fromLatin1(name));
    auto callBack = DV::make<RecordingCallBack>(GetParam().cancelAfter);
    const auto comparison = compare(callBack.get());
    // The bits are still 0 after a cancel, even for one-sided files: a full run would give " a=2"
    // and " b=1". Cancelling at the last of the four messages still leaves all three pairs without
    // bits.
    EXPECT_EQ(pairsOf(comparison.get()), GetParam().pairs);
    // The message answered with true is the last one sent, hence the one added to the count of
    // those answered with false.
    EXPECT_EQ(callBack->kinds.size(), size_t(GetParam().cancelAfter + 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareCancelTest,
                         ::testing::Values(CancelCase{0, {}}, CancelCase{1, {QStringLiteral(" a=0")}},
                                           CancelCase{3, {QStringLiteral(" a=0"), QStringLiteral(" b=0"),
                                                          QStringLiteral(" c=0")}}));

TEST_F(CompareTest, HandMadePairRecomputesOnlyWhenAsked)
{
    file(QStringLiteral("Doc.txt"), "left");
    rightFile(QStringLiteral("Doc.txt"), "right!", 0644, 1000000100);
    const auto left = scan(root()), right = scan(rightRoot());
    auto pair = DV::Test::create<DV::IFileInfoCompare>(DV::ProgId_FInfoCompare);
    EXPECT_EQ(pair->Different(), 0);
    EXPECT_FALSE(pair->FInfoLeft());
    const auto record = left->Item(1);
    pair->SetKey(record->Key());
    pair->SetKeyPath(QStringLiteral("MIXED"));
    pair->SetKeyName(QStringLiteral("Doc.TXT"));
    pair->SetRelativeName(record->RelativeName());
    pair->SetFInfoLeft(record.get());
    pair->SetFInfoRight(right->Item(1).get());
    // The recompute flag makes the pair work out its bits from the two records and ignore the size
    // bit passed along. The right file is 100 seconds later and has 6 bytes against 4, so the
    // result is 4 + 8 = 12.
    pair->SetDifferent(DV::DiffRecompute | DV::DiffSize);
    EXPECT_EQ(pair->Different(), 12);
    // Without the flag the value is stored as given, even though the records also differ in time.
    pair->SetDifferent(8);
    EXPECT_EQ(pair->Different(), 8);
    pair->SetFInfoRight(nullptr);
    // With the right record gone, recomputing gives only the bit for a file that exists on the
    // left.
    pair->SetDifferent(DV::DiffRecompute);
    EXPECT_EQ(pair->Different(), 2);
    // The three key texts are held in lower case whatever was set, while the relative name keeps
    // its case for display.
    EXPECT_EQ(pair->Key(), QStringLiteral(" doc.txt"));
    EXPECT_EQ(pair->KeyPath(), QStringLiteral("mixed"));
    EXPECT_EQ(pair->KeyName(), QStringLiteral("doc.txt"));
    EXPECT_EQ(pair->RelativeName(), QStringLiteral("Doc.txt"));
}

TEST_F(CompareTest, PairKeepsItsKeyTextsWhenTheRecordItWasMadeFromLeavesIt)
{
    file(QStringLiteral("Sub/Doc.txt"));
    const auto comparison = compare();
    const auto pair = comparison->Item(1);
    ASSERT_TRUE(pair);
    // The pair gives up its record first; the reload below then removes it from the list as well,
    // since the file is gone. The key texts must therefore live in the pair itself.
    pair->SetFInfoLeft(nullptr);
    QFile::remove(path(QStringLiteral("Sub/Doc.txt")));
    m_left->GetInfo(); // the only other holder of the record lets it go
    EXPECT_EQ(pair->KeyPath(), QStringLiteral("../sub"));
    EXPECT_EQ(pair->KeyName(), QStringLiteral("doc.txt"));
    EXPECT_EQ(pair->Key(), QStringLiteral("../sub/doc.txt"));
    EXPECT_EQ(pair->RelativeName(), QStringLiteral("../Sub/Doc.txt"));
    // The lookup still works after the record is gone, ignores case in folder and name, and
    // returns the very same pair object.
    EXPECT_EQ(comparison->Item(QStringLiteral("../SUB/doc.TXT")), pair);
}

TEST_F(CompareTest, PairsKeepTheirRecordsWhenTheSideIsReloaded)
{
    file(QStringLiteral("a"));
    rightFile(QStringLiteral("a"));
    const auto comparison = compare();
    QFile::remove(path(QStringLiteral("a")));
    // Reloading empties the list, but the pair shares ownership of its record, so the path of the
    // deleted file can still be read through it.
    m_left->GetInfo();
    EXPECT_EQ(m_left->Count(), 0);
    EXPECT_EQ(comparison->Item(1)->FInfoLeft()->FullPath(), path(QStringLiteral("a")));
}

} // namespace
