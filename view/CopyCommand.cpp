/*
 * Copies the marked grid rows from one side of a comparison to the other. A menu action calls
 * CopyMarkedFiles, which opens the progress dialog; the dialog calls back into ProcessFileCopy,
 * and that walks the grid, asks before replacing and hands each file to CopyFile. The source side
 * and the count of copied files are kept in members, so the helpers and the closing status text
 * see the same values. After each copy the target collection is updated first and the grid row
 * second, since the new row is built from both collections.
 */
#include "CopyCommand.h"

#include "ComponentLoader.h"
#include "DVComponents.h"
#include "DVError.h"
#include "FileSystem.h"
#include "IFileInfos.h"
#include "MainWindow.h"
#include "MarkingCommands.h"
#include "MenuCommands.h"
#include "MessageBoxes.h"
#include "RegInfo.h"
#include "ResultGrid.h"
#include "ViewGlobals.h"
#include "dialogs/CopyProgressDialog.h"
#include "dialogs/ReplaceConfirmDialog.h"

#include <QAction>

namespace {

// Grid rows are counted from 1 with the header rows first. RewriteCompareRow takes a data index
// from 0, so this value is subtracted there.
constexpr int kFirstDataRow = ResultGrid::HeaderRows + 1;
constexpr int32_t kReplace = ReplaceConfirmDialog::caYes;
constexpr int32_t kSkip = ReplaceConfirmDialog::caNo;

} // namespace

CopyCommand::CopyCommand(MainWindow &window) : QObject(&window), w(window)
{
    const std::pair<const char *, int> items[] = {{"mnuCtxCpyLft", MainWindow::sLeft},
                                                  {"mnuActCpyLft", MainWindow::sLeft},
                                                  {"mnuCtxCpyRgt", MainWindow::sRight},
                                                  {"mnuActCpyRgt", MainWindow::sRight}};
    // A menu name that has no action in the window is passed over.
    for (const auto &[name, side] : items)
        if (QAction *action = w.MenuItem(QString::fromLatin1(name)))
            connect(action, &QAction::triggered, this, [this, side = side] { CopyMarkedFiles(side); });
}

void CopyCommand::CopyMarkedFiles(int side)
{
    if (w.IsBusy())
        return;
    try {
        // The side copied from; the target is the opposite one. Any value other than sRight counts
        // as left.
        m_lCopySide = side == MainWindow::sRight ? MainWindow::sRight : MainWindow::sLeft;
        const int32_t count = w.Marking()->CountMarkedRows();
        if (count <= 0) {
            MessageBoxes::information(MainWindow::AppTitle, QStringLiteral("No marked files for this operation."), &w);
            return;
        }
        // Cleared here as well as in ProcessFileCopy, because the status text below reads it even
        // when Setup fails and the dialog never runs.
        m_lCopied = 0;
        CopyProgressDialog dialog(&w, [this](CopyProgressDialog &d) { ProcessFileCopy(d); });
        if (dialog.Setup(count))
            dialog.exec();
        w.SetStatus(m_lCopied > 0 ? QString::number(m_lCopied) + QStringLiteral(" File(s) copied")
                                  : QStringLiteral("No Files were copied"));
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle, QStringLiteral("Error copying marked files\n") + e.description(), &w);
    }
}

// Runs from the progress dialog's callback. Cancel is checked before each marked row. An error
// ends the whole run, but files already copied stay copied and counted.
void CopyCommand::ProcessFileCopy(CopyProgressDialog &dialog)
{
    MarkingCommands *marks = w.Marking();
    const int32_t markedCount = marks->CountMarkedRows();
    // While prompt is true, each existing destination asks anew. A "to all" answer turns it off,
    // and decision then holds for the rest. After No to all, later existing files are skipped
    // without a question, while files missing on the target are still copied.
    bool prompt = true;
    int32_t decision = kSkip;
    m_lCopied = 0;
    const int target = MainWindow::OppositeSide(m_lCopySide);
    try {
        for (int row = kFirstDataRow; row <= w.Grid()->MaxRows(); ++row) {
            if (!marks->IsRowMarked(row))
                continue;
            if (dialog.Canceled())
                break;
            const QString key = w.Commands()->GetRowKey(row);
            if (key.isEmpty())
                continue;
            const QString source = SourceFile(key);
            if (source.isEmpty()) {
                dialog.SetSrcPath(key);
                dialog.SetDstPath(QStringLiteral("Source Not Found"));
                continue;
            }
            dialog.SetSrcPath(source);
            const DV::Ptr<DV::IFileInfo> record = w.SideCollection(m_lCopySide)->Item(key);
            // The record's relative path is applied to the target root, so the file lands in the
            // matching subfolder of the other side.
            const QString folder = ViewGlobals::TargetFolderFor(record->RelativePath(), w.SideCollection(target)->Root());
            const QString destination = ViewGlobals::JoinPath(folder, record->FileName());
            dialog.SetDstPath(destination);
            bool copy = true;
            if (DV::Platform::FileSystem::fileExists(destination)) {
                if (prompt) {
                    // The "to all" choices are offered from two marked rows upward; with one row
                    // they would have nothing more to act on.
                    const int32_t answer = AskReplace(dialog, source, destination, markedCount >= 2);
                    // Cancel leaves the loop before this file is touched, so it ends the run and
                    // does not just skip one file.
                    if (answer & ReplaceConfirmDialog::caCancel)
                        break;
                    if (answer & ReplaceConfirmDialog::caToAll)
                        prompt = false;
                    decision = (answer & ReplaceConfirmDialog::caYes) ? kReplace : kSkip;
                }
                copy = decision == kReplace;
                if (!copy)
                    dialog.SetDstPath(QStringLiteral("Skipping"));
            }
            if (copy)
                CopyFile(dialog, row, key, source, folder, destination);
            dialog.UpdateProg();
        }
    } catch (const DV::Error &e) {
        MessageBoxes::exclamation(MainWindow::AppTitle, QStringLiteral("Failed to fully process copy\n") + e.description(),
                                  &w);
    }
}

// An empty result lets ProcessFileCopy note the row as not found and go on, where an exception
// would end the run.
QString CopyCommand::SourceFile(const QString &key) const
{
    // A row whose source side has no file for the key has nothing to copy: the path is an error.
    try {
        return w.Commands()->GetItemFullPath(key, m_lCopySide);
    } catch (const DV::Error &) {
        return {};
    }
}

int32_t CopyCommand::AskReplace(CopyProgressDialog &dialog, const QString &source, const QString &destination,
                                bool showAll)
{
    ReplaceConfirmDialog question(&w);
    // This exception is caught in ProcessFileCopy and stops the run, so nothing is replaced
    // without an answer.
    if (!question.Setup(source, destination, showAll))
        throw DV::Error(DV::ErrBase, QStringLiteral("ProcessFileCopy"), QStringLiteral("Unable to display overwrite prompt"));
    // The animation rests while the question is open.
    dialog.PauseAVI();
    question.exec();
    dialog.StartAVI(false);
    return question.Action();
}

// The target folder is created first, as the copy needs it. The callback passes progress to the
// dialog and the dialog's answer back to the copy routine.
void CopyCommand::CopyFile(CopyProgressDialog &dialog, int row, const QString &key, const QString &source,
                           const QString &folder, const QString &destination)
{
    ViewGlobals::CreatePath(folder);
    if (!ViewGlobals::CopyOverReadOnly(source, destination, w.Settings()->Writeable(),
                                       [&dialog](int64_t copied, int64_t size) {
                                           return dialog.ShowFileProgress(copied, size);
                                       }))
        return;
    // Reached after a successful copy; otherwise count, target collection and grid row keep their
    // old state.
    ++m_lCopied;
    // Must precede CreateCompareForKey, which looks the key up on both sides and gives null while
    // the target lacks it.
    w.SideCollection(MainWindow::OppositeSide(m_lCopySide))->AddFile(destination);
    if (const DV::Ptr<DV::IFileInfoCompare> pair = CreateCompareForKey(key))
        w.Grid()->RewriteCompareRow(row - kFirstDataRow, pair, *w.Settings());
}

// Builds a fresh pair for one key from the two side collections. Null means a side has no record
// or a lookup failed; CopyFile then leaves the row as it is, and the copy still counts.
DV::Ptr<DV::IFileInfoCompare> CopyCommand::CreateCompareForKey(const QString &key) const
{
    try {
        const DV::Ptr<DV::IFileInfo> left = w.SideCollection(MainWindow::sLeft)->Item(key);
        const DV::Ptr<DV::IFileInfo> right = w.SideCollection(MainWindow::sRight)->Item(key);
        if (!left || !right)
            return nullptr;
        const DV::Ptr<DV::IFileInfoCompare> pair =
            DV::Platform::createObject<DV::IFileInfoCompare>(QString::fromLatin1(DV::ProgId_FInfoCompare));
        // The key and name fields come from the left record, which stands for both since the two
        // were found under the same key.
        pair->SetKey(left->Key());
        pair->SetKeyPath(left->KeyPath());
        pair->SetKeyName(left->KeyName());
        pair->SetRelativeName(left->RelativeName());
        pair->SetFInfoLeft(left.get());
        pair->SetFInfoRight(right.get());
        // Set last, when both records are attached, because it asks for the difference to be
        // worked out again.
        pair->SetDifferent(DV::DiffRecompute);
        return pair;
    } catch (const DV::Error &) {
        return nullptr;
    }
}
