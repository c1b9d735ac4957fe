#include "TargetFolderReader.h"

#include "DVError.h"
#include "TemporaryFiles.h"

namespace {

// Folders read at the same time, so that stat calls of different folders overlap in the
// kernel, and folders queued ahead for them, so that no reader waits for the record loop.
constexpr unsigned Readers = 8;
constexpr size_t ReadAhead = 64;

} // namespace

using DV::Platform::FileSystem;
using DV::Platform::TemporaryFiles;

TargetFolderReader::TargetFolderReader(FolderHandle::Ptr root, std::vector<QString> folders, WantVersion wantVersion)
    : m_root(std::move(root)), m_folders(std::move(folders)), m_wantVersion(std::move(wantVersion)), m_workers(Readers)
{
    readAhead();
}

void TargetFolderReader::readAhead()
{
    while (m_pending.size() < ReadAhead && m_next < m_folders.size()) {
        const QString folder = m_folders[m_next++];
        m_pending.push_back(m_workers.run([this, folder] { return read(*m_root, folder, m_wantVersion); }));
    }
}

TargetFolderReader::Listing TargetFolderReader::take(const QString &folder)
{
    if (m_pending.empty())
        return read(*m_root, folder, m_wantVersion);
    Listing listing = m_pending.front().get();
    m_pending.pop_front();
    readAhead();
    return listing.folder == m_root->pathOf(folder) ? std::move(listing) : read(*m_root, folder, m_wantVersion);
}

TargetFolderReader::Listing TargetFolderReader::read(const FolderHandle &root, const QString &relative,
                                                     const WantVersion &wantVersion)
{
    Listing listing;
    listing.folder = root.pathOf(relative);
    FolderHandle::Entry found = FolderHandle::Entry::Missing;
    try {
        listing.handle = root.openBelow(relative, found);
    } catch (const DV::Error &) {
        // Not reachable: as good as missing.
    }
    if (found == FolderHandle::Entry::Link)
        listing.link = root.linkBelow(relative);
    listing.exists = bool(listing.handle);
    if (!listing.exists)
        return listing;
    const QString &folder = listing.folder;
    try {
        const DV::Platform::FolderListing content = listing.handle->read(wantVersion);
        listing.files.reserve(qsizetype(content.files.size()));
        // A temporary that no running copy or save holds was left by a killed run.
        for (const QString &name : content.temporaries)
            TemporaryFiles::removeAbandoned(folder + QLatin1Char('/') + name);
        for (const DV::Platform::FileEntry &entry : content.files) {
            listing.files.insert(entry.name, entry.status);
            if (wantVersion && wantVersion(entry.name))
                listing.versions.insert(entry.name, entry.version);
        }
        listing.listed = true;
    } catch (const DV::Error &) {
        // A folder that cannot be listed is asked file by file.
    }
    return listing;
}
