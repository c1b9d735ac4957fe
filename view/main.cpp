#include "MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // An unattended run needs no display: without one, draw off screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dvview"));
    QApplication::setDesktopFileName(QStringLiteral("dorvanel-dvview"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.167"));

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    MainWindow window;
    if (!window.Startup(arguments)) {
        window.Shutdown();
        return window.ExitCode();
    }
    window.show();
    app.exec();
    window.Shutdown();
    return window.ExitCode();
}
