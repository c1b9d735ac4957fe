/*
 * Runs an action INI unattended through a host built around the window, or passes the menu command
 * on to IniRunCommand.
 */
#include "IniRunner.h"

#include "ActionIniRunner.h"
#include "IniRunCommand.h"
#include "MainWindow.h"
#include "MainWindowRunHost.h"

int IniRunner::runIniUnattended(MainWindow &window, const QString &path)
{
    MainWindowRunHost host(window);
    ActionIniRunner runner(host);
    runner.RunIniIfGiven(path, true);
    return window.PendingExitCode();
}

void IniRunner::runIniFromMenu(MainWindow &window)
{
    IniRunCommand::Run(window);
}
