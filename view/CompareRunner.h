#pragma once

#include "DVPtr.h"
#include "IFileInfoCompares.h"

#include <QString>
#include <QStringList>

#include <functional>

class MainWindow;

// The road from the Go command to a filled result grid: what the path boxes ask for,
// loading the sides that need it (folder, snapshot or extracted zip archive), the
// comparison with progress and cancel, and the grid fill.
class CompareRunner {
public:
    explicit CompareRunner(MainWindow &window) : w(window) { }

    void CompareDirectories();
    void RunCompareForSide(int side);
    void RunCompare(int side);
    bool LoadSide(int side, QString &errText);
    bool ExtractZipForCompare(int side, const QString &zipPath);
    QString GetZipExtractDir(int side, const QString &zipPath) const;
    static QString FindZipContentRoot(const QString &folder);
    bool SideIsZip(int side) const;
    static bool PathIsZip(const QString &path);
    static bool PathIsSnapshot(const QString &path);
    bool BothSidesAreZips() const;
    bool FillGridFromCompares(DV::IFileInfoCompares *comparison);
    void LoadCompareRows(DV::IFileInfoCompares *comparison);
    void ShowSideList(int side);
    void ReportLoadResult(bool ok, const QString &errText);
    static QString SideName(int side);
    void ClearGrid();
    bool SideNeedsReload(int side) const;
    QString DescribeSideSource(int side);
    void ShowSideHeaders();
    void CompareTwoFiles(const QString &left, const QString &right);
    // Starts the text compare program beside this one; false (after a message) when it cannot start.
    bool LaunchFileCompare(const QStringList &arguments);

    // How a program is started detached; replaceable where no program may really start.
    using Launcher = std::function<bool(const QString &program, const QStringList &arguments)>;
    void setLauncher(Launcher launcher) { m_launch = std::move(launcher); }

private:
    MainWindow &w;
    Launcher m_launch;
};
