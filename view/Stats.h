#pragma once

#include <QSet>
#include <QString>

#include <cstdint>

// The counts of the files one side lists in the result grid: files, bytes and the
// distinct folders they lie in.
class Stats {
public:
    QString MsgSize() const;
    QString MsgCounts() const;
    int64_t FolderCount() const;
    int64_t FileCount() const { return m_fileCount; }
    int64_t ByteTotal() const { return m_byteTotal; }
    // relativeName: "../a/b.txt", or a bare name for a file in the root.
    void AddFile(const QString &relativeName, int64_t size);
    // The same for a file whose folder ("../a", empty for the root) is known.
    void AddFileInFolder(const QString &relativePath, int64_t size);
    void Clear();

private:
    static QString FolderOf(const QString &relativeName);

    QSet<QString> m_folders;
    QString m_lastFolder; // files come folder by folder: most need no look-up
    int64_t m_fileCount = 0;
    int64_t m_byteTotal = 0;
};
