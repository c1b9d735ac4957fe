#pragma once

#include <QSaveFile>
#include <QString>

// A text file written line by line (UTF-8, CR LF) into a temporary file beside its target
// and renamed into place by commit(), so a failed write never leaves a half-written file and
// never destroys the previous one. Failures throw DV::Error naming the path.
class LineFile {
public:
    explicit LineFile(const QString &path);

    void writeLine(const QString &line);
    void commit();

    static void writeAll(const QString &path, const QStringList &lines);

private:
    void flush();
    [[noreturn]] void fail(const QString &what);

    QSaveFile m_file;
    QByteArray m_buffer;
};
