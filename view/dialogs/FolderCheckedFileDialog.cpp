/*
 * Runs the modal dialog in a loop that ends when the user cancels or the first selected path has
 * an existing parent folder; whether the file itself exists is not checked.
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
        // Puts the refused name back, so that just the folder has to be changed.
        selectFile(FileSystem::fileName(chosen));
    }
}
