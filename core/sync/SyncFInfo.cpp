#include "SyncFInfo.h"

#include "ComponentLoader.h"
#include "ContainedPath.h"
#include "CopyPipeline.h"
#include "CoreHelpers.h"
#include "DVComponents.h"
#include "FInfo.h"
#include "FInfos.h"
#include "FileError.h"
#include "FileSystem.h"
#include "ITarvex.h"
#include "NativeName.h"
#include "TempFolders.h"
#include "ZipArchive.h"

#include <QScopeGuard>

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

using DV::Platform::FileSystem;

namespace {

const QString SyncSource = QStringLiteral("Sync");
const QString ProcessSyncSource = QStringLiteral("ProcessSync");
const QString DefaultVersionExtensions = QStringLiteral("exe,dll,ocx,tlb");
// The file-system errors of a copy whose source is not there and of a name already taken.
constexpr uint32_t FileNotFound = 53;
constexpr uint32_t FileExists = 58;
const QString CheckSyntax = QStringLiteral("\r\nCheck subfolder syntax or user permission.");
// Records decided ahead of the one whose turn it is, and the bytes their copies may hold.
constexpr size_t MaxAhead = 64;
constexpr int64_t MaxAheadBytes = int64_t(64) << 20;

DV::Error syncError(const QString &source, const QString &description)
{
    return DV::Error(DV::ErrBase, source, description);
}

// A relative path of a record that would lead outside the target folder is refused.
bool staysInside(const QString &relativePath)
{
    if (relativePath.isEmpty())
        return true;
    return relativePath.startsWith(QLatin1String("../"))
        && ContainedPath::isContained(QStringView(relativePath).mid(3));
}

// Seconds from the target's modification time to the record's, as the comparison takes them.
int64_t sourceLaterBy(DV::IFileInfo &record, int64_t targetModified)
{
    int64_t seconds = 0;
    if (const FInfo *own = FInfo::fromInterface(&record); own && own->modifiedSeconds(seconds))
        return CoreHelpers::ModifiedSecondsBetween(targetModified, seconds, own->modifiedAmbiguous());
    return record.Modified().toDateTime().toSecsSinceEpoch() - targetModified;
}

QStringList splitVersion(const QString &version)
{
    // Commas separate only when there is no dot: "1,2,0,0" gives four parts, while "1.2,3" splits
    // at the dot into "1" and "2,3".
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
    // A failing registry component must not stop the object from being constructed, so its error
    // ends here and the defaults stay. The value is read once per object; a later change of the
    // setting isn't seen.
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
    return m_logInfo.isEmpty() ? QVariant() : QVariant(m_logInfo.lines());
}

QString SyncFInfo::SourceRoot() const
{
    // The source is set by Sync, so asking earlier raises Visual Basic's run-time error 91.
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
    if (m_backup && !(CreateBackupFolder() && OpenBackupFolder()))
        throw syncError(SyncSource, QStringLiteral("Unable to Create Backup Folder.") + CheckSyntax);
    ProcessSync();
    if (m_backup)
        RemoveEmptyBackupFolder();
    return !m_canceled;
}

void SyncFInfo::RefuseSameFolder() const
{
    // A snapshot is exempt: its files come out of the extraction folder, so it may be put back
    // onto the very folder its root names.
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
            if (!FileSystem::makePath(m_targetRoot))
                return false;
        }
        m_targetRoot = FileSystem::absolutePath(m_targetRoot);
        m_root = FolderHandle::open(m_targetRoot);
        return true;
    } catch (const DV::Error &) {
        return false;
    }
}

// Opens the folder below base, making it and the missing folders above it; made gets the
// folders it made, outermost first.
SyncFInfo::FolderHandle::Ptr SyncFInfo::MakeFolders(const FolderHandle::Ptr &base, QStringView relative,
                                                    std::vector<MadeFolder> &made)
{
    FolderHandle::Entry found = FolderHandle::Entry::Missing;
    if (FolderHandle::Ptr folder = base->openBelow(relative, found))
        return folder;
    if (found == FolderHandle::Entry::Link)
        RefuseLinkedFolder(base->linkBelow(relative));
    const qsizetype slash = relative.lastIndexOf(u'/');
    const FolderHandle::Ptr parent = slash < 0 ? base : MakeFolders(base, relative.left(slash), made);
    const QString name = relative.mid(slash + 1).toString();
    std::exception_ptr makeError;
    try {
        parent->makeFolder(name);
        made.push_back({parent, name});
    } catch (const DV::Error &) {
        makeError = std::current_exception(); // made by another meanwhile, or no folder can go there
    }
    if (FolderHandle::Ptr folder = parent->openBelow(name, found))
        return folder;
    if (found == FolderHandle::Entry::Link)
        RefuseLinkedFolder(parent->pathOf(name));
    if (makeError)
        std::rethrow_exception(makeError);
    throw DV::Platform::FileError::fromErrno(ENOTDIR, parent->pathOf(name));
}

bool SyncFInfo::CreateBackupFolder()
{
    const QString base = m_targetRoot.endsWith(QLatin1Char('/')) ? m_targetRoot + QStringLiteral("DVBackup")
                                                                 : m_targetRoot + QStringLiteral("/DVBackup");
    // A name is taken by whatever has it already, a dangling link or another run's folder
    // made a moment ago included.
    for (int number = 0; number <= 99; ++number) {
        const QString candidate = number == 0 ? base : base + QString::number(number);
        try {
            FileSystem::createFolder(candidate);
        } catch (const DV::Error &error) {
            if (error.number() == FileExists)
                continue;
            return false;
        }
        m_backupRoot = candidate;
        return true;
    }
    return false;
}

bool SyncFInfo::OpenBackupFolder()
{
    m_backupName = FileSystem::fileName(m_backupRoot);
    FolderHandle::Entry found = FolderHandle::Entry::Missing;
    m_backupFolder = m_root->openBelow(m_backupName, found);
    return bool(m_backupFolder);
}

void SyncFInfo::RemoveEmptyBackupFolder()
{
    // Called whether or not anything was backed up; it relies on removeEmptyFolder leaving a
    // folder with content alone.
    FileSystem::removeEmptyFolder(m_backupRoot);
}

void SyncFInfo::ProcessSync()
{
    std::unique_ptr<ZipArchive> archive;
    QString extractionFolder;
    QString extractionBase;
    // An error is held here until the extraction folder has been cleared away, then thrown again
    // at the end.
    std::optional<DV::Error> failure;
    try {
        if (m_source->IsSnapshot()) {
            const QString zipPath = m_source->ZipPath();
            if (!zipPath.isEmpty() && !FileSystem::fileExists(zipPath))
                throw syncError(ProcessSyncSource,
                                QStringLiteral("Unable to locate Snapshot's zip file.  The *.zip file must be in the "
                                               "same directory with the same base name as the Snapshot."));
            // The root is joined below the extraction folder further down, so one that climbs out
            // of it is refused before anything is deleted or extracted. An empty remainder stands
            // for the extraction folder itself.
            const QString rootBelowDrive = CoreHelpers::RebaseWithoutDrive(QString(), m_source->Root());
            if (!rootBelowDrive.isEmpty() && !ContainedPath::isContained(rootBelowDrive))
                throw syncError(ProcessSyncSource, QStringLiteral("The snapshot's root '%1' leads outside the extraction folder.")
                                                       .arg(m_source->Root()));
            extractionFolder = DV::Platform::TempFolders::bulkScratchFolder() + QStringLiteral("/DVExtract");
            // Files left by an earlier run could otherwise be taken for freshly extracted ones.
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
    // The archive is released before the folder it extracts into is deleted.
    archive.reset();
    m_targetReader.reset();
    try {
        if (!extractionFolder.isEmpty() && FileSystem::folderExists(extractionFolder))
            FileSystem::deleteFolder(extractionFolder);
    } catch (const DV::Error &error) {
        // The first error wins: a failing cleanup is reported only if the records themselves went
        // through.
        if (!failure)
            failure = error;
    }
    if (failure)
        throw *failure;
}

// Records are decided a little ahead of their turn, and their copies prepared on other
// threads meanwhile; each record's copies are put in place, logged and reported strictly in
// record order. A stop (a failure or a cancel) drops what was prepared for the records after
// it, and the folders made for them, so that it leaves what a record-by-record run leaves.
void SyncFInfo::ProcessRecords(ZipArchive *archive, const QString &extractionBase)
{
    m_targetReader = std::make_unique<TargetFolderReader>(m_root, TargetFolders(), ComparesVersion());
    m_target = TargetFolderReader::Listing();
    m_targetOf.reset();
    m_folder.reset();
    m_nextFolder = 0; // the folders worked out for the reader serve the records again
    m_lastBackupHandle.reset();
    CopyPipeline pipeline;
    std::deque<PendingRecord> ahead;
    int64_t aheadBytes = 0;
    int64_t maxAheadBytes = MaxAheadBytes;
    const auto dropAhead = qScopeGuard([&] {
        pipeline.dropQueued();
        while (!ahead.empty()) {
            Drop(ahead.back());
            ahead.pop_back();
        }
    });
    const Extraction extraction{archive, archive ? CoreHelpers::RebaseWithoutDrive(QString(), m_source->Root()) : QString(),
                                extractionBase};
    m_source->MoveFirst();
    for (;;) {
        while (!m_source->IsEOF() && ahead.size() < MaxAhead && (ahead.empty() || aheadBytes < maxAheadBytes)
               && (ahead.empty() || !ahead.back().error)) {
            ahead.push_back(Decide(m_source->ItemViaIdx(), extraction, pipeline));
            aheadBytes += ahead.back().bytes;
            m_source->MoveNext();
        }
        if (ahead.empty())
            return;
        if (m_callBack) {
            if (m_canceled)
                return; // a log line of the last record was answered with cancel
            m_canceled = m_callBack->SendMsg(DV::MsgProgress, QVariant()).toBool();
            if (m_canceled)
                return;
        }
        PendingRecord record = std::move(ahead.front());
        ahead.pop_front();
        aheadBytes -= record.bytes;
        if (!record.copiesQueued)
            Prepare(record, pipeline);
        try {
            Carry(record);
        } catch (const DV::Error &error) {
            if (!DV::Platform::FileError::isOutOfSpace(error))
                throw;
            // The copies prepared ahead hold space that a record-by-record run would not
            // need: they go, and this record is tried again alone.
            pipeline.dropQueued();
            for (PendingRecord &later : ahead)
                DropCopies(later);
            DropCopies(record);
            maxAheadBytes /= 2;
            Prepare(record, pipeline);
            Carry(record);
        }
    }
}

SyncFInfo::PendingRecord SyncFInfo::Decide(const DV::Ptr<DV::IFileInfo> &record, const Extraction &extraction,
                                           CopyPipeline &pipeline)
{
    PendingRecord pending;
    try {
        RecordPaths &paths = pending.paths;
        pending.own = FInfo::fromInterface(record.get());
        paths.folder = FolderFor(pending.own ? pending.own->folderRef().relativePath : record->RelativePath());
        paths.fileName = pending.own ? pending.own->fileNameRef() : record->FileName();
        if (!paths.folder->inside || !ContainedPath::isPlainName(paths.fileName))
            throw syncError(ProcessSyncSource, QStringLiteral("The record '%1' leads outside the target folder.")
                                                   .arg(CoreHelpers::JoinDirAndName(paths.folder->relativePath,
                                                                                    paths.fileName)));
        pending.record = record;
        if (extraction.archive) {
            const QString relativeName = record->RelativeName();
            extraction.archive->ExtractFile(CoreHelpers::ResolveRelative(extraction.entryBase, relativeName));
            paths.sourceFile = CoreHelpers::ResolveRelative(extraction.base, relativeName);
        }
        DecideRecord(*record, pending);
        Prepare(pending, pipeline);
    } catch (...) {
        pending.error = std::current_exception();
    }
    return pending;
}

const std::shared_ptr<const SyncFInfo::FolderPaths> &SyncFInfo::FolderFor(const QString &relativePath)
{
    // Records of one folder share their relative path's text.
    const auto isFor = [&relativePath](const FolderPaths &folder) {
        return folder.relativePath.constData() == relativePath.constData() || folder.relativePath == relativePath;
    };
    if (m_folder && isFor(*m_folder))
        return m_folder;
    if (m_nextFolder < m_folders.size() && isFor(*m_folders[m_nextFolder])) {
        m_folder = m_folders[m_nextFolder++];
        return m_folder;
    }
    auto folder = std::make_shared<FolderPaths>();
    folder->relativePath = relativePath;
    folder->inside = staysInside(relativePath);
    folder->fitsLine = DV::Platform::NativeName::fitsLine(relativePath);
    if (folder->inside) {
        folder->relativeFolder = relativePath.mid(3);
        folder->targetFolder = CoreHelpers::TargetFolderFor(relativePath, m_targetRoot);
        folder->targetPrefix = CoreHelpers::JoinPath(folder->targetFolder, QString());
        folder->inBackup = InBackup(folder->targetFolder);
        if (m_backup)
            folder->backupPrefix = (relativePath.isEmpty() ? m_backupRoot : m_backupRoot + u'/' + folder->relativeFolder) + u'/';
    }
    m_folder = std::move(folder);
    return m_folder;
}

bool SyncFInfo::TargetFolderExists(const std::shared_ptr<const FolderPaths> &folder)
{
    if (folder != m_targetOf) {
        if (!m_targetOf || folder->targetFolder != m_targetOf->targetFolder) {
            TargetFolderReader::Listing next = folder->inBackup
                ? TargetFolderReader::read(*m_root, folder->relativeFolder, ComparesVersion())
                : m_targetReader->take(folder->relativeFolder);
            m_targetReader->retire(std::exchange(m_target, std::move(next)));
        }
        m_targetOf = folder;
    }
    if (!m_target.link.isEmpty())
        RefuseLinkedFolder(m_target.link);
    return m_target.exists;
}

// Backups are written while the sync runs, so the folders inside the backup folder are read
// only when their records come.
bool SyncFInfo::InBackup(const QString &folder) const
{
    // The slash in the prefix keeps "/t/DVBackup1" from counting as part of "/t/DVBackup".
    return m_backup && (folder == m_backupRoot || folder.startsWith(m_backupRoot + QLatin1Char('/')));
}

// The target folders of the records in their order, to be read ahead.
std::vector<QString> SyncFInfo::TargetFolders()
{
    std::vector<QString> folders;
    m_folder.reset(); // a folder of an earlier run has its backup folder
    m_folders.clear();
    m_nextFolder = 0;
    if (const auto *own = dynamic_cast<const FInfos *>(m_source.get())) {
        // The records of a folder share its folder: one look at each record, and no reference taken.
        const FInfo::Folder *last = nullptr;
        for (const DV::Ptr<FInfo> &record : own->records()) {
            if (&record->folderRef() != last) {
                last = &record->folderRef();
                AddTargetFolder(last->relativePath, folders);
            }
        }
        return folders;
    }
    for (m_source->MoveFirst(); !m_source->IsEOF(); m_source->MoveNext()) {
        const DV::Ptr<DV::IFileInfo> record = m_source->ItemViaIdx();
        const FInfo *own = FInfo::fromInterface(record.get());
        AddTargetFolder(own ? own->folderRef().relativePath : record->RelativePath(), folders);
    }
    return folders;
}

// Adds the target folder of a record's relative path when it differs from the last record's.
void SyncFInfo::AddTargetFolder(const QString &relativePath, std::vector<QString> &folders)
{
    const std::shared_ptr<const FolderPaths> last = m_folder;
    const FolderPaths &folder = *FolderFor(relativePath);
    if (m_folder == last)
        return;
    m_folders.push_back(m_folder);
    m_nextFolder = m_folders.size();
    if (folder.inside && !folder.inBackup)
        folders.push_back(folder.relativeFolder);
}

std::optional<DV::Platform::FileStatus> SyncFInfo::TargetStatus(const RecordPaths &paths) const
{
    if (!m_target.listed)
        return m_target.handle->fileStatus(paths.fileName);
    const auto found = m_target.files.constFind(paths.fileName);
    if (found == m_target.files.cend())
        return std::nullopt;
    return *found;
}

void SyncFInfo::DecideRecord(DV::IFileInfo &record, PendingRecord &pending)
{
    RecordPaths &paths = pending.paths;
    const FolderPaths &folder = *paths.folder;
    if (IsTargetFile(pending))
        throw syncError(ProcessSyncSource, QStringLiteral("Source and Destination cannot be the same."));
    if (!TargetFolderExists(paths.folder) && m_addFolders) {
        m_target = TargetFolderReader::Listing();
        m_target.folder = folder.targetFolder;
        m_target.handle = MakeFolders(m_root, folder.relativeFolder, pending.madeFolders);
        m_target.exists = m_target.listed = true;
    }
    if (!TargetFolderExists(paths.folder))
        return;

    if (const std::optional<DV::Platform::FileStatus> target = TargetStatus(paths)) {
        if (NeedsUpdate(paths, *target, record, pending.lines)) {
            paths.target = m_target.handle;
            DecideReplace(record, pending);
        } else {
            pending.action = PendingRecord::Current;
        }
        return;
    }
    if (!m_addFiles)
        return;
    paths.target = m_target.handle;
    TakeSourceFile(pending);
    pending.action = PendingRecord::Add;
    pending.bytes = record.Size();
    pending.copyWanted = true;
    pending.newFile = m_target.listed;
}

void SyncFInfo::DecideReplace(DV::IFileInfo &record, PendingRecord &pending)
{
    RecordPaths &paths = pending.paths;
    TakeSourceFile(pending);
    pending.action = PendingRecord::Replace;
    // A link is replaced by the copy; what it points to is no file of the target.
    if (m_backup && !paths.target->isSymbolicLink(paths.fileName)) {
        paths.backup = BackupFolderFor(paths.folder->relativeFolder, pending.madeFolders);
        pending.backupWanted = true;
        pending.bytes += record.Size();
    }
    if (FileSystem::fileExists(paths.sourceFile)) {
        pending.copyWanted = true;
        pending.bytes += record.Size();
    }
}

// Starts the copies the record still wants.
void SyncFInfo::Prepare(PendingRecord &pending, CopyPipeline &pipeline)
{
    const RecordPaths &paths = pending.paths;
    if (pending.backupWanted)
        pending.backupCopy = pipeline.prepare(paths.target, paths.fileName, paths.backup, paths.fileName);
    if (pending.copyWanted)
        pending.copy = pipeline.prepare(paths.sourceFile, paths.target, paths.fileName, pending.newFile);
    pending.copiesQueued = true;
}

// The record's turn: its copies go into place and its lines into the log, in order.
void SyncFInfo::Carry(PendingRecord &pending)
{
    if (pending.error)
        std::rethrow_exception(pending.error);
    const RecordPaths &paths = pending.paths;
    for (const QString &line : std::as_const(pending.lines))
        AddLogLine(line);
    pending.lines.clear(); // logged once, also when the record is tried again
    if (pending.action == PendingRecord::Current) {
        if (m_callBack)
            AddLogLine(SyncLog::currentLine(*pending.record));
        else
            m_logInfo.addCurrent(pending.record, CurrentLineFits(pending));
    } else if (pending.action == PendingRecord::Add) {
        bool changed = false;
        try {
            changed = Commit(pending.copy);
        } catch (const DV::Error &error) {
            if (error.number() != FileNotFound || FileSystem::fileExists(paths.sourceFile))
                throw;
            AddMissingLine(pending);
            return;
        }
        AddLogLine(QStringLiteral("Adding    : ") + TargetFile(paths));
        WarnIfChanged(changed, paths.sourceFile);
    } else if (pending.action == PendingRecord::Replace) {
        if (pending.backupWanted) {
            const bool changed = Commit(pending.backupCopy);
            pending.backupWanted = false;
            AddLogLine(QStringLiteral("Backing Up: ") + BackupFile(paths));
            WarnIfChanged(changed, TargetFile(paths));
        }
        if (pending.copyWanted) {
            paths.target->clearReadOnly(paths.fileName);
            const bool changed = Commit(pending.copy);
            AddLogLine(QStringLiteral("Replacing : ") + TargetFile(paths));
            WarnIfChanged(changed, paths.sourceFile);
        } else {
            AddMissingLine(pending);
        }
    }
}

// Whether the record's RelativeName can stand in a line, from the pieces it is built of.
bool SyncFInfo::CurrentLineFits(const PendingRecord &pending)
{
    if (pending.own && pending.own->relativeNameFromPieces())
        return pending.paths.folder->fitsLine && DV::Platform::NativeName::fitsLine(pending.paths.fileName);
    return DV::Platform::NativeName::fitsLine(pending.record->RelativeName());
}

// True when the record's source file and target file are the same text.
bool SyncFInfo::IsTargetFile(const PendingRecord &pending)
{
    const RecordPaths &paths = pending.paths;
    const QString &target = paths.folder->targetPrefix;
    if (paths.sourceFile.isNull() && pending.own && pending.own->fullPathFromPieces()) {
        // The source file is the folder's path joined with the same name.
        const QString &folder = pending.own->folderRef().path;
        if (folder.isEmpty())
            return false;
        return folder.endsWith(u'/') ? folder == target
                                     : folder.size() + 1 == target.size() && target.startsWith(folder);
    }
    const QString source = paths.sourceFile.isNull() ? pending.record->FullPath() : paths.sourceFile;
    return source.size() == target.size() + paths.fileName.size() && source.startsWith(target)
        && source.endsWith(paths.fileName);
}

// The source file of a record that is copied: a scanned record's FullPath, taken when needed.
void SyncFInfo::TakeSourceFile(PendingRecord &pending)
{
    if (pending.paths.sourceFile.isNull())
        pending.paths.sourceFile = pending.record->FullPath();
}

void SyncFInfo::AddMissingLine(const PendingRecord &pending)
{
    AddLogLine(QStringLiteral("Missing   : ") + pending.record->RelativeName() + QStringLiteral(" Source file not fond"));
}

// Puts a prepared copy in place; true when its source changed while it was copied.
bool SyncFInfo::Commit(WorkerPool::Future<PreparedCopy> &copy)
{
    PreparedCopy prepared = copy.get();
    prepared.commit();
    return prepared.sourceChanged();
}

void SyncFInfo::WarnIfChanged(bool changed, const QString &file)
{
    if (changed)
        AddLogLine(DV::Platform::NativeName::changedWhileCopiedWarning(file));
}

// A record whose turn does not come: nothing prepared for it stays behind.
void SyncFInfo::Drop(PendingRecord &pending)
{
    DropCopies(pending);
    for (auto folder = pending.madeFolders.rbegin(); folder != pending.madeFolders.rend(); ++folder)
        folder->parent->removeEmptyFolder(folder->name);
}

// The record's copies prepared so far are discarded; its turn prepares them again.
void SyncFInfo::DropCopies(PendingRecord &pending)
{
    for (WorkerPool::Future<PreparedCopy> *copy : {&pending.backupCopy, &pending.copy}) {
        if (!copy->valid())
            continue;
        try {
            copy->get(); // discarded here
        } catch (...) {
        }
    }
    pending.copiesQueued = false;
}

// The backup folder of the records in relative, made when missing; records come folder by folder.
SyncFInfo::FolderHandle::Ptr SyncFInfo::BackupFolderFor(const QString &relative, std::vector<MadeFolder> &made)
{
    if (!m_lastBackupHandle || relative != m_lastBackupRelative) {
        m_lastBackupHandle = MakeFolders(m_backupFolder, relative, made);
        m_lastBackupRelative = relative;
    }
    return m_lastBackupHandle;
}

// Nothing is written through a symbolic link inside the target.
void SyncFInfo::RefuseLinkedFolder(const QString &link)
{
    throw syncError(ProcessSyncSource, QStringLiteral("The target folder '%1' is a symbolic link.").arg(link));
}

// The files whose versions the sync compares.
TargetFolderReader::WantVersion SyncFInfo::ComparesVersion() const
{
    // The function carries its own copy of the list and doesn't depend on this object. Its test
    // must match the one in TargetVersion, or versions would be gathered for other files than
    // those looked up.
    return [extensions = m_versionExtensions](QStringView name) {
        return CoreHelpers::ContainsNoCase(extensions, CoreHelpers::ExtensionOf(name));
    };
}

QString SyncFInfo::TargetVersion(const RecordPaths &paths) const
{
    // A listing holds the version of every file whose version counts.
    if (m_target.listed)
        return m_target.versions.value(paths.fileName);
    if (!CoreHelpers::ContainsNoCase(m_versionExtensions, CoreHelpers::ExtensionOf(paths.fileName)))
        return QString();
    return CoreHelpers::GetFileVersion(TargetFile(paths));
}

bool SyncFInfo::NeedsUpdate(const RecordPaths &paths, const DV::Platform::FileStatus &target, DV::IFileInfo &record,
                            QStringList &lines)
{
    const int64_t sourceLater = sourceLaterBy(record, target.modified);
    const QString sourceVersion = record.Version();

    if (!m_overrideNewer) {
        // A differing size or date settles it without the target's version.
        if (sourceLater != 0 || target.size != record.Size())
            return true;
        return sourceVersion != TargetVersion(paths);
    }

    const QString targetVersion = TargetVersion(paths);
    if (sourceVersion == CoreHelpers::VersionErrorMarker || targetVersion == CoreHelpers::VersionErrorMarker) {
        lines << QStringLiteral("VerErr *** Can not determine version - File not replaced! ") + TargetFile(paths);
        return false;
    }
    if (sourceVersion != targetVersion)
        return IsNewerVersion(sourceVersion, targetVersion);
    return sourceLater > 4;
}

bool SyncFInfo::IsNewerVersion(const QString &source, const QString &target)
{
    // A versioned source beats a target without a version, but not the other way round.
    // NeedsUpdate calls this only for differing versions, so both can't be empty here.
    if (target.isEmpty())
        return true;
    if (source.isEmpty())
        return false;
    try {
        return CoreHelpers::VersionIsGreater(splitVersion(source), splitVersion(target));
    } catch (const DV::Error &) {
        // A version that can't be compared counts as not newer, which keeps the target file.
        return false;
    }
}

void SyncFInfo::AddLogLine(const QString &text)
{
    const QString line = SyncLog::fitted(text);
    m_logInfo.add(line);
    if (m_callBack)
        m_canceled = m_callBack->SendMsg(DV::MsgLog, line).toBool();
}
