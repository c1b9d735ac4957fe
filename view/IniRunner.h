#pragma once

#include <QString>

class MainWindow;

// Runs action INI files for the compare window.
class IniRunner {
public:
    // The unattended run of a command line: no call-back, no message box; writes the run
    // log and gives the exit code (0 success, 1 failure, 2 the file does not exist).
    static int runIniUnattended(MainWindow &window, const QString &path);
    // The "Run Action INI" command: asks for the file, then runs it with grid lines and Cancel.
    static void runIniFromMenu(MainWindow &window);
};
