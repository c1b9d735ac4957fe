#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class MainWindow;

// Writes content to path, creating the folders on the way.
void writeFile(const QString &path, const QByteArray &content);
// The same, and stamps the file as last modified at modified.
void writeFile(const QString &path, const QByteArray &content, const QDateTime &modified);

// Every window saves its settings at shutdown: this brings back the defaults.
void clearStoredSettings();

// Replaces window by a new one started with arguments; false when it refuses to start.
bool startWindow(std::unique_ptr<MainWindow> &window, const QStringList &arguments = {});
// Comparisons of window then run without pauses and include the subfolders.
void compareQuicklyWithSubfolders(MainWindow &window);

void setPaths(MainWindow &window, const QString &left, const QString &right);
void compareFolders(MainWindow &window, const QString &left, const QString &right);

// Every message box from now on adds its text to messages and is answered No.
void recordMessages(QStringList &messages);

// The name column of every data row of the window's grid, message lines included.
QStringList gridNameColumn(const MainWindow &window);
