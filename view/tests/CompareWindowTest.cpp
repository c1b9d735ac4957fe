/*
 * Drives a real main window through its compare command and checks what a user would see: grid
 * rows and colours, status text, reload flags and the histories kept after shutdown. The folder
 * trees and archives are written once and shared, while each test, and each data row, gets a new
 * window with cleared settings. The usual path is to set the two side paths, run the compare to
 * its end and read the window back. Tests that cancel or close during the work use zero-interval
 * timers, which fire only when the running compare processes events. Anything a test adds to L or
 * R must be removed again, because other tests count those rows.
 */
#include "CompareRunner.h"
#include "GridView.h"
#include "MainWindow.h"
#include "PathBar.h"
#include "RegInfo.h"
#include "ResultGrid.h"
#include "TempFolders.h"
#include "TestEnvironment.h"
#include "TestFixtures.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <unistd.h>
#include <zip.h>

namespace {

// Backgrounds expected with default settings. The name tells which side lacks the file, so
// kMissingRight marks a file found only on the left.
const QColor kMissingLeft(0, 0, 160);
const QColor kMissingRight(159, 0, 0);
const QColor kDifferent(0, 81, 40);

// Writes an archive from pairs of entry name and content, replacing any file already at that path.
// The checks inside return from this helper only, so a failure marks the test as failed but the
// caller carries on.
void writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive);
    for (const auto &[name, data] : entries) {
        // The last argument, 0, leaves the buffer with the caller, and libzip reads it only in
        // zip_close. The data must therefore stay alive until then, which holds because it belongs
        // to the entries argument.
        zip_source_t *source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        QVERIFY(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    // The archive is really written here, so errors in reading the sources or creating the file
    // show up at this call.
    QCOMPARE(zip_close(archive), 0);
}

// Gives the background of a grid cell, or an invalid colour when the model sets none, so tests can
// ask isValid() for "not coloured". Grid rows count from 1 and include the header rows, model rows
// count from 0 without them: with two header rows, grid row 3 is model row 0.
QColor backAt(const MainWindow &w, int gridRow, int column)
{
    const DV::GridModel *model = w.GridWidget()->bodyModel();
    const QVariant back = model->data(model->index(gridRow - ResultGrid::HeaderRows - 1, column), Qt::BackgroundRole);
    return back.isValid() ? back.value<QBrush>().color() : QColor();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, calling init and cleanup around
// each one and around each row of a _data slot. The trees from initTestCase live for the whole
// run.
class CompareWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void goDecision_data();
    void goDecision();
    void gridContentsAndColours();
    void filtersOfShownPairs_data();
    void filtersOfShownPairs();
    void noPairShown();
    void reloadFlags();
    void cancelWhileLoading();
    void cancelledCompareIsNotComplete();
    void closeWhileBusyWaitsForTheWork();
    void zipSide();
    void badSides_data();
    void badSides();
    void unreadableFolder();
    void windowState();
    void goFlashEndsGreen();
    void shutdownSavesHistories();

private:
    void go();
    void goCancelledAtOnce();
    QString path(const QString &name) const { return m_env.path(QStringLiteral("trees/") + name); }

    // Declared before the window so that it is destroyed after it: the folders outlast the window
    // that uses them.
    TestEnvironment m_env;
    std::unique_ptr<MainWindow> m_window;
    // One entry for each start of an external program, the program first and its arguments after
    // it. Filled by the launcher that init installs.
    QList<QStringList> m_launched;
};

// Builds the trees so that each name stands for one case: a.txt is equal, b.txt differs in size,
// ro.txt differs only in its permissions, and the other two exist on one side only.
void CompareWindowTest::initTestCase()
{
    writeFile(path(QStringLiteral("L/a.txt")), "same");
    writeFile(path(QStringLiteral("R/a.txt")), "same");
    writeFile(path(QStringLiteral("L/b.txt")), "left side is longer");
    writeFile(path(QStringLiteral("R/b.txt")), "short");
    writeFile(path(QStringLiteral("L/onlyleft.txt")), "x");
    writeFile(path(QStringLiteral("R/sub/onlyright.txt")), "y");
    writeFile(path(QStringLiteral("L/ro.txt")), "r");
    writeFile(path(QStringLiteral("R/ro.txt")), "r");
    // Both files of a pair get the same time. Without this, small gaps between the writes could
    // make a.txt and ro.txt differ by date.
    const QDateTime stamp = QDateTime::currentDateTime().addDays(-1);
    for (const char *name : {"L/a.txt", "R/a.txt", "L/b.txt", "R/b.txt", "L/ro.txt", "R/ro.txt"}) {
        QFile f(path(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // This has to follow the time stamps, because a read-only file could not be opened for
    // ReadWrite above.
    QFile::setPermissions(path(QStringLiteral("R/ro.txt")), QFile::ReadOwner | QFile::ReadGroup);
    writeFile(path(QStringLiteral("files/x.txt")), "x\n");
    writeFile(path(QStringLiteral("files/y.txt")), "y\n");
    // All entries lie two folders deep, which lets zipSide check that the compare starts at
    // project/src and not at the top of the archive.
    writeZip(path(QStringLiteral("files/week.zip")),
             {{QStringLiteral("project/src/a.txt"), "same"}, {QStringLiteral("project/src/b.txt"), "short"}});
    writeZip(path(QStringLiteral("files/other.zip")), {{QStringLiteral("a.txt"), "same"}});
    // The entry name climbs two folders up from wherever the archive is unpacked. badSides checks
    // that no evil.txt turns up there.
    writeZip(path(QStringLiteral("files/hostile.zip")), {{QStringLiteral("../../evil.txt"), "evil"}});
    writeFile(path(QStringLiteral("files/broken.zip")), "PK\x03\x04 this is not an archive");
    writeFile(path(QStringLiteral("files/broken.snp")), "not a snapshot\r\n\t\t\t\r\n");
}

// Settings are cleared before the window starts, since it reads them at startup and would
// otherwise carry over what an earlier test had saved.
void CompareWindowTest::init()
{
    clearStoredSettings();
    QVERIFY(startWindow(m_window));
    m_launched.clear();
    // Takes the place of starting a program: the call is recorded and reported as successful, so
    // no external diff window opens during the tests.
    m_window->Comparer()->setLauncher([this](const QString &program, const QStringList &arguments) {
        m_launched << (QStringList{program} + arguments);
        return true;
    });
}

void CompareWindowTest::cleanup()
{
    // Also runs after a failed test, so the next one never meets the old window.
    m_window.reset();
}

void CompareWindowTest::go()
{
    m_window->Comparer()->CompareDirectories();
}

// Compares with the user's cancel request already waiting.
void CompareWindowTest::goCancelledAtOnce()
{
    // The timer cannot fire before go() starts, because nothing processes events until then. It
    // then repeats on every pass through the event loop, so the request is set again even if the
    // compare clears the flag at its start.
    m_window->SetEventInterval(0);
    QTimer canceller;
    connect(&canceller, &QTimer::timeout, this, [this] { m_window->SetCanceled(true); });
    canceller.start(0);
    go();
    canceller.stop();
}

// Each row gives two sides and the decision expected for them. The rows show the grid modes: 0 for
// no listing, 1 for the left side alone, 2 for the right side alone, 3 for a compare. An empty
// status means the text is not checked.
void CompareWindowTest::goDecision_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("gridMode");
    QTest::addColumn<bool>("launched");
    QTest::addColumn<QString>("status");

    QTest::newRow("no path") << "" << "" << 0 << false << "Please provide root path information for the comparison";
    QTest::newRow("left only") << "L" << "" << 1 << false << "Process Complete";
    QTest::newRow("right only") << "" << "R" << 2 << false << "Process Complete";
    QTest::newRow("two folders") << "L" << "R" << 3 << false << "Compare Complete ";
    QTest::newRow("two files") << "files/x.txt" << "files/y.txt" << 0 << true << "";
    // An archive next to a plain file is treated as a file and goes to the diff program. Only the
    // row below, with an archive on both sides, unpacks them and compares them as folders.
    QTest::newRow("zip and text file") << "files/week.zip" << "files/x.txt" << 0 << true << "";
    QTest::newRow("two zip archives") << "files/week.zip" << "files/other.zip" << 3 << false << "Compare Complete ";
    QTest::newRow("folder and missing path") << "L" << "nowhere" << 0 << false << "";
}

// Runs one pair of sides and checks that either the grid was filled or the diff program was
// started, and that the window is idle afterwards.
void CompareWindowTest::goDecision()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, gridMode);
    QFETCH(bool, launched);
    QFETCH(QString, status);

    // An empty side is passed on as it is, because path() would turn it into the trees folder and
    // so into a real side.
    compareFolders(*m_window, left.isEmpty() ? left : path(left), right.isEmpty() ? right : path(right));
    QCOMPARE(m_window->GridModeValue(), gridMode);
    QCOMPARE(!m_launched.isEmpty(), launched);
    if (launched) {
        QVERIFY(m_launched.first().first().endsWith(QLatin1String("/dvdiff")));
        // The first entry is the program, so mid(1) leaves the two arguments, which carry the full
        // paths of the left and right file.
        QCOMPARE(m_launched.first().mid(1), (QStringList{"/1:" + path(left), "/2:" + path(right)}));
        QCOMPARE(m_window->PathText(MainWindow::sLeft), path(left));
    }
    if (!status.isEmpty())
        QVERIFY2(m_window->StatusText().startsWith(status), qPrintable(m_window->StatusText()));
    QVERIFY(!m_window->IsBusy());
}

void CompareWindowTest::gridContentsAndColours()
{
    // Index 1 makes the compare go into subfolders; without it ../sub/onlyright.txt would not be
    // listed.
    m_window->InputFrame()->incSubBox()->setCurrentIndex(1);
    compareFolders(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    ResultGrid &grid = *m_window->Grid();
    // Two header rows come first, so the five pairs take rows 3 to 7. The ordinal starts at 1
    // below them, which is why row 4 shows 2.
    QCOMPARE(grid.MaxRows(), 2 + 5);
    QCOMPARE(m_window->StatusText(), QStringLiteral("Compare Complete   Processed(5) Displayed(5)"));

    QStringList names;
    for (int row = 3; row <= grid.MaxRows(); ++row)
        names << grid.cellText(ResultRows::ColName, row);
    // Files of the top folder come first in name order, then those of subfolders, whose names
    // start with "../".
    QCOMPARE(names, (QStringList{"a.txt", "b.txt", "onlyleft.txt", "ro.txt", "../sub/onlyright.txt"}));
    QCOMPARE(grid.cellText(ResultRows::ColOrdinal, 4), QStringLiteral("2"));
    QCOMPARE(grid.cellText(ResultRows::ColLeftAttr, 6), QStringLiteral("A"));
    QCOMPARE(grid.cellText(ResultRows::ColRightAttr, 6), QStringLiteral("AR"));

    QVERIFY(!backAt(*m_window, 3, ResultRows::ColOrdinal).isValid());          // a.txt: equal
    // The texts have 19 and 5 bytes and the same time. The size cells and the ordinal are
    // coloured, while a column that does not differ, such as the version, stays plain.
    QCOMPARE(backAt(*m_window, 4, ResultRows::ColLeftSize), kDifferent);         // b.txt: size differs
    QCOMPARE(backAt(*m_window, 4, ResultRows::ColRightSize), kDifferent);
    QCOMPARE(backAt(*m_window, 4, ResultRows::ColOrdinal), kDifferent);
    QVERIFY(!backAt(*m_window, 4, ResultRows::ColLeftVersion).isValid());
    QCOMPARE(backAt(*m_window, 5, ResultRows::ColOrdinal), kMissingRight);       // only on the left
    QCOMPARE(backAt(*m_window, 5, ResultRows::ColRightDate), kMissingRight);
    QVERIFY(!backAt(*m_window, 5, ResultRows::ColLeftDate).isValid());
    QVERIFY(!backAt(*m_window, 6, ResultRows::ColOrdinal).isValid());          // attributes only, criterion off
    QVERIFY(!backAt(*m_window, 6, ResultRows::ColRightAttr).isValid());
    QCOMPARE(backAt(*m_window, 7, ResultRows::ColLeftSize), kMissingLeft);       // only on the right
    QCOMPARE(grid.cellText(ResultRows::ColLeftSize, 7), QString());

    // Row 2 sums up each side. L has four files and no folder below it; R has three files at the
    // top and one in sub, so four files in one folder.
    QCOMPARE(grid.cellText(ResultRows::ColLeftDate, 2), QStringLiteral("   4 Files & 0 Subfolders"));
    QCOMPARE(grid.cellText(ResultRows::ColRightDate, 2), QStringLiteral("   4 Files in 1 Folder"));
    QCOMPARE(m_window->SideSource(MainWindow::sLeft), QStringLiteral("Viewing Explorer Folder"));

    m_window->Settings()->SetUsePrinterFriendlyColors(true);
    // Applies the changed setting to the rows already shown, with no second compare in between.
    m_window->SetDiffColors();
    QCOMPARE(backAt(*m_window, 4, ResultRows::ColLeftSize), QColor(160, 160, 160));
    QCOMPARE(backAt(*m_window, 5, ResultRows::ColOrdinal), QColor(180, 180, 180));
}

// The columns are the four filter settings followed by the names that should remain, in grid
// order.
void CompareWindowTest::filtersOfShownPairs_data()
{
    QTest::addColumn<bool>("diffOnly");
    QTest::addColumn<bool>("incLeft");
    QTest::addColumn<bool>("incRight");
    QTest::addColumn<bool>("attrib");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("everything") << false << true << true << false
                                << QStringList{"a.txt", "b.txt", "onlyleft.txt", "ro.txt", "../sub/onlyright.txt"};
    QTest::newRow("differences only") << true << true << true << false
                                      << QStringList{"b.txt", "onlyleft.txt", "../sub/onlyright.txt"};
    // With attributes as a criterion, ro.txt counts as a difference and passes the filter that hid
    // it in the row above.
    QTest::newRow("attributes count") << true << true << true << true
                                      << QStringList{"b.txt", "onlyleft.txt", "ro.txt", "../sub/onlyright.txt"};
    // The flag is named after the side that lacks the file: turning off incRight drops
    // onlyleft.txt, which has no right file, and keeps onlyright.txt.
    QTest::newRow("no missing right") << false << true << false << false
                                      << QStringList{"a.txt", "b.txt", "ro.txt", "../sub/onlyright.txt"};
    QTest::newRow("no missing at all, differences only") << true << false << false << false << QStringList{"b.txt"};
}

void CompareWindowTest::filtersOfShownPairs()
{
    QFETCH(bool, diffOnly);
    QFETCH(bool, incLeft);
    QFETCH(bool, incRight);
    QFETCH(bool, attrib);
    QFETCH(QStringList, names);
    // The settings are changed before the compare, which takes them into account when it fills the
    // grid.
    RegInfo &s = *m_window->Settings();
    s.SetShowDiffOnly(diffOnly);
    s.SetIncMisLft(incLeft);
    s.SetIncMisRgt(incRight);
    s.SetAttrib(attrib);
    m_window->InputFrame()->incSubBox()->setCurrentIndex(1);
    compareFolders(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    QStringList shown;
    for (int row = 3; row <= m_window->Grid()->MaxRows(); ++row)
        shown << m_window->Grid()->cellText(ResultRows::ColName, row);
    QCOMPARE(shown, names);
    // The row is worked out from the expected list. In "attributes count" ro.txt has index 2, so
    // it stands in grid row 5.
    if (attrib)
        QCOMPARE(backAt(*m_window, 3 + int(names.indexOf(QStringLiteral("ro.txt"))), ResultRows::ColLeftAttr), kDifferent);
}

// Compares a folder with itself, so the filter leaves nothing. The grid then holds one row with a
// notice, which counts as displayed (1 against 4 processed) although the grid mode stays empty.
void CompareWindowTest::noPairShown()
{
    m_window->Settings()->SetShowDiffOnly(true);
    compareFolders(*m_window, path(QStringLiteral("L")), path(QStringLiteral("L")));
    QCOMPARE(m_window->Grid()->MaxRows(), 3);
    QCOMPARE(m_window->Grid()->cellText(ResultRows::ColName, 3), QStringLiteral("No Differences Reported"));
    QCOMPARE(m_window->GridModeValue(), int(MainWindow::GridEmpty));
    QVERIFY(m_window->StatusText().endsWith(QLatin1String("Processed(4) Displayed(1)")));
}

// Follows the flag that says a side must be read again: set by a new path, cleared by a successful
// load, set again by MarkSideStale and kept after a failed load.
void CompareWindowTest::reloadFlags()
{
    const QString extra = path(QStringLiteral("R/later.txt"));
    setPaths(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    QVERIFY(m_window->NeedsReload(0) && m_window->NeedsReload(1));
    go();
    QVERIFY(!m_window->NeedsReload(0) && !m_window->NeedsReload(1));
    const int rows = m_window->Grid()->MaxRows();

    // A second Go without a change compares the collections it has: a new file is not seen.
    writeFile(extra, "new");
    go();
    QCOMPARE(m_window->Grid()->MaxRows(), rows);
    // Only the right side is marked, which is enough for later.txt to be found and add one row.
    m_window->MarkSideStale(MainWindow::sRight, true, false);
    go();
    QCOMPARE(m_window->Grid()->MaxRows(), rows + 1);
    // The trees are shared, so the extra file has to go before another test counts the rows of R.
    QFile::remove(extra);

    // A failed load leaves its flag set and the grid as it was.
    m_window->SetPathText(MainWindow::sLeft, path(QStringLiteral("missing")));
    QVERIFY(m_window->NeedsReload(0));
    go();
    QVERIFY(m_window->NeedsReload(0));
    QVERIFY(!m_window->NeedsReload(1));
    // later.txt is already deleted, but its row is still there: the failed left side stopped the
    // compare before the grid was rebuilt.
    QCOMPARE(m_window->Grid()->MaxRows(), rows + 1);
    QVERIFY(!m_window->StatusText().isEmpty());
    QVERIFY(!m_window->StatusText().startsWith(QLatin1String("Compare Complete")));
}

// Both sides still have to be read here, so the cancel arrives during loading. Neither side then
// counts as loaded, and the grid has only its two header rows.
void CompareWindowTest::cancelWhileLoading()
{
    setPaths(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    goCancelledAtOnce();
    QCOMPARE(m_window->StatusText(), QStringLiteral("Canceled By User"));
    QVERIFY(m_window->NeedsReload(0));
    QVERIFY(m_window->NeedsReload(1));
    QCOMPARE(m_window->Grid()->MaxRows(), 2);
    QVERIFY(!m_window->IsBusy());
}

// The first compare loads both sides, so the second has nothing to read and the cancel arrives
// while pairs are being compared. The loaded sides stay valid, but no row may be shown as a
// result.
void CompareWindowTest::cancelledCompareIsNotComplete()
{
    compareFolders(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    goCancelledAtOnce();
    QVERIFY2(m_window->StatusText().startsWith(QLatin1String("Canceled By User")), qPrintable(m_window->StatusText()));
    QVERIFY2(m_window->StatusText().endsWith(QLatin1String("Displayed(0)")), qPrintable(m_window->StatusText()));
    QCOMPARE(m_window->GridModeValue(), int(MainWindow::GridEmpty));
    QVERIFY(!m_window->NeedsReload(0) && !m_window->NeedsReload(1));
}

// Closing during a compare must only ask it to stop. The window stays until the work has unwound,
// since the compare still uses the collections the window holds.
void CompareWindowTest::closeWhileBusyWaitsForTheWork()
{
    m_window->show();
    setPaths(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    m_window->SetEventInterval(0);
    bool busyAtClose = false;
    // Fires from inside go(), which keeps the captured locals alive. A failed check in here leaves
    // only the lambda, so the busy state is stored and tested after go() returns.
    QTimer::singleShot(0, this, [&] {
        busyAtClose = m_window->IsBusy();
        m_window->close();
        QVERIFY(m_window->isVisible()); // still working: the close waits
    });
    go();
    QVERIFY(busyAtClose);
    QCOMPARE(m_window->StatusText(), QStringLiteral("Canceled By User"));
    QVERIFY(m_window->SideCollection(MainWindow::sLeft)); // nothing released under the work
    // The postponed close needs the event loop to run, so this polls instead of checking once.
    QTRY_VERIFY(!m_window->isVisible());
}

// An archive on one side is unpacked to the scratch folder and then compared like a folder.
void CompareWindowTest::zipSide()
{
    compareFolders(*m_window, path(QStringLiteral("files/week.zip")), path(QStringLiteral("R")));
    QCOMPARE(m_window->GridModeValue(), int(MainWindow::GridCompared));
    const QString root = m_window->SideCollection(MainWindow::sLeft)->Root();
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, which would make the plain texts differ.
    QCOMPARE(QDir(root).canonicalPath(),
             QDir(DV::Platform::TempFolders::bulkScratchFolder() + QStringLiteral("/dvzp/L/week.zip/project/src")).canonicalPath());
    QCOMPARE(m_window->SideSource(MainWindow::sLeft), QStringLiteral("Viewing Zip File"));
    QCOMPARE(m_window->Grid()->cellText(ResultRows::ColName, 3), QStringLiteral("a.txt"));
    // Both copies hold the same four bytes. The entry is not given the time set in initTestCase,
    // so nothing is asked of the date cell.
    QVERIFY(!backAt(*m_window, 3, ResultRows::ColLeftSize).isValid());
}

void CompareWindowTest::badSides_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("statusStart");

    QTest::newRow("missing folder") << "nowhere" << "";
    QTest::newRow("broken zip") << "files/broken.zip" << "Error while unzipping files - ";
    QTest::newRow("hostile zip") << "files/hostile.zip" << "Error while unzipping files - ";
    QTest::newRow("broken snapshot") << "files/broken.snp" << "";
}

// A side that cannot be read must leave an error in the status, an empty grid and a set reload
// flag, and must not change the source.
void CompareWindowTest::badSides()
{
    QFETCH(QString, left);
    QFETCH(QString, statusStart);
    const QString source = path(left);
    QByteArray before;
    // Stays empty when the path does not exist, which later skips the comparison of contents.
    if (QFile f(source); f.open(QIODevice::ReadOnly))
        before = f.readAll();
    compareFolders(*m_window, source, path(QStringLiteral("R")));
    const QString status = m_window->StatusText();
    QVERIFY2(status.startsWith(statusStart), qPrintable(status));
    // The right side is fine in each row, so this also makes sure that its success does not cover
    // up the failure on the left.
    QVERIFY(!status.startsWith(QLatin1String("Process Complete")) && !status.startsWith(QLatin1String("Compare")));
    QVERIFY(!status.contains(u'\n'));
    QVERIFY(m_window->NeedsReload(MainWindow::sLeft));
    QCOMPARE(m_window->GridModeValue(), int(MainWindow::GridEmpty));
    if (!before.isEmpty()) {
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    QVERIFY(!QFile::exists(MainWindow::GetScratchDir() + QStringLiteral("/evil.txt")));
    // An archive is unpacked to dvzp/L/<archive name>. From there "../../evil.txt" leads to
    // dvzp/evil.txt, and a single step up would lead to dvzp/L/evil.txt.
    QVERIFY(!QFile::exists(DV::Platform::TempFolders::bulkScratchFolder() + QStringLiteral("/dvzp/evil.txt")));
    QVERIFY(!QFile::exists(DV::Platform::TempFolders::bulkScratchFolder() + QStringLiteral("/dvzp/L/evil.txt")));
}

// A subfolder that cannot be listed must fail the whole side, as a partial listing would report
// its files as missing.
void CompareWindowTest::unreadableFolder()
{
    // Permissions do not hold back the superuser, so the folder would be readable and the checks
    // below would fail.
    if (::geteuid() == 0)
        QSKIP("the superuser reads every folder");
    writeFile(path(QStringLiteral("locked/sub/f.txt")), "f");
    QFile::setPermissions(path(QStringLiteral("locked/sub")), QFileDevice::Permissions());
    m_window->InputFrame()->incSubBox()->setCurrentIndex(1);
    compareFolders(*m_window, path(QStringLiteral("locked")), path(QStringLiteral("R")));
    // Restored before any check, because a failing check returns at once and would leave a folder
    // that cannot be entered or emptied. The last check needs access to it too.
    QFile::setPermissions(path(QStringLiteral("locked/sub")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!m_window->StatusText().isEmpty());
    QVERIFY(!m_window->StatusText().startsWith(QLatin1String("Compare")));
    QVERIFY(m_window->NeedsReload(MainWindow::sLeft));
    QVERIFY(QFile::exists(path(QStringLiteral("locked/sub/f.txt"))));
}

// Checks the window's values, messages and texts without running a compare. The steps build on
// each other, as each status text depends on the one before.
void CompareWindowTest::windowState()
{
    MainWindow &w = *m_window;
    QVERIFY(!w.Value(13).isValid());
    QCOMPARE(w.Value(MainWindow::mvSettings).value<RegInfo *>(), w.Settings());
    QVERIFY(!w.Value(-1).isValid());
    QCOMPARE(w.Value(MainWindow::mvIncSubIndex).value<int16_t>(), int16_t(0));
    QCOMPARE(w.Value(MainWindow::mvAttributes).toString(), QStringLiteral("ARH"));
    QVERIFY(w.Value(MainWindow::mvListFile).toString().endsWith(QLatin1String("/fList.tmp")));
    // An unknown message number gives an invalid value. Message 0 shows a text and message 1 asks
    // for the cancel flag, as the next lines show.
    QVERIFY(!w.ICallBack_SendMsg(3, QStringLiteral("x")).isValid());
    QCOMPARE(w.ICallBack_SendMsg(0, QStringLiteral("key")).toBool(), false);
    w.SetCanceled(true);
    QCOMPARE(w.CallBack()->SendMsg(1, {}).toBool(), true);
    w.SetCanceled(false);
    // A new status is brought onto one line, with " -- " in place of the line break.
    w.SetStatus(QStringLiteral("one\r\ntwo"));
    QCOMPARE(w.StatusText(), QStringLiteral("one -- two"));
    // With true the text is added after the current one, separated by a space, and its line break
    // is kept.
    w.SetStatus(QStringLiteral("three\r\nfour"), true);
    QCOMPARE(w.StatusText(), QStringLiteral("one -- two three\r\nfour"));
    // The prefix is put before a status that arrives later through the callback, until it is
    // cleared below.
    w.SetStatusPrefix(QStringLiteral("Running Action INI (/a.ini) "));
    w.ICallBack_SendMsg(0, QStringLiteral("Action 1 = Unable to save snp File.\r\nDisk full"));
    QCOMPARE(w.StatusText(), QStringLiteral("Running Action INI (/a.ini) Action 1 = Unable to save snp File. -- Disk full"));
    w.SetStatusPrefix(QString());
    // 0 is the left side, 1 the right and 2 both; the opposite of 2 comes out as 0.
    QCOMPARE(MainWindow::OppositeSide(2), 0);
    QCOMPARE(MainWindow::OppositeSide(0), 1);
    QCOMPARE(CompareRunner::SideName(3), QString());
    QCOMPARE(CompareRunner::SideName(2), QStringLiteral("Both Sides"));
    QVERIFY(!w.Comparer()->SideNeedsReload(2));
    // Setting a path also puts it at the top of that side's drop-down list.
    w.SetPathText(MainWindow::sRight, QStringLiteral("/r"));
    QCOMPARE(w.Value(MainWindow::mvOppositePath, 0).toString(), QStringLiteral("/r"));
    QCOMPARE(w.PathBox(MainWindow::sRight)->itemText(0), QStringLiteral("/r"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Dorvanel"));
    QCOMPARE(w.MenuItem(QStringLiteral("mnuHlpAbout"))->text(), QStringLiteral("&About Dorvanel"));
}

void CompareWindowTest::goFlashEndsGreen()
{
    m_window->SetPathText(MainWindow::sLeft, QStringLiteral("/x"));
    QVERIFY(m_window->IsFlashing());
    QTest::qWait(600);
    // The button may be green for a moment within the flash, so green counts as wrong here only if
    // the flash goes on. The later check asks for green as the final state.
    QVERIFY(m_window->GoButtonKey() != QStringLiteral("green") || m_window->IsFlashing());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsFlashing(), 10000);
    QCOMPARE(m_window->GoButtonKey(), QStringLiteral("green"));
    // Stopped, the flash ends at its next tick (250 ms), well before its eight (2 s) are over.
    m_window->StartGoFlash(8);
    m_window->StopGoFlash();
    // The limit has to stay below 2000 ms; at that length a flash that ignored StopGoFlash would
    // end by itself and pass.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsFlashing(), 1500);
    QCOMPARE(m_window->GoButtonKey(), QStringLiteral("green"));
}

// What the user entered must outlive the window: it is saved on shutdown and offered again by the
// next window.
void CompareWindowTest::shutdownSavesHistories()
{
    setPaths(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    m_window->InputFrame()->filterBox()->setEditText(QStringLiteral("*.txt"));
    m_window->InputFrame()->attribBox()->setCurrentIndex(2);
    go();
    const QString extract = DV::Platform::TempFolders::bulkScratchFolder() + QStringLiteral("/dvzp");
    // Stands in for files left from an unpacked archive, so that shutdown has something to remove.
    QDir().mkpath(extract + QStringLiteral("/L/x"));
    m_window.reset();
    QVERIFY(!QFileInfo::exists(extract));
    // A separate settings object, loaded after the window is gone, shows that the values were
    // stored and not just held in memory.
    RegInfo s;
    s.Load();
    QCOMPARE(s.LeftSideList(), QStringList{path(QStringLiteral("L"))});
    QCOMPARE(s.RightSideList(), QStringList{path(QStringLiteral("R"))});
    QCOMPARE(s.FilterList(), QStringList{"*.txt"});
    QCOMPARE(s.FileAttribs(), QStringLiteral("ARHS"));
    m_window = std::make_unique<MainWindow>();
    QVERIFY(m_window->Startup({}));
    QCOMPARE(m_window->PathBox(MainWindow::sLeft)->itemText(0), path(QStringLiteral("L")));
    // The old path is offered in the list, but the edit field starts empty, so no side is chosen
    // at startup.
    QCOMPARE(m_window->PathText(MainWindow::sLeft), QString());
    QCOMPARE(m_window->InputFrame()->attribBox()->currentText(), QStringLiteral("ARHS"));
}

// Q_OBJECT is used in a .cpp file, so the generated moc code has to be included below the class.
QTEST_MAIN(CompareWindowTest)
#include "CompareWindowTest.moc"
