#include "FileListWriter.h"

#include "IFileInfos.h"
#include "LineFile.h"

void FileListWriter::WriteFileList(DV::IFileInfos &side, bool fullPaths, const QString &listFile)
{
    LineFile file(listFile);
    if (side.Count() > 0) {
        for (side.MoveFirst(); !side.IsEOF(); side.MoveNext())
            file.writeLine(ListLine(*side.ItemViaIdx(), fullPaths));
    }
    file.commit();
}

QString FileListWriter::ListLine(const DV::IFileInfo &record, bool fullPaths)
{
    if (fullPaths)
        return record.FullPath();
    QString name = record.RelativeName();
    if (name.startsWith(QLatin1String("../")))
        name.remove(0, 3);
    return name.trimmed();
}
