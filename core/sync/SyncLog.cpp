/*
 * Keeps log entries in order, either as finished text or as a record whose "Current" line is built
 * when lines() or warnings() asks for it. Both build it the same way, so warnings() stays the
 * matching part of lines().
 */
#include "SyncLog.h"

#include "NativeName.h"

void SyncLog::add(const QString &line)
{
    m_entries.push_back({line, {}, true});
}

void SyncLog::addCurrent(const DV::Ptr<DV::IFileInfo> &record, bool fits)
{
    m_entries.push_back({QString(), record, fits});
}

QStringList SyncLog::lines() const
{
    QStringList lines;
    lines.reserve(qsizetype(m_entries.size()));
    // A line stored as text passes unchanged; a line built here from its record still goes through
    // fitted.
    for (const Entry &entry : m_entries)
        lines.append(entry.current ? fitted(currentLine(*entry.current)) : entry.line);
    return lines;
}

QStringList SyncLog::warnings() const
{
    QStringList warnings;
    for (const Entry &entry : m_entries) {
        // A "Current" line is a warning only when its name cannot stand in a line.
        if (entry.current ? !entry.fits : DV::Platform::NativeName::isWarning(entry.line))
            warnings.append(entry.current ? fitted(currentLine(*entry.current)) : entry.line);
    }
    return warnings;
}

QString SyncLog::fitted(const QString &text)
{
    return DV::Platform::NativeName::fitsLine(text) ? text : DV::Platform::NativeName::leftOutWarning(u"the log", text);
}

QString SyncLog::currentLine(DV::IFileInfo &record)
{
    return QStringLiteral("Current   : ") + record.RelativeName() + QStringLiteral(" is up to date.");
}
