#pragma once

#include "DVObject.h"
#include "FileSystem.h"
#include "ISyncInfo.h"
#include "TargetFolderReader.h"

#include <QStringList>

#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class CopyPipeline;
class ZipArchive;

// One synchronisation of a side collection onto a target folder: adds missing folders and
// files, replaces out-of-date files (optionally only older ones), backs up what it replaces
// and logs every decision.
class SyncFInfo : public DV::Object<DV::ISyncInfo> {
public:
    SyncFInfo();
    ~SyncFInfo() override;

    bool Sync(DV::IFileInfos *objInfos) override;
    bool Canceled() const override { return m_canceled; }
    void SetCanceled(bool value) override { m_canceled = value; }
    int32_t SourceSide() const override { return m_sourceSide; }
    void SetSourceSide(int32_t value) override { m_sourceSide = value; }
    bool AddFolders() const override { return m_addFolders; }
    void SetAddFolders(bool value) override { m_addFolders = value; }
    bool AddFiles() const override { return m_addFiles; }
    void SetAddFiles(bool value) override { m_addFiles = value; }
    bool OverrideNewer() const override { return m_overrideNewer; }
    void SetOverrideNewer(bool value) override { m_overrideNewer = value; }
    bool Backup() const override { return m_backup; }
    void SetBackup(bool value) override { m_backup = value; }
    QString TargetRoot() const override { return m_targetRoot; }
    void SetTargetRoot(const QString &value) override { m_targetRoot = value; }
    QVariant LogInfo() const override;
    QString BackupRoot() const override { return m_backupRoot; }
    QString SourceRoot() const override;
    void SetObjRef(DV::ICallBack *objCB) override { m_callBack = objCB; }
    void ReleaseObjRef() override { m_callBack.reset(); }

private:
    // Where one source record goes.
    struct RecordPaths {
        QString sourceFile;
        QString targetFolder;
        QString targetFile;
        QString backupFolder;
        QString backupFile;
    };

    // One record decided ahead of its turn: its log lines, the copies prepared for it and
    // the folders made for it, or the error its turn raises.
    struct PendingRecord {
        enum Action { Nothing, Add, Replace };
        QString relativeName;
        RecordPaths paths;
        QStringList lines;
        Action action = Nothing;
        std::future<DV::Platform::FileSystem::PreparedCopy> backupCopy;
        std::future<DV::Platform::FileSystem::PreparedCopy> copy;
        int64_t bytes = 0;
        std::vector<QString> madeFolders; // outermost first
        std::exception_ptr error;
    };
    // Where a snapshot source's files are taken from.
    struct Extraction {
        ZipArchive *archive = nullptr;
        QString entryBase;
        QString base;
    };

    void LoadVersionExtensions();
    bool PrepareTargetRoot();
    bool CreateBackupFolder();
    void RemoveEmptyBackupFolder();
    void ProcessSync();
    void ProcessRecords(ZipArchive *archive, const QString &extractionBase);
    PendingRecord Decide(DV::IFileInfo &record, const Extraction &extraction, CopyPipeline &pipeline);
    void DecideRecord(DV::IFileInfo &record, PendingRecord &pending, CopyPipeline &pipeline);
    void DecideReplace(DV::IFileInfo &record, PendingRecord &pending, CopyPipeline &pipeline);
    void Carry(PendingRecord &pending);
    static void Drop(PendingRecord &pending);
    bool NeedsUpdate(const RecordPaths &paths, const DV::Platform::FileStatus &target, DV::IFileInfo &record,
                     QStringList &lines);
    TargetFolderReader::WantVersion ComparesVersion() const;
    QString TargetVersion(const RecordPaths &paths, const QString &fileName) const;
    static bool IsNewerVersion(const QString &source, const QString &target);
    RecordPaths PathsFor(DV::IFileInfo &record, const QString &sourceFile);
    bool TargetFolderExists(const QString &folder);
    bool InBackup(const QString &folder) const;
    std::vector<QString> TargetFolders();
    std::optional<DV::Platform::FileStatus> TargetStatus(const RecordPaths &paths, const QString &fileName) const;
    static std::vector<QString> MakeFolders(const QString &folder);
    void RefuseSameFolder() const;
    void RefuseLinkedFolder(const QString &folder);
    void AddLogLine(const QString &line);

    bool m_canceled = false;
    int32_t m_sourceSide = 0;
    QString m_targetRoot;
    QString m_backupRoot;
    QStringList m_logInfo;
    QString m_versionExtensions;
    bool m_addFolders = false;
    bool m_addFiles = false;
    bool m_overrideNewer = false;
    bool m_backup = false;
    DV::Ptr<DV::IFileInfos> m_source;
    DV::Ptr<DV::ICallBack> m_callBack;
    // The target folder of the current records, read once: records come folder by folder.
    std::unique_ptr<TargetFolderReader> m_targetReader;
    TargetFolderReader::Listing m_target;
    // The folders of the last relative path (records of one folder share it).
    QString m_lastRelativePath;
    QString m_lastTargetFolder;
    QString m_lastBackupFolder;
    // The last target folder found free of symbolic links.
    QString m_checkedFolder;
};
