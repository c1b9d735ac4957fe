#include "LineFile.h"

#include "DVError.h"

namespace {

constexpr qsizetype FlushSize = 1 << 16;

} // namespace

LineFile::LineFile(const QString &path) : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot write the file %1"));
}

void LineFile::writeLine(const QString &line)
{
    m_buffer += line.toUtf8();
    m_buffer += "\r\n";
    if (m_buffer.size() >= FlushSize)
        flush();
}

void LineFile::commit()
{
    flush();
    if (!m_file.commit())
        fail(QStringLiteral("Cannot write the file %1"));
}

void LineFile::writeAll(const QString &path, const QStringList &lines)
{
    LineFile file(path);
    for (const QString &line : lines)
        file.writeLine(line);
    file.commit();
}

void LineFile::flush()
{
    if (m_file.write(m_buffer) != m_buffer.size())
        fail(QStringLiteral("Cannot write the file %1"));
    m_buffer.clear();
}

void LineFile::fail(const QString &what)
{
    const QString reason = m_file.errorString();
    m_file.cancelWriting();
    throw DV::Error(75, QStringLiteral("LineFile"),
                    what.arg(m_file.fileName()) + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
}
