/*
 * Tests copying marked grid rows from one side to the other, together with the replace and
 * progress dialogs that belong to it. Each test gets newly written trees and a window that has
 * already compared them, then marks rows and starts the copy. The copy blocks until it is done, so
 * a repeating timer answers the replace questions from inside the dialog's own event loop, taking
 * prepared answers in order. Message boxes are recorded in a list instead. Results are read from
 * the files on disk, the status line and the rows, which the copy updates without a new compare.
 */
#include "CompareRunner.h"
#include "CopyCommand.h"
#include "GridView.h"
#include "MainWindow.h"
#include "MarkingCommands.h"
#include "MenuCommands.h"
#include "MessageBoxes.h"
#include "RegInfo.h"
#include "ResultGrid.h"
#include "TestEnvironment.h"
#include "TestFixtures.h"
#include "dialogs/CopyProgressDialog.h"
#include "dialogs/ReplaceConfirmDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// A fixed time, so that the dates shown in the replace dialog can be compared as text.
const QDateTime kNow(QDate(2024, 5, 1), QTime(10, 0, 0));

// Returns a marker text when the file cannot be opened, so a missing file is not mistaken for an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

using Answers = QList<int>;

// One replace question as the user saw it.
struct Question {
    QString text;
    // Tells whether the "to all" buttons were offered, read from the visibility of YesToAll.
    bool showAll;
};

} // namespace

// The compared rows, in key order: 3 a.txt, 4 c.txt, 5 d.txt (newer on the left, both
// sides), 6 e.txt (right only), 7 ../sub/b.txt (left only).
class CopyCommandTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noMarkedRows();
    void copyIntoMissingFolder();
    void oneConflictAnsweredNo();
    void conflictAnswers_data();
    void conflictAnswers();
    void makeWriteableOnCopy_data();
    void makeWriteableOnCopy();
    void missingSourceIsReported();
    void copyFromSnapshot();
    void progressCancelStopsBeforeNextFile();
    void escapeDuringALargeFileLeavesNoPartialTarget();
    void folderCreationFailureEndsCopy();
    void copyOntoItselfIsRefused();
    void replaceDialogLines();
    void replaceDialogButtons();
    void progressDialogRefusesClose();

private:
    QString path(const QString &name) const { return m_env.path(QStringLiteral("trees/") + name); }
    MarkingCommands &marks() { return *m_window->Marking(); }
    void answerQuestions();

    TestEnvironment m_env;
    std::unique_ptr<MainWindow> m_window;
    QStringList m_messages;
    // Buttons to press, in the order of the questions. Each question takes one from the front.
    Answers m_answers;
    QList<Question> m_questions;
    // Polls for an open question, since a test cannot act itself while CopyMarkedFiles is
    // blocking.
    QTimer m_answerer;
};

// The tests change the files, so the trees are rebuilt for each one, and all of it must be in
// place before the compare.
void CopyCommandTest::init()
{
    clearStoredSettings();
    QDir(path(QString())).removeRecursively();
    const QDateTime old = kNow.addDays(-2);
    for (const char *name : {"a.txt", "c.txt", "d.txt"}) {
        // "new " and "old " have the same length, so the two files of a pair have equal sizes and
        // differ in time and content.
        writeFile(path(QStringLiteral("L/") + QLatin1String(name)), QByteArray("new ") + name, kNow);
        writeFile(path(QStringLiteral("R/") + QLatin1String(name)), QByteArray("old ") + name, old);
    }
    writeFile(path(QStringLiteral("R/e.txt")), "right only", kNow);
    writeFile(path(QStringLiteral("L/sub/b.txt")), "left b", kNow);

    m_messages.clear();
    m_answers.clear();
    m_questions.clear();
    // Set up before the window starts, so that a message during startup is recorded and does not
    // block the test.
    recordMessages(m_messages);
    QVERIFY(startWindow(m_window));
    compareQuicklyWithSubfolders(*m_window);
    compareFolders(*m_window, path(QStringLiteral("L")), path(QStringLiteral("R")));
    // Two header rows and five pairs. The tests mark rows by number, so a change in the order has
    // to be noticed here.
    QCOMPARE(m_window->Grid()->MaxRows(), 7);
    QCOMPARE(m_window->Grid()->cellText(ResultRows::ColName, 7), QStringLiteral("../sub/b.txt"));

    m_answerer.setInterval(5);
    // init runs again for every test on the same object and timer. Without UniqueConnection the
    // slot would be connected once more each time and run several times per tick.
    connect(&m_answerer, &QTimer::timeout, this, &CopyCommandTest::answerQuestions, Qt::UniqueConnection);
    m_answerer.start();
}

void CopyCommandTest::cleanup()
{
    // Stopped first, so that no tick can look for a dialog while the window is being destroyed.
    // The observer goes last and still receives messages sent during shutdown.
    m_answerer.stop();
    m_window.reset();
    MessageBoxes::setObserver({});
}

void CopyCommandTest::answerQuestions()
{
    // Other modal windows, such as the progress dialog, fail the cast and are left alone.
    auto *question = qobject_cast<ReplaceConfirmDialog *>(QApplication::activeModalWidget());
    if (!question || !question->isVisible())
        return;
    m_questions << Question{question->questionText(), question->button(ReplaceConfirmDialog::YesToAll)->isVisible()};
    // A question without a prepared answer is cancelled. The copy then ends instead of waiting
    // forever, and the extra entry in m_questions gives it away.
    const int answer = m_answers.isEmpty() ? ReplaceConfirmDialog::Cancel : m_answers.takeFirst();
    question->button(ReplaceConfirmDialog::Button(answer))->click();
}

// With nothing marked, the copy stops at the message and leaves the previous status as it was.
void CopyCommandTest::noMarkedRows()
{
    m_window->SetStatus(QStringLiteral("before"));
    m_window->Copier()->CopyMarkedFiles(MainWindow::sLeft);
    QCOMPARE(m_messages, QStringList{QStringLiteral("No marked files for this operation.")});
    QCOMPARE(m_window->StatusText(), QStringLiteral("before"));
}

// R has no sub folder yet, so the copy has to create it. There is no file to replace and so no
// question.
void CopyCommandTest::copyIntoMissingFolder()
{
    marks().SetRowMark(true, 7);
    QVERIFY(marks().IsDifferenceRow(7));
    // The menu entries follow the marked rows only after this update, and triggering a disabled
    // action does nothing.
    m_window->Commands()->UpdateMenuState();
    m_window->MenuItem(QStringLiteral("mnuCtxCpyLft"))->trigger();
    QVERIFY(m_messages.isEmpty());
    QVERIFY(m_questions.isEmpty());
    QCOMPARE(readFile(path(QStringLiteral("R/sub/b.txt"))), QByteArray("left b"));
    QCOMPARE(m_window->StatusText(), QStringLiteral("1 File(s) copied"));
    // The row shows the new pair: both sides, equal, still marked, same place.
    QVERIFY(m_window->SideCollection(MainWindow::sRight)->Item(QStringLiteral("../sub/b.txt")));
    QVERIFY(!marks().IsDifferenceRow(7));
    QVERIFY(marks().IsRowMarked(7));
    QCOMPARE(m_window->Grid()->cellText(ResultRows::ColName, 7), QStringLiteral("../sub/b.txt"));
    QVERIFY(!m_window->Grid()->cellText(ResultRows::ColRightDate, 7).isEmpty());
    // The new file was added to the right collection directly, so the side does not have to be
    // read again.
    QVERIFY(!m_window->NeedsReload(MainWindow::sRight));
}

// A single marked file gets a question without the "to all" buttons. Answering No leaves the
// target and the row as they were.
void CopyCommandTest::oneConflictAnsweredNo()
{
    marks().SetRowMark(true, 3);
    m_answers = {ReplaceConfirmDialog::No};
    m_window->Copier()->CopyMarkedFiles(MainWindow::sLeft);
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions[0].text, QStringLiteral("This folder already contains a file named 'a.txt'."));
    QVERIFY(!m_questions[0].showAll);
    QCOMPARE(readFile(path(QStringLiteral("R/a.txt"))), QByteArray("old a.txt"));
    QCOMPARE(m_window->StatusText(), QStringLiteral("No Files were copied"));
    QVERIFY(marks().IsDifferenceRow(3));
}

// Four rows are marked: a.txt, c.txt and d.txt have a target and raise questions, sub/b.txt has
// none and is copied without one.
void CopyCommandTest::conflictAnswers_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("copied");
    using B = ReplaceConfirmDialog;
    const QStringList all = {"R/a.txt", "R/c.txt", "R/d.txt", "R/sub/b.txt"};
    QTest::newRow("yes to all") << Answers{B::YesToAll} << 1 << all;
    // "To all" covers the conflicts only, so sub/b.txt is still copied.
    QTest::newRow("no to all") << Answers{B::NoToAll} << 1 << QStringList{"R/sub/b.txt"};
    // Cancel ends the whole copy: a.txt is already done, while c.txt, d.txt and the later
    // sub/b.txt are not touched.
    QTest::newRow("cancel at the second") << Answers{B::Yes, B::Cancel} << 2 << QStringList{"R/a.txt"};
    QTest::newRow("one by one") << Answers{B::Yes, B::No, B::Yes} << 3
                                << QStringList{"R/a.txt", "R/d.txt", "R/sub/b.txt"};
}

void CopyCommandTest::conflictAnswers()
{
    QFETCH(Answers, answers);
    QFETCH(int, questions);
    QFETCH(QStringList, copied);
    // Marks the range of rows 3 to 5; row 7 is added separately, because row 6 has no left file.
    marks().SetRowMark(true, 3, 5);
    marks().SetRowMark(true, 7);
    m_answers = answers;
    m_window->Copier()->CopyMarkedFiles(MainWindow::sLeft);
    QCOMPARE(m_questions.size(), questions);
    for (const Question &q : std::as_const(m_questions))
        QVERIFY(q.showAll);
    for (const char *name : {"R/a.txt", "R/c.txt", "R/d.txt"}) {
        const QString file = QString::fromLatin1(name);
        // The content tells which file is there. In "one by one" c.txt was refused, so it must
        // still read "old c.txt".
        const QByteArray expected = (copied.contains(file) ? "new " : "old ") + QFileInfo(file).fileName().toLatin1();
        QCOMPARE(readFile(path(file)), expected);
    }
    QCOMPARE(QFile::exists(path(QStringLiteral("R/sub/b.txt"))), copied.contains(QStringLiteral("R/sub/b.txt")));
    // Each data row copies at least one file; with none the text would be "No Files were copied".
    QCOMPARE(m_window->StatusText(), QString::number(copied.size()) + QStringLiteral(" File(s) copied"));
    QCOMPARE(m_window->Copier()->Copied(), copied.size());
    QVERIFY(m_messages.isEmpty());
}

void CopyCommandTest::makeWriteableOnCopy_data()
{
    QTest::addColumn<bool>("writeable");
    QTest::newRow("option on") << true;
    QTest::newRow("option off") << false;
}

// A copy takes over the read-only state of its source unless the option is on. In both cases the
// source itself must stay read-only.
void CopyCommandTest::makeWriteableOnCopy()
{
    QFETCH(bool, writeable);
    const QString source = path(QStringLiteral("L/sub/b.txt"));
    QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    m_window->Settings()->SetWriteable(writeable);
    marks().SetRowMark(true, 7);
    m_window->Copier()->CopyMarkedFiles(MainWindow::sLeft);
    QCOMPARE(m_window->StatusText(), QStringLiteral("1 File(s) copied"));
    const bool ownerWrite = QFile::permissions(path(QStringLiteral("R/sub/b.txt"))) & QFile::WriteOwner;
    QCOMPARE(ownerWrite, writeable);
    QVERIFY(!(QFile::permissions(source) & QFile::WriteOwner));
}

// Copies a row that has no file on the source side. This counts as a skipped file: no message box,
// no progress step, nothing copied.
void CopyCommandTest::missingSourceIsReported()
{
    marks().SetRowMark(true, 6); // e.txt has no left file
    // The copy runs on a dialog owned by the test, so its texts can still be read afterwards. The
    // range is set by hand because Setup is not called.
    CopyProgressDialog dialog(m_window.get(), {});
    dialog.progressBar()->setRange(0, 1);
    dialog.progressBar()->setValue(0);
    m_window->Copier()->ProcessFileCopy(dialog);
    QCOMPARE(dialog.SrcPath(), QStringLiteral(" e.txt"));
    QCOMPARE(dialog.DstPath(), QStringLiteral("Source Not Found"));
    QCOMPARE(dialog.progressBar()->value(), 0);
    QCOMPARE(m_window->Copier()->Copied(), 0);

    m_window->Copier()->CopyMarkedFiles(MainWindow::sLeft);
    QCOMPARE(m_window->StatusText(), QStringLiteral("No Files were copied"));
    QVERIFY(m_messages.isEmpty());
}

// A snapshot holds only the listing, so the copy must find the files in the folder it was taken
// from. The content "left b" shows that it does.
void CopyCommandTest::copyFromSnapshot()
{
    const QString snapshot = path(QStringLiteral("snap/left.snp"));
    QDir().mkpath(path(QStringLiteral("snap")));
    m_window->SideCollection(MainWindow::sLeft)->SaveSnapshot(snapshot, true, 6);
    m_window->SetPathText(MainWindow::sLeft, snapshot);
    m_window->Comparer()->CompareDirectories();
    QVERIFY(m_window->SideCollection(MainWindow::sLeft)->IsSnapshot());
    // The snapshot lists the same files as the folder, so the rows keep their numbers and row 7 is
    // still sub/b.txt.
    QCOMPARE(m_window->Grid()->MaxRows(), 7);
    marks().SetRowMark(true, 7);
    m_window->Commands()->UpdateMenuState();
    QVERIFY(m_window->MenuItem(QStringLiteral("mnuActCpyLft"))->isEnabled());
    QVERIFY(!m_window->MenuItem(QStringLiteral("mnuActCpyRgt"))->isEnabled()); // nothing is copied into a snapshot
    m_window->MenuItem(QStringLiteral("mnuActCpyLft"))->trigger();
    QCOMPARE(readFile(path(QStringLiteral("R/sub/b.txt"))), QByteArray("left b"));
    QCOMPARE(m_window->StatusText(), QStringLiteral("1 File(s) copied"));
}

// The cancel request is there before the copy starts. It must be noticed before the file is
// opened, so that not even an empty target appears.
void CopyCommandTest::progressCancelStopsBeforeNextFile()
{
    marks().SetRowMark(true, 7);
    CopyProgressDialog dialog(m_window.get(), {});
    dialog.cancelButton()->click();
    QVERIFY(dialog.Canceled());
    m_window->Copier()->ProcessFileCopy(dialog);
    QVERIFY(!QFile::exists(path(QStringLiteral("R/sub/b.txt"))));
    QCOMPARE(m_window->Copier()->Copied(), 0);
}

void CopyCommandTest::escapeDuringALargeFileLeavesNoPartialTarget()
{
    // 40 << 20 is 41,943,040 bytes, enough for the progress to move several times before the file
    // is complete.
    writeFile(path(QStringLiteral("L/sub/b.txt")), QByteArray(40 << 20, 'b'), kNow);
    marks().SetRowMark(true, 7);
    QList<int> seen; // the progress shown when Escape was pressed, and its end
    QTimer presser;
    // Runs whenever the copy processes events. It waits until the progress has left 0, so that the
    // file is partly written, and stops acting once the cancel is noted, which limits it to one
    // key press.
    connect(&presser, &QTimer::timeout, this, [&seen] {
        auto *dialog = qobject_cast<CopyProgressDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->progressBar()->value() == 0 || dialog->Canceled())
            return;
        seen << dialog->progressBar()->value() << dialog->progressBar()->maximum();
        // Keys go to the widget with the focus, as they would for a user, and to the dialog itself
        // if there is none.
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : dialog, Qt::Key_Escape);
    });
    presser.start(0);
    m_window->Copier()->CopyMarkedFiles(MainWindow::sLeft);
    presser.stop();
    // Two entries mean exactly one key press. None would mean that the copy ended before the timer
    // found it in progress.
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0] < seen[1], "the file was still being copied");
    // Hidden files are listed as well, so a temporary file with a leading dot would be found too.
    QCOMPARE(QDir(path(QStringLiteral("R/sub"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(m_window->StatusText(), QStringLiteral("No Files were copied"));
    QVERIFY(m_messages.isEmpty());
}

// A file named sub stands where the folder is needed. a.txt comes first and is copied, then the
// failure ends the copy; the finished file stays and is counted.
void CopyCommandTest::folderCreationFailureEndsCopy()
{
    writeFile(path(QStringLiteral("R/sub")), "a file where the folder should go", kNow);
    marks().SetRowMark(true, 3);
    marks().SetRowMark(true, 7);
    m_answers = {ReplaceConfirmDialog::Yes};
    m_window->Copier()->CopyMarkedFiles(MainWindow::sLeft);
    QCOMPARE(m_messages, QStringList{QStringLiteral("Failed to fully process copy\nCan not create destination folder.")});
    QCOMPARE(readFile(path(QStringLiteral("R/a.txt"))), QByteArray("new a.txt"));
    QCOMPARE(m_window->StatusText(), QStringLiteral("1 File(s) copied"));
}

// The right side is a symbolic link to the left folder, so source and target are the same file
// under two paths. Opening the target for writing would empty the source before it is read.
void CopyCommandTest::copyOntoItselfIsRefused()
{
    QFile::link(path(QStringLiteral("L")), path(QStringLiteral("same")));
    m_window->SetPathText(MainWindow::sRight, path(QStringLiteral("same")));
    m_window->Comparer()->CompareDirectories();
    QCOMPARE(m_window->Grid()->cellText(ResultRows::ColName, 3), QStringLiteral("a.txt"));
    marks().SetRowMark(true, 3);
    // Even with Yes the copy must fail, and the content of L/a.txt must survive.
    m_answers = {ReplaceConfirmDialog::Yes};
    m_window->Copier()->CopyMarkedFiles(MainWindow::sLeft);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages[0].startsWith(QLatin1String("Failed to fully process copy\n")));
    QCOMPARE(readFile(path(QStringLiteral("L/a.txt"))), QByteArray("new a.txt"));
    QCOMPARE(m_window->StatusText(), QStringLiteral("No Files were copied"));
}

// Checks the texts of the replace dialog. The question names the new file, report.txt, and not the
// existing a.txt.
void CopyCommandTest::replaceDialogLines()
{
    const QString source = path(QStringLiteral("new/report.txt"));
    writeFile(source, QByteArray(1536, 'x'), QDateTime(QDate(2003, 3, 3), QTime(14, 5, 9)));
    ReplaceConfirmDialog dialog(m_window.get());
    QVERIFY(dialog.Setup(source, path(QStringLiteral("R/a.txt")), true));
    QCOMPARE(dialog.questionText(), QStringLiteral("This folder already contains a file named 'report.txt'."));
    // Sizes are rounded up to whole KB: 1536 bytes are 1.5 KB and show as 2KB, the 9 bytes of "old
    // a.txt" as 1KB.
    QCOMPARE(dialog.newLine(0), QStringLiteral("2KB"));
    QCOMPARE(dialog.newLine(1), QStringLiteral("modified on Mon, Mar 03, 2003, 02:05:09 PM"));
    QCOMPARE(dialog.existingLine(0), QStringLiteral("1KB"));
    // init dates the old files two days before kNow, which gives April 29 at the same hour.
    QCOMPARE(dialog.existingLine(1), QStringLiteral("modified on Mon, Apr 29, 2024, 10:00:00 AM"));

    ReplaceConfirmDialog missing(m_window.get());
    // Setup reports failure when the new file does not exist, as there is nothing to describe.
    QVERIFY(!missing.Setup(path(QStringLiteral("L/none.txt")), path(QStringLiteral("R/a.txt")), true));
}

// Checks which buttons are shown, their order from left to right, the keys, and the code each one
// leaves in Action().
void CopyCommandTest::replaceDialogButtons()
{
    using B = ReplaceConfirmDialog;
    const QString file = path(QStringLiteral("R/a.txt"));
    {
        B dialog(m_window.get());
        QVERIFY(dialog.Setup(file, file, false));
        dialog.show();
        // Positions are valid only after the layout has run, which happens when the dialog is
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (B::Button hidden : {B::NoToAll, B::YesToAll, B::Cancel})
            QVERIFY(!dialog.button(hidden)->isVisible());
        QVERIFY(dialog.button(B::No)->x() < dialog.button(B::Yes)->x());
        QTest::keyClick(&dialog, Qt::Key_Escape); // nothing to press
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.Action(), 0);
        // Return presses No, so an answer given without reading does not replace a file.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.Action(), int(B::caNo));
    }
    // Listed in the order of the buttons on screen. The codes are bits: 2 is No, 4 is Yes, and 8
    // is added for "to all", so NoToAll is 10 and YesToAll 12.
    const std::pair<int, int32_t> codes[] = {{B::No, 2}, {B::NoToAll, 10}, {B::Yes, 4}, {B::YesToAll, 12}, {B::Cancel, 1}};
    // Starts below zero, so that a first button at x = 0 still passes.
    int previousX = -1;
    for (const auto &[button, code] : codes) {
        B dialog(m_window.get());
        QVERIFY(dialog.Setup(file, file, true));
        dialog.show();
        QVERIFY(dialog.button(B::Button(button))->x() > previousX);
        previousX = dialog.button(B::Button(button))->x();
        dialog.button(B::Button(button))->click();
        QCOMPARE(dialog.Action(), code);
    }
    B escape(m_window.get());
    QVERIFY(escape.Setup(file, file, true));
    escape.show();
    // With Cancel visible, Escape counts as pressing it, unlike in the short form above.
    QTest::keyClick(&escape, Qt::Key_Escape);
    QCOMPARE(escape.Action(), int(B::caCancel));
}

// The progress dialog must not disappear while a copy is running. Both the title bar and Escape
// only set the cancel flag.
void CopyCommandTest::progressDialogRefusesClose()
{
    bool ran = false;
    // The work runs inside exec(), which ends once this function returns. The flag ran proves that
    // it was called, since a lambda that never ran could not fail a check.
    CopyProgressDialog dialog(m_window.get(), [&ran](CopyProgressDialog &d) {
        ran = true;
        QVERIFY(!d.close()); // the title-bar close only asks the copy to stop
        QVERIFY(d.Canceled());
    });
    QVERIFY(dialog.Setup(3));
    // The clip lies beside the program; it pauses around a question and plays on after it.
    QVERIFY(dialog.isAnimationPlaying());
    dialog.PauseAVI();
    QVERIFY(!dialog.isAnimationPlaying());
    dialog.StartAVI(false);
    QVERIFY(dialog.isAnimationPlaying());
    QCOMPARE(dialog.SrcPath(), QString());
    // The result is Accepted although a cancel was requested; whether the copy was stopped is told
    // by Canceled() alone.
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(ran);
    QVERIFY(!dialog.isVisible());

    // No work is given and the dialog is shown without exec(), so it stays open and the key press
    // can be tested by itself.
    CopyProgressDialog escape(m_window.get(), {});
    escape.show();
    QTest::keyClick(&escape, Qt::Key_Escape);
    QVERIFY(escape.Canceled());
    QVERIFY(escape.isVisible());
    escape.progressBar()->setRange(0, 2);
    // Five steps on a range of 2 must stop at the maximum, so surplus updates do no harm.
    for (int i = 0; i < 5; ++i)
        escape.UpdateProg();
    QCOMPARE(escape.progressBar()->value(), 2);
}

QTEST_MAIN(CopyCommandTest)
#include "CopyCommandTest.moc"
