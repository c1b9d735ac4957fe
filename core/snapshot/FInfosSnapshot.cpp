/*
 * Moves a file collection to and from a snapshot file and unpacks files from the zip saved with
 * it. Before a load the collection's root is the path of the snapshot file; the header then
 * replaces it with the scanned root, from which the records' full paths are built. So the records
 * are cleared and an interrupted save is settled first, and the reader hands over the header
 * before the first record.
 */
#include "FInfosSnapshot.h"

#include "CoreHelpers.h"
#include "FInfos.h"
#include "FileSystem.h"
#include "SnapshotPair.h"
#include "SnapshotReader.h"
#include "SnapshotWriter.h"
#include "TempFolders.h"
#include "ZipArchive.h"

namespace FInfosSnapshot {

namespace {

// The lambdas refer to the collection and its filters, so a selection must not outlive them.
// Without filters, inFilter stays empty and the reader skips the name test.
SnapshotReader::Selection selectionOf(const FInfos &infos)
{
    SnapshotReader::Selection selection;
    selection.levelOk = [&infos](const QString &relativePath) { return infos.LevelOk(relativePath); };
    selection.filter = infos.Filter();
    selection.fileAttribs = infos.FileAttribs();
    if (const Filters *filters = infos.filters())
        selection.inFilter = [filters](const QString &name) { return filters->InFilter(name); };
    return selection;
}

// Sets only the recorded options; the current ones, which select the records in load(), stay. From
// here on Root() is the scanned folder, no longer the snapshot file.
void applyHeader(FInfos &infos, const SnapshotFormat::Header &header)
{
    infos.snapshotTag() = header.tag;
    infos.setRootUnchecked(header.root);
    FInfos::RecordedOptions &recorded = infos.recordedOptions();
    recorded.includeSub = header.includeSub;
    recorded.subLevel = header.subLevel;
    recorded.filter = header.filter;
    recorded.fileAttribs = header.fileAttribs;
}

QString makeRelativeName(const QString &relativePath, const QString &fileName)
{
    return relativePath.isEmpty() ? fileName : relativePath + QLatin1Char('/') + fileName;
}

// "/data/" and "../a/b.txt" give "/data/a/b.txt". A root of "/" is emptied first, so the result
// starts with one slash, not two.
QString makeFullPath(const QString &root, const QString &relativeName)
{
    QString base = root;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString name = relativeName;
    if (name.startsWith(QLatin1String("../")))
        name.remove(QLatin1String("../"));
    return base + QLatin1Char('/') + name;
}

// Records of one folder share its texts, the folder their full paths are worked out from too.
DV::Ptr<FInfo> makeRecord(const QString &root, FInfo::FolderRef &folder, SnapshotFormat::Record &&line)
{
    // Only the previous record's folder is compared, so the caller keeps the reference between
    // calls. A folder that comes back after another gets a new object with equal texts.
    if (!folder || folder->relativePath != line.relativePath) {
        folder = std::make_shared<const FInfo::Folder>(
            FInfo::Folder{line.relativePath.isEmpty() ? root : makeFullPath(root, line.relativePath),
                          line.relativePath, line.relativePath.toLower(), true});
    }
    DV::Platform::FileStatus status;
    status.size = line.size;
    status.modified = line.modified;
    DV::Ptr<FInfo> record(new FInfo(folder, line.fileName, status, line.attrib, std::move(line.version)));
    record->SetExt(line.ext);
    record->SetExtType(line.extType);
    record->SetFullPath(makeFullPath(root, makeRelativeName(folder->relativePath, line.fileName)));
    if (line.modifiedAmbiguous)
        record->setModifiedAmbiguous();
    return record;
}

// A pair whose save was interrupted is finished or refused before it is read.
void requireMatchingPair(const QString &snapshot)
{
    try {
        SnapshotPair(snapshot).requireMatching();
    } catch (const DV::Error &error) {
        // This check runs outside SnapshotReader::load(), which puts a heading on its own errors,
        // so one is added here.
        throw DV::Error(error.number(), error.source(), QStringLiteral("Unable to load snp File.\r\n") + error.description());
    }
}

} // namespace

void save(FInfos &infos, const QString &strPath, bool bZip, int16_t iFactor)
{
    std::function<bool()> progress;
    std::function<void(const QString &)> warn;
    if (infos.hasCallBack()) {
        progress = [&infos] { return infos.report(DV::MsgProgress); };
        warn = [&infos](const QString &line) { infos.report(DV::MsgLog, line); };
    }
    SnapshotWriter(infos, std::move(progress), std::move(warn)).write(strPath, bZip, iFactor);
}

// Makes the header's options the current ones too. The reader returns before the records, so the
// empty record call-back is never called.
void readHeader(FInfos &infos)
{
    infos.resetRecords();
    requireMatchingPair(infos.Root());
    SnapshotReader::Selection selection = selectionOf(infos);
    SnapshotReader(infos.Root()).load(true, selection,
                                      [&infos](const SnapshotFormat::Header &header) {
                                          applyHeader(infos, header);
                                          infos.SetIncludeSub(header.includeSub);
                                          infos.SetSubLevel(header.subLevel);
                                          infos.SetFilter(header.filter);
                                          infos.SetFileAttribs(header.fileAttribs);
                                      },
                                      {});
}

void load(FInfos &infos)
{
    infos.resetRecords();
    requireMatchingPair(infos.Root());
    FInfo::FolderRef folder;
    SnapshotReader::Selection selection = selectionOf(infos);
    // The reader keeps its own copy of the path, so the header call-back may replace the root
    // while it reads. When a later line is broken, the records appended so far stay in the
    // collection.
    SnapshotReader(infos.Root()).load(
        false, selection, [&infos](const SnapshotFormat::Header &header) { applyHeader(infos, header); },
        [&infos, &folder](SnapshotFormat::Record &&line) {
            infos.appendRecord(makeRecord(infos.Root(), folder, std::move(line)));
        });
    // Testing records may have upper-cased the attributes; the collection takes over that form.
    infos.SetFileAttribs(selection.fileAttribs);
}

// Returns an empty text when the record, the snapshot or the zip is missing or unpacking fails.
// Each side has its own folder, so equal names do not overwrite each other.
QString extractZipFile(FInfos &infos, const QString &sKey, int32_t lSide)
{
    try {
        const FInfo *record = infos.findRecord(sKey);
        if (!record || !infos.IsSnapshot() || !DV::Platform::FileSystem::fileExists(infos.ZipPath()))
            return QString();
        const QString targetBase =
            DV::Platform::TempFolders::scratchFolder() + (lSide == 0 ? QStringLiteral("/L") : QStringLiteral("/R"));
        ZipArchive archive;
        archive.SetZipName(infos.ZipPath());
        archive.InitExtract(targetBase);
        const QString relativeName = record->RelativeName();
        // The same two steps, with an empty base and with the target folder, give the entry's name
        // and its path on disk. Change them together.
        const QString entry = CoreHelpers::ResolveRelative(CoreHelpers::RebaseWithoutDrive(QString(), infos.Root()),
                                                           relativeName);
        const QString extracted =
            CoreHelpers::ResolveRelative(CoreHelpers::RebaseWithoutDrive(targetBase, infos.Root()), relativeName);
        return archive.ExtractFile(entry) ? extracted : QString();
    } catch (const DV::Error &) {
        return QString();
    }
}

bool unzip(FInfos &, const QString &sSrc, const QString &sDest)
{
    ZipArchive archive;
    archive.SetZipName(sSrc);
    archive.InitExtract(sDest);
    archive.ExtractAll();
    return true;
}

} // namespace FInfosSnapshot
