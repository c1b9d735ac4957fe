#pragma once

#include "DesktopOpener.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class MainWindow;
class QUrl;

// What the compare window hands to other programs (the associated application, the text
// viewer, the compare-files dialog's launch of DVDiff) and the small commands of the side
// menus: the left side's file list, Create Folder and Make Writeable.
class LaunchCommands {
public:
    explicit LaunchCommands(MainWindow &window);

    // 0 the Windows folder, 1 the system folder, 2 the temporary folder; else empty.
    static QString GetSpecialDir(int16_t kind);

    void OpenWithAssociatedApp(const QString &path);
    void ViewInTextViewer(const QString &path);
    // "Compare Any File...": asks for two files, then starts DVDiff on them.
    void CompareAnyFile();
    void ListSideFiles(bool fullPaths);
    // Errors are raised to the caller.
    void WriteFileList(bool fullPaths);
    void MakeSideFolder(int side);
    void MakeSideWriteable(int side);

    // How a program is started detached: false with the failure's description when it cannot start.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments, QString &error)>;
    void setStarter(Starter starter) { m_start = std::move(starter); }
    // How a document is handed to the desktop's application for its type, answered at once.
    using Opener = std::function<DV::Platform::DesktopOpener::Result(const QUrl &url)>;
    void setOpener(Opener opener) { m_open = std::move(opener); }

private:
    bool Start(const QString &program, const QStringList &arguments, QString &error) const;
    void ConnectMenus();

    MainWindow &w;
    Starter m_start;
    Opener m_open;
};
