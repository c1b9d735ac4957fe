/*
 * Carries out the comparisons of the main window w and fills its grid with the result.
 * CompareDirectories reads the two path texts and chooses between listing one side, handing two
 * files to the dvdiff program and comparing both sides. For the last, RunCompare loads the sides
 * marked as stale, unpacking zip files first, pairs the two collections and passes the pairs that
 * the settings let through to the grid. The state lives in w: the busy flag keeps a second run out
 * while window events are handled, and the canceled flag is looked at between steps. A DV::Error
 * ends as a message box or as status text.
 */
#include "CompareRunner.h"

#include "ComponentLoader.h"
#include "DVComponents.h"
#include "FileSystem.h"
#include "GridView.h"
#include "MainWindow.h"
#include "MenuCommands.h"
#include "MessageBoxes.h"
#include "PathBar.h"
#include "Process.h"
#include "RegInfo.h"
#include "ResultGrid.h"
#include "TempFolders.h"
#include "UIGlobals.h"
#include "ViewGlobals.h"

#include <QApplication>
#include <QComboBox>

using DV::Platform::FileSystem;

namespace {

// Restores the mouse pointer however the scope is left.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each one set here needs exactly one restore.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void CompareRunner::CompareDirectories()
{
    if (w.IsBusy())
        return;
    try {
        w.StopGoFlash();
        const QString left = w.PathText(MainWindow::sLeft);
        const QString right = w.PathText(MainWindow::sRight);
        if (left.isEmpty() && right.isEmpty()) {
            w.SetStatus(QStringLiteral("Please provide root path information for the comparison"));
        } else if (right.isEmpty()) {
            // RunCompareForSide shows its own errors and returns nothing, so the list is drawn
            // from whatever the collection holds, after a failed load too. It has to come second,
            // because ShowSideList does nothing while the window is busy.
            RunCompareForSide(MainWindow::sLeft);
            ShowSideList(MainWindow::sLeft);
        } else if (left.isEmpty()) {
            RunCompareForSide(MainWindow::sRight);
            ShowSideList(MainWindow::sRight);
        } else if (FileSystem::fileExists(left) && FileSystem::fileExists(right) && !BothSidesAreZips()) {
            // Two zip files are files as well, but the condition sends them on to be compared by
            // content, like folders. A zip file beside another kind of file, such as a.zip and
            // b.txt, does end up here.
            CompareTwoFiles(left, right);
        } else {
            RunCompareForSide(MainWindow::sBoth);
        }
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
}

void CompareRunner::RunCompareForSide(int side)
{
    if (w.IsBusy())
        return;
    w.StopGoFlash();
    try {
        // Declared inside the try block so that the normal pointer is back before the message box
        // opens.
        const WaitCursor cursor;
        RunCompare(side);
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
}

void CompareRunner::RunCompare(int side)
{
    // Cleared first, or a stop left over from an earlier run would end this one at once.
    w.SetCanceled(false);
    w.SetBusyFlag(true);
    // Window events of this moment see the busy flag and stay out.
    w.LetEventsRun(true);
    w.SetStatus(QStringLiteral("Process Search..."));
    w.BeginLongOperation(false);
    RegInfo &settings = *w.Settings();
    UIGlobals::AddToMru(w.InputFrame()->filterBox(), settings.HistCount());
    try {
        bool ok = true;
        // A side that is not stale keeps the collection it already has. If both sides are asked
        // for and only the right is stale, only the right is loaded. Once the left fails, the
        // right is not tried.
        for (int s : {MainWindow::sLeft, MainWindow::sRight}) {
            if (!ok || (side != s && side != MainWindow::sBoth) || !w.NeedsReload(s))
                continue;
            QString errText;
            ok = LoadSide(s, errText);
            // Only a path that loaded well enters the history.
            if (ok)
                UIGlobals::AddToMru(w.PathBox(s), settings.HistCount());
            ReportLoadResult(ok, errText);
            // A failed or stopped load leaves the side marked, so the next run loads it again.
            w.SetNeedsReload(s, !ok);
        }
        if (ok && side == MainWindow::sBoth) {
            const DV::Ptr<DV::IFileInfos> left = w.SideCollection(MainWindow::sLeft);
            const DV::Ptr<DV::IFileInfos> right = w.SideCollection(MainWindow::sRight);
            w.SetProgress(left->Count() + right->Count(), 0);
            w.SetBusy(true, true);
            ClearGrid();
            const DV::Ptr<DV::IFileInfoCompares> comparison =
                DV::Platform::createObject<DV::IFileInfoCompares>(QString::fromLatin1(DV::ProgId_FInfoCompares));
            comparison->SetRootLeft(left->Root());
            comparison->SetRootRight(right->Root());
            comparison->SetObjRef(w.CallBack());
            try {
                // The comparison holds the callback only during this call, and it is released on
                // both ways out.
                comparison->Compare(left.get(), right.get());
            } catch (...) {
                comparison->ReleaseObjRef();
                throw;
            }
            comparison->ReleaseObjRef();
            w.SetStatus(QStringLiteral("Loading grid, please wait..."));
            if (FillGridFromCompares(comparison.get())) {
                // MaxRows counts the header rows too, so they are subtracted. Processed is the
                // number of pairs, Displayed what the filters left of them in the grid.
                const QString counts = QStringLiteral(" Processed(%1) Displayed(%2)")
                                           .arg(comparison->Count())
                                           .arg(w.Grid()->MaxRows() - ResultGrid::HeaderRows);
                // A stopped comparison is not complete, whatever it managed to pair.
                w.SetStatus(w.IsCanceled() ? QStringLiteral("Canceled By User") : QStringLiteral("Compare Complete "));
                w.SetStatus(counts, true);
                ShowSideHeaders();
            }
            if (w.Grid()->MaxRows() > ResultGrid::HeaderRows)
                w.GridWidget()->setFocus();
        }
    } catch (...) {
        // An exception of any type must end the long operation before it travels on to
        // RunCompareForSide, which shows the message.
        w.EndLongOperation();
        throw;
    }
    w.EndLongOperation();
}

// Returns false for an error, with its text in errText, and also for a stop by the user, with
// errText left as it came. ReportLoadResult tells the two apart by that, so the caller must pass
// in an empty string.
bool CompareRunner::LoadSide(int side, QString &errText)
{
    try {
        PathBar *bar = w.InputFrame();
        const DV::Ptr<DV::IFileInfos> collection = w.SideCollection(side);
        collection->SetFilter(bar->filterBox()->currentText());
        collection->SetIncludeSub(bar->incSubBox()->currentIndex() != 0);
        // A combo box without a selection has index -1, which is raised to 0 here.
        collection->SetSubLevel(int16_t(std::max(bar->levelsBox()->currentIndex(), 0)));
        collection->SetFileAttribs(bar->attribBox()->currentText());
        if (SideIsZip(side)) {
            // The unpacking leaves its error in the status line, and the throw picks it up from
            // there so that it reaches errText. The empty path stands for the text of the side's
            // path box, here and in GetZipExtractDir below, so both calls arrive at the same
            // folder.
            if (!ExtractZipForCompare(side, QString()))
                throw DV::Error(DV::ErrBase, QStringLiteral("PrepZipsFile"), w.StatusText());
            collection->SetRoot(FindZipContentRoot(GetZipExtractDir(side, QString())));
        } else {
            collection->SetRoot(w.PathText(side));
        }
        collection->GetInfo(QString());
        return !w.IsCanceled();
    } catch (const DV::Error &e) {
        errText = e.description();
        return false;
    }
}

bool CompareRunner::ExtractZipForCompare(int side, const QString &zipPath)
{
    // Set anew before each step, so that the handler names the step that failed.
    QString prefix;
    try {
        const QString archive = zipPath.isEmpty() ? w.PathText(side) : zipPath;
        const QString dir = GetZipExtractDir(side, archive);
        prefix = QStringLiteral("Unable to delete temporary folder. Close applications that may be locking the folder.");
        // Files left from an earlier extraction would otherwise be compared as if they were in
        // this archive.
        if (FileSystem::folderExists(dir))
            FileSystem::deleteFolder(dir);
        prefix = QStringLiteral("Error while unzipping files - ");
        w.SetStatus(QStringLiteral("Extracting files for zip compare to ") + dir + QStringLiteral(", please wait..."));
        w.SideCollection(side)->Unzip(archive, dir);
        return true;
    } catch (const DV::Error &e) {
        w.SetStatus(prefix + e.description());
        return false;
    }
}

QString CompareRunner::GetZipExtractDir(int side, const QString &zipPath) const
{
    // A side other than left or right gets the common parent folder. The L and R folders keep two
    // archives of the same name apart, such as old/a.zip and new/a.zip.
    const QString base = DV::Platform::TempFolders::bulkScratchFolder() + QStringLiteral("/dvzp");
    if (side != MainWindow::sLeft && side != MainWindow::sRight)
        return base;
    const QString archive = zipPath.isEmpty() ? w.PathText(side) : zipPath;
    return base + (side == MainWindow::sLeft ? QStringLiteral("/L/") : QStringLiteral("/R/"))
        + FileSystem::fileName(archive);
}

QString CompareRunner::FindZipContentRoot(const QString &folder)
{
    // Walks down as long as a folder holds nothing but one other folder, so that a wrapping folder
    // in one archive does not spoil the pairing. If the archive holds only "proj", and "proj"
    // holds files, the result is folder/proj. An empty folder is returned as it is, a missing one
    // as an empty string.
    QString current = folder;
    for (;;) {
        if (!FileSystem::folderExists(current))
            return {};
        const DV::Platform::FolderListing listing = FileSystem::readFolder(current, false);
        if (!listing.files.empty() || listing.folders.size() != 1)
            return current;
        current += u'/' + listing.folders.front();
    }
}

bool CompareRunner::PathIsZip(const QString &path)
{
    // The ending counts in any letter case, but the file must exist: a mistyped archive name is
    // treated as a folder path by LoadSide.
    return path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) && FileSystem::fileExists(path);
}

bool CompareRunner::PathIsSnapshot(const QString &path)
{
    return path.endsWith(QLatin1String(".snp"), Qt::CaseInsensitive) && FileSystem::fileExists(path);
}

bool CompareRunner::SideIsZip(int side) const
{
    return PathIsZip(w.PathText(side));
}

bool CompareRunner::BothSidesAreZips() const
{
    return SideIsZip(MainWindow::sLeft) && SideIsZip(MainWindow::sRight);
}

// Returns true even when a stop cut the listing short, so RunCompare still writes the canceled
// status and the counts.
bool CompareRunner::FillGridFromCompares(DV::IFileInfoCompares *comparison)
{
    // The value starts at the number of pairs because LoadCompareRows counts it down: for three
    // pairs it shows 2, 1 and 0.
    w.SetProgress(comparison->Count(), comparison->Count());
    LoadCompareRows(comparison);
    return true;
}

void CompareRunner::LoadCompareRows(DV::IFileInfoCompares *comparison)
{
    ResultGrid &grid = *w.Grid();
    const RegInfo &settings = *w.Settings();
    const bool diffOnly = settings.ShowDiffOnly();
    int64_t remaining = w.ProgressValue();
    if (w.IsCanceled())
        return; // a stopped comparison has nothing to report, not even "No Differences Reported"
    // Being at the beginning and at the end at once means that the collection is empty.
    if (!(comparison->IsBOF() && comparison->IsEOF())) {
        // An upper bound, since the filters below may drop pairs.
        grid.ReserveRows(size_t(comparison->Count()));
        for (comparison->MoveFirst(); !comparison->IsEOF(); comparison->MoveNext()) {
            // The rows added so far stay visible, but the grid mode and the two flags keep the
            // values that ClearGrid gave them.
            if (w.IsCanceled()) {
                grid.Flush();
                return;
            }
            w.SetProgressValue(--remaining);
            // Gives a click on the stop command the chance to set the flag that the next pass
            // tests.
            w.LetEventsRun();
            const DV::Ptr<DV::IFileInfoCompare> pair = comparison->ItemViaIdx();
            const int32_t diff = pair->Different();
            // The filter for missing files applies to each pair; the test for a reported
            // difference counts only when the setting shows differences alone.
            if (ResultGrid::PassesMissingFilter(settings, diff)
                && (!diffOnly || ResultGrid::IsReportedDifference(settings, diff)))
                grid.AddCompareRow(pair, diff, settings);
        }
    }
    grid.Flush();
    // Reached with no pairs at all as well as when the filters dropped each of them.
    if (grid.MaxRows() == ResultGrid::HeaderRows) {
        w.AddGridMessageLine(QStringLiteral("No Differences Reported"));
    } else {
        w.SetGridMode(MainWindow::GridCompared);
        w.SetRowsListed(true);
        w.SetCompareShown(true);
    }
}

void CompareRunner::ShowSideList(int side)
{
    if (w.IsBusy())
        return;
    try {
        ClearGrid();
        // SetStatus hands back the text it replaces. Putting it back afterwards keeps the outcome
        // of the load, such as an error, in view.
        const QString previous = w.SetStatus(QStringLiteral("Loading grid, please wait..."));
        const DV::Ptr<DV::IFileInfos> collection = w.SideCollection(side);
        if (!(collection->IsBOF() && collection->IsEOF()))
            for (collection->MoveFirst(); !collection->IsEOF(); collection->MoveNext())
                w.Grid()->AddSideRow(collection->ItemViaIdx().get(), side);
        w.Grid()->Flush();
        w.SetStatus(previous);
        ShowSideHeaders();
        // Relies on the numbering in MainWindow: the grid mode for the list of one side must be
        // the number of that side plus one.
        w.SetGridMode(side + 1);
        w.SetRowsListed(true);
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, e.description(), &w);
    }
}

void CompareRunner::ReportLoadResult(bool ok, const QString &errText)
{
    // The status line gets the message on one line, so "a\r\nb" becomes "a -- b". The pair "\r\n"
    // is replaced before the single "\n", or a stray "\r" would remain.
    if (ok)
        w.SetStatus(QStringLiteral("Process Complete"));
    else if (!errText.isEmpty())
        w.SetStatus(QString(errText).replace(QLatin1String("\r\n"), QLatin1String(" -- ")).replace(u'\n', QLatin1String(" -- ")));
    else
        w.SetStatus(QStringLiteral("Canceled By User"));
}

QString CompareRunner::SideName(int side)
{
    switch (side) {
    case MainWindow::sLeft:
        return QStringLiteral("Left Side");
    case MainWindow::sRight:
        return QStringLiteral("Right Side");
    case MainWindow::sBoth:
        return QStringLiteral("Both Sides");
    default:
        return {};
    }
}

void CompareRunner::ClearGrid()
{
    w.Grid()->ClearRows();
    w.SetGridMode(MainWindow::GridEmpty);
    w.Grid()->ResetGridHeader();
    w.SetRowsListed(false);
    w.SetCompareShown(false);
    w.SetSideSource(MainWindow::sLeft, QString());
    w.SetSideSource(MainWindow::sRight, QString());
    // Comes last so that the menu is worked out from the cleared state.
    w.Commands()->UpdateMenuState();
}

bool CompareRunner::SideNeedsReload(int side) const
{
    // For both sides together, or an unknown number, the answer is false and w is not asked.
    return (side == MainWindow::sLeft || side == MainWindow::sRight) && w.NeedsReload(side);
}

QString CompareRunner::DescribeSideSource(int side)
{
    const QString path = w.PathText(side);
    // Both stay empty for an empty path, which clears the source text and the tool tip. The
    // snapshot that has its zip file is tested before the plain one, since the plain test would
    // match it too. The returned key is what ShowSideHeaders passes to the grid.
    QString description, key;
    if (path.isEmpty()) {
    } else if (PathIsSnapshot(path) && FileSystem::fileExists(w.SideCollection(side)->ZipPath())) {
        description = QStringLiteral("Viewing Snapshot w/Zip File");
        key = QStringLiteral("zipSnap");
    } else if (PathIsSnapshot(path)) {
        description = QStringLiteral("Viewing Snapshot");
        key = QStringLiteral("snap");
    } else if (SideIsZip(side)) {
        description = QStringLiteral("Viewing Zip File");
        key = QStringLiteral("zip");
    } else {
        description = QStringLiteral("Viewing Explorer Folder");
        key = QStringLiteral("explor");
    }
    w.SetSideSource(side, description);
    w.Grid()->SetSideToolTip(side, description);
    return key;
}

void CompareRunner::ShowSideHeaders()
{
    const QString left = DescribeSideSource(MainWindow::sLeft);
    const QString right = DescribeSideSource(MainWindow::sRight);
    w.Grid()->ShowSideHeaders(left, right);
}

void CompareRunner::CompareTwoFiles(const QString &left, const QString &right)
{
    const int most = w.Settings()->HistCount();
    // AddToMru is given only the box, so the path has to be in it beforehand.
    w.SetPathText(MainWindow::sLeft, left);
    UIGlobals::AddToMru(w.PathBox(MainWindow::sLeft), most);
    w.SetPathText(MainWindow::sRight, right);
    UIGlobals::AddToMru(w.PathBox(MainWindow::sRight), most);
    LaunchFileCompare(ViewGlobals::CompareCmdLine(left, right));
}

bool CompareRunner::LaunchFileCompare(const QStringList &arguments)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/dvdiff");
    // A launcher set in m_launch takes the place of the real start. True means only that the
    // program was started; its end and its result are not waited for.
    const bool started =
        m_launch ? m_launch(program, arguments) : DV::Platform::Process::startDetached(program, arguments);
    if (started)
        return true;
    MessageBoxes::exclamation(MainWindow::AppTitle,
                              QStringLiteral("Unable to launch File Compare utility.\r\n"
                                             "Ensure that the application is fully installed."),
                              &w);
    return false;
}
