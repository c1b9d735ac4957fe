#include "TargetFolderReader.h"

#include "DVError.h"

namespace {

// Folders read at the same time, so that stat calls of different folders overlap in the
// kernel, and folders queued ahead for them, so that no reader waits for the record loop.
constexpr unsigned Readers = 8;
constexpr size_t ReadAhead = 64;

} // namespace

using DV::Platform::FileSystem;

TargetFolderReader::TargetFolderReader(std::vector<QString> folders, WantVersion wantVersion)
    : m_folders(std::move(folders)), m_wantVersion(std::move(wantVersion)), m_workers(Readers)
{
    readAhead();
}

void TargetFolderReader::readAhead()
{
    while (m_pending.size() < ReadAhead && m_next < m_folders.size()) {
        const QString folder = m_folders[m_next++];
        m_pending.push_back(m_workers.run([this, folder] { return read(folder, m_wantVersion); }));
    }
}

TargetFolderReader::Listing TargetFolderReader::take(const QString &folder)
{
    if (m_pending.empty())
        return read(folder, m_wantVersion);
    Listing listing = m_pending.front().get();
    m_pending.pop_front();
    readAhead();
    return listing.folder == folder ? std::move(listing) : read(folder, m_wantVersion);
}

TargetFolderReader::Listing TargetFolderReader::read(const QString &folder, const WantVersion &wantVersion)
{
    Listing listing;
    listing.folder = folder;
    listing.exists = FileSystem::folderExists(folder);
    if (!listing.exists)
        return listing;
    try {
        const DV::Platform::FolderListing content = FileSystem::readFolder(folder, true, {}, wantVersion);
        listing.files.reserve(qsizetype(content.files.size()));
        for (const DV::Platform::FileEntry &entry : content.files) {
            // A copy temporary that no running copy holds was left by a killed run.
            if (FileSystem::isCopyTemporaryName(entry.name)
                && FileSystem::removeAbandonedCopy(folder + QLatin1Char('/') + entry.name))
                continue;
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
