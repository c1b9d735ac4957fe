#pragma once

#include <QDateTime>
#include <QStringList>

class MainWindow;

namespace DV {
class ISyncInfo;
}

// "Synchronize...": one side's files onto the folder in the other path box, with the
// options of the synchronisation dialog, live log lines in the grid and "SyncLog.txt" in
// the target folder.
class SyncCommand {
public:
    explicit SyncCommand(MainWindow &window);

    void SynchronizeSides();
    // Writes "SyncLog.txt" into the job's target folder; throws DV::Error (source "WriteSyncLog").
    static void WriteSyncLog(const DV::ISyncInfo &sync);
    static QStringList SyncLogLines(const DV::ISyncInfo &sync, const QDateTime &now);
    static QString SyncLogPath(const QString &targetRoot);

private:
    bool CheckPaths();
    void RunSync(DV::ISyncInfo &job);

    MainWindow &w;
};
