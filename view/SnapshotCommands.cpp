/*
 * Saves one side's file list as a snapshot and opens a snapshot so that the other path and the
 * filter choices follow its header. Saving asks for the file name first, then brings the side up
 * to date through the compare runner and writes the collection that results. Opening reads only
 * the header, fills the path bar, marks both sides stale and starts a compare. The file dialogs
 * share AskForFile(), which a prompt set from outside can replace; the static helpers work out the
 * name each snapshot dialog starts with.
 */
#include "SnapshotCommands.h"

#include "CompareRunner.h"
#include "ComponentLoader.h"
#include "DVError.h"
#include "DVComponents.h"
#include "FileSystem.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "PathBar.h"
#include "PathBarCommands.h"
#include "RegInfo.h"
#include "UIGlobals.h"
#include "dialogs/FolderCheckedFileDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>

using DV::Platform::FileSystem;

namespace {

const QString kSnapshotPattern = QStringLiteral("*.snp");

// "Name (*.x)|*.x|..." as Qt's name filters "Name (*.x);;..."; "*.*" matches every name here.
QStringList qtNameFilters(const QString &filter)
{
    // The parts alternate between description and pattern; a last part without a partner is
    // dropped. "Action INI (*.INI)|*.INI|All Files (*.*)|*.*" becomes "Action INI (*.INI *.ini)"
    // and "All Files (*)".
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        // The description's own bracket is cut off because the adapted pattern is added in
        // brackets below.
        const qsizetype open = name.indexOf(u'(');
        if (open > 0)
            name = name.left(open).trimmed();
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1String("*.*"), QLatin1String("*")).replace(u';', u' ');
        // Names are case-sensitive here: an upper-case pattern also takes the lower-case spelling.
        if (pattern != pattern.toLower())
            pattern += u' ' + pattern.toLower();
        filters << name + QStringLiteral(" (") + pattern + u')';
    }
    return filters;
}

// Qt keeps override cursors on a stack, so each one set must be restored once. The destructor does
// that when an exception leaves the scope too.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

SnapshotCommands::SnapshotCommands(MainWindow &window) : w(window)
{
    ConnectMenus();
}

void SnapshotCommands::ConnectMenus()
{
    // The connections use the window as context but capture this object, so it has to live as long
    // as those actions can fire.
    const std::pair<const char *, int> saves[] = {{"mnuLftSave", MainWindow::sLeft}, {"mnuRgtSave", MainWindow::sRight}};
    for (const auto &[name, side] : saves)
        if (QAction *action = w.MenuItem(QString::fromLatin1(name)))
            QObject::connect(action, &QAction::triggered, &w, [this, side = side] { SaveSideSnapshot(side); });
    if (QAction *tool = w.ToolItem(QStringLiteral("SaveSnap")))
        QObject::connect(tool, &QAction::triggered, &w, [this] { SaveSideSnapshot(MainWindow::sBoth); });
}

void SnapshotCommands::SaveSideSnapshot(int side)
{
    if (w.IsBusy())
        return;
    try {
        // The side is settled before the dialog opens, so its title, the load and the save all
        // mean the same one.
        if (side == MainWindow::sBoth)
            side = w.PathCommands()->GetActiveSide();
        RegInfo &settings = *w.Settings();
        const QString chosen = ShowSaveSnapshotDialog(settings.LastSnpLoc(), side);
        if (chosen.isEmpty())
            return;
        // The name is kept before loading and saving, so the next dialog starts there even if this
        // save comes to nothing.
        w.SetLastSnapshot(chosen);
        settings.SetLastSnpLoc(chosen);

        w.Comparer()->RunCompareForSide(side);
        // A failed load reported itself; what an earlier load left is not this side.
        if (w.IsCanceled() || w.NeedsReload(side))
            return;
        const QString name = CompareRunner::SideName(side);
        const DV::Ptr<DV::IFileInfos> collection = w.SideCollection(side);
        if (collection->Count() == 0) {
            w.SetStatus(QStringLiteral("There is no ") + name + QStringLiteral(" data to save."));
            return;
        }
        // This test reads the path box: a side that was itself loaded from a snapshot is not
        // written out again.
        if (SideIsSnapshot(side)) {
            w.SetStatus(name + QStringLiteral(" is already a Dorvanel Snapshot File."));
            return;
        }
        w.AddCaseTwinWarnings(side, u"the snapshot");
        w.BeginLongOperation(true);
        w.SetProgress(collection->Count(), 0);
        {
            const WaitCursor cursor;
            try {
                collection->SaveSnapshot(chosen, settings.ZipFiles(), settings.ZipRatio());
            } catch (...) {
                // The long operation has to end on the error path too. The rethrow then unwinds
                // WaitCursor, so the normal cursor is back before the message box opens.
                w.EndLongOperation();
                throw;
            }
            w.EndLongOperation();
        }
        w.SetStatus(w.IsCanceled() ? QStringLiteral("Process Canceled") : QStringLiteral("Process Complete"));
        // 1 stands for a left save and 2 for a right one; SyncCommand sets 3 after a completed
        // sync.
        w.SetLastAction(side == MainWindow::sLeft ? 1 : 2);
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
}

void SnapshotCommands::OpenSnapshotAndCompare(int side)
{
    try {
        const QString path = w.PathText(side);
        // If the path is not an existing file, no choices are changed and the compare starts at
        // once.
        if (FileSystem::fileExists(path)) {
            const DV::Ptr<DV::IFileInfos> header =
                DV::Platform::createObject<DV::IFileInfos>(QString::fromLatin1(DV::ProgId_FInfos));
            header->GetSnapshotHdr(path);
            PathBar *bar = w.InputFrame();
            // The snapshot stays on its own side, while the folder it was taken from goes to the
            // opposite one.
            w.SetPathText(MainWindow::OppositeSide(side), header->Root());
            bar->filterBox()->setEditText(header->Filter());
            bar->incSubBox()->setCurrentIndex(header->IncludeSub() ? 1 : 0);
            const int depth = std::max<int>(header->SubLevel(), 0); // 0 or less: no limit, "(All)"
            // The level is used as the list index: -1 becomes 0, 3 selects entry 3, and a level
            // past the end clears the selection.
            bar->levelsBox()->setCurrentIndex(depth < bar->levelsBox()->count() ? depth : -1);
            UIGlobals::SelectComboItem(bar->attribBox(), header->FileAttribs());
            // The choices were set by the program, not picked: the sides follow them all the same.
            w.MarkSideStale(MainWindow::sBoth, true, false);
        }
    } catch (const DV::Error &e) {
        // An unreadable header ends here without a compare. Path bar fields set before the error
        // keep their new values.
        w.SetStatus(e.description());
        return;
    }
    w.Comparer()->RunCompareForSide(MainWindow::sBoth);
}

bool SnapshotCommands::SideIsSnapshot(int side) const
{
    return PathIsSnapshot(w.PathText(side));
}

bool SnapshotCommands::PathIsSnapshot(const QString &path)
{
    return path.size() > 3 && path.right(4).toLower() == QLatin1String(".snp");
}

QString SnapshotCommands::SnapshotFolderOf(const QString &path)
{
    if (!PathIsSnapshot(path))
        return path;
    // "/data/old/a.snp" gives "/data/old/"; a bare "a.snp" has no folder to give and comes back
    // unchanged.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.left(slash + 1);
}

QString SnapshotCommands::OpenDialogStartName(const QString &start)
{
    const QString path = start.trimmed();
    if (path.isEmpty())
        return kSnapshotPattern;
    if (FileSystem::folderExists(path))
        return path.endsWith(u'/') ? path + kSnapshotPattern : path + u'/' + kSnapshotPattern;
    if (FileSystem::fileExists(path))
        return FileSystem::absolutePath(path);
    return kSnapshotPattern;
}

QString SnapshotCommands::SaveDialogStartName(const QString &start)
{
    // The decision rests on the text alone, without a look at the disk: a dot anywhere makes it a
    // finished name, otherwise it counts as a folder.
    if (start.contains(u'.'))
        return start;
    return start.endsWith(u'/') ? start + kSnapshotPattern : start + u'/' + kSnapshotPattern;
}

QString SnapshotCommands::ShowOpenSnapshotDialog(const QString &start, int side)
{
    // The braces fill FileDialogRequest by position, so its fields must keep their order; the
    // first value says whether the dialog saves.
    return AskForFile({false, CompareRunner::SideName(side) + QStringLiteral(": Open Dorvanel Snapshot, Zip File or Other"),
                       QStringLiteral("Dorvanel Snapshot (*.snp)|*.snp|Zip File (*.zip)|*.zip|All Files (*.*)|*.*"),
                       QStringLiteral("snp"), OpenDialogStartName(start)});
}

QString SnapshotCommands::ShowSaveSnapshotDialog(const QString &start, int side)
{
    return AskForFile({true, CompareRunner::SideName(side) + QStringLiteral(": Save Snapshot As..."),
                       QStringLiteral("Dorvanel Snapshot (*.snp)|*.snp|All Files (*.*)|*.*"), QStringLiteral("snp"),
                       SaveDialogStartName(start)});
}

QString SnapshotCommands::ShowOpenIniDialog(const QString &start)
{
    return AskForFile({false, QStringLiteral("Open Action INI"),
                       QStringLiteral("Action INI (*.INI)|*.INI|All Files (*.*)|*.*"), QStringLiteral("INI"), start});
}

QString SnapshotCommands::AskForFile(const FileDialogRequest &request)
{
    // A prompt gets the request in its raw form, with the "|" filter list not yet converted for
    // Qt.
    if (m_prompt)
        return m_prompt(request);
    FolderCheckedFileDialog dialog(&w, request.title);
    dialog.setNameFilters(qtNameFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        // The chosen file need not exist, only its folder.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Open"));
    }
    const QFileInfo startInfo(request.startName);
    if (!request.startName.isEmpty() && FileSystem::folderExists(startInfo.path()))
        dialog.setDirectory(startInfo.path());
    // A pattern too stands in the name box, as the start of what the user types.
    if (!startInfo.fileName().isEmpty())
        dialog.selectFile(startInfo.fileName());
    return dialog.chooseFile();
}
