#pragma once

#include <QStringView>

// Tests for names that come from outside (archive entries, snapshot records): a name passes
// only when joining it below a folder cannot lead out of that folder.
namespace ContainedPath {

// A relative path ("a/b/c.txt"): not empty, no leading "/", no ".." part, no NUL.
bool isContained(QStringView relative);

// One name of a file or folder: not empty, not "." or "..", no "/" and no NUL.
bool isPlainName(QStringView name);

} // namespace ContainedPath
