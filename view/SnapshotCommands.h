#pragma once

#include <QString>

#include <functional>

class MainWindow;

// What a file dialog of the snapshot commands asks: the filter list is "description|pattern"
// pairs joined by "|", the first selected; the start name may end in a wildcard pattern.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;
    QString defaultSuffix;
    QString startName;
};

// Snapshots in the compare window: saving a side as a snapshot, opening a snapshot so that
// the other side and the path bar follow its header, the snapshot name tests and the file
// dialogs for snapshots and action INI files.
class SnapshotCommands {
public:
    explicit SnapshotCommands(MainWindow &window);

    // Side 2 is the active side.
    void SaveSideSnapshot(int side);
    void OpenSnapshotAndCompare(int side);
    // The chosen file, or empty when cancelled.
    QString ShowOpenSnapshotDialog(const QString &start, int side);
    QString ShowSaveSnapshotDialog(const QString &start, int side);
    QString ShowOpenIniDialog(const QString &start);

    bool SideIsSnapshot(int side) const;
    // Longer than three characters and ending in ".snp", letter case ignored.
    static bool PathIsSnapshot(const QString &path);
    // A snapshot path's folder with its trailing "/"; any other path unchanged.
    static QString SnapshotFolderOf(const QString &path);
    static QString OpenDialogStartName(const QString &start);
    static QString SaveDialogStartName(const QString &start);

    // What a file dialog answers: the chosen path, empty when cancelled.
    using FilePrompt = std::function<QString(const FileDialogRequest &request)>;
    void setFilePrompt(FilePrompt prompt) { m_prompt = std::move(prompt); }

private:
    QString AskForFile(const FileDialogRequest &request);
    void ConnectMenus();

    MainWindow &w;
    FilePrompt m_prompt;
};
