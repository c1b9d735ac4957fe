/*
 * Checks pictures and window sizes at a device pixel ratio of 2, which must be set in the
 * environment before the process starts, because QApplication reads the scale factor as it is
 * built. One test compares each picture's real pixels with its logical size; the other starts the
 * window without stored settings and measures frames once they are exposed.
 */
#include "MainWindow.h"
#include "Pictures.h"
#include "TestEnvironment.h"
#include "TestFixtures.h"
#include "dialogs/IniEditor.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

// The compare window on a desktop scaled to twice its pixels (QT_SCALE_FACTOR=2).
class HiDpiTest : public QObject {
    Q_OBJECT

private slots:
    void picturesAreDrawnForTheScreenPixels();
    void firstWindowFitsTheScreen();

private:
    TestEnvironment m_env;
};

void HiDpiTest::picturesAreDrawnForTheScreenPixels()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    for (const char *key : {"OpenPath", "OpenSnap", "SaveSnap", "explor", "snap", "zip", "zipSnap", "green", "Size",
                            "up", "dvc", "dvcl", "Cancel", "CancelDis"}) {
        const QPixmap picture = Pictures::image(QString::fromLatin1(key));
        QCOMPARE(picture.devicePixelRatio(), 2.0);
        // A picture of 16 by 16 logical units must hold 32 by 32 pixels.
        QCOMPARE(picture.size(), picture.deviceIndependentSize().toSize() * 2);
    }
}

void HiDpiTest::firstWindowFitsTheScreen()
{
    clearStoredSettings();
    std::unique_ptr<MainWindow> window;
    QVERIFY(startWindow(window));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect screen = window->screen()->availableGeometry();
    IniEditor editor(*window);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The editor's frame size is laid at the screen's corner, so only its size counts here; the
    // main window is checked where it really stands.
    QVERIFY(screen.contains(QRect(screen.topLeft(), editor.frameGeometry().size())));
    QVERIFY2(screen.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2+%3+%4 on %5x%6")
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(screen.width())
                            .arg(screen.height())));
}

QTEST_MAIN(HiDpiTest)
#include "HiDpiTest.moc"
