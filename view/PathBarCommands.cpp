/*
 * Connects the path bar, toolbar and menu to the actions that fill in a side's path. Browse
 * commands go from BrowseForSide, which settles the side and reports errors, to BrowseSidePath,
 * which asks the user and stores the answer. History picks and drops take their own routes but end
 * in the same window calls. The window's busy flag is the shared gate: browsing, picking and
 * dropping do nothing while it is set. The tags that PathBar puts on its controls tell this code
 * which side an event belongs to.
 */
#include "PathBarCommands.h"

#include "CompareRunner.h"
#include "DVError.h"
#include "FileSystem.h"
#include "FolderBrowser.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "PathBar.h"
#include "RegInfo.h"
#include "SnapshotCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

using DV::Platform::FileSystem;

namespace {

const char *const kSnapshotButtons[] = {"OpenPath", "OpenSnap", "SaveSnap"};

// Keeps the order of the drag and leaves out addresses that are not local files. Null data or data
// without addresses gives an empty list, which the callers take as nothing to accept.
QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << FileSystem::pathFromUrl(url);
    return paths;
}

QString folderOfFile(const QString &path)
{
    return FileSystem::parentFolder(path);
}

} // namespace

// The window's input frame, toolbar items and menu items must exist by now, since their objects
// are used directly. The window becomes the parent and so deletes this object.
PathBarCommands::PathBarCommands(MainWindow &window) : QObject(&window), w(window)
{
    PathBar *bar = w.InputFrame();
    for (int side = 0; side < 2; ++side) {
        QComboBox *box = bar->pathBox(side);
        QPushButton *browse = bar->browseButton(side);
        box->setAcceptDrops(true);
        box->lineEdit()->setAcceptDrops(true);
        // The line edit covers most of an editable box and receives drags and drops itself, so it
        // needs the filter as well as the box.
        for (QObject *control : {static_cast<QObject *>(box), static_cast<QObject *>(box->lineEdit()),
                                 static_cast<QObject *>(browse)})
            control->installEventFilter(this);
        // Emitted for the user's own pick, not when code changes the current entry, so SetPathText
        // does not come back through here.
        connect(box, &QComboBox::activated, this, [this, side] { PickFromHistory(side); });
        connect(browse, &QPushButton::clicked, this, [this, side] {
            const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
            BrowseForSide(side, shift ? BrowseSnapshotKind : BrowseFolderKind);
        });
    }
    const struct {
        const char *key;
        int kind;
    } toolBrowse[] = {{"OpenPath", BrowseFolderKind}, {"OpenSnap", BrowseSnapshotKind}};
    // The kind is copied into the lambda because the table is gone once the constructor returns.
    // The side stays open as sBoth until the click, when BrowseForSide asks GetActiveSide.
    for (const auto &b : toolBrowse)
        connect(w.ToolItem(QString::fromLatin1(b.key)), &QAction::triggered, this,
                [this, kind = b.kind] { BrowseForSide(MainWindow::sBoth, kind); });
    for (int side = 0; side < 2; ++side) {
        // Gives names such as "mnuLftFolder" and "mnuRgtSnapshot", which must match the window's
        // menu items.
        const QString prefix = side ? QStringLiteral("mnuRgt") : QStringLiteral("mnuLft");
        connect(w.MenuItem(prefix + QStringLiteral("Folder")), &QAction::triggered, this,
                [this, side] { BrowseForSide(side, BrowseFolderKind); });
        connect(w.MenuItem(prefix + QStringLiteral("Snapshot")), &QAction::triggered, this,
                [this, side] { BrowseForSide(side, BrowseSnapshotKind); });
    }
}

// Climbs from a control to the nearest tag, but passes only through line edits. The inner edit of
// the right path box has no tag, so its parent box is tried and gives sRight. The filter's edit
// leads to an untagged box, where the search stops with -1.
int PathBarCommands::SideOfControl(QObject *control) const
{
    for (QObject *o = control; o; o = o->parent()) {
        const QString tag = o->property("tag").toString();
        if (!tag.isEmpty())
            return tag.toInt() ? MainWindow::sRight : MainWindow::sLeft;
        if (!qobject_cast<QLineEdit *>(o))
            break; // the line edit of a path box reports through its box
    }
    return -1;
}

// A focused path box or browse button decides. With the focus elsewhere, the first side with an
// empty path is taken, so a filled left and an empty right give the right side. Without focus, or
// with both paths filled, the left side is used.
int PathBarCommands::GetActiveSide() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return MainWindow::sLeft;
    const int tagged = SideOfControl(focus);
    if (tagged >= 0)
        return tagged;
    if (w.PathText(MainWindow::sLeft).isEmpty())
        return MainWindow::sLeft;
    if (w.PathText(MainWindow::sRight).isEmpty())
        return MainWindow::sRight;
    return MainWindow::sLeft;
}

void PathBarCommands::EnableSnapshotButtons(bool enabled)
{
    for (const char *key : kSnapshotButtons)
        w.ToolItem(QString::fromLatin1(key))->setEnabled(enabled);
}

void PathBarCommands::BrowseForSide(int side, int kind)
{
    if (w.IsBusy())
        return;
    try {
        BrowseSidePath(side == MainWindow::sBoth ? GetActiveSide() : side, kind);
    } catch (const DV::Error &e) {
        // BrowseSidePath may have thrown with the busy flag raised or the wait cursor set, so both
        // are put back before the message appears. Restoring a cursor that was not overridden has
        // no effect.
        w.SetBusyFlag(false);
        QApplication::restoreOverrideCursor();
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
}

// A browser set through setBrowser replaces both dialogs. The folder dialog is not handed the
// start path, because BrowseSidePath has already passed the folder to FolderBrowser::SetCurDir.
QString PathBarCommands::AskUser(int side, int kind, const QString &start)
{
    if (m_browser)
        return m_browser(side, kind, start);
    const QString sideName = CompareRunner::SideName(side);
    if (kind == BrowseFolderKind)
        return FolderBrowser::BrowseForFolder(sideName + QStringLiteral(": Browse for Explorer Path"), &w);
    return w.Snapshots()->ShowOpenSnapshotDialog(start, side);
}

void PathBarCommands::BrowseSidePath(int side, int kind)
{
    if (w.IsBusy())
        return;
    const QString text = w.PathText(side);
    QString start;
    if (kind == BrowseFolderKind) {
        FolderBrowser::SetCurDir(SnapshotCommands::SnapshotFolderOf(text));
        start = QDir::currentPath();
    } else {
        // A snapshot already in the box is the starting point; any other text falls back to the
        // last snapshot location in the settings.
        start = SnapshotCommands::PathIsSnapshot(text) ? text : w.Settings()->LastSnpLoc();
    }
    const QString chosen = AskUser(side, kind, start);
    if (!chosen.isEmpty()) {
        if (kind == BrowseSnapshotKind && SnapshotCommands::PathIsSnapshot(chosen))
            w.Settings()->SetLastSnpLoc(chosen);
        w.SetPathText(side, chosen);
        // A snapshot chosen for the left side is opened and compared at once; one chosen for the
        // right side only fills its box.
        if (kind == BrowseSnapshotKind && side == MainWindow::sLeft) {
            // Pending events run here so the window can repaint. The flag is up meanwhile, so that
            // a click handled in between cannot start a second browse, and it comes down before
            // the compare starts.
            w.SetBusyFlag(true);
            w.LetEventsRun(true);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            w.LetEventsRun(true);
            w.SetBusyFlag(false);
            w.Snapshots()->OpenSnapshotAndCompare(MainWindow::sLeft);
            QApplication::restoreOverrideCursor();
        }
    }
    // Runs after a cancelled dialog too, so the focus returns to the side just browsed.
    if (QComboBox *box = w.PathBox(side); box->isEnabled())
        box->setFocus();
}

// The box already shows the picked entry when this runs. The side is marked stale first, then a
// snapshot on the left is opened and compared at once, as after a browse.
void PathBarCommands::PickFromHistory(int side)
{
    if (w.IsBusy())
        return;
    w.MarkSideStale(side, true, true);
    if (side == MainWindow::sLeft && SnapshotCommands::PathIsSnapshot(w.PathText(side)))
        w.Snapshots()->OpenSnapshotAndCompare(MainWindow::sLeft);
}

// One dropped folder or file becomes the path itself, except that Shift with a file that is no
// snapshot sets its folder as the path and its name as the filter. A single path that does not
// exist changes nothing. Several paths become one folder plus a filter of file names.
void PathBarCommands::DropPaths(int side, const QStringList &paths, bool shift)
{
    if (w.IsBusy() || paths.isEmpty())
        return;
    if (paths.size() == 1) {
        const QString &path = paths.first();
        if (FileSystem::folderExists(path)) {
            w.SetPathText(side, path);
        } else if (FileSystem::fileExists(path)) {
            if (shift && !SnapshotCommands::PathIsSnapshot(path)) {
                w.SetPathText(side, folderOfFile(path));
                w.InputFrame()->filterBox()->setEditText(FileSystem::fileName(path));
            } else {
                w.SetPathText(side, path);
            }
        }
        return;
    }
    QString folder;
    bool haveFolder = false;
    QStringList names;
    for (const QString &path : paths) {
        const bool isFolder = FileSystem::folderExists(path);
        const bool isFile = !isFolder && FileSystem::fileExists(path);
        // The first path that exists fixes the folder, and only files directly in it are named
        // afterwards. Dropping x.txt and y.txt from one folder with z.txt from another gives the
        // first folder and the filter "x.txt, y.txt".
        if (!haveFolder && (isFolder || isFile)) {
            folder = isFolder ? path : folderOfFile(path);
            haveFolder = true;
        }
        if (isFile && folderOfFile(path) == folder)
            names << FileSystem::fileName(path);
    }
    w.SetPathText(side, folder);
    w.InputFrame()->filterBox()->setEditText(names.join(QLatin1String(", ")));
}

bool PathBarCommands::eventFilter(QObject *watched, QEvent *event)
{
    const int side = SideOfControl(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        // When the focus moves between two watched controls, Qt sends the FocusOut before the
        // FocusIn, so the buttons end up enabled.
        EnableSnapshotButtons(true);
        break;
    case QEvent::FocusOut:
        EnableSnapshotButtons(false);
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves both. A drag
        // without local files, such as plain text, goes on to the control's own handling.
        auto *drag = static_cast<QDropEvent *>(event);
        if (side >= 0 && !localFiles(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = localFiles(drop->mimeData());
        if (side < 0 || paths.isEmpty())
            break;
        drop->acceptProposedAction();
        // An exception must not travel through Qt's event delivery, so errors of the drop are
        // shown here.
        try {
            DropPaths(side, paths, drop->modifiers() & Qt::ShiftModifier);
        } catch (const DV::Error &e) {
            MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
