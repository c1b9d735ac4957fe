/*
 * Tallies files, bytes and distinct folders as entries are added, and words the totals as two
 * display texts. Both ways of adding end in AddFileInFolder, which files the root under a
 * one-space key so that FolderCount can leave it out.
 */
#include "Stats.h"

#include "ViewGlobals.h"

#include <QLocale>

namespace {

const QString kRootFolder = QStringLiteral(" ");

QString grouped(int64_t n)
{
    // The fixed locale keeps the grouping independent of the system: 1234567 becomes "1,234,567".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(n));
}

} // namespace

QString Stats::MsgSize() const
{
    return m_byteTotal > 0 ? QStringLiteral("Total Size = ") + ViewGlobals::FormatSizeKB(m_byteTotal) : QString();
}

QString Stats::MsgCounts() const
{
    QString text = QStringLiteral("   ");
    if (m_fileCount == 0)
        return text;
    if (m_fileCount == 1)
        return text + QStringLiteral("1 File in 1 Folder");
    text += grouped(m_fileCount) + QStringLiteral(" Files");
    const int64_t folders = FolderCount();
    if (folders == 1)
        return text + QStringLiteral(" in 1 Folder");
    // For example, 1234 files in the root and three other folders give "1,234 Files & 3
    // Subfolders" after the indent.
    return text + QStringLiteral(" & ") + grouped(folders) + QStringLiteral(" Subfolders");
}

int64_t Stats::FolderCount() const
{
    return int64_t(m_folders.size()) - (m_folders.contains(kRootFolder) ? 1 : 0);
}

void Stats::AddFile(const QString &relativeName, int64_t size)
{
    AddFileInFolder(FolderOf(relativeName), size);
}

void Stats::AddFileInFolder(const QString &relativePath, int64_t size)
{
    ++m_fileCount;
    m_byteTotal += size;
    const QString &folder = relativePath.isEmpty() ? kRootFolder : relativePath;
    // Skips the set only while the folder stays the same; one that comes back later is inserted
    // again without effect.
    if (m_fileCount > 1 && folder == m_lastFolder)
        return;
    m_lastFolder = folder;
    m_folders.insert(folder);
}

void Stats::Clear()
{
    m_folders.clear();
    m_lastFolder.clear();
    m_fileCount = 0;
    m_byteTotal = 0;
}

QString Stats::FolderOf(const QString &relativeName)
{
    const qsizetype slash = relativeName.lastIndexOf(u'/');
    return slash < 0 ? QString() : relativeName.left(slash);
}
