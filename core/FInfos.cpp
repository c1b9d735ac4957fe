/*
 * Fills a list of file records from a folder tree or a snapshot and serves them by key or by
 * position. A folder scan gathers records folder by folder in a ScanState and sorts them into key
 * order at the end, even when it is cancelled or fails. Records added later wait in m_added, and
 * those they displace are noted in m_replaced, until an access by position merges them. The key
 * index is kept up to date at once, so lookups by key need no merge. The call-back's answer is
 * kept in m_cancel, which the scan checks as it goes.
 */
#include "FInfos.h"

#include "ComponentServer.h"
#include "CoreHelpers.h"
#include "DVError.h"
#include "FInfosSnapshot.h"
#include "FileSystem.h"
#include "KeyHash.h"
#include "WildcardPattern.h"

#include <QSet>

#include <algorithm>
#include <numeric>

using namespace CoreHelpers;
using DV::Platform::FileSystem;

namespace {

const QString validRootSource = QStringLiteral("ValidRoot");

} // namespace

// What one folder scan gathers: the records in the order they were found (those of one
// folder side by side), where each folder's records begin, and the patterns of the filter.
// Sorted into key order when the scan ends.
struct FInfos::ScanState {
    Records found;
    // Runs parallel to folderKeyPaths: the records of folder i go from this index up to the entry
    // of folder i + 1, or to the end of found for the last folder.
    std::vector<uint32_t> folderFirstRecord;
    std::vector<QString> folderKeyPaths;
    std::vector<DV::Platform::WildcardPattern> patterns;
    // Works as a stack holding the chain of folders above the one being scanned, not every folder
    // seen so far.
    std::vector<std::pair<uint64_t, uint64_t>> openFolders; // device and inode of the folders being scanned

    // Must be called before the first record of the folder is added, because the present size of
    // found becomes the folder's start.
    void beginFolder(const QString &keyPath)
    {
        folderFirstRecord.push_back(uint32_t(found.size()));
        folderKeyPaths.push_back(keyPath);
    }

    // Ascending (KeyPath, KeyName): folders by key path, then the records of the folders
    // with one key path by name. Of two records with one key the later one found stays; the
    // relative names of the other files are added to leftOut.
    Records sorted(QStringList &leftOut) const
    {
        std::vector<uint32_t> folders(folderKeyPaths.size());
        std::iota(folders.begin(), folders.end(), 0u);
        // Key paths are in lower case, so folders "Sub" and "sub" can share one. The stable sort
        // leaves such folders in the order they were scanned.
        std::stable_sort(folders.begin(), folders.end(),
                         [&](uint32_t a, uint32_t b) { return folderKeyPaths[a] < folderKeyPaths[b]; });
        Records result;
        result.reserve(found.size());
        std::vector<uint32_t> group;
        for (size_t first = 0, last = 0; first < folders.size(); first = last) {
            group.clear();
            for (last = first; last < folders.size() && folderKeyPaths[folders[last]] == folderKeyPaths[folders[first]];
                 ++last) {
                const uint32_t folder = folders[last];
                // With folderFirstRecord {0, 3, 3} and five records found, folder 0 has records 0
                // to 2, folder 1 has none and folder 2 has records 3 and 4.
                const uint32_t end = folder + 1 < folderFirstRecord.size() ? folderFirstRecord[folder + 1]
                                                                           : uint32_t(found.size());
                for (uint32_t record = folderFirstRecord[folder]; record < end; ++record)
                    group.push_back(record);
            }
            appendByName(group, result, leftOut);
        }
        return result;
    }

    void appendByName(std::vector<uint32_t> &group, Records &result, QStringList &leftOut) const
    {
        // Equal names are ordered by their index in found, which puts the one found last at the
        // end of its run. The loop below relies on this to choose the record that stays.
        std::sort(group.begin(), group.end(), [&](uint32_t a, uint32_t b) {
            const int byName = QStringView(found[a]->keyNameRef()).compare(QStringView(found[b]->keyNameRef()));
            return byName != 0 ? byName < 0 : a < b;
        });
        for (size_t first = 0, last = 0; first < group.size(); first = last + 1) {
            last = first;
            while (last + 1 < group.size() && found[group[last]]->keyNameRef() == found[group[last + 1]]->keyNameRef())
                ++last;
            // If records 2 and 7 have the same name, 7 is kept and 2 goes to addLeftOut.
            result.push_back(found[group[last]]);
            if (last > first)
                addLeftOut(group.begin() + first, group.begin() + last, *found[group[last]], leftOut);
        }
    }

    // The files of records that share the kept record's key; a file that two patterns found
    // is the same file, not one left out.
    void addLeftOut(std::vector<uint32_t>::const_iterator first, std::vector<uint32_t>::const_iterator last,
                    const FInfo &kept, QStringList &leftOut) const
    {
        // Starting with the kept record's name leaves out repeats of that same file, and adding
        // each new name to the set means no file is listed twice for one key.
        QSet<QString> names{kept.RelativeName()};
        for (; first != last; ++first) {
            const QString name = found[*first]->RelativeName();
            if (!names.contains(name)) {
                names.insert(name);
                leftOut << name;
            }
        }
    }
};

FInfos::FInfos()
{
    DV::Platform::objectCreated();
}

FInfos::~FInfos()
{
    ReleaseObjRef();
    DV::Platform::objectDestroyed();
}

// --- Root and loading ---

QString FInfos::ValidRoot(const QString &sRoot)
{
    const QString root = sRoot.trimmed();
    if (root.isEmpty())
        throw DV::Error(DV::ErrBase, validRootSource, QStringLiteral("Root Path can not be blank."));
    // The snapshot and FTP tests come before the folder test, which would reject both. An FTP path
    // is returned without checking that it exists, and only a folder is turned into an absolute
    // path.
    if (IsSnapshotFile(root)) {
        if (!FileSystem::fileExists(root))
            throw DV::Error(DV::ErrBase, validRootSource,
                            QStringLiteral("Specified ") + QStringLiteral("Dorvanel Snapshot")
                                + QStringLiteral(" file does not exist."));
        return root;
    }
    if (IsFtpPath(root))
        return root;
    if (!FileSystem::folderExists(root))
        throw DV::Error(DV::ErrBase, validRootSource,
                        QStringLiteral("Specified Root Path: '") + root + QStringLiteral("' does not exist."));
    return FileSystem::absolutePath(root);
}

void FInfos::SetRoot(const QString &sRoot)
{
    // When ValidRoot throws, the assignment does not happen and the previous root stays.
    m_root = ValidRoot(sRoot);
}

void FInfos::GetInfo(const QString &sRoot)
{
    const DV::Ptr<FInfos> keepAlive(this); // the call-back may drop the caller's reference
    m_cancel = false;
    LoadInfo(sRoot);
}

void FInfos::LoadInfo(const QString &sRoot)
{
    // An empty argument loads the current root again, and that root is validated anew. The
    // snapshot state is reset only afterwards, so a rejected root leaves it as it was.
    SetRoot(sRoot.isEmpty() ? m_root : sRoot);
    m_isSnapshot = false;
    m_zipPath.clear();
    if (IsSnapshotFile(m_root)) {
        m_isSnapshot = true;
        m_zipPath = ZipNameFor(m_root);
        FInfosSnapshot::load(*this);
    } else {
        ScanRoot();
    }
}

void FInfos::GetSnapshotHdr(const QString &sRoot)
{
    SetRoot(sRoot);
    FInfosSnapshot::readHeader(*this);
}

void FInfos::SaveSnapshot(const QString &strPath, bool bZip, int16_t iFactor)
{
    const DV::Ptr<FInfos> keepAlive(this);
    m_cancel = false;
    FInfosSnapshot::save(*this, strPath, bZip, iFactor);
}

QString FInfos::ExtractZipFile(const QString &sKey, int32_t lSide)
{
    return FInfosSnapshot::extractZipFile(*this, sKey, lSide);
}

bool FInfos::Unzip(const QString &sSrc, const QString &sDest)
{
    return FInfosSnapshot::unzip(*this, sSrc, sDest);
}

// --- Folder scan ---

void FInfos::ScanRoot()
{
    // The old records go before the scan starts, so a scan that fails leaves only what it found
    // itself.
    resetRecords();
    ScanState scan;
    if (m_filters) {
        for (const std::shared_ptr<::Filter> &pattern : *m_filters)
            scan.patterns.emplace_back(pattern->FltrValue());
    }
    // Stays empty when there are no patterns; ScanFolder then takes the files without matching
    // their names.
    std::function<bool(QStringView)> wantFile;
    if (!scan.patterns.empty()) {
        wantFile = [&patterns = scan.patterns](QStringView name) {
            return std::any_of(patterns.begin(), patterns.end(),
                               [&](const DV::Platform::WildcardPattern &pattern) { return pattern.matches(name); });
        };
    }
    const std::function<bool(QStringView)> wantVersion = [this](QStringView name) {
        return ContainsNoCase(m_verExts, ExtensionOf(name));
    };
    // The read-ahead gets the same depth rule that ScanFolder applies before it descends, so the
    // two have to be changed together. Its functions refer to scan, wantFile and wantVersion,
    // which are declared earlier and so are destroyed after it.
    FolderReadAhead readAhead(
        [&](const QString &path) { return FileSystem::readFolder(path, false, wantFile, wantVersion); },
        [this](int depth) { return m_includeSub && FolderLevelOk(depth); }, FolderReadAhead::defaultThreads());
    try {
        if (!m_cancel) {
            ScanFolder(scan, readAhead,
                       readAhead.takeRoot(m_root, FileSystem::readFolder(m_root, true, wantFile, wantVersion)),
                       FolderOf(m_root));
        }
    } catch (...) {
        m_records = scan.sorted(m_leftOut); // the records found before the error stay
        throw;
    }
    m_records = scan.sorted(m_leftOut);
}

void FInfos::ScanFolder(ScanState &scan, FolderReadAhead &readAhead, const FolderReadAhead::FolderRef &current,
                        const FInfo::FolderRef &folder)
{
    const DV::Platform::FolderListing &listing = current->listing;
    // Device and inode identify a folder whatever path led to it. Only the folders above this one
    // are compared, so a folder reached through two separate branches is scanned in both.
    const std::pair<uint64_t, uint64_t> identity{listing.device, listing.inode};
    if (std::find(scan.openFolders.begin(), scan.openFolders.end(), identity) != scan.openFolders.end())
        return; // a folder mounted inside itself
    scan.beginFolder(folder->keyPath);

    if (scan.patterns.empty()) {
        for (size_t i = 0; i < listing.files.size(); ++i) {
            if (!TakeFile(scan, folder, listing, i))
                return;
        }
    } else {
        // One pass is made per pattern, so a file that matches two patterns is taken twice.
        // Sorting later keeps one of the two records.
        for (const DV::Platform::WildcardPattern &pattern : scan.patterns) {
            for (size_t i = 0; i < listing.files.size(); ++i) {
                if (pattern.matches(listing.files[i].name) && !TakeFile(scan, folder, listing, i))
                    return;
            }
        }
    }

    if (listing.folders.empty() || !m_includeSub || !FolderLevelOk(current->depth))
        return;
    // The folder counts as open only while its subfolders are scanned. The loop leaves by break
    // rather than return, so that the matching pop_back still runs on a cancel.
    scan.openFolders.push_back(identity);
    for (size_t number = 0; number < listing.folders.size(); ++number) {
        if (m_cancel)
            break;
        const QString subfolder = JoinDirAndName(current->path, listing.folders[number]);
        ScanFolder(scan, readAhead, readAhead.take(subfolder, current->depth + 1, current, uint32_t(number)),
                   FolderOf(subfolder));
    }
    scan.openFolders.pop_back();
}

// Adds the file when it passes the attribute set; false when the scan is to stop.
bool FInfos::TakeFile(ScanState &scan, const FInfo::FolderRef &folder, const DV::Platform::FolderListing &listing,
                      size_t file)
{
    const DV::Platform::FileEntry &entry = listing.files[file];
    const int32_t attributes = FileSystem::attributes(entry.status, entry.name);
    // A file that fails the attribute filter is skipped with true, since false would end the scan
    // of the whole folder.
    if (!AttribPassesFilter(attributes, m_fileAttribs))
        return true;
    DV::Ptr<FInfo> record = DV::make<FInfo>(folder, entry.name, entry.status, attributes, entry.version);
    scan.found.push_back(record);
    if (m_cancel)
        return false;
    // The key text is built only when there is a call-back to receive it. A cancel given in answer
    // is noticed at the next accepted file, after its record is added, or before the next
    // subfolder.
    if (m_callBack)
        report(DV::MsgStatus, record->Key());
    return true;
}

bool FInfos::FolderLevelOk(int depth) const
{
    // Tells whether the scan may go below a folder at this depth. With m_subLevel 2, depth 1 may
    // be descended from and depth 2 may not; zero or less means no limit.
    return depth < m_subLevel || m_subLevel <= 0;
}

bool FInfos::LevelOk(const QString &relativePath) const
{
    if (relativePath.isEmpty())
        return true;
    if (!m_includeSub)
        return false;
    // This asks about the folder itself, whereas FolderLevelOk asks about going below it, hence <=
    // here and < there. The root, with its empty relative path, has already passed.
    return m_subLevel <= 0 || FolderDepth(relativePath) <= m_subLevel;
}

FInfo::FolderRef FInfos::FolderOf(const QString &path) const
{
    const QString relativePath = RelativeFromRoot(path, m_root);
    // The records of a folder share this one object. Its key path is the relative path in lower
    // case, while the relative path itself keeps its letter case.
    return std::make_shared<const FInfo::Folder>(FInfo::Folder{path, relativePath, LowerCase(relativePath)});
}

DV::Ptr<FInfo> FInfos::MakeRecord(const FInfo::FolderRef &folder, const QString &fileName,
                                  const DV::Platform::FileStatus &status, int32_t attributes) const
{
    QString version;
    // The version is read from the file only for the extensions in m_verExts and is empty for
    // others. The scan does not come through here: it takes the version from the folder listing.
    if (ContainsNoCase(m_verExts, ExtensionOf(fileName)))
        version = GetFileVersion(JoinDirAndName(folder->path, fileName));
    return DV::make<FInfo>(folder, fileName, status, attributes, std::move(version));
}

void FInfos::AddFile(const QString &filePath)
{
    const DV::Platform::FileStatus status = FileSystem::requireFile(filePath);
    const QString name = FileSystem::fileName(filePath);
    // The name filter, attribute set and level limit are not applied to a file added this way. Its
    // relative path is worked out from m_root, so the root has to be set beforehand.
    AddRecord(MakeRecord(FolderOf(FileSystem::parentFolder(filePath)), name, status, FileSystem::attributes(status, name)));
}

// --- Filters ---

void FInfos::SetFilter(const QString &value)
{
    m_filter = value.trimmed();
    BuildFilters();
}

void FInfos::BuildFilters()
{
    m_filters.reset();
    if (m_filter.isEmpty())
        return;
    m_filters.emplace();
    // When no filters can be made from the text, m_filters goes back to unset, which the scan
    // treats the same as an empty filter.
    if (!m_filters->CreateFilters(m_filter))
        m_filters.reset();
}

// --- The record list ---

void FInfos::resetRecords()
{
    // These are cleared together because the index and m_replaced hold plain pointers to records
    // that the two lists keep alive.
    m_records.clear();
    m_added.clear();
    m_replaced.clear();
    m_index.invalidate();
    m_leftOut.clear();
}

const KeyIndex<FInfo> &FInfos::index() const
{
    if (!m_index.isBuilt())
        m_index.build(m_records);
    return m_index;
}

void FInfos::appendRecord(const DV::Ptr<FInfo> &record)
{
    // Waiting records are merged first so that this one really lands at the end. It is not sorted
    // in: the list keeps the order of the calls.
    MergeAdded();
    index();
    // The insert fails on a key that is already present, and the throw then comes before the list
    // has changed.
    if (!m_index.insert(record.get()))
        throw DV::Error(457, QStringLiteral("FInfos"),
                        QStringLiteral("This key is already associated with an element of this collection"));
    m_records.push_back(record);
}

// Adds the record in place of any record with the same key; it takes its key position at the
// next access by position.
void FInfos::AddRecord(const DV::Ptr<FInfo> &record)
{
    const QString key = record->Key();
    if (FInfo *old = index().find(key, KeyHash::of(key))) {
        // The old record must leave the index before the new one goes in, as a key can be entered
        // only once. It stays in its list until MergeAdded, so the pointer in m_replaced remains
        // valid.
        m_index.remove(old);
        m_replaced.insert(old);
    }
    m_index.insert(record.get());
    m_added.push_back(record);
}

void FInfos::MergeAdded() const
{
    if (m_added.empty())
        return;
    auto replaced = [&](const DV::Ptr<FInfo> &record) { return m_replaced.count(record.get()) != 0; };
    auto less = [](const DV::Ptr<FInfo> &a, const DV::Ptr<FInfo> &b) { return FInfo::keyLess(*a, *b); };
    std::erase_if(m_records, replaced);
    // A record added since the last merge may itself have been replaced, so m_added is cleared of
    // such records as well. The index needs no rebuild: merging moves the pointers but not the
    // records.
    std::erase_if(m_added, replaced);
    std::stable_sort(m_added.begin(), m_added.end(), less);
    Records merged;
    merged.reserve(m_records.size() + m_added.size());
    std::merge(m_records.begin(), m_records.end(), m_added.begin(), m_added.end(), std::back_inserter(merged), less);
    m_records = std::move(merged);
    m_added.clear();
    m_replaced.clear();
}

const FInfos::Records &FInfos::records() const
{
    MergeAdded();
    return m_records;
}

int64_t FInfos::Count() const
{
    // Gives the size after a merge without doing one. With 5 records, adding one new key and one
    // existing key gives 5 + 2 - 1 = 6.
    return int64_t(m_records.size() + m_added.size() - m_replaced.size());
}

FInfo *FInfos::findRecord(QStringView key) const
{
    const QString lower = key.toString().toLower();
    return index().find(lower, KeyHash::of(lower));
}

bool FInfos::ItemExists(const QString &sKey, bool bSnapRequiresZip)
{
    try {
        if (!findRecord(sKey))
            return false;
        // For a snapshot with bSnapRequiresZip set, the zip file must exist too; in other cases
        // the key alone decides. An exception during the check counts as not existing.
        return !(bSnapRequiresZip && m_isSnapshot) || FileSystem::fileExists(m_zipPath);
    } catch (...) {
        return false;
    }
}

DV::Ptr<DV::IFileInfo> FInfos::Item(const QVariant &vntIndexKey) const
{
    if (vntIndexKey.typeId() == QMetaType::QString)
        return findRecord(vntIndexKey.toString());
    // The index is checked against Count(), which equals the size of the merged list that
    // records() then returns. An index below zero gives a null pointer.
    const int64_t index = ListCursor::indexOf(vntIndexKey, Count());
    return index < 0 ? nullptr : records()[size_t(index)].get();
}

DV::Ptr<DV::IFileInfo> FInfos::ItemViaIdx() const
{
    const int64_t index = m_cursor.index(Count());
    return index < 0 ? nullptr : records()[size_t(index)].get();
}

// --- Call-back ---

bool FInfos::report(DV::MsgKind kind, const QVariant &data)
{
    // The local pointer keeps the call-back alive during SendMsg even if m_callBack is changed
    // meanwhile. Each answer overwrites m_cancel; without a call-back it keeps its value.
    if (const DV::Ptr<DV::ICallBack> callBack = m_callBack)
        m_cancel = callBack->SendMsg(kind, data).toBool();
    return m_cancel;
}
