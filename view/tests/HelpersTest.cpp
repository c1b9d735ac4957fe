/*
 * Checks the small helpers by value: file counts and sizes gathered by Stats, recent-entry lists
 * held in combo boxes, and path and text functions. The table-driven tests build a fresh Stats or
 * QComboBox for each row, so rows share nothing. No window is started; the combo boxes are never
 * shown, and the path test works in a temporary directory that QTemporaryDir removes at the end.
 */
#include "Stats.h"
#include "UIGlobals.h"
#include "ViewGlobals.h"

#include "DVError.h"

#include <QComboBox>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

class HelpersTest : public QObject {
    Q_OBJECT

private slots:
    void msgCounts_data();
    void msgCounts();
    void countsAre64Bit();
    void addToMru_data();
    void addToMru();
    void fillAndListCombo();
    void textHelpers();
    void createPath();
};

void HelpersTest::msgCounts_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << "   ";
    QTest::newRow("one") << QStringList{"a.txt"} << "   1 File in 1 Folder";
    QTest::newRow("three in root") << QStringList{"a", "b", "c"} << "   3 Files & 0 Subfolders";
    // Only distinct subfolders are counted: ../a is one folder for two files, and the root file a
    // adds none, though the wording changes to "in 1 Folder" when the count is one.
    QTest::newRow("two in one folder") << QStringList{"a", "../a/b", "../a/c"} << "   3 Files in 1 Folder";
    QTest::newRow("two folders") << QStringList{"../a/b", "../b/c", "../a/d"} << "   3 Files & 2 Subfolders";
}

void HelpersTest::msgCounts()
{
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    Stats stats;
    for (const QString &name : names)
        stats.AddFile(name, 10);
    QCOMPARE(stats.MsgCounts(), expected);
    stats.Clear();
    QCOMPARE(stats.MsgCounts(), QStringLiteral("   "));
    QCOMPARE(stats.MsgSize(), QString());
}

void HelpersTest::countsAre64Bit()
{
    Stats stats;
    // i % 12 spreads the files over 12 folders, and each file has 3 GiB, so two files already pass
    // 32 bits. The total is 3,881,828,352 KB, which itself does not fit a signed 32-bit int.
    for (int i = 0; i < 1234; ++i)
        stats.AddFile(QStringLiteral("../d%1/f%2").arg(i % 12).arg(i), int64_t(3) << 30);
    QCOMPARE(stats.MsgCounts(), QStringLiteral("   1,234 Files & 12 Subfolders"));
    QCOMPARE(stats.ByteTotal(), int64_t(1234) * (int64_t(3) << 30));
    const QString kilobytes = QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(1234) * 3 * 1024 * 1024);
    QCOMPARE(stats.MsgSize(), QStringLiteral("Total Size = ") + kilobytes + QStringLiteral("KB"));
}

void HelpersTest::addToMru_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("most");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("moves to front") << QStringList{"b", "a", "c"} << "a" << 10 << QStringList{"a", "b", "c"};
    QTest::newRow("case counts") << QStringList{"b", "a", "c"} << "A" << 10 << QStringList{"A", "b", "a", "c"};
    QTest::newRow("bounded") << QStringList{"b", "a"} << "d" << 2 << QStringList{"d", "b"};
    // The list becomes d, b, a, c and only the entry at index 2, the limit, goes; c stays and the
    // box is still one over.
    QTest::newRow("one removed per call") << QStringList{"b", "a", "c"} << "d" << 2 << QStringList{"d", "b", "c"};
    QTest::newRow("blanks ignored") << QStringList{"b"} << "   " << 10 << QStringList{"b"};
}

void HelpersTest::addToMru()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    QFETCH(int, most);
    QFETCH(QStringList, expected);
    QComboBox box;
    box.setEditable(true);
    box.addItems(entries);
    box.setEditText(text);
    UIGlobals::AddToMru(&box, most);
    QCOMPARE(UIGlobals::ComboToList(&box), expected);
    // Blank text adds nothing, so only a real entry has to end up as the current item at the
    // front.
    if (!text.trimmed().isEmpty())
        QCOMPARE(box.currentIndex(), 0);
}

void HelpersTest::fillAndListCombo()
{
    QComboBox box;
    box.setEditable(true);
    box.addItems({QStringLiteral("keep")});
    // An empty list leaves the old entries in place; a filled one replaces them.
    UIGlobals::FillCombo(&box, {});
    QCOMPARE(UIGlobals::ComboToList(&box), QStringList{"keep"});
    UIGlobals::FillCombo(&box, {QStringLiteral("/x"), QStringLiteral("/y")});
    QCOMPARE(UIGlobals::ComboToList(&box), (QStringList{"/x", "/y"}));
    box.clear();
    QVERIFY(UIGlobals::ComboToList(&box).isEmpty());
    box.addItems({QStringLiteral("AR"), QStringLiteral("ARH")});
    // The match ignores case, and a text that is not in the list clears the selection.
    UIGlobals::SelectComboItem(&box, QStringLiteral("arh"));
    QCOMPARE(box.currentIndex(), 1);
    UIGlobals::SelectComboItem(&box, QStringLiteral("X"));
    QCOMPARE(box.currentIndex(), -1);
}

void HelpersTest::textHelpers()
{
    QCOMPARE(ViewGlobals::CompareCmdLine(QStringLiteral("/a b.txt"), QStringLiteral("/c.txt")),
             (QStringList{"/1:/a b.txt", "/2:/c.txt"}));
    QVERIFY(ViewGlobals::IsIniFileName(QStringLiteral("RUN.INI")));
    QVERIFY(!ViewGlobals::IsIniFileName(QStringLiteral("run.ini.bak")));
    QVERIFY(ViewGlobals::IsValidPathText(QStringLiteral("/data/new")));
    QVERIFY(!ViewGlobals::IsValidPathText(QStringLiteral("/a?b")));
    QVERIFY(!ViewGlobals::IsValidPathText(QStringLiteral("/a|b")));
    QCOMPARE(ViewGlobals::RoundDownToEven(7), 6);
    QCOMPARE(ViewGlobals::RoundDownToEven(8), 8);
    QCOMPARE(ViewGlobals::GetLastToken(QStringLiteral("/a/b/c.txt"), u'/'), QStringLiteral("c.txt"));
    // 1025 / 1024 is about 1.001 and still shows 1KB, while 1026 / 1024, about 1.002, goes up to
    // 2KB, so this is neither plain rounding up nor rounding to nearest.
    QCOMPARE(ViewGlobals::FormatSizeKB(1025), QStringLiteral("1KB"));
    QCOMPARE(ViewGlobals::FormatSizeKB(1026), QStringLiteral("2KB"));
}

void HelpersTest::createPath()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("x/y/z"));
    ViewGlobals::CreatePath(target);
    QVERIFY(QFileInfo(target).isDir());
    // A plain file stands where a folder is needed, so file/sub cannot be made whatever the user's
    // rights.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        ViewGlobals::CreatePath(dir.filePath(QStringLiteral("file/sub")));
        QFAIL("a file in the way must fail");
    } catch (const DV::Error &e) {
        QCOMPARE(e.description(), QStringLiteral("Can not create destination folder."));
        QCOMPARE(e.source(), QStringLiteral("CreatePath"));
    }
}

QTEST_MAIN(HelpersTest)
#include "HelpersTest.moc"
