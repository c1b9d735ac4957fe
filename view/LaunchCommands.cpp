/*
 * Connects menu items of the compare window to commands that start other programs or work on one
 * side's files. Programs are started through Start and documents handed to the desktop through an
 * opener; both can be replaced from outside. The list and writeable commands first have the
 * comparer load the side, then check that the load left current records before they touch the
 * collection. The menu commands return at once while the window is busy, and a DV error caught
 * here ends in a message box.
 */
#include "LaunchCommands.h"

#include "dialogs/CompareFilesDialog.h"
#include "CompareRunner.h"
#include "DVError.h"
#include "FileListWriter.h"
#include "DesktopOpener.h"
#include "FileSystem.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "Process.h"
#include "RegInfo.h"
#include "SpecialFolders.h"
#include "ViewGlobals.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

using DV::Platform::FileSystem;

namespace {

const QString kDesktopViewer = QStringLiteral("xdg-open");

// The viewer setting as program and arguments; a viewer named after Notepad is the
// desktop's default viewer here.
QStringList viewerCommand(const QString &setting)
{
    // A setting that names an existing file is taken whole, so a path with spaces stays one word.
    // Anything else is split like a command line: "viewer -n" gives the program viewer and the
    // argument -n.
    QStringList words = QFileInfo(setting).isFile() ? QStringList{setting} : QProcess::splitCommand(setting);
    // The empty test must come first, since constFirst needs an element. The folder and last
    // extension are dropped before comparing, so notepad.exe and NOTEPAD both match.
    if (words.isEmpty() || QFileInfo(words.constFirst()).completeBaseName().compare(QLatin1String("notepad"),
                                                                                     Qt::CaseInsensitive) == 0)
        return {kDesktopViewer};
    // The list has at least one word on both ways out; ViewInTextViewer takes the first without
    // asking.
    return words;
}

} // namespace

LaunchCommands::LaunchCommands(MainWindow &window) : w(window)
{
    ConnectMenus();
}

void LaunchCommands::ConnectMenus()
{
    // The window's menu items must exist before this object is built: a name that is not found is
    // passed over without a message.
    auto wire = [this](const char *name, auto slot) {
        if (QAction *action = w.MenuItem(QString::fromLatin1(name)))
            QObject::connect(action, &QAction::triggered, &w, slot);
    };
    wire("mnuActListFull", [this] { ListSideFiles(true); });
    wire("mnuActListRel", [this] { ListSideFiles(false); });
    wire("mnuActCompAnyFile", [this] { CompareAnyFile(); });
    wire("mnuLftMakeFldr", [this] { MakeSideFolder(MainWindow::sLeft); });
    wire("mnuRgtMakeFldr", [this] { MakeSideFolder(MainWindow::sRight); });
    wire("mnuLftMakeWriteable", [this] { MakeSideWriteable(MainWindow::sLeft); });
    wire("mnuRgtMakeWriteable", [this] { MakeSideWriteable(MainWindow::sRight); });
}

QString LaunchCommands::GetSpecialDir(int16_t kind)
{
    switch (kind) {
    case 0:
        return DV::Platform::SpecialFolders::windowsFolder();
    case 1:
        return DV::Platform::SpecialFolders::systemFolder();
    case 2:
        return DV::Platform::SpecialFolders::tempFolder();
    default:
        return {};
    }
}

bool LaunchCommands::Start(const QString &program, const QStringList &arguments, QString &error) const
{
    // A starter that was set takes over the whole job, including the text in error.
    if (m_start)
        return m_start(program, arguments, error);
    return DV::Platform::Process::startDetached(program, arguments, &error);
}

void LaunchCommands::OpenWithAssociatedApp(const QString &path)
{
    if (!FileSystem::fileExists(path)) {
        MessageBoxes::information(MainWindow::AppTitle, QStringLiteral("Unable to locate requested files!"), &w);
        return;
    }
    const QUrl url = FileSystem::fileUrl(path);
    // The path is captured by value because the desktop may answer after this method has returned.
    const auto offerViewer = [this, path](DV::Platform::DesktopOpener::Result result) {
        // The desktop tells no more than that it could not open the file: most often no
        // application takes its type.
        if (result != DV::Platform::DesktopOpener::Result::Opened
            && MessageBoxes::question(MainWindow::AppTitle,
                                      QStringLiteral("There is no application associated with this type of file.\n\n"
                                                     "Would you like to open this file with the text viewer?"),
                                      &w))
            ViewInTextViewer(path);
    };
    // A replaced opener answers at once, so the offer is made before this method returns; the
    // desktop's answer comes through the callback.
    if (m_open)
        offerViewer(m_open(url));
    else
        DV::Platform::DesktopOpener::open(url, &w, offerViewer);
}

void LaunchCommands::ViewInTextViewer(const QString &path)
{
    // Without settings the empty text leads viewerCommand to the desktop viewer. The file goes
    // last, after the arguments that came with the setting.
    QStringList command = viewerCommand(w.Settings() ? w.Settings()->TextViewer() : QString());
    const QString program = command.takeFirst();
    QString error;
    if (Start(program, command << path, error))
        return;
    if (!MessageBoxes::question(MainWindow::AppTitle,
                                QStringLiteral("The specified text viewer in not responding.  Please reconfigure you "
                                               "default text viewer under Other Options.\n\n"
                                               "Would you like to view the file with the desktop's default viewer?"),
                                &w))
        return;
    if (!Start(kDesktopViewer, {path}, error))
        MessageBoxes::critical(MainWindow::AppTitle, QStringLiteral("Error while launching text viewer\n") + error, &w);
}

void LaunchCommands::CompareAnyFile()
{
    if (w.IsBusy())
        return;
    QStringList arguments;
    try {
        CompareFilesDialog dialog(w);
        if (dialog.Setup()) {
            dialog.exec();
            if (!dialog.Canceled())
                arguments = ViewGlobals::CompareCmdLine(dialog.File1(), dialog.File2());
        }
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
        return;
    }
    // Empty arguments stand for a cancelled dialog or a Setup that gave false; neither gets a
    // message here.
    if (arguments.isEmpty())
        return;
    // The forced call lets the windows redraw after the dialog. The busy flag is up meanwhile, so
    // a menu command clicked in that moment finds the window busy and returns.
    w.SetBusyFlag(true);
    w.LetEventsRun(true);
    w.SetBusyFlag(false);
    w.Comparer()->LaunchFileCompare(arguments);
}

void LaunchCommands::ListSideFiles(bool fullPaths)
{
    if (w.IsBusy())
        return;
    try {
        w.Comparer()->RunCompareForSide(MainWindow::sLeft);
        // A failed load keeps what an earlier load left: that is no list of this side.
        if (w.IsCanceled() || w.NeedsReload(MainWindow::sLeft) || w.SideCollection(MainWindow::sLeft)->Count() == 0)
            return;
        WriteFileList(fullPaths);
        // A side loaded earlier left the search status: the list ends the command.
        w.SetStatus(QStringLiteral("Process Complete"));
        if (FileSystem::fileExists(w.ListFile()))
            ViewInTextViewer(w.ListFile());
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
}

void LaunchCommands::WriteFileList(bool fullPaths)
{
    const DV::Ptr<DV::IFileInfos> left = w.SideCollection(MainWindow::sLeft);
    // With an empty left side nothing is written, and a list file from an earlier run stays as it
    // was.
    if (left->Count() == 0)
        return;
    w.AddCaseTwinWarnings(MainWindow::sLeft, u"the file list");
    for (const QString &warning : FileListWriter::WriteFileList(*left, fullPaths, w.ListFile()))
        w.AddGridMessageLine(warning);
}

void LaunchCommands::MakeSideFolder(int side)
{
    if (w.IsBusy())
        return;
    w.SetStatus(QString());
    const QString path = w.PathText(side).trimmed();
    // Puts the reason in the status bar and the cursor back in the side's path box, ready for a
    // correction.
    auto refuse = [this, side](const QString &text) {
        w.SetStatus(text);
        w.PathBox(side)->setFocus();
    };
    if (path.isEmpty())
        return refuse(QStringLiteral("Must specify a path to create."));
    // Existing paths are tested before the characters, so a folder that is already there is
    // reported as existing even if its name would fail the character test.
    if (FileSystem::fileExists(path))
        return refuse(QStringLiteral("Specified path points to an existing File."));
    if (FileSystem::folderExists(path))
        return refuse(QStringLiteral("Specified path already exists."));
    if (!ViewGlobals::IsValidPathText(path))
        return refuse(QStringLiteral("A Folder name can not contain \\/:*?\"<>|"));
    try {
        ViewGlobals::CreatePath(path);
        // Success is judged by the folder being on disk, not by CreatePath having returned.
        if (FileSystem::folderExists(path))
            w.SetStatus(QStringLiteral("Created '") + path + u'\'');
        else
            w.SetStatus(QStringLiteral("Specified path could not be created.  Check path syntax and ensure that you "
                                       "have appropriate write access to the destination system."));
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, QStringLiteral("Unable to create folder\n") + e.description(), &w);
    }
}

void LaunchCommands::MakeSideWriteable(int side)
{
    if (w.IsBusy())
        return;
    w.SetStatus(QString());
    try {
        w.Comparer()->RunCompareForSide(side);
        // A failed load reported itself; its records are not this side's files.
        if (w.NeedsReload(side))
            return;
        const DV::Ptr<DV::IFileInfos> collection = w.SideCollection(side);
        if (collection->IsSnapshot()) {
            w.SetStatus(QStringLiteral("Cannot mark snapshot files as writeable."));
            return;
        }
        // The cancel flag is cleared before the loop, as one left from earlier work would end it
        // at the first record. SetBusy changes the display; the flag that refuses other commands
        // is set separately.
        w.SetBusy(true, false);
        w.SetBusyFlag(true);
        w.SetCanceled(false);
        int64_t cleared = 0;
        if (collection->Count() == 0) {
            w.SetStatus(QStringLiteral("Nothing to mark as writeable."));
        } else {
            for (collection->MoveFirst(); !collection->IsEOF(); collection->MoveNext()) {
                const DV::Ptr<DV::IFileInfo> record = collection->ItemViaIdx();
                const QString path = record->FullPath();
                // Showing the message can run window events, so a click on Cancel is seen by the
                // test that follows. Files done before the cancel stay writeable.
                w.ShowProgressMessage(QStringLiteral("Marking ") + path);
                if (w.IsCanceled())
                    break;
                if (FileSystem::fileExists(path)) {
                    const int32_t bits = FileSystem::fileAttributes(path);
                    if (bits & DV::Platform::AttrReadOnly) {
                        // Takes out the read-only bit and keeps the others. The count rises for
                        // files that had the bit, so files already writeable do not add to it.
                        FileSystem::setFileAttributes(path, bits & ~DV::Platform::AttrReadOnly);
                        ++cleared;
                    }
                }
                // The record follows the file: rounding down to even drops the lowest bit, so 33
                // becomes 32. This also happens for a record whose file is no longer on disk.
                record->SetAttrib(ViewGlobals::RoundDownToEven(record->Attrib()));
            }
        }
        w.SetBusy(false, false);
        w.SetBusyFlag(false);
        // Attributes on disk may have changed, so the next compare must read the side again. The
        // count is written after the list is shown, to be the text that remains.
        w.MarkSideStale(side, true, true);
        w.Comparer()->ShowSideList(side);
        w.SetStatus(cleared == 0 ? QStringLiteral("No files marked as writeable.")
                                 : QString::number(cleared) + QStringLiteral(" file(s) marked as writeable."));
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle,
                               QStringLiteral("Unable to mark files as writeable.\n") + e.description(), &w);
        // Both halves of the busy state are undone here too; otherwise the window would go on
        // refusing commands after an error.
        w.SetBusy(false, false);
        w.SetBusyFlag(false);
    }
}
