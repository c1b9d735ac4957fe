#pragma once

#include <QString>

class QWidget;

// The folder browser of the compare window and the editor. It opens on the process's
// current folder, and a chosen folder becomes the current folder for the next browse.
namespace FolderBrowser {

// The chosen folder, or empty when the browser was cancelled.
QString BrowseForFolder(const QString &title, QWidget *owner);
// Makes the path the process's current folder; a path that is no folder changes nothing.
void SetCurDir(const QString &path);

} // namespace FolderBrowser
