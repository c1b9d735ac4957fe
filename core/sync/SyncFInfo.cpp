#include "SyncFInfo.h"

#include "ComponentLoader.h"
#include "ContainedPath.h"
#include "CoreHelpers.h"
#include "DVComponents.h"
#include "FInfo.h"
#include "FileSystem.h"
#include "ITarvex.h"
#include "NativeName.h"
#include "TempFolders.h"
#include "ZipArchive.h"

#include <optional>

using DV::Platform::FileSystem;

namespace {

const QString SyncSource = QStringLiteral("Sync");
const QString ProcessSyncSource = QStringLiteral("ProcessSync");
const QString DefaultVersionExtensions = QStringLiteral("exe,dll,ocx,tlb");
// The file-system error of a copy whose source is not there.
constexpr uint32_t FileNotFound = 53;
const QString CheckSyntax = QStringLiteral("\r\nCheck subfolder syntax or user permission.");

DV::Error syncError(const QString &source, const QString &description)
{
    return DV::Error(DV::ErrBase, source, description);
}

// Field values of a record that would lead outside the target folder are refused.
bool staysInside(const QString &relativePath, const QString &fileName)
{
    if (!ContainedPath::isPlainName(fileName))
        return false;
    if (relativePath.isEmpty())
        return true;
    return relativePath.startsWith(QLatin1String("../"))
        && ContainedPath::isContained(QStringView(relativePath).mid(3));
}

int64_t modifiedSeconds(DV::IFileInfo &record)
{
    int64_t seconds = 0;
    if (const FInfo *own = FInfo::fromInterface(&record); own && own->modifiedSeconds(seconds))
        return seconds;
    return record.Modified().toDateTime().toSecsSinceEpoch();
}

QStringList splitVersion(const QString &version)
{
    const QChar separator = !version.contains(QLatin1Char('.')) && version.contains(QLatin1Char(','))
        ? QLatin1Char(',')
        : QLatin1Char('.');
    return version.split(separator);
}

} // namespace

SyncFInfo::SyncFInfo()
{
    LoadVersionExtensions();
}

SyncFInfo::~SyncFInfo()
{
    ReleaseObjRef();
}

void SyncFInfo::LoadVersionExtensions()
{
    m_versionExtensions = DefaultVersionExtensions;
    try {
        const DV::Ptr<DV::ITarvex> registry =
            DV::Platform::createObject<DV::ITarvex>(QString::fromLatin1(DV::ProgId_Tarvex));
        m_versionExtensions = registry
                                  ->ReadValue(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\Dorvanel\\V2.0"),
                                              QStringLiteral("VersionExtensions"), DefaultVersionExtensions)
                                  .toString();
    } catch (const DV::Error &) {
        m_versionExtensions = DefaultVersionExtensions;
    }
}

QVariant SyncFInfo::LogInfo() const
{
    return m_logInfo.isEmpty() ? QVariant() : QVariant(m_logInfo);
}

QString SyncFInfo::SourceRoot() const
{
    if (!m_source)
        throw DV::Error(91, QStringLiteral("SourceRoot"), QStringLiteral("Object variable or With block variable not set"));
    return m_source->Root();
}

bool SyncFInfo::Sync(DV::IFileInfos *objInfos)
{
    const DV::Ptr<SyncFInfo> keepAlive(this); // the call-back may drop the caller's reference
    m_source = objInfos;
    if (!m_source || m_source->Count() == 0)
        throw syncError(SyncSource, QStringLiteral("No Source Files to Synchronize."));
    if (!PrepareTargetRoot())
        throw syncError(SyncSource, QStringLiteral("Unable to Create Destination Folder.") + CheckSyntax);
    RefuseSameFolder();
    if (m_backup && !CreateBackupFolder())
        throw syncError(SyncSource, QStringLiteral("Unable to Create Backup Folder.") + CheckSyntax);
    ProcessSync();
    if (m_backup)
        RemoveEmptyBackupFolder();
    return !m_canceled;
}

void SyncFInfo::RefuseSameFolder() const
{
    if (!m_source->IsSnapshot() && FileSystem::sameEntry(m_source->Root(), m_targetRoot))
        throw syncError(ProcessSyncSource, QStringLiteral("Source and Destination cannot be the same."));
}

bool SyncFInfo::PrepareTargetRoot()
{
    if (m_targetRoot.isEmpty())
        return false;
    try {
        if (!FileSystem::folderExists(m_targetRoot)) {
            while (m_targetRoot.size() > 1 && m_targetRoot.endsWith(QLatin1Char('/')))
                m_targetRoot.chop(1);
            CreateFolderChain(m_targetRoot);
        }
        m_targetRoot = FileSystem::absolutePath(m_targetRoot);
        return true;
    } catch (const DV::Error &) {
        return false;
    }
}

void SyncFInfo::CreateFolderChain(const QString &folder)
{
    if (FileSystem::folderExists(folder))
        return;
    try {
        FileSystem::createFolder(folder);
        return;
    } catch (const DV::Error &) {
    }
    FileSystem::makePath(folder);
    if (!FileSystem::folderExists(folder))
        FileSystem::createFolder(folder);
}

bool SyncFInfo::CreateBackupFolder()
{
    const QString base = m_targetRoot.endsWith(QLatin1Char('/')) ? m_targetRoot + QStringLiteral("DVBackup")
                                                                 : m_targetRoot + QStringLiteral("/DVBackup");
    for (int number = 0; number <= 99; ++number) {
        const QString candidate = number == 0 ? base : base + QString::number(number);
        if (FileSystem::folderExists(candidate))
            continue;
        try {
            FileSystem::createFolder(candidate);
        } catch (const DV::Error &) {
            return false;
        }
        m_backupRoot = candidate;
        return true;
    }
    return false;
}

void SyncFInfo::RemoveEmptyBackupFolder()
{
    FileSystem::removeEmptyFolder(m_backupRoot);
}

void SyncFInfo::ProcessSync()
{
    std::unique_ptr<ZipArchive> archive;
    QString extractionFolder;
    QString extractionBase;
    std::optional<DV::Error> failure;
    try {
        if (m_source->IsSnapshot()) {
            const QString zipPath = m_source->ZipPath();
            if (!zipPath.isEmpty() && !FileSystem::fileExists(zipPath))
                throw syncError(ProcessSyncSource,
                                QStringLiteral("Unable to locate Snapshot's zip file.  The *.zip file must be in the "
                                               "same directory with the same base name as the Snapshot."));
            const QString rootBelowDrive = CoreHelpers::RebaseWithoutDrive(QString(), m_source->Root());
            if (!rootBelowDrive.isEmpty() && !ContainedPath::isContained(rootBelowDrive))
                throw syncError(ProcessSyncSource, QStringLiteral("The snapshot's root '%1' leads outside the extraction folder.")
                                                       .arg(m_source->Root()));
            extractionFolder = DV::Platform::TempFolders::bulkScratchFolder() + QStringLiteral("/DVExtract");
            if (FileSystem::folderExists(extractionFolder))
                FileSystem::deleteFolder(extractionFolder);
            archive = std::make_unique<ZipArchive>();
            archive->SetZipName(zipPath);
            archive->InitExtract(extractionFolder);
            extractionBase = CoreHelpers::RebaseWithoutDrive(extractionFolder, m_source->Root());
        }
        ProcessRecords(archive.get(), extractionBase);
    } catch (const DV::Error &error) {
        failure = error;
    }
    archive.reset();
    m_targetReader.reset();
    try {
        if (!extractionFolder.isEmpty() && FileSystem::folderExists(extractionFolder))
            FileSystem::deleteFolder(extractionFolder);
    } catch (const DV::Error &error) {
        if (!failure)
            failure = error;
    }
    if (failure)
        throw *failure;
}

void SyncFInfo::ProcessRecords(ZipArchive *archive, const QString &extractionBase)
{
    const QString entryBase = archive ? CoreHelpers::RebaseWithoutDrive(QString(), m_source->Root()) : QString();
    m_targetReader = std::make_unique<TargetFolderReader>(TargetFolders());
    m_target = TargetFolderReader::Listing();
    m_lastTargetFolder.clear();
    m_source->MoveFirst();
    while (!m_source->IsEOF()) {
        if (m_callBack) {
            if (m_canceled)
                return; // a log line of the last record was answered with cancel
            m_canceled = m_callBack->SendMsg(DV::MsgProgress, QVariant()).toBool();
            if (m_canceled)
                return;
        }
        const DV::Ptr<DV::IFileInfo> record = m_source->ItemViaIdx();
        const QString relativePath = record->RelativePath();
        const QString fileName = record->FileName();
        if (!staysInside(relativePath, fileName))
            throw syncError(ProcessSyncSource, QStringLiteral("The record '%1' leads outside the target folder.")
                                                   .arg(CoreHelpers::JoinDirAndName(relativePath, fileName)));
        QString sourceFile = record->FullPath();
        if (archive) {
            archive->ExtractFile(CoreHelpers::ResolveRelative(entryBase, record->RelativeName()));
            sourceFile = CoreHelpers::ResolveRelative(extractionBase, record->RelativeName());
        }
        SyncRecord(*record, PathsFor(*record, sourceFile));
        m_source->MoveNext();
    }
}

SyncFInfo::RecordPaths SyncFInfo::PathsFor(DV::IFileInfo &record, const QString &sourceFile)
{
    const QString relativePath = record.RelativePath();
    if (relativePath != m_lastRelativePath || m_lastTargetFolder.isEmpty()) {
        m_lastRelativePath = relativePath;
        m_lastTargetFolder = CoreHelpers::TargetFolderFor(relativePath, m_targetRoot);
        m_lastBackupFolder = relativePath.isEmpty() ? m_backupRoot : m_backupRoot + QLatin1Char('/') + relativePath.mid(3);
    }
    const QString fileName = record.FileName();
    RecordPaths paths;
    paths.sourceFile = sourceFile;
    paths.targetFolder = m_lastTargetFolder;
    paths.targetFile = CoreHelpers::JoinPath(paths.targetFolder, fileName);
    if (m_backup) {
        paths.backupFolder = m_lastBackupFolder;
        paths.backupFile = paths.backupFolder + QLatin1Char('/') + fileName;
    }
    return paths;
}

bool SyncFInfo::TargetFolderExists(const QString &folder)
{
    if (folder != m_target.folder)
        m_target = m_targetReader->take(folder);
    return m_target.exists;
}

// The target folders of the records in their order. Backups write into the target, so with
// Backup on each folder is read only when its records come.
std::vector<QString> SyncFInfo::TargetFolders()
{
    std::vector<QString> folders;
    if (m_backup)
        return folders;
    QString lastRelativePath;
    for (int64_t position = 1; position <= m_source->Count(); ++position) {
        const DV::Ptr<DV::IFileInfo> record = m_source->Item(QVariant::fromValue<qlonglong>(position));
        const QString relativePath = record->RelativePath();
        if ((position > 1 && relativePath == lastRelativePath) || !staysInside(relativePath, record->FileName()))
            continue;
        lastRelativePath = relativePath;
        folders.push_back(CoreHelpers::TargetFolderFor(relativePath, m_targetRoot));
    }
    return folders;
}

std::optional<DV::Platform::FileStatus> SyncFInfo::TargetStatus(const RecordPaths &paths, const QString &fileName) const
{
    if (!m_target.listed)
        return FileSystem::fileStatus(paths.targetFile);
    const auto found = m_target.files.constFind(fileName);
    if (found == m_target.files.cend())
        return std::nullopt;
    return *found;
}

void SyncFInfo::SyncRecord(DV::IFileInfo &record, const RecordPaths &paths)
{
    if (paths.targetFile == paths.sourceFile)
        throw syncError(ProcessSyncSource, QStringLiteral("Source and Destination cannot be the same."));
    RefuseLinkedFolder(paths.targetFolder);
    if (!TargetFolderExists(paths.targetFolder) && m_addFolders) {
        CreateFolderChain(paths.targetFolder);
        m_target = TargetFolderReader::read(paths.targetFolder);
    }
    if (!TargetFolderExists(paths.targetFolder))
        return;

    if (const std::optional<DV::Platform::FileStatus> target = TargetStatus(paths, record.FileName())) {
        if (NeedsUpdate(paths.targetFile, *target, record))
            ReplaceTarget(record, paths);
        else
            AddLogLine(QStringLiteral("Current   : ") + record.RelativeName() + QStringLiteral(" is up to date."));
        return;
    }
    if (!m_addFiles)
        return;
    try {
        FileSystem::copyFile(paths.sourceFile, paths.targetFile);
    } catch (const DV::Error &error) {
        if (error.number() != FileNotFound || FileSystem::fileExists(paths.sourceFile))
            throw;
        AddLogLine(QStringLiteral("Missing   : ") + record.RelativeName() + QStringLiteral(" Source file not fond"));
        return;
    }
    AddLogLine(QStringLiteral("Adding    : ") + paths.targetFile);
}

// Nothing is written through a symbolic link inside the target.
void SyncFInfo::RefuseLinkedFolder(const QString &folder)
{
    if (folder == m_checkedFolder)
        return;
    const QString link = FileSystem::linkedFolderBelow(m_targetRoot, folder);
    if (!link.isEmpty())
        throw syncError(ProcessSyncSource, QStringLiteral("The target folder '%1' is a symbolic link.").arg(link));
    m_checkedFolder = folder;
}

void SyncFInfo::ReplaceTarget(DV::IFileInfo &record, const RecordPaths &paths)
{
    // A link is replaced by the copy; what it points to is no file of the target.
    if (m_backup && !FileSystem::isSymbolicLink(paths.targetFile)) {
        CreateFolderChain(paths.backupFolder);
        FileSystem::copyFile(paths.targetFile, paths.backupFile);
        AddLogLine(QStringLiteral("Backing Up: ") + paths.backupFile);
    }
    if (FileSystem::fileExists(paths.sourceFile)) {
        CoreHelpers::ClearReadOnly(paths.targetFile);
        FileSystem::copyFile(paths.sourceFile, paths.targetFile);
        AddLogLine(QStringLiteral("Replacing : ") + paths.targetFile);
    } else {
        AddLogLine(QStringLiteral("Missing   : ") + record.RelativeName() + QStringLiteral(" Source file not fond"));
    }
}

bool SyncFInfo::NeedsUpdate(const QString &targetFile, const DV::Platform::FileStatus &target, DV::IFileInfo &record)
{
    const int64_t sourceDate = modifiedSeconds(record);
    const QString sourceVersion = record.Version();
    const QString targetVersion = CoreHelpers::ContainsNoCase(m_versionExtensions, record.Ext())
        ? CoreHelpers::GetFileVersion(targetFile)
        : QString();

    if (!m_overrideNewer)
        return !(sourceDate == target.modified && sourceVersion == targetVersion && target.size == record.Size());

    if (sourceVersion == CoreHelpers::VersionErrorMarker || targetVersion == CoreHelpers::VersionErrorMarker) {
        AddLogLine(QStringLiteral("VerErr *** Can not determine version - File not replaced! ") + targetFile);
        return false;
    }
    if (sourceVersion != targetVersion)
        return IsNewerVersion(sourceVersion, targetVersion);
    return sourceDate - target.modified > 4;
}

bool SyncFInfo::IsNewerVersion(const QString &source, const QString &target)
{
    if (target.isEmpty())
        return true;
    if (source.isEmpty())
        return false;
    try {
        return CoreHelpers::VersionIsGreater(splitVersion(source), splitVersion(target));
    } catch (const DV::Error &) {
        return false;
    }
}

void SyncFInfo::AddLogLine(const QString &text)
{
    // The log is text: a line naming a file no text line can hold becomes a warning.
    const QString line = DV::Platform::NativeName::fitsLine(text)
        ? text
        : DV::Platform::NativeName::leftOutWarning(u"the log", text);
    m_logInfo.append(line);
    if (m_callBack)
        m_canceled = m_callBack->SendMsg(DV::MsgLog, line).toBool();
}
