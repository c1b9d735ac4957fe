/*
 * Starts the Qt application, hands the command line to the main window and turns the outcome into
 * the exit code. The display choice comes before QApplication, whose constructor loads the
 * platform plugin.
 */
#include "DVVersion.h"
#include "DisplayChoice.h"
#include "MainWindow.h"
#include "Process.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    DV::Platform::DisplayChoice::prepare();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dvdiff"));
    QApplication::setDesktopFileName(QStringLiteral("dorvanel-dvdiff"));
    QApplication::setApplicationVersion(QStringLiteral(DV_VERSION));
    const QString noScreen = DV::Platform::DisplayChoice::started(QGuiApplication::platformName());
    if (!noScreen.isEmpty()) {
        std::fprintf(stderr, "dvdiff: %s; the comparison needs a window\n", qPrintable(noScreen));
        return 2;
    }

    DV::Diff::MainWindow window;
    if (const std::optional<int> exitCode = window.start(DV::Platform::Process::arguments(argc, argv)))
        return *exitCode;
    window.show();
    // The loop's own return value is dropped, because the window supplies the exit code.
    app.exec();
    return window.resultExitCode();
}
