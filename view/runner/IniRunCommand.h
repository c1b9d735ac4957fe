#pragma once

class MainWindow;
class QString;

// The "Run Action INI" command of the compare window: asks for the file and runs it with
// grid lines, status texts and Cancel.
class IniRunCommand {
public:
    static void Run(MainWindow &window);
    // Runs the given file as the command does once the file is chosen.
    static void RunFile(MainWindow &window, const QString &path);
};
