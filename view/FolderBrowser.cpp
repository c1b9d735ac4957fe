/*
 * Wraps Qt's folder dialog so that a chosen folder becomes the process's current folder, while a
 * cancel leaves that folder alone.
 */
#include "FolderBrowser.h"

#include <QDir>
#include <QFileDialog>

namespace FolderBrowser {

QString BrowseForFolder(const QString &title, QWidget *owner)
{
    const QString folder = QFileDialog::getExistingDirectory(owner, title, QDir::currentPath());
    if (!folder.isEmpty())
        SetCurDir(folder);
    return folder;
}

void SetCurDir(const QString &path)
{
    if (!path.isEmpty())
        QDir::setCurrent(path);
}

} // namespace FolderBrowser
