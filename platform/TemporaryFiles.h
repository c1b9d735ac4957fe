#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace DV::Platform {

// The temporary files the system makes beside the files it writes (copies and saves), named
// ".name.<random><check>.tmp". Their maker holds a lock on them while it lives, and each is
// marked as the system's own before its name appears: by an extended attribute where the
// file system has them, else by the check in its name. So a user's file is never taken for
// one, and one that a killed run left is known for what it is.
class TemporaryFiles {
public:
    // A new temporary beside the file at nativePath (relative to folderFd unless absolute),
    // created, locked and marked; its path in the same form goes into path. -1 with errno
    // set when none can be made.
    static int create(int folderFd, const QByteArray &nativePath, mode_t mode, QByteArray &path);
    // A fresh name for one beside the file at nativePath, in the same form.
    static QByteArray nameBeside(const QByteArray &nativePath);
    // Marks an open file, before it is given a temporary name.
    static void mark(int fd);
    // Takes the mark off a temporary that has become the file it was made for.
    static void unmark(int fd);
    static void unmark(const QByteArray &nativePath);

    // True when a name has the form and check of one; a user's file may still bear it.
    static bool hasTemporaryName(const char *name);
    // True when the folder entry of that name is one, or was one and is gone: the name is
    // looked at first, the file only when its name has the form.
    static bool isTemporary(int folderFd, const char *name);
    // True when the temporary of that name was made for the file of fileName.
    static bool isTemporaryFor(const QString &name, const QString &fileName);
    // Removes the temporary at path unless its maker holds it; true when it was removed.
    static bool removeAbandoned(const QString &path);
    // Removes the temporaries made for the file at path that no maker holds.
    static void removeAbandonedFor(const QString &path);
};

} // namespace DV::Platform
