// Runs under a window manager (tests/with-window-manager.sh): windows have a frame and a
// title bar that the window manager adds after they are shown.

#include "FramedMessageBox.h"
#include "MainWindow.h"
#include "TestFolder.h"

#include <QScreen>
#include <QWindow>
#include <QtTest>

using namespace DV::Diff;

namespace {

// As the window system has them now.
QMargins frameExtents(const QWidget &window)
{
    return window.windowHandle()->frameMargins();
}

QRect frameGeometry(const QWidget &window)
{
    return window.windowHandle()->frameGeometry();
}

} // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

private:
    TestFolder m_files;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display with a window manager");
    }

    void titleBarIsOnTheScreen()
    {
        MainWindow w;
        QVERIFY(!w.start({"/1:" + m_files.write("l.txt", "a\n"), "/2:" + m_files.write("r.txt", "b\n")}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(frameExtents(w).top() > 0);   // framed, with a title bar
        const QRect screen = w.screen()->availableGeometry();
        const QRect expected(screen.topLeft(), QSize(screen.width(), int(screen.height() * 0.9)));
        QTRY_COMPARE(frameGeometry(w), expected);
        QCOMPARE(w.geometry(), expected.marginsRemoved(frameExtents(w)));
    }

    // The error box of a bad command line: its title names the program and the step.
    void messageBoxIsWideEnoughForItsTitle_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("title");
        const QString text = m_files.write("t.txt", "a\n");
        const QString bin1 = m_files.write("b1", QByteArray("x\0y", 3));
        const QString bin2 = m_files.write("b2", QByteArray("x\0z", 3));
        QTest::newRow("error with its source") << QStringList{"/1:" + text, "/2:" + text + "x"}
                                               << "Dorvanel File Compare - ParseCmdLine";
        QTest::newRow("short text") << QStringList{"/1:" + bin1, "/2:" + bin2} << "Dorvanel File Compare";
    }

    void messageBoxIsWideEnoughForItsTitle()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, title);
        FramedMessageBox box;
        MainWindow w;
        QVERIFY(w.start(arguments));
        QCOMPARE(box.title, title);
        QVERIFY2(box.frameWidth >= box.neededWidth,
                 qPrintable(QStringLiteral("%1 < %2").arg(box.frameWidth).arg(box.neededWidth)));
    }
};

QTEST_MAIN(WindowManagerTest)
#include "WindowManagerTest.moc"
