#include "TargetFolderReader.h"

#include "DVError.h"
#include "TemporaryFiles.h"

#include <algorithm>
#include <utility>

namespace {

// Folders read at the same time, so that stat calls of different folders overlap in the
// kernel, and folders queued ahead for them, so that no reader waits for the record loop.
// Each task reads a run of folders, so that handing work over costs little a folder.
constexpr unsigned Readers = 8;
constexpr size_t ReadAhead = 64;
constexpr size_t RunLength = 4;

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
    while (m_pending.size() * RunLength < ReadAhead && m_next < m_folders.size()) {
        const size_t first = m_next;
        m_next = std::min(m_folders.size(), first + RunLength);
        m_pending.push_back({first, m_workers.run([this, first, end = m_next, retired = std::exchange(m_retired, {})]() mutable {
            retired.clear();
            std::vector<Listing> run;
            run.reserve(end - first);
            for (size_t number = first; number < end; ++number)
                run.push_back(read(*m_root, m_folders[number], m_wantVersion));
            return run;
        })});
    }
}

TargetFolderReader::Listing TargetFolderReader::take(const QString &folder)
{
    if (m_runNext == m_run.size()) {
        if (m_pending.empty())
            return read(*m_root, folder, m_wantVersion);
        m_runFirst = m_pending.front().first;
        m_run = m_pending.front().listings.get();
        m_runNext = 0;
        m_pending.pop_front();
        readAhead();
    }
    const size_t number = m_runFirst + m_runNext;
    Listing listing = std::move(m_run[m_runNext++]);
    return m_folders[number] == folder ? std::move(listing) : read(*m_root, folder, m_wantVersion);
}

void TargetFolderReader::retire(Listing listing)
{
    m_retired.push_back(std::move(listing));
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
