#include "CommandLine.h"
#include "DisplayChoice.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "Process.h"
#include "ViewGlobals.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // A reader of standard error that has gone is no failure of the run.
    DV::Platform::Process::ignoreBrokenPipes();
    // An unattended run needs no display: without one that opens, draw off screen.
    DV::Platform::DisplayChoice::prepare();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dvview"));
    QApplication::setDesktopFileName(QStringLiteral("dorvanel-dvview"));
    QApplication::setApplicationVersion(ViewGlobals::AppVersionString());

    const QStringList arguments = DV::Platform::Process::arguments(argc, argv);
    const bool actionIniRun = !CommandLine::ParseCommandLine(arguments).iniPath.isEmpty();
    const QString noScreen = DV::Platform::DisplayChoice::started(QGuiApplication::platformName());
    if (!noScreen.isEmpty() && !actionIniRun) {
        std::fprintf(stderr, "dvview: %s; without a display only an action INI file can be run (dvview job.ini)\n",
                     qPrintable(noScreen));
        return 2;
    }
    // Nobody may be there to answer a box during an unattended run, display or not.
    MessageBoxes::setUnattended(actionIniRun);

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
