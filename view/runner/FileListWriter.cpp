/*
 * Turns the records of a side into a text file, moving the collection's own cursor from first to
 * last and gathering a warning for each line the file cannot hold.
 */
#include "FileListWriter.h"

#include "IFileInfos.h"
#include "LineFile.h"
#include "NativeName.h"

QStringList FileListWriter::WriteFileList(DV::IFileInfos &side, bool fullPaths, const QString &listFile)
{
    using DV::Platform::NativeName;
    QStringList warnings;
    LineFile file(listFile);
    if (side.Count() > 0) {
        for (side.MoveFirst(); !side.IsEOF(); side.MoveNext()) {
            const QString line = ListLine(*side.ItemViaIdx(), fullPaths);
            if (NativeName::fitsLine(line))
                file.writeLine(line);
            else
                warnings << NativeName::leftOutWarning(u"the file list", line);
        }
    }
    file.commit();
    return warnings;
}

QString FileListWriter::ListLine(const DV::IFileInfo &record, bool fullPaths)
{
    if (fullPaths)
        return record.FullPath();
    QString name = record.RelativeName();
    if (name.startsWith(QLatin1String("../")))
        name.remove(0, 3);
    // Just one leading "../" has been cut: "../../x.txt" gives "../x.txt".
    return name.trimmed();
}
