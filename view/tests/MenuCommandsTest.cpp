/*
 * Drives the main window's menus, toolbar, path boxes and dialogs by triggered actions, key
 * presses, mouse clicks and drop events, then checks widgets, settings, written files and recorded
 * messages. The file trees are written once and shared, while init() gives each test and data row
 * a new window over cleared settings and cleanup() destroys it again. Tests that need rows in the
 * grid start with compareTrees(). Dialogs that block their caller are handled from timers set up
 * before the dialog opens. Calls to the outside, such as browsing for a path or starting a
 * program, are mostly replaced by lambdas or by a small script that logs its argument.
 */
#include "CompareRunner.h"
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "GridView.h"
#include "ITarvex.h"
#include "MainWindow.h"
#include "MenuCommands.h"
#include "MessageBoxes.h"
#include "PathBar.h"
#include "PathBarCommands.h"
#include "RegInfo.h"
#include "ReportPrinter.h"
#include "ResultGrid.h"
#include "TestEnvironment.h"
#include "TestFixtures.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/IniEditor.h"
#include "dialogs/FilePropertiesDialog.h"
#include "dialogs/OtherOptionsDialog.h"
#include "dialogs/PrintPreviewDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintPreviewWidget>
#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

class MenuCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // QTest finds these slots by name: initTestCase() runs once before the tests, init() and
    // cleanup() run around each data row, and a slot ending in _data fills the table for the slot
    // without that ending. Renaming one of them unhooks it without a build error.
    void initTestCase();
    void init();
    void cleanup();
    void everyEntryHasACommand();
    void criterionToggles_data();
    void criterionToggles();
    void swapSides();
    void showToolbarOff();
    void selectAllWithoutRows();
    void menuStateFollowsRow();
    void printEmptyGridDoesNothing();
    void printToPdf();
    void printFailureIsReported();
    void printWithoutPrinterOffersAPdfFile();
    void previewClose_data();
    void previewClose();
    void previewNeverNegative();
    void otherOptionsFactorKeys_data();
    void otherOptionsFactorKeys();
    void otherOptionsFactorPaste_data();
    void otherOptionsFactorPaste();
    void otherOptionsStoreAndCancel();
    void textViewerShowsAndStoresTheDesktopViewer();
    void drop_data();
    void drop();
    void dropEventReachesThePathBox();
    void toolbarBrowsesTheActiveSide();
    void historyPickOpensLeftSnapshot();
    void activeSideWithoutTag_data();
    void activeSideWithoutTag();
    void browseCancelChangesNothing();
    void feedback();
    void helpOpensTheLocalPages_data();
    void helpOpensTheLocalPages();
    void aboutBox();
    void aboutBoxSiteClick_data();
    void aboutBoxSiteClick();
    void aboutBoxSystemInfo_data();
    void aboutBoxSystemInfo();
    void fileProperties();

private:
    // Paths under the shared trees folder. Tests that write their own output, such as PDFs or the
    // opener script, use m_env.path() directly and so stay out of the compared trees.
    QString path(const QString &name) const { return m_env.path(QStringLiteral("trees/") + name); }
    void compareTrees();
    // The desktop's opener from now on: one that records what it is given and ends with
    // exitCode, or none at all (-1).
    void installOpener(int exitCode);
    // The arguments the opener script has logged since the last installOpener(), one per start.
    // The list is empty when the script never ran.
    QStringList opened() const;
    MenuCommands &commands() { return *m_window->Commands(); }
    // Opening the Action menu brings its items up to date.
    void openActionMenu() { emit m_window->menuBar()->findChild<QMenu *>(QStringLiteral("mnuAction"))->aboutToShow(); }

    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the window works on files inside this environment.
    TestEnvironment m_env;
    std::unique_ptr<MainWindow> m_window;
};

void MenuCommandsTest::initTestCase()
{
    // The two trees cover three cases: a.txt has the same content on both sides, b.txt differs (19
    // bytes against 5), and onlyleft.txt has no partner. Row numbers, sizes and enabled states in
    // later tests depend on these names and contents.
    writeFile(path(QStringLiteral("L/a.txt")), "same");
    writeFile(path(QStringLiteral("R/a.txt")), "same");
    writeFile(path(QStringLiteral("L/b.txt")), "left side is longer");
    writeFile(path(QStringLiteral("R/b.txt")), "short");
    writeFile(path(QStringLiteral("L/onlyleft.txt")), "x");
    writeFile(path(QStringLiteral("files/x.txt")), "x");
    writeFile(path(QStringLiteral("files/y.txt")), "y");
    writeFile(path(QStringLiteral("other/z.txt")), "z");
    // Plain text under a snapshot's file name. It is enough for tests that only pass the path
    // around, and historyPickOpensLeftSnapshot() relies on opening it going wrong.
    writeFile(path(QStringLiteral("files/day.snp")), "snapshot");
}

void MenuCommandsTest::init()
{
    // Must come before the window starts, so that values stored by an earlier test do not become
    // this window's settings.
    clearStoredSettings();
    QVERIFY(startWindow(m_window));
    // Reports success without starting anything, so a comparison triggered by a test launches no
    // outside program.
    m_window->Comparer()->setLauncher([](const QString &, const QStringList &) { return true; });
}

void MenuCommandsTest::cleanup()
{
    // Destroys the window after each test, and with it any printer setup, starter or browser a
    // test has put into it.
    m_window.reset();
}

// Loads L on the left and R on the right and compares them. The checked limit of 5 is larger than
// the three file rows, which selectAllWithoutRows() finds at 0 to 2. A failed check leaves only
// this helper, and the calling test goes on.
void MenuCommandsTest::compareTrees()
{
    compareFolders(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    QCOMPARE(m_window->Grid()->MaxRows(), 5);
}

void MenuCommandsTest::everyEntryHasACommand()
{
    const char *const items[] = {
        "mnuActComp", "mnuActSync", "mnuActListFull", "mnuActListRel", "mnuActIni", "mnuActIniRun", "mnuActCpyLft",
        "mnuActCpyRgt", "mnuActCompFile", "mnuActCompAnyFile", "mnuActPrint0", "mnuActPrint1", "mnuActExit",
        "mnuEdOpenLft", "mnuEdOpenRgt", "mnuEdOpenTxtLft", "mnuEdOpenTxtRgt", "mnuEdDown", "mnuEdUp", "mnuEdSelAll",
        "mnuEdMark", "mnuEdUnmark", "mnuEdRefresh", "mnuEdSwap", "mnuEdPropLft", "mnuEdPropRgt", "mnuLftFolder",
        "mnuRgtFolder", "mnuLftSnapshot", "mnuRgtSnapshot", "mnuLftSave", "mnuRgtSave", "mnuLftSearch", "mnuRgtSearch",
        "mnuLftMakeFldr", "mnuRgtMakeFldr", "mnuLftMakeWriteable", "mnuRgtMakeWriteable", "mnuOpComp0", "mnuOpComp1",
        "mnuOpComp2", "mnuOpComp3", "mnuOpIncLft", "mnuOpIncRgt", "mnuOpsToolbar", "mnuOpsLegend", "mnuOpsDiffOnly",
        "mnuOpsZip", "mnuOpsWriteable", "mnuOpsViewLog", "mnuOpsPrnColor", "mnuOpsOthers", "mnuHlpHlp",
        "mnuHlpFeedback", "mnuHlpAbout", "mnuCtxCopyText", "mnuCtxOpenLeft", "mnuCtxOpenRight", "mnuCtxViewLeft",
        "mnuCtxViewRight", "mnuCtxComp", "mnuCtxMark", "mnuCtxUnmark", "mnuCtxCpyLft", "mnuCtxCpyRgt",
        "mnuCtxPropLft", "mnuCtxPropRgt"};
    // Breaking an entry's connections succeeds only when it had one.
    auto connected = [](QAction *action) {
        // Null receiver and null slot stand for all connections of the signal. A missing action
        // fails here too, through the null check. The entry is dead afterwards, so it cannot be
        // triggered later in this test, and a name listed twice would fail the second time.
        return action && QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    };
    for (const char *name : items)
        QVERIFY2(connected(m_window->MenuItem(QString::fromLatin1(name))), name);
    // Toolbar buttons are looked up by key in a table of their own, separate from the menu names
    // above.
    for (const char *key : {"OpenPath", "OpenSnap", "SaveSnap", "Size", "ModDate", "Version", "Attrib", "Comp", "Up",
                            "Down"})
        QVERIFY2(connected(m_window->ToolItem(QString::fromLatin1(key))), key);
}

void MenuCommandsTest::criterionToggles_data()
{
    // The index builds the menu entry's name and also picks the setting to check, so the rows must
    // keep the order of the stored[] array in criterionToggles().
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::newRow("size") << 0 << "Size";
    QTest::newRow("date") << 1 << "ModDate";
    QTest::newRow("version") << 2 << "Version";
    QTest::newRow("attributes") << 3 << "Attrib";
}

// A menu entry and a toolbar button stand for the same criterion and have to agree whichever of
// them is used. Row "date" pairs mnuOpComp1 with ModDate: if both start checked, the button's
// trigger unchecks both and the entry's trigger checks both again.
void MenuCommandsTest::criterionToggles()
{
    QFETCH(int, index);
    QFETCH(QString, key);
    QAction *item = m_window->MenuItem(QStringLiteral("mnuOpComp%1").arg(index));
    QAction *button = m_window->ToolItem(key);
    const bool before = item->isChecked();
    QCOMPARE(button->isChecked(), before);
    button->trigger();
    QCOMPARE(item->isChecked(), !before);
    QCOMPARE(button->isChecked(), !before);
    item->trigger();
    QCOMPARE(item->isChecked(), before);
    QCOMPARE(button->isChecked(), before);
    // Two toggles lead back to the start, so the setting has to equal the first state. The order
    // here is that of the index column: 0 size, 1 date, 2 version, 3 attributes.
    const bool stored[4] = {m_window->Settings()->Size(), m_window->Settings()->ModDate(), m_window->Settings()->Ver(),
                            m_window->Settings()->Attrib()};
    QCOMPARE(stored[index], before);
}

// Swapping has to carry a side's path, its loaded collection and its reload flag across together.
// If one of them stayed behind, a side would show files that do not belong to its path.
void MenuCommandsTest::swapSides()
{
    compareTrees();
    m_window->SetPathText(MainWindow::sRight, QString());
    // Kept so that the object itself can be compared after the swap. Equal contents would not
    // prove that the collection was moved and not loaded again.
    const DV::Ptr<DV::IFileInfos> left = m_window->SideCollection(MainWindow::sLeft);
    // The two flags are set to opposite values on purpose: the right side starts with true, so
    // finding false there afterwards cannot be a leftover.
    m_window->SetNeedsReload(MainWindow::sLeft, false);
    m_window->SetNeedsReload(MainWindow::sRight, true);
    m_window->MenuItem(QStringLiteral("mnuEdSwap"))->trigger();
    QCOMPARE(m_window->PathText(MainWindow::sLeft), QString());
    QCOMPARE(m_window->PathText(MainWindow::sRight), path(QStringLiteral("L")));
    QCOMPARE(m_window->SideCollection(MainWindow::sRight).get(), left.get());
    // The loaded collection moved right unchanged: the compare that followed listed it without a rescan.
    QVERIFY(!m_window->NeedsReload(MainWindow::sRight));
    // The emptied path is now on the left, so only the right side can be listed.
    QCOMPARE(m_window->GridModeValue(), int(MainWindow::GridRightListed));
}

void MenuCommandsTest::showToolbarOff()
{
    // A child widget counts as visible only inside a shown window. Without this the visibility
    // check below would pass whether or not the entry worked.
    m_window->show();
    QAction *item = m_window->MenuItem(QStringLiteral("mnuOpsToolbar"));
    QVERIFY(item->isChecked());
    item->trigger();
    QVERIFY(!m_window->ToolBar()->isVisible());
    QVERIFY(!m_window->Settings()->ShowToolbar());
}

// Selecting all must leave nothing selected while the grid is empty. After a compare it covers
// just the three file rows, 0 to 2, although MaxRows() is 5.
void MenuCommandsTest::selectAllWithoutRows()
{
    m_window->MenuItem(QStringLiteral("mnuEdSelAll"))->trigger();
    int first = 0;
    int last = 0;
    QVERIFY(!m_window->GridWidget()->selectedRows(first, last));
    compareTrees();
    m_window->MenuItem(QStringLiteral("mnuEdSelAll"))->trigger();
    QVERIFY(m_window->GridWidget()->selectedRows(first, last));
    QCOMPARE(first, 0);
    QCOMPARE(last, 2);
    m_window->MenuItem(QStringLiteral("mnuCtxCopyText"))->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1].split(u'\t').at(1), QStringLiteral("b.txt"));
    QCOMPARE(lines[1].split(u'\t').size(), 10);
}

void MenuCommandsTest::menuStateFollowsRow()
{
    auto enabled = [this](const char *name) { return m_window->MenuItem(QString::fromLatin1(name))->isEnabled(); };
    // Called directly here, where a user would get the same refresh by opening a menu. With no
    // rows yet, printing and comparing must both be off.
    commands().UpdateMenuState();
    QVERIFY(!enabled("mnuActPrint0"));
    QVERIFY(!enabled("mnuCtxComp"));
    compareTrees();
    // Rows are written in key order: a.txt, b.txt, onlyleft.txt.
    m_window->GridWidget()->setCurrentCell(1, 2);
    commands().UpdateMenuState();
    for (const char *name : {"mnuCtxComp", "mnuActCompFile", "mnuCtxOpenLeft", "mnuEdOpenRgt", "mnuCtxProps",
                             "mnuCtxMark", "mnuEdUnmark", "mnuActPrint0", "mnuActPrint1"})
        QVERIFY2(enabled(name), name);
    // With -2 the key comes from the current row, which was set to 1 above. The key of a file
    // directly under the root starts with a blank, and the lookups below need it in that form.
    QCOMPARE(commands().GetRowKey(-2), QStringLiteral(" b.txt"));
    // The second argument is the side: 0 is left and 1 is right, so this key resolves inside R.
    QCOMPARE(commands().GetItemFullPath(QStringLiteral(" b.txt"), 1), path(QStringLiteral("R/b.txt")));
    // A file on one side only is an error for the other side, not a crash.
    QVERIFY_THROWS_EXCEPTION(DV::Error, commands().GetItemFullPath(QStringLiteral(" onlyleft.txt"), 1));

    // Row 2 is onlyleft.txt. The right-hand entry and the comparison go off for lack of a partner,
    // but the parent entry mnuCtxOpen stays on because one of its two sides can still be opened.
    m_window->GridWidget()->setCurrentCell(2, 2);
    commands().UpdateMenuState();
    QVERIFY(enabled("mnuCtxOpenLeft"));
    QVERIFY(!enabled("mnuCtxOpenRight"));
    QVERIFY(!enabled("mnuCtxComp"));
    QVERIFY(enabled("mnuCtxOpen"));

    // With two rows selected, entries that act on a single file go off, parent menus included,
    // while marking still works on the whole selection.
    m_window->GridWidget()->selectRows(0, 1);
    commands().UpdateMenuState();
    for (const char *name : {"mnuCtxOpen", "mnuCtxView", "mnuCtxProps", "mnuCtxComp", "mnuEdOpen"})
        QVERIFY2(!enabled(name), name);
    QVERIFY(enabled("mnuCtxMark"));
}

void MenuCommandsTest::printEmptyGridDoesNothing()
{
    const QString pdf = m_env.path(QStringLiteral("empty.pdf"));
    QPrinter *printer = commands().Printer().Printer();
    // Pointing the window's own printer at a PDF file keeps the test off real printers and leaves
    // a file whose presence can be checked.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    // Refreshes the print entries before one is triggered. On an empty grid they are disabled, and
    // a disabled action ignores trigger(), so no file appears.
    openActionMenu();
    m_window->MenuItem(QStringLiteral("mnuActPrint1"))->trigger();
    QVERIFY(!QFile::exists(pdf));
}

void MenuCommandsTest::printToPdf()
{
    compareTrees();
    const QString pdf = m_env.path(QStringLiteral("report.pdf"));
    QPrinter *printer = commands().Printer().Printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    // Needed after the compare: it brings the print entries up to date with the new rows, since
    // trigger() has no effect on an entry that is still disabled.
    openActionMenu();
    m_window->MenuItem(QStringLiteral("mnuActPrint1"))->trigger();
    QVERIFY(QFileInfo(pdf).size() > 0);
    QCOMPARE(printer->docName(), ReportPrinter::JobName);
    // The layout stays readable after the printout. It leaves out the row headings and covers
    // columns 1 to 10, and the footer keeps its %1 and %2 markers because the page numbers are not
    // part of the stored text.
    const DV::GridPrintLayout &layout = m_window->GridWidget()->printLayout();
    QVERIFY(!layout.headRows);
    QCOMPARE(layout.firstColumn, 1);
    QCOMPARE(layout.lastColumn, 10);
    QCOMPARE(layout.header.at(1).text, QStringLiteral("Lft Root: ") + path(QStringLiteral("L")));
    QCOMPARE(layout.footerRight, QStringLiteral("Page %1 of %2"));
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Point);
    // Margins are read in points so that the expected 14 and 20 do not depend on the printer's
    // resolution.
    QCOMPARE(margins.left(), 14.0);
    QCOMPARE(margins.top(), 20.0);
}

// A printout that cannot begin has to end in exactly one message, and it must not leave the
// application in its busy state.
void MenuCommandsTest::printFailureIsReported()
{
    compareTrees();
    QPrinter *printer = commands().Printer().Printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the printer cannot create its output file.
    printer->setOutputFileName(m_env.path(QStringLiteral("no/such/folder/report.pdf")));
    QStringList shown;
    QList<QMessageBox::Icon> icons;
    MessageBoxes::setObserver([&](QMessageBox::Icon icon, const QString &, const QString &text) {
        shown << text;
        icons << icon;
        return false;
    });
    openActionMenu();
    m_window->MenuItem(QStringLiteral("mnuActPrint1"))->trigger();
    // The observer writes to local lists through references, so it is removed before they go out
    // of scope. This is done ahead of the checks because a failed check returns at once.
    MessageBoxes::setObserver({});
    QCOMPARE(shown.size(), 1);
    // Only the fixed beginning with its error number is compared, since the text after it is free
    // to vary.
    QVERIFY2(shown[0].startsWith(QLatin1String("Error initializing Print Settings.\nNo. -2147221504\n")),
             qPrintable(shown[0]));
    QCOMPARE(icons[0], QMessageBox::NoIcon);
    // An override cursor set for the printout has to be taken back on the error path as well, or
    // the whole application would keep it.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void MenuCommandsTest::printWithoutPrinterOffersAPdfFile()
{
    // The file dialog is expected only where no printer is installed, so the test cannot run on a
    // machine that has one.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is set up here");
    compareTrees();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Each printout asks for its file; the second starts with the first one's name.
    const QStringList pdfs = {m_env.path(QStringLiteral("no-printer.pdf")), m_env.path(QStringLiteral("second.pdf"))};
    QStringList proposed;
    // Printing blocks inside the modal file dialog, so the answer has to come from a timer that
    // fires in the dialog's own event loop.
    QTimer typist;
    connect(&typist, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The timer fires again and again, also before the dialog is up or active and after it has
        // been answered. The property marks the dialog object itself, so each dialog gets one
        // answer and the second printout's dialog starts unmarked.
        if (!dialog || !dialog->isActiveWindow() || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        // This is the object name of the name field in Qt's own file dialog. A native dialog would
        // have no such child.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The proposal is stored as a full path before the field is cleared, so that the second
        // one can be compared with the first file's path.
        proposed << QDir(dialog->directory()).filePath(name->text());
        name->setFocus();
        name->clear();
        // The proposal has just been added, so size() - 1 is the number of this dialog: the first
        // gets pdfs[0] and the second pdfs[1]. Further dialogs would get an empty name from
        // value() instead of an out-of-range access.
        QTest::keyClicks(QApplication::focusWidget(), pdfs.value(proposed.size() - 1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    typist.start(0);
    QStringList shown;
    recordMessages(shown);
    QByteArray first;
    for (int round = 0; round < 2; ++round) {
        m_window->activateWindow(); // the offscreen platform leaves the closed dialog active
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->GridWidget()->setFocus();
        // Goes through the keyboard as a user would: Alt+A opens the menu, and P is sent only once
        // the popup exists, since it would otherwise reach the grid.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P); // Action, Print
        // The key press returns only after the modal dialog is closed, so the proposal of this
        // round is already recorded.
        QCOMPARE(proposed.size(), round + 1);
        QFile file(pdfs[round]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (round == 0)
            first = file.readAll();
        QVERIFY(first.startsWith("%PDF"));
    }
    typist.stop();
    MessageBoxes::setObserver({});
    QCOMPARE(shown, QStringList());
    // The second dialog proposed the first file, but a different name was typed. The first file
    // must still hold the bytes read in round 0, which shows that the second printout did not
    // write over it.
    QCOMPARE(proposed[1], pdfs[0]);
    QFile kept(pdfs[0]);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), first);
}

void MenuCommandsTest::previewClose_data()
{
    // The button is an index into the dialog's buttons: 0 prints and 1 closes. The value -1 stands
    // for closing the window by its frame, which must not print either.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("printed");
    QTest::newRow("print") << 0 << true;
    QTest::newRow("close") << 1 << false;
    QTest::newRow("frame") << -1 << false;
}

void MenuCommandsTest::previewClose()
{
    QFETCH(int, button);
    QFETCH(bool, printed);
    compareTrees();
    // Adding 1 keeps the sign out of the file name: the buttons -1, 0 and 1 give preview0,
    // preview1 and preview2.
    const QString pdf = m_env.path(QStringLiteral("preview%1.pdf").arg(button + 1));
    QPrinter *printer = commands().Printer().Printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    bool seen = false;
    // Queued before the trigger below, which blocks until the preview is closed. A failed check in
    // the lambda leaves only the lambda, so the flag is what tells the test that the preview came
    // up.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<PrintPreviewDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen = true;
        if (button < 0)
            dialog->close();
        else
            dialog->button(button)->click();
    });
    // A file left from before would look like a printout, so the name has to be free before the
    // entry is triggered.
    QFile::remove(pdf);
    openActionMenu();
    m_window->MenuItem(QStringLiteral("mnuActPrint0"))->trigger();
    QVERIFY(seen);
    QCOMPARE(QFile::exists(pdf), printed);
}

// Setup() alone must not count as a request to print. A window only 10 pixels high has little room
// for the preview, whose height must then stop at zero and not go below it.
void MenuCommandsTest::previewNeverNegative()
{
    compareTrees();
    PrintPreviewDialog dialog(m_window.get());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    dialog.Setup(m_window->GridWidget(), &printer);
    QVERIFY(!dialog.PrintNow());
    dialog.resize(200, 10);
    QVERIFY(dialog.preview()->height() >= 0);
}

void MenuCommandsTest::otherOptionsFactorKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    // The field holds a single digit and starts at 5. Typing 93 shows 9 and then 3, because each
    // digit replaces the one before. An emptied field leaves the stored 5 as it is.
    QTest::newRow("digit replaces") << "7" << "7" << 7;
    QTest::newRow("letter discarded") << "x" << "5" << 5;
    QTest::newRow("backspace empties") << "\b" << "" << 5;
    QTest::newRow("two digits keep the last") << "93" << "3" << 3;
}

void MenuCommandsTest::otherOptionsFactorKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    OtherOptionsDialog dialog(*m_window);
    QVERIFY(dialog.Setup());
    QCOMPARE(dialog.factorBox()->text(), QStringLiteral("5"));
    // Keys are sent one by one, so the field's handling runs for each character. The \b in the
    // data is turned into a real Backspace press.
    for (QChar c : typed) {
        if (c == u'\b')
            QTest::keyClick(dialog.factorBox(), Qt::Key_Backspace);
        else
            QTest::keyClicks(dialog.factorBox(), QString(c));
    }
    QCOMPARE(dialog.factorBox()->text(), shown);
    if (!shown.isEmpty()) {
        // The up-down control steps on from the typed digit.
        auto *upDown = dialog.findChild<QSpinBox *>();
        // One step up and one back: a typed 7 becomes 8 and then 7 again, so the value stored
        // below is still the typed one. An empty field is left out because it has no digit to step
        // from.
        QTest::keyClick(upDown, Qt::Key_Up);
        QCOMPARE(dialog.factorBox()->text(), QString::number(shown.toInt() + 1));
        QTest::keyClick(upDown, Qt::Key_Down);
    }
    dialog.Ok();
    QVERIFY(!dialog.Canceled());
    QCOMPARE(int(m_window->Settings()->ZipRatio()), stored);
}

// A viewer name stored as Notepad.exe is shown as the desktop's opener. Accepting the dialog and
// saving then replaces the old name in the store.
void MenuCommandsTest::textViewerShowsAndStoresTheDesktopViewer()
{
    const auto tarvex = DV::Platform::createObject<DV::ITarvex>(QString::fromLatin1(DV::ProgId_Tarvex));
    tarvex->WriteValue(DV::HiveCurrentUser, RegInfo::SettingsKey, QStringLiteral("TextViewer"),
                       QStringLiteral("Notepad.exe"));
    RegInfo *s = m_window->Settings();
    // The window read its settings before the value above was written, so they have to be loaded
    // again for the dialog to see it.
    s->Load();
    OtherOptionsDialog dialog(*m_window);
    QVERIFY(dialog.Setup());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.viewerBox()->text(), QStringLiteral("xdg-open"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QVERIFY(!dialog.Canceled());
    s->Save();
    QCOMPARE(tarvex->ReadValue(DV::HiveCurrentUser, RegInfo::SettingsKey, QStringLiteral("TextViewer"), QString())
                 .toString(),
             QStringLiteral("xdg-open"));
}

void MenuCommandsTest::otherOptionsFactorPaste_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("middleClick"); // the selection pasted, else Ctrl+V
    QTest::addColumn<QString>("shown");
    // A paste is accepted or refused as a whole. Two pasted digits leave the 5 unchanged, whereas
    // the same two digits typed would end with the last one.
    QTest::newRow("two digits") << "77" << false << "5";
    QTest::newRow("one digit") << "7" << false << "7";
    QTest::newRow("a letter") << "x" << false << "5";
    QTest::newRow("two digits by middle click") << "77" << true << "5";
}

void MenuCommandsTest::otherOptionsFactorPaste()
{
    QFETCH(QString, pasted);
    QFETCH(bool, middleClick);
    QFETCH(QString, shown);
    if (middleClick && !QGuiApplication::clipboard()->supportsSelection())
        QSKIP("this platform has no selection to paste");
    OtherOptionsDialog dialog(*m_window);
    QVERIFY(dialog.Setup());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit *box = dialog.factorBox();
    QTest::mouseClick(box, Qt::LeftButton);
    // The click selects the field's text, and the test waits for that. The paste then meets a
    // selected 5, so a pasted 7 gives 7 and not two digits.
    QTRY_COMPARE(box->selectedText(), QStringLiteral("5"));
    if (middleClick) {
        // Set only after the field has selected its text, because a line edit that selects text by
        // mouse may claim this clipboard for itself.
        QGuiApplication::clipboard()->setText(pasted, QClipboard::Selection);
        QTest::mouseClick(box, Qt::MiddleButton);
    } else {
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(box->text(), shown);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QVERIFY(!dialog.Canceled());
    QCOMPARE(int(m_window->Settings()->ZipRatio()), shown.toInt());
}

void MenuCommandsTest::otherOptionsStoreAndCancel()
{
    RegInfo *s = m_window->Settings();
    // An empty setting must show the desktop's opener in the dialog instead of a blank field.
    s->SetTextViewer(QString());
    {
        OtherOptionsDialog dialog(*m_window);
        QVERIFY(dialog.Setup());
        QCOMPARE(dialog.viewerBox()->text(), QStringLiteral("xdg-open"));
        // A viewer made of blanks counts as no entry, so xdg-open stays stored. The extensions, by
        // contrast, are stored exactly as typed, with their outer blanks.
        dialog.viewerBox()->setText(QStringLiteral("   "));
        dialog.extensionsBox()->setText(QStringLiteral(" so , a "));
        dialog.Ok();
        QCOMPARE(s->VerExts(), QStringLiteral(" so , a "));
        QCOMPARE(s->TextViewer(), QStringLiteral("xdg-open"));
    }
    {
        OtherOptionsDialog dialog(*m_window);
        QVERIFY(dialog.Setup());
        // A double click on the first label puts the default extensions into the field. The
        // settings do not change until the dialog is accepted.
        QTest::mouseDClick(dialog.labels().first(), Qt::LeftButton);
        QCOMPARE(dialog.extensionsBox()->text(), OtherOptionsDialog::DefaultExtensions);
        // setText() sends no key events, which is how a value of more than one digit gets into the
        // field.
        dialog.factorBox()->setText(QStringLiteral("99999"));
        dialog.Ok(); // too large for the factor: an error, nothing stored
        QVERIFY(dialog.Canceled());
        // The field held the default extensions when Ok() failed, yet the earlier text is still
        // stored. A bad factor thus holds back the other fields too.
        QCOMPARE(s->VerExts(), QStringLiteral(" so , a "));
    }
}

void MenuCommandsTest::drop_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("pathText");
    QTest::addColumn<QString>("filter");
    const QString files = path(QStringLiteral("files"));
    const QString x = files + QStringLiteral("/x.txt");
    const QString y = files + QStringLiteral("/y.txt");
    const QString z = path(QStringLiteral("other/z.txt"));
    const QString snap = files + QStringLiteral("/day.snp");
    QTest::newRow("folder") << 0 << QStringList{files} << false << files << "";
    QTest::newRow("snapshot right") << 1 << QStringList{snap} << true << snap << "";
    QTest::newRow("file with shift") << 0 << QStringList{x} << true << files << "x.txt";
    QTest::newRow("file without shift") << 0 << QStringList{x} << false << x << "";
    // The first file decides the folder. x and y lie in it and make up the filter, while z from
    // another folder is left out. If the first item is a folder, as in the next row, the files
    // after it are ignored.
    QTest::newRow("files of one folder") << 0 << QStringList{x, y, z} << false << files << "x.txt, y.txt";
    QTest::newRow("folder then other files") << 1 << QStringList{path(QStringLiteral("other")), x, y} << false
                                              << path(QStringLiteral("other")) << "";
    QTest::newRow("missing file") << 0 << QStringList{files + QStringLiteral("/none.txt")} << false << "" << "";
}

// Calls the drop handling directly and so checks only how paths become a path text and a filter.
// The way from a Qt event to this code is covered by dropEventReachesThePathBox().
void MenuCommandsTest::drop()
{
    QFETCH(int, side);
    QFETCH(QStringList, dropped);
    QFETCH(bool, shift);
    QFETCH(QString, pathText);
    QFETCH(QString, filter);
    m_window->PathCommands()->DropPaths(side, dropped, shift);
    QCOMPARE(m_window->PathText(side), pathText);
    QCOMPARE(m_window->InputFrame()->filterBox()->currentText(), filter);
    // A snapshot dropped on the right box is not opened: nothing was loaded or compared.
    QCOMPARE(m_window->GridModeValue(), int(MainWindow::GridEmpty));

    // The same drop is repeated while the window is busy and has to be ignored. The path is
    // emptied first, so a drop that got through would show up as text.
    m_window->SetPathText(side, QString());
    m_window->SetBusyFlag(true);
    m_window->PathCommands()->DropPaths(side, dropped, shift);
    m_window->SetBusyFlag(false);
    QCOMPARE(m_window->PathText(side), QString());
}

void MenuCommandsTest::dropEventReachesThePathBox()
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path(QStringLiteral("files/x.txt")))});
    QLineEdit *edit = m_window->PathBox(MainWindow::sRight)->lineEdit();
    // The drag has to be accepted before a drop can follow. Shift is held in both events, so the
    // file x.txt is split into its folder as the path and its name as the filter.
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(edit, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(edit, &drop);
    QCOMPARE(m_window->PathText(MainWindow::sRight), path(QStringLiteral("files")));
    QCOMPARE(m_window->InputFrame()->filterBox()->currentText(), QStringLiteral("x.txt"));
    // A drop that changes the path also marks the side for reloading and starts the flashing.
    QVERIFY(m_window->NeedsReload(MainWindow::sRight));
    QVERIFY(m_window->IsFlashing());
}

void MenuCommandsTest::toolbarBrowsesTheActiveSide()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QList<QPair<int, int>> asked;
    // Stands in for the browse dialogs and notes which side and kind were asked for. It gives a
    // folder only for the right side's folder request. The snapshot request gets an empty string,
    // which counts as cancelled.
    m_window->PathCommands()->setBrowser([&](int side, int kind, const QString &) {
        asked.append({side, kind});
        return side == MainWindow::sRight && kind == PathBarCommands::BrowseFolderKind ? path(QStringLiteral("R"))
                                                                                     : QString();
    });
    // The toolbar has one button for both sides, so the focus decides which side is browsed.
    m_window->PathBox(MainWindow::sRight)->setFocus();
    m_window->ToolItem(QStringLiteral("OpenPath"))->trigger();
    m_window->ToolItem(QStringLiteral("OpenSnap"))->trigger();
    // The first number is the side and the second the kind, with 0 for a folder and 1 for a
    // snapshot. The extra parentheses keep the macro from splitting the expected list at its
    // commas.
    QCOMPARE(asked, (QList<QPair<int, int>>{{1, 0}, {1, 1}}));
    // Still the folder from the first request, because the cancelled snapshot request leaves the
    // path alone.
    QCOMPARE(m_window->PathText(MainWindow::sRight), path(QStringLiteral("R")));
    QVERIFY(m_window->PathBox(MainWindow::sRight)->hasFocus());
}

void MenuCommandsTest::historyPickOpensLeftSnapshot()
{
    // The snapshot file is broken: opening it reports in the status panel.
    const QString snap = path(QStringLiteral("files/day.snp"));
    // Both sides are marked for reloading, but only the left one (side 0) opens the snapshot at
    // once and so changes the status text. On the right, "before" stays in place.
    for (int side = 1; side >= 0; --side) {
        QComboBox *box = m_window->PathBox(side);
        box->addItem(snap);
        m_window->SetStatus(QStringLiteral("before"));
        box->setCurrentIndex(box->count() - 1);
        // Changing the index from code does not emit activated(), which Qt keeps for a choice by
        // the user, so the signal is sent by hand.
        emit box->activated(box->count() - 1);
        QVERIFY(m_window->NeedsReload(side));
        QCOMPARE(m_window->StatusText() != QLatin1String("before"), side == 0);
    }
}

void MenuCommandsTest::activeSideWithoutTag_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("side");
    // With the focus outside the path boxes, the side whose path is empty is taken. If both are
    // filled it is the left one.
    QTest::newRow("left empty") << "" << "/b" << 0;
    QTest::newRow("right empty") << "/a" << "" << 1;
    QTest::newRow("both set") << "/a" << "/b" << 0;
}

void MenuCommandsTest::activeSideWithoutTag()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, side);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    setPaths(*m_window, left, right);
    m_window->GridWidget()->bodyView()->setFocus();
    QCOMPARE(m_window->PathCommands()->GetActiveSide(), side);
    // Focus in a path box outweighs the rule for empty paths: side 1 is returned even in the row
    // where the left path is the empty one.
    m_window->PathBox(MainWindow::sRight)->setFocus();
    QCOMPARE(m_window->PathCommands()->GetActiveSide(), 1);
    QVERIFY(m_window->ToolItem(QStringLiteral("OpenSnap"))->isEnabled());
    m_window->GridWidget()->bodyView()->setFocus();
    // The snapshot button follows the focus, so it goes off again when the grid takes over from
    // the path box.
    QVERIFY(!m_window->ToolItem(QStringLiteral("OpenSnap"))->isEnabled());
}

void MenuCommandsTest::browseCancelChangesNothing()
{
    m_window->SetPathText(MainWindow::sLeft, path(QStringLiteral("L")));
    // Setting the path is itself a change, so its effects are cleared first: the flag here and the
    // flash by waiting. Otherwise the checks at the end could not tell them from effects of the
    // cancelled browse.
    m_window->SetNeedsReload(MainWindow::sLeft, false);
    // The flash of the path change has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsFlashing(), 10000);
    int asked = 0;
    m_window->PathCommands()->setBrowser([&](int, int, const QString &) {
        ++asked;
        return QString();
    });
    m_window->MenuItem(QStringLiteral("mnuLftFolder"))->trigger();
    // Proves that the browser was really asked, since an entry that did nothing would pass the
    // checks below as well.
    QCOMPARE(asked, 1);
    QCOMPARE(m_window->PathText(MainWindow::sLeft), path(QStringLiteral("L")));
    QVERIFY(!m_window->NeedsReload(MainWindow::sLeft));
    QVERIFY(!m_window->IsFlashing());
}

void MenuCommandsTest::feedback()
{
    // Written after the window has started and without loading the settings again, so the command
    // has to pick up the address when it is triggered.
    DV::Platform::createObject<DV::ITarvex>(QString::fromLatin1(DV::ProgId_Tarvex))
        ->WriteValue(DV::HiveCurrentUser, RegInfo::SettingsKey, QStringLiteral("FeedbackAddress"),
                     QStringLiteral("team@example.org"));
    QStringList started;
    commands().setStarter([&](const QString &program, const QStringList &arguments) {
        started = QStringList{program} + arguments;
        return true;
    });
    m_window->MenuItem(QStringLiteral("mnuHlpFeedback"))->trigger();
    // The program and a single argument. That argument packs four fields with bars between them:
    // address, subject, opening line and message body.
    QCOMPARE(started.size(), 2);
    QVERIFY(started[0].endsWith(QLatin1String("/postvane")));
    const QStringList fields = started[1].split(u'|');
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields[0], QStringLiteral("team@example.org"));
    QCOMPARE(fields[1], QStringLiteral("Dorvanel Feedback"));
    QVERIFY(fields[2].startsWith(QLatin1String("Feedback on Dorvanel Version ")));
    QCOMPARE(fields[3], QStringLiteral("Please enter your message.\r\n\r\nThank you"));
}

void MenuCommandsTest::installOpener(int exitCode)
{
    const QString bin = m_env.path(QStringLiteral("opener"));
    // Removes the script and its log together, so opened() starts empty after each call, also when
    // no opener is to be installed.
    QDir(bin).removeRecursively();
    QDir().mkpath(bin);
    // Replaces the whole search path, so an opener installed on the machine cannot be found in its
    // place. The callers save the old value and put it back.
    qputenv("PATH", QFile::encodeName(bin));
    if (exitCode < 0)
        return;
    const QString script = bin + QStringLiteral("/xdg-open");
    // The script appends its first argument to the log before it ends with the wanted code, so a
    // failing opener leaves an entry too. The two arg() calls fill %1 with the folder and then %2
    // with the code.
    writeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1/opened.txt'\nexit %2\n")
                          .arg(bin)
                          .arg(exitCode)
                          .toUtf8());
    // Without the execute bit the script could not be started and would look like a missing
    // opener.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList MenuCommandsTest::opened() const
{
    QFile file(m_env.path(QStringLiteral("opener/opened.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Each entry ends with a line break, so skipping empty parts drops the blank piece after the
    // last one.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void MenuCommandsTest::helpOpensTheLocalPages_data()
{
    QTest::addColumn<bool>("fromEditor");
    QTest::addColumn<int>("exitCode"); // of the desktop's opener; -1 none
    QTest::addColumn<bool>("message");
    QTest::newRow("opens") << false << 0 << false;
    QTest::newRow("no handler") << false << 3 << true;
    QTest::newRow("no opener") << false << -1 << true;
    QTest::newRow("editor opens") << true << 0 << false;
    QTest::newRow("editor, no handler") << true << 3 << true;
}

// Help is opened from the main window's menu or from the editor's own menu, and in both cases the
// page has to reach the desktop's opener. A failed start gives one message.
void MenuCommandsTest::helpOpensTheLocalPages()
{
    QFETCH(bool, fromEditor);
    QFETCH(int, exitCode);
    QFETCH(bool, message);
    const QByteArray oldPath = qgetenv("PATH");
    installOpener(exitCode);
    QStringList messages;
    recordMessages(messages);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Opens the menu with Alt+H and waits for the popup before sending the entry's key, which
    // would otherwise go to the focused widget.
    const auto chooseHelp = [](Qt::Key entry) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        QTest::keyClick(QApplication::activePopupWidget(), entry);
    };
    if (fromEditor) {
        // The editor is modal and blocks the trigger below until it is closed, so the steps inside
        // it run from its event loop.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<IniEditor *>(QApplication::activeModalWidget()));
            auto *editor = qobject_cast<IniEditor *>(QApplication::activeModalWidget());
            editor->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), editor);
            chooseHelp(Qt::Key_Return); // its one entry
            // Waits until all expected traces are there. Without an opener there is just the
            // message (1), a successful start leaves just a log entry (1), and exit code 3 leaves
            // the log entry and a message (2).
            QTRY_COMPARE(opened().size() + messages.size(), exitCode < 0 ? 1 : message ? 2 : 1);
            // The dirty mark is cleared so that closing does not depend on unsaved changes. The
            // trigger below returns only once the editor is gone.
            editor->SetIniDirty(false);
            editor->close();
        });
        m_window->MenuItem(QStringLiteral("mnuActIni"))->trigger();
    } else {
        chooseHelp(Qt::Key_H);
        QTRY_COMPARE(opened().size() + messages.size(), exitCode < 0 ? 1 : message ? 2 : 1);
    }
    // Put back ahead of the checks below, which leave the test as soon as one fails.
    qputenv("PATH", oldPath);
    if (exitCode >= 0) {
        QCOMPARE(opened().size(), 1);
        // The opener was given a URL, so it is turned back into a local path to see that the page
        // really exists. The editor has its own page, while the main window opens the contents
        // page.
        const QUrl url(opened().constFirst());
        QVERIFY2(QFileInfo(url.toLocalFile()).isFile(), qPrintable(url.toString()));
        QVERIFY(url.path().endsWith(fromEditor ? QLatin1String("/Hlp/HDI_Act_INI.htm") : QLatin1String("/Hlp/HlpCnt.htm")));
    }
    QCOMPARE(messages.size(), message ? 1 : 0);
    if (message)
        QVERIFY2(messages.first().startsWith(QLatin1String("Unable to display help")), qPrintable(messages.first()));
}

void MenuCommandsTest::aboutBox()
{
    bool seen = false;
    // Runs inside the modal box, and its last step presses OK so that the trigger below can
    // return. The flag shows that the box was found, because failed checks in the lambda do not
    // leave the test itself.
    QTimer::singleShot(0, this, [&] {
        auto *about = qobject_cast<AboutDialog *>(QApplication::activeModalWidget());
        QVERIFY(about);
        seen = true;
        QCOMPARE(about->windowTitle(), QStringLiteral("About Dorvanel"));
        QVERIFY(about->findChild<QLabel *>(QStringLiteral("lblVersion"))->text().startsWith(QLatin1String("Version ")));
        // No web site is set: there is nothing to click.
        QVERIFY(about->siteBox()->isHidden());
        QVERIFY(!about->OpenWebSite());
        about->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    m_window->MenuItem(QStringLiteral("mnuHlpAbout"))->trigger();
    QVERIFY(seen);
}

void MenuCommandsTest::aboutBoxSiteClick_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<int>("exitCode"); // of the desktop's opener; -1 none
    QTest::addColumn<QString>("message");
    const QString noApplication = QStringLiteral("There is no application associated with this type of file.");
    QTest::newRow("opens") << "www.example.org" << 0 << "";
    // The address cannot be parsed as a URL, so the opener is never started although it is there
    // and would succeed.
    QTest::newRow("no link") << "http://[::1" << 0 << "Can not link to website.";
    QTest::newRow("no handler") << "www.example.org" << 3 << noApplication;
    QTest::newRow("handler fails") << "www.example.org" << 4 << noApplication;
    // Exit code 1 gives the message about the link, while 3, 4 and a missing opener give the one
    // about the missing application.
    QTest::newRow("opener refuses") << "www.example.org" << 1 << "Can not link to website.";
    QTest::newRow("no opener") << "www.example.org" << -1 << noApplication;
}

void MenuCommandsTest::aboutBoxSiteClick()
{
    QFETCH(QString, site);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const auto tarvex = DV::Platform::createObject<DV::ITarvex>(QString::fromLatin1(DV::ProgId_Tarvex));
    // Has to be stored before the box is created, so that there is an address to click on.
    tarvex->WriteValue(DV::HiveCurrentUser, RegInfo::SettingsKey, QStringLiteral("WebSiteAddress"), site);
    const QByteArray oldPath = qgetenv("PATH");
    installOpener(exitCode);
    QStringList messages;
    recordMessages(messages);
    AboutDialog about(*m_window);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.siteBox(), Qt::LeftButton);
    const bool handedOver = exitCode >= 0 && site != QLatin1String("http://[::1");
    // A start that fails leaves a log entry and a message, 2 in all. The other cases leave one
    // trace: the log entry of a success, or the message when the opener was never reached.
    QTRY_COMPARE(opened().size() + messages.size(), handedOver && !message.isEmpty() ? 2 : 1);
    qputenv("PATH", oldPath);
    tarvex->WriteValue(DV::HiveCurrentUser, RegInfo::SettingsKey, QStringLiteral("WebSiteAddress"), QString());
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
    // The stored address has no scheme, and the opener must receive it with one added.
    QCOMPARE(opened(), handedOver ? QStringList{QStringLiteral("http://www.example.org")} : QStringList());
}

void MenuCommandsTest::aboutBoxSystemInfo_data()
{
    QTest::addColumn<QString>("toolPath");     // HKLM ...\\Shared Tools\\MSINFO, "PATH"
    QTest::addColumn<QString>("toolLocation"); // HKLM ...\\Shared Tools Location, "MSINFO"
    QTest::addColumn<QString>("tried");        // the program asked to start, if any
    QTest::addColumn<bool>("unavailable");     // the message is shown
    const QString tools = m_env.path(QStringLiteral("tools"));
    const QString tool = tools + QStringLiteral("/MSINFO32.EXE");
    QTest::newRow("neither value") << "" << "" << "" << true;
    // A tool path goes ahead of the location. If starting it fails, as in the next row, the
    // location is not tried as a second choice, even though the tool exists there.
    QTest::newRow("tool path") << "/opt/sys/info" << tools << "/opt/sys/info" << false;
    QTest::newRow("tool path that fails") << "/broken/info" << tools << "/broken/info" << true;
    QTest::newRow("location with the tool") << "" << tools << tool << false;
    // The location counts only when the tool's file is really in that folder. Otherwise nothing is
    // started and the message appears.
    QTest::newRow("location without the tool") << "" << m_env.path(QStringLiteral("L")) << "" << true;
}

void MenuCommandsTest::aboutBoxSystemInfo()
{
    QFETCH(QString, toolPath);
    QFETCH(QString, toolLocation);
    QFETCH(QString, tried);
    QFETCH(bool, unavailable);
    // Makes the tool exist for the row that finds it by its location. It is never run, because the
    // starter below takes its place.
    writeFile(m_env.path(QStringLiteral("tools/MSINFO32.EXE")), "#!/bin/sh\n");
    const auto tarvex = DV::Platform::createObject<DV::ITarvex>(QString::fromLatin1(DV::ProgId_Tarvex));
    const QString shared = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools");
    // Clears both values first, since a row leaves out the empty ones and would otherwise see what
    // was stored before.
    tarvex->DeleteKey(DV::HiveLocalMachine, QStringLiteral("SOFTWARE\\Microsoft"));
    if (!toolPath.isEmpty())
        tarvex->WriteValue(DV::HiveLocalMachine, shared + QStringLiteral("\\MSINFO"), QStringLiteral("PATH"), toolPath);
    if (!toolLocation.isEmpty())
        tarvex->WriteValue(DV::HiveLocalMachine, shared + QStringLiteral(" Location"), QStringLiteral("MSINFO"),
                           toolLocation);
    QStringList messages;
    recordMessages(messages);
    QStringList programs;
    AboutDialog about(*m_window);
    about.setStarter([&programs](const QString &program) {
        programs << program;
        return !program.startsWith(QLatin1String("/broken"));
    });
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    auto *button = about.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("&System Info..."));
    QTest::mouseClick(button, Qt::LeftButton);
    tarvex->DeleteKey(DV::HiveLocalMachine, QStringLiteral("SOFTWARE\\Microsoft"));

    // At most one program is tried for a click, which also shows that no second start follows a
    // failed one.
    QCOMPARE(programs, tried.isEmpty() ? QStringList() : QStringList{tried});
    QCOMPARE(messages, unavailable ? QStringList{QStringLiteral("System Information Is Unavailable At This Time")}
                                   : QStringList());
}

void MenuCommandsTest::fileProperties()
{
    const QString file = path(QStringLiteral("L/b.txt"));
    // Set explicitly so that the expected text does not depend on the rights a new file gets by
    // default: read and write for the owner, read for the group and nothing for others give
    // rw-r-----.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    FilePropertiesDialog dialog(file);
    QCOMPARE(dialog.valueOf(QStringLiteral("Name")), QStringLiteral("b.txt"));
    // The length of the text that initTestCase() writes into L/b.txt. Changing that text changes
    // this number.
    QCOMPARE(dialog.valueOf(QStringLiteral("Size")), QStringLiteral("19 bytes"));
    QCOMPARE(dialog.valueOf(QStringLiteral("Permissions")), QStringLiteral("rw-r-----"));
    QCOMPARE(FilePropertiesDialog(path(QStringLiteral("L"))).valueOf(QStringLiteral("Type")), QStringLiteral("Folder"));
}

// Supplies main() with an application object and runs the test slots in the order of their
// declaration. The moc output is included below because a Q_OBJECT class declared in a .cpp file
// needs it in the same file.
QTEST_MAIN(MenuCommandsTest)
#include "MenuCommandsTest.moc"
