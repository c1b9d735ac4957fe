#pragma once

#include "DVObject.h"
#include "FileSystem.h"
#include "FolderHandle.h"
#include "ISyncInfo.h"
#include "ISyncWarnings.h"
#include "SyncLog.h"
#include "TargetFolderReader.h"

#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

class CopyPipeline;
class FInfo;
class ZipArchive;

// One synchronisation of a side collection onto a target folder: adds missing folders and
// files, replaces out-of-date files (optionally only older ones), backs up what it replaces
// and logs every decision.
class SyncFInfo : public DV::Object<DV::ISyncInfo, DV::ISyncWarnings> {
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
    QStringList Warnings() const override { return m_logInfo.warnings(); }
    QString BackupRoot() const override { return m_backupRoot; }
    QString SourceRoot() const override;
    void SetObjRef(DV::ICallBack *objCB) override { m_callBack = objCB; }
    void ReleaseObjRef() override { m_callBack.reset(); }

private:
    using FolderHandle = DV::Platform::FolderHandle;
    using PreparedCopy = DV::Platform::FileSystem::PreparedCopy;
    // Where the records of one source folder go, worked out once for the folder.
    struct FolderPaths {
        QString relativePath;   // as the records give it: "../a/b"
        QString relativeFolder; // below the target's root: "a/b"
        QString targetFolder;
        QString targetPrefix; // the target folder ending in "/"
        QString backupPrefix; // the backup folder ending in "/"
        bool inside = false;  // the relative path stays inside the target
        bool fitsLine = true; // the relative path can stand in a line
        bool inBackup = false;
    };
    // Where one source record goes; the folders are held open for what is written there.
    struct RecordPaths {
        std::shared_ptr<const FolderPaths> folder;
        QString fileName;
        QString sourceFile;
        FolderHandle::Ptr target; // for a record that writes there
        FolderHandle::Ptr backup;
    };
    // A folder made for a record, to be removed again when the record's turn does not come.
    struct MadeFolder {
        FolderHandle::Ptr parent;
        QString name;
    };

    // One record decided ahead of its turn: its log lines, the copies prepared for it and
    // the folders made for it, or the error its turn raises.
    struct PendingRecord {
        enum Action { Nothing, Current, Add, Replace };
        DV::Ptr<DV::IFileInfo> record;
        const FInfo *own = nullptr; // the record, when it is one of this library's
        RecordPaths paths;
        QStringList lines;
        Action action = Nothing;
        bool backupWanted = false;
        bool copyWanted = false;
        bool newFile = false; // a folder listing has just shown the target free
        bool copiesQueued = false;
        WorkerPool::Future<PreparedCopy> backupCopy;
        WorkerPool::Future<PreparedCopy> copy;
        int64_t bytes = 0;
        std::vector<MadeFolder> madeFolders; // outermost first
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
    bool OpenBackupFolder();
    void RemoveEmptyBackupFolder();
    void ProcessSync();
    void ProcessRecords(ZipArchive *archive, const QString &extractionBase);
    PendingRecord Decide(const DV::Ptr<DV::IFileInfo> &record, const Extraction &extraction, CopyPipeline &pipeline);
    void DecideRecord(DV::IFileInfo &record, PendingRecord &pending);
    void DecideReplace(DV::IFileInfo &record, PendingRecord &pending);
    static void Prepare(PendingRecord &pending, CopyPipeline &pipeline);
    void Carry(PendingRecord &pending);
    void AddMissingLine(const PendingRecord &pending);
    static bool CurrentLineFits(const PendingRecord &pending);
    static bool IsTargetFile(const PendingRecord &pending);
    static void TakeSourceFile(PendingRecord &pending);
    static bool Commit(WorkerPool::Future<PreparedCopy> &copy);
    void WarnIfChanged(bool changed, const QString &file);
    static void Drop(PendingRecord &pending);
    static void DropCopies(PendingRecord &pending);
    bool NeedsUpdate(const RecordPaths &paths, const DV::Platform::FileStatus &target, DV::IFileInfo &record,
                     QStringList &lines);
    TargetFolderReader::WantVersion ComparesVersion() const;
    QString TargetVersion(const RecordPaths &paths) const;
    static bool IsNewerVersion(const QString &source, const QString &target);
    const std::shared_ptr<const FolderPaths> &FolderFor(const QString &relativePath);
    static QString TargetFile(const RecordPaths &paths) { return paths.folder->targetPrefix + paths.fileName; }
    static QString BackupFile(const RecordPaths &paths) { return paths.folder->backupPrefix + paths.fileName; }
    bool TargetFolderExists(const std::shared_ptr<const FolderPaths> &folder);
    bool InBackup(const QString &folder) const;
    std::vector<QString> TargetFolders();
    void AddTargetFolder(const QString &relativePath, std::vector<QString> &folders);
    std::optional<DV::Platform::FileStatus> TargetStatus(const RecordPaths &paths) const;
    static FolderHandle::Ptr MakeFolders(const FolderHandle::Ptr &base, QStringView relative,
                                         std::vector<MadeFolder> &made);
    FolderHandle::Ptr BackupFolderFor(const QString &relative, std::vector<MadeFolder> &made);
    void RefuseSameFolder() const;
    [[noreturn]] static void RefuseLinkedFolder(const QString &link);
    void AddLogLine(const QString &line);

    bool m_canceled = false;
    int32_t m_sourceSide = 0;
    QString m_targetRoot;
    QString m_backupRoot;
    SyncLog m_logInfo;
    QString m_versionExtensions;
    bool m_addFolders = false;
    bool m_addFiles = false;
    bool m_overrideNewer = false;
    bool m_backup = false;
    DV::Ptr<DV::IFileInfos> m_source;
    DV::Ptr<DV::ICallBack> m_callBack;
    FolderHandle::Ptr m_root;
    FolderHandle::Ptr m_backupFolder;
    QString m_backupName; // below the target's root
    // The target folder of the current records, read once: records come folder by folder.
    std::unique_ptr<TargetFolderReader> m_targetReader;
    TargetFolderReader::Listing m_target;
    std::shared_ptr<const FolderPaths> m_targetOf; // the folder m_target was read for
    // The folders of the last relative path (records of one folder share it), and those of
    // every relative path in the records' order.
    std::shared_ptr<const FolderPaths> m_folder;
    std::vector<std::shared_ptr<const FolderPaths>> m_folders;
    size_t m_nextFolder = 0;
    // The backup folder last written to, below the backup root.
    QString m_lastBackupRelative;
    FolderHandle::Ptr m_lastBackupHandle;
};
