/*
 * Runs opening, writing and committing of the save-layer file through one wrapper, which turns a
 * DV::Error into a new one that names the path.
 */
#include "LineFile.h"

#include "DVError.h"

namespace {

// Runs a step of the save; a failure becomes "Cannot write the file <path>: <reason>".
template <typename Step>
void guarded(const QString &path, Step step)
{
    try {
        step();
    } catch (const DV::Error &error) {
        // Keeps the first line of the description: "Disk full\r\nDetails" gives "Disk full".
        const QString reason = error.description().section(QStringLiteral("\r\n"), 0, 0);
        throw DV::Error(75, QStringLiteral("LineFile"), QStringLiteral("Cannot write the file %1: %2").arg(path, reason));
    }
}

} // namespace

LineFile::LineFile(const QString &path) : m_path(path)
{
    // Built here and not in the initialiser list, so that a failure to open passes through
    // guarded().
    guarded(m_path, [&] { m_file.emplace(path); });
}

void LineFile::writeLine(const QString &line)
{
    guarded(m_path, [&] {
        m_file->write(line.toUtf8());
        m_file->write("\r\n");
    });
}

void LineFile::commit()
{
    guarded(m_path, [&] { m_file->commit(); });
}

void LineFile::writeAll(const QString &path, const QStringList &lines)
{
    LineFile file(path);
    for (const QString &line : lines)
        file.writeLine(line);
    file.commit();
}
