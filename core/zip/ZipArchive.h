#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

struct zip;
class ZipOutputFile;

// The zip wrapper of DVCore. Writing: SetCompFactor, SetZipName, InitNewZip, then AddToZip
// once per file and Close. Reading: SetZipName, InitExtract, then ExtractFile any number of
// times or ExtractAll. The archive is opened once per wrapper. Failures throw DV::Error with
// source "ZipSupport" and the number ErrBase + the result code.
class ZipArchive {
public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    void SetCompFactor(int16_t factor);
    int16_t CompFactor() const { return m_compFactor; }
    void SetZipName(const QString &name);
    QString ZipName() const { return m_zipName; }

    void InitNewZip();
    // Adds the file at filePath under its path without the leading "/". The archive itself
    // (the same file by any path) is passed over.
    void AddToZip(const QString &filePath);
    // Writes the archive. A wrapper destroyed without Close leaves the old archive as it was.
    void Close();
    // Close in two steps: a new archive is written complete and on disk under a temporary
    // name beside its own; PutInPlace gives it its name. Destroyed in between, it is removed.
    void CloseAside();
    void PutInPlace();
    // The new archive written aside, before PutInPlace; empty when there is none.
    QString StagedName() const;
    // Gives an archive written aside (by this or an earlier run) its name.
    static void PutStagedInPlace(const QString &staged, const QString &zipName);

    void InitExtract(const QString &targetFolder);
    // Extracts the entry named entryName ("a/b.txt") below the target folder; false when
    // the archive holds no such entry.
    bool ExtractFile(const QString &entryName);
    // Extracts every entry; refuses the whole archive, before writing anything, when an
    // entry would lead outside the target folder. False for an archive without entries.
    bool ExtractAll();

private:
    void openForWriting();
    void openForReading();
    // The index of the entry whose stored name is these bytes; -1 when there is none.
    int64_t entryIndex(const QByteArray &name);
    void checkEntry(int64_t index) const;
    void extractEntry(int64_t index);
    int64_t declaredSize(int64_t index) const;
    void requireSpace(int64_t bytes);
    QString outputFolderFor(const QString &relativeFolder);
    // The file a failed close names: the first added file that can no longer be opened (the
    // archive reads its files when it is closed), else the archive itself.
    QString failedFile() const;
    int64_t entryModTime(int64_t index, int64_t dosTime) const;

    QString m_zipName;
    int16_t m_compFactor = 0;
    bool m_newArchive = false;
    QString m_targetFolder;
    QSet<QString> m_madeFolders;
    zip *m_archive = nullptr;
    QHash<QByteArray, int64_t> m_entries; // stored name bytes to index, once a name is looked up
    bool m_writing = false;
    // Where a new archive is written before it takes its name.
    std::unique_ptr<ZipOutputFile> m_output;
    bool m_staged = false;
    QStringList m_added; // the files added to the archive being written
};
