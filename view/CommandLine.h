#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One usable word of the command line: a folder, or a file as its folder and name.
struct CommandLineItem {
    bool isFolder = false;
    QString folder;
    QString name;

    // The folder and the name joined by one "/" (none when either is empty or the folder ends with "/").
    QString path() const;
};

// What the command line asks the window to do first. The arguments are the argument vector;
// each one is a word.
struct StartupPlan {
    enum Action { LaNone = 0, LaLeftSnapshot = 1, LaCompareFolders = 4, LaCompareFiles = 7 };

    bool closeAtOnce = false; // no usable word, or after the unattended run
    QString iniPath;          // run this action INI file unattended
    bool setLeft = false;
    QString left;
    bool setRight = false;
    QString right;
    bool setFilter = false;
    QString filter;
    int lastAction = LaNone;
    bool startTimer = false;
    QString file1; // the two files held for the text compare
    QString file2;
};

class CommandLine {
public:
    // The usable words: an existing file, else an existing folder, else a name ending in ".ini".
    static std::vector<CommandLineItem> SplitCommandLine(const QStringList &words);
    // leftText and rightText: what the path boxes hold when the command line is read.
    static StartupPlan ParseCommandLine(const QStringList &arguments, const QString &leftText = {},
                                        const QString &rightText = {});

private:
    static void ApplyCommandLinePaths(const std::vector<CommandLineItem> &items, StartupPlan &plan,
                                      const QString &leftText, const QString &rightText);
};
