#pragma once

#include <QString>
#include <QStringList>

namespace DV {
class IFileInfo;
class IFileInfos;
}

// The file list of a side: one line per record in collection order, the full path or the
// relative name ("../Sub/a.txt" listed as "Sub/a.txt").
class FileListWriter {
public:
    // Rewrites the list file; a side without records gives an empty list, so no earlier list
    // survives. A line that is not UTF-8 or holds a TAB or line break is left out; answers a
    // warning line for each. Errors are raised unchanged.
    static QStringList WriteFileList(DV::IFileInfos &side, bool fullPaths, const QString &listFile);

    static QString ListLine(const DV::IFileInfo &record, bool fullPaths);
};
