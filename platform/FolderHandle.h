#pragma once

#include "FileSystem.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace DV::Platform {

// An open folder whose files are reached by name from its descriptor, so that nothing done
// in it goes through a folder that was swapped for a symbolic link after it was opened.
class FolderHandle {
public:
    using Ptr = std::shared_ptr<const FolderHandle>;
    // What stands where a subfolder was asked for.
    enum class Entry { Folder, Missing, Link, Other };

    // The folder at path, following a link there: it is the caller's own choice of folder.
    static Ptr open(const QString &path);

    FolderHandle(int descriptor, QString path);
    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    int descriptor() const { return m_descriptor; }
    const QString &path() const { return m_path; }
    QString pathOf(QStringView name) const;

    // The folder at relative ("a/b") below this one, reached through no symbolic link;
    // empty, with found telling what is there instead, when there is no such folder.
    Ptr openBelow(QStringView relative, Entry &found) const;
    // The first part of relative, from here down, that is a symbolic link; empty when none.
    QString linkBelow(QStringView relative) const;
    // Throws the file-system error when the subfolder cannot be made (one of that name included).
    void makeFolder(const QString &name) const;
    // Removes the subfolder when it is empty; false when it is not removed.
    bool removeEmptyFolder(const QString &name) const;

    // The status of the regular file of that name, following a link; nothing for anything else.
    std::optional<FileStatus> fileStatus(const QString &name) const;
    bool isSymbolicLink(const QString &name) const;
    // Gives the owner write permission on a read-only file; a link is left alone.
    void clearReadOnly(const QString &name) const;
    // The regular files and real subfolders, as FileSystem::readFolder answers them.
    FolderListing read(const std::function<bool(QStringView)> &wantVersion = {}) const;

private:
    Ptr openByParts(QStringView relative, Entry &found) const;
    Ptr failedOpen(QStringView relative, Entry &found) const;

    int m_descriptor;
    QString m_path;
};

} // namespace DV::Platform
