#include "FolderReadAhead.h"

#include "CoreHelpers.h"

#include <algorithm>

namespace {

// Listings read ahead and not yet taken: enough to keep the workers busy on wide trees,
// few enough that their memory does not matter.
constexpr qsizetype MaxSlots = 4096;

} // namespace

struct FolderReadAhead::Slot {
    enum State { Queued, Reading, Read };
    QString path;
    int depth = 0;
    FolderRef parent;
    std::vector<uint32_t> position;
    State state = Queued;
    FolderRef folder;
    std::exception_ptr error;
};

bool FolderReadAhead::Folder::isOwnAncestor() const
{
    // The path grows with each round of such a loop, so folders are compared by device and inode
    // instead.
    for (const Folder *up = parent.get(); up; up = up->parent.get()) {
        if (up->listing.device == listing.device && up->listing.inode == listing.inode)
            return true;
    }
    return false;
}

unsigned FolderReadAhead::defaultThreads()
{
    // hardware_concurrency may answer 0, hence the lower bound: 0 gives 1 thread, 4 gives 4, 32
    // gives 8.
    return std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
}

FolderReadAhead::FolderReadAhead(Read read, Descends descends, unsigned threads)
    : m_read(std::move(read)), m_descends(std::move(descends))
{
    for (unsigned i = 0; i < threads; ++i)
        m_workers.emplace_back([this] { work(); });
}

FolderReadAhead::~FolderReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so that a worker about to sleep cannot miss the wake-up. Work still
        // queued is dropped; a read in progress ends before join returns.
        m_stop = true;
    }
    m_queued.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

// Earlier in a depth-first walk: a folder before its subfolders, subfolders in their order.
bool FolderReadAhead::LaterInScan::operator()(const std::shared_ptr<Slot> &a, const std::shared_ptr<Slot> &b) const
{
    return a->position > b->position;
}

FolderReadAhead::FolderRef FolderReadAhead::takeRoot(const QString &path, DV::Platform::FolderListing listing)
{
    return finish(path, 0, nullptr, {}, std::move(listing));
}

FolderReadAhead::FolderRef FolderReadAhead::take(const QString &path, int depth, const FolderRef &parent,
                                                 uint32_t number)
{
    std::unique_lock lock(m_mutex);
    const auto found = m_slots.constFind(path);
    if (found == m_slots.cend() || found.value()->state == Slot::Queued) {
        // Not read yet: read it here rather than wait for a worker to come to it.
        if (found != m_slots.cend())
            m_slots.erase(found); // the worker that pops it finds it taken
        lock.unlock();
        std::vector<uint32_t> position = parent->position;
        position.push_back(number);
        return finish(path, depth, parent, std::move(position), m_read(path));
    }
    const std::shared_ptr<Slot> slot = found.value();
    m_slots.erase(found);
    m_scanWaits = true;
    m_done.wait(lock, [&] { return slot->state == Slot::Read; });
    m_scanWaits = false;
    if (slot->error)
        std::rethrow_exception(slot->error);
    return slot->folder;
}

FolderReadAhead::FolderRef FolderReadAhead::finish(const QString &path, int depth, const FolderRef &parent,
                                                   std::vector<uint32_t> position, DV::Platform::FolderListing listing)
{
    auto folder = std::make_shared<Folder>(Folder{path, depth, parent, std::move(listing), std::move(position)});
    queueSubfolders(folder);
    return folder;
}

// Queues the subfolders where a depth-first scan will ask for them, so that the workers
// read what the scan needs next rather than the subfolders of whatever they read last.
void FolderReadAhead::queueSubfolders(const FolderRef &folder)
{
    if (m_workers.empty() || folder->listing.folders.empty() || !m_descends(folder->depth) || folder->isOwnAncestor())
        return;
    {
        const std::lock_guard lock(m_mutex);
        const auto &names = folder->listing.folders;
        for (size_t number = 0; number < names.size() && m_slots.size() < MaxSlots; ++number) {
            const QString path = CoreHelpers::JoinDirAndName(folder->path, names[number]);
            if (m_slots.contains(path))
                continue;
            auto slot = std::make_shared<Slot>();
            slot->path = path;
            slot->depth = folder->depth + 1;
            slot->parent = folder;
            slot->position = folder->position;
            slot->position.push_back(uint32_t(number));
            m_slots.insert(path, slot);
            m_queue.push(std::move(slot));
        }
    }
    m_queued.notify_all();
}

void FolderReadAhead::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        const std::shared_ptr<Slot> slot = m_queue.top();
        m_queue.pop();
        const auto found = m_slots.constFind(slot->path);
        if (found == m_slots.cend() || found.value() != slot)
            continue; // taken and read by the scan itself
        slot->state = Slot::Reading;
        lock.unlock();
        FolderRef folder;
        std::exception_ptr error;
        try {
            folder = std::make_shared<Folder>(
                Folder{slot->path, slot->depth, slot->parent, m_read(slot->path), std::move(slot->position)});
        } catch (...) {
            error = std::current_exception();
        }
        if (folder)
            queueSubfolders(folder);
        lock.lock();
        slot->folder = std::move(folder);
        slot->error = error;
        slot->state = Slot::Read;
        slot->parent.reset();
        if (m_scanWaits)
            m_done.notify_one();
    }
}
