/*
 * Repeats a file dialog until the user picks a file in an existing folder or cancels. accept takes
 * wildcard names out of the normal path and turns them into a filter, so chooseFile gets no
 * pattern as a result.
 */
#include "FolderCheckedFileDialog.h"

#include "FileSystem.h"
#include "MessageBoxes.h"

using DV::Platform::FileSystem;

QString FolderCheckedFileDialog::chooseFile()
{
    for (;;) {
        if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
            return {};
        const QString chosen = selectedFiles().constFirst();
        const QString folder = FileSystem::parentFolder(chosen);
        if (FileSystem::folderExists(folder))
            return chosen;
        MessageBoxes::exclamation(windowTitle(),
                                  QStringLiteral("The folder does not exist:\n") + folder
                                      + QStringLiteral("\n\nPlease choose an existing folder."),
                                  this);
        // The typed name is put back, so after the message the user has to change just the folder.
        selectFile(FileSystem::fileName(chosen));
    }
}

void FolderCheckedFileDialog::accept()
{
    const QStringList chosen = selectedFiles();
    const QString name = chosen.isEmpty() ? QString() : FileSystem::fileName(chosen.constFirst());
    if (name.contains(u'*') || name.contains(u'?')) {
        ListMatching(name);
        // Returning without the base call keeps the dialog open with the new filter.
        return;
    }
    QFileDialog::accept();
}

void FolderCheckedFileDialog::ListMatching(const QString &pattern)
{
    // "*.log" finds "Log File (*.log)" this way; a pattern that no filter holds alone in
    // parentheses is added as its own filter.
    const QString inParentheses = u'(' + pattern + u')';
    for (const QString &filter : nameFilters()) {
        if (filter.contains(inParentheses) || filter == pattern) {
            selectNameFilter(filter);
            return;
        }
    }
    setNameFilters(nameFilters() << pattern);
    selectNameFilter(pattern);
}
