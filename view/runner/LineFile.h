#pragma once

#include "SaveFile.h"

#include <QString>
#include <QStringList>

#include <optional>

// A text file written line by line (UTF-8, CR LF) through the save layer and put in place by
// commit(), so a failed write never leaves a half-written file and never destroys the
// previous one. Failures throw DV::Error naming the path.
class LineFile {
public:
    explicit LineFile(const QString &path);

    void writeLine(const QString &line);
    void commit();

    static void writeAll(const QString &path, const QStringList &lines);

private:
    std::optional<DV::Platform::SaveFile> m_file;
    QString m_path;
};
