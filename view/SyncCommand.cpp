/*
 * Copies one side's files onto the folder in the other path box and logs what was done.
 * SynchronizeSides() checks the paths, takes the options from the dialog, brings the source side
 * up to date, runs the job and then writes the log. RunSync() must come before the log because it
 * sets the job's target root, which decides where "SyncLog.txt" goes. A DV::Error from the dialog
 * onwards ends as one line in the status bar.
 */
#include "SyncCommand.h"

#include "CompareRunner.h"
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "DVError.h"
#include "ISyncInfo.h"
#include "IniRunLog.h"
#include "LaunchCommands.h"
#include "LineFile.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "RegInfo.h"
#include "SnapshotCommands.h"
#include "dialogs/SyncOptionsDialog.h"
#include "ViewGlobals.h"

#include <QAction>
#include <QApplication>
#include <QLocale>

namespace {

QString trueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The job with the dialog's choices, each also kept in the settings; none when cancelled.
DV::Ptr<DV::ISyncInfo> askForJob(MainWindow &w)
{
    SyncOptionsDialog dialog(w);
    // A failed Setup() ends the command the same way as Cancel: the caller gets an empty pointer
    // and stops quietly.
    if (!dialog.Setup())
        return {};
    dialog.exec();
    if (dialog.Canceled())
        return {};
    const DV::Ptr<DV::ISyncInfo> job =
        DV::Platform::createObject<DV::ISyncInfo>(QString::fromLatin1(DV::ProgId_SyncFInfo));
    // The settings are written before the job runs, so the choices are remembered even if the sync
    // is cancelled or fails.
    RegInfo &settings = *w.Settings();
    job->SetSourceSide(dialog.SourceSide());
    settings.SetSyncSide(dialog.SourceSide());
    job->SetAddFolders(dialog.AddFolders());
    settings.SetSyncFoldrs(dialog.AddFolders());
    job->SetAddFiles(dialog.AddFiles());
    settings.SetSyncFiles(dialog.AddFiles());
    job->SetOverrideNewer(dialog.OverrideNewer());
    settings.SetSyncOver(dialog.OverrideNewer());
    job->SetBackup(dialog.Backup());
    settings.SetSyncBackup(dialog.Backup());
    return job;
}

} // namespace

SyncCommand::SyncCommand(MainWindow &window) : w(window)
{
    if (QAction *action = w.MenuItem(QStringLiteral("mnuActSync")))
        QObject::connect(action, &QAction::triggered, &w, [this] { SynchronizeSides(); });
}

bool SyncCommand::CheckPaths()
{
    // The paths are trimmed first, so a box holding only blanks counts as empty.
    const QString left = w.PathText(MainWindow::sLeft).trimmed();
    const QString right = w.PathText(MainWindow::sRight).trimmed();
    QString refusal;
    // The first matching reason wins. Paths are compared without regard to case, so "/Data" and
    // "/data" are refused as the same.
    if (left.isEmpty() || right.isEmpty())
        refusal = QStringLiteral("Both Left and Right side paths must be specified for this option.");
    else if (SnapshotCommands::PathIsSnapshot(left) && SnapshotCommands::PathIsSnapshot(right))
        refusal = QStringLiteral("Path for synchronization cannot be a snapshot.");
    else if (left.toLower() == right.toLower())
        refusal = QStringLiteral("Source and Destination cannot be the same.");
    if (refusal.isEmpty())
        return true;
    MessageBoxes::exclamation(MainWindow::AppTitle, refusal, &w);
    return false;
}

void SyncCommand::SynchronizeSides()
{
    if (w.IsBusy() || !CheckPaths())
        return;
    try {
        const DV::Ptr<DV::ISyncInfo> job = askForJob(w);
        if (!job)
            return;
        // Whatever is not the right side is treated as the left, so the compare gets a single
        // side, never both.
        const int side = job->SourceSide() == MainWindow::sRight ? MainWindow::sRight : MainWindow::sLeft;
        w.Comparer()->RunCompareForSide(side);
        // If the source couldn't be loaded or the user cancelled, the job must not run on an old
        // or partial list.
        if (w.Comparer()->SideNeedsReload(side) || w.IsCanceled())
            return;
        RunSync(*job);
        // RunSync() returns normally after a cancel as well, so the log is then written too. After
        // an exception it is skipped.
        WriteSyncLog(*job);
        if (w.Settings()->ViewLog())
            w.Launchers()->ViewInTextViewer(SyncLogPath(job->TargetRoot()));
    } catch (const DV::Error &e) {
        // The status bar shows one line. "\r\n" is replaced before "\n", so a Windows line break
        // yields a single " -- " and leaves no stray "\r" behind.
        QString text = e.description();
        w.SetStatus(QStringLiteral("Sync Err: ") + text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                                       .replace(u'\n', QLatin1String(" -- ")));
    }
}

void SyncCommand::RunSync(DV::ISyncInfo &job)
{
    const int side = job.SourceSide();
    const DV::Ptr<DV::IFileInfos> source = w.SideCollection(side);
    w.SetProgress(source->Count(), 0);
    // From here the long operation and the wait cursor must be undone on every way out: the outer
    // catch does it for errors, the last two lines for a normal end.
    w.BeginLongOperation(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool completed = false;
    try {
        w.LetEventsRun(true);
        // The target is the path opposite the source; SyncLogPath() later builds the log's place
        // from it.
        job.SetTargetRoot(w.GetOppositePath(side));
        // The grid is emptied first, so the progress lines don't mix with the rows of the last
        // compare.
        w.Comparer()->ClearGrid();
        for (const char *line : {"", "Processing Synchronization...", ""})
            w.AddGridMessageLine(QString::fromLatin1(line));
        // The load's result, if the source needed one, is no word on the run.
        w.SetStatus(QStringLiteral("Processing Synchronization..."));
        // The job holds the window's callback only while Sync() runs. It is released on success
        // and on error alike, so that the job keeps no reference to it afterwards.
        job.SetObjRef(w.CallBack());
        try {
            completed = job.Sync(source.get());
        } catch (...) {
            job.ReleaseObjRef();
            throw;
        }
        job.ReleaseObjRef();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        w.EndLongOperation();
        throw;
    }
    if (completed) {
        // The sync has changed files on the target side, so the list loaded for that side no
        // longer holds and must be read again before its next use.
        w.MarkSideStale(MainWindow::OppositeSide(side), true, false);
        w.AddCaseTwinWarnings(side, u"the sync");
        w.AddGridMessageLine(QString());
        w.AddGridMessageLine(QStringLiteral("Process Complete!"));
        w.SetStatus(QStringLiteral("Process Complete!"));
        w.SetLastAction(3);
    } else {
        w.SetStatus(QStringLiteral("Canceled By User"));
    }
    QApplication::restoreOverrideCursor();
    w.EndLongOperation();
}

QString SyncCommand::SyncLogPath(const QString &targetRoot)
{
    // "/backup" and "/backup/" both give "/backup/SyncLog.txt".
    return targetRoot.endsWith(u'/') ? targetRoot + QStringLiteral("SyncLog.txt")
                                     : targetRoot + QStringLiteral("/SyncLog.txt");
}

// Builds the text without writing it. The time is passed in, so the caller decides which moment
// the log shows. The labels are padded with blanks to line up the colons within each block.
QStringList SyncCommand::SyncLogLines(const DV::ISyncInfo &sync, const QDateTime &now)
{
    QStringList lines = {
        QStringLiteral("Dorvanel Synchronization Log File"),
        QStringLiteral("Version:") + ViewGlobals::AppVersionString(),
        IniRunLog::GeneralDate(now),
        QString(),
        QStringLiteral("Source Path      : ") + sync.SourceRoot(),
        QStringLiteral("Destination Path : ") + sync.TargetRoot(),
        QStringLiteral("Backup Path      : ") + sync.BackupRoot(),
        QString(),
        QStringLiteral("Synchronization Options"),
        QStringLiteral("Source Side         : ") + CompareRunner::SideName(sync.SourceSide()),
        QStringLiteral("Add Missing Folders : ") + trueFalse(sync.AddFolders()),
        QStringLiteral("Add Missing Files   : ") + trueFalse(sync.AddFiles()),
        QStringLiteral("Override if Newer   : ") + trueFalse(sync.OverrideNewer()),
        QStringLiteral("Backup All Changes  : ") + trueFalse(sync.Backup()),
        QString(),
        QString(),
        QStringLiteral("*** Log Activity ***"),
        QString(),
    };
    // An invalid LogInfo() and an empty list are treated alike: the log then states that nothing
    // was modified instead of ending after its heading.
    const QVariant log = sync.LogInfo();
    const QStringList activity = log.isValid() ? log.toStringList() : QStringList();
    if (activity.isEmpty())
        lines << QStringLiteral("No file modifications were made.");
    else
        lines << activity;
    return lines;
}

void SyncCommand::WriteSyncLog(const DV::ISyncInfo &sync)
{
    try {
        LineFile::writeAll(SyncLogPath(sync.TargetRoot()), SyncLogLines(sync, QDateTime::currentDateTime()));
    } catch (const DV::Error &e) {
        // The error number is kept, while source and text are replaced to tell a log failure from
        // a failed sync. By then the files are already copied. SynchronizeSides() shows the line
        // break in this text as " -- ".
        throw DV::Error(e.number(), QStringLiteral("WriteSyncLog"),
                        QStringLiteral("Unable to save log file.\r\n") + e.description());
    }
}
