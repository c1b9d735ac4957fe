// Runs under a window manager (tests/with-window-manager.sh), where message boxes get a
// title bar.

#include "FramedMessageBox.h"
#include "MainWindow.h"
#include "MessageBoxes.h"

// Each row opens one kind of message box under a real title bar and checks that the frame leaves
// room for the whole title.
class MessageBoxesWindowManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so on another platform no row runs.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display with a window manager");
    }

    void boxIsWideEnoughForItsTitle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("program title") << "critical" << MainWindow::AppTitle << "Compare failed.";
        QTest::newRow("editor's question") << "question" << "Incomplete Action INI" << "Save anyway?";
        QTest::newRow("editor's message") << "information" << "Validate Action INI" << "Valid.";
    }

    void boxIsWideEnoughForItsTitle()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Must exist before the message call and outlive it, since its title and widths are read
        // once that call has returned. The question row needs Yes because question() has to come
        // back true.
        FramedMessageBox box(kind == "question" ? QMessageBox::Yes : QMessageBox::Ok);
        if (kind == "question")
            QVERIFY(MessageBoxes::question(title, text));
        else if (kind == "critical")
            MessageBoxes::critical(title, text);
        else
            MessageBoxes::information(title, text);
        QCOMPARE(box.title, title);
        // A wider frame passes too; a failure prints both widths, such as "180 < 240".
        QVERIFY2(box.frameWidth >= box.neededWidth,
                 qPrintable(QStringLiteral("%1 < %2").arg(box.frameWidth).arg(box.neededWidth)));
    }
};

QTEST_MAIN(MessageBoxesWindowManagerTest)
#include "MessageBoxesWindowManagerTest.moc"
