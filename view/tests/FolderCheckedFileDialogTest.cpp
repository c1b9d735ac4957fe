/*
 * Types two names in turn into a modal file dialog, first a path in a missing folder and then one
 * in an existing folder. A zero-interval timer does the typing from inside the event loop that
 * chooseFile() runs, so it must be started before that call. The missing folder has to give one
 * message that names it, and the call returns only the second path.
 */
#include "MessageBoxes.h"
#include "TestEnvironment.h"
#include "dialogs/FolderCheckedFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

// The file dialogs as a person answers them: typing a name and pressing Enter.
class FolderCheckedFileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void nameInMissingFolderIsAskedAgain_data();
    void nameInMissingFolderIsAskedAgain();

private:
    TestEnvironment m_env;
};

void FolderCheckedFileDialogTest::nameInMissingFolderIsAskedAgain_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("save") << true;
    QTest::newRow("open") << false;
}

void FolderCheckedFileDialogTest::nameInMissingFolderIsAskedAgain()
{
    QFETCH(bool, save);
    QStringList messages;
    MessageBoxes::setObserver([&messages](QMessageBox::Icon, const QString &, const QString &text) {
        messages << text;
        return false;
    });
    QDir().mkpath(m_env.path(QStringLiteral("here")));
    const QString missing = m_env.path(QStringLiteral("nowhere/job.ini"));
    const QString good = m_env.path(QStringLiteral("here/job.ini"));

    FolderCheckedFileDialog dialog(nullptr, QStringLiteral("Save"));
    // The typist looks up Qt's own fileNameEdit child, which a native dialog does not have.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList typing = {missing, good};
    QTimer typist;
    connect(&typist, &QTimer::timeout, this, [&] {
        // While some other window is active, such as a message box, the typist waits for a later
        // tick.
        if (typing.isEmpty() || !dialog.isActiveWindow())
            return;
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        // A refused name may still stand in the box, and typed keys would be added to it.
        name->clear();
        QTest::keyClicks(QApplication::focusWidget(), typing.takeFirst());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    typist.start(0);
    QCOMPARE(dialog.chooseFile(), good);
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().contains(m_env.path(QStringLiteral("nowhere"))));
    MessageBoxes::setObserver({});
}

QTEST_MAIN(FolderCheckedFileDialogTest)
#include "FolderCheckedFileDialogTest.moc"
