#pragma once

#include "FileSystem.h"

#include <QHash>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

// Reads the folders of a scan ahead on worker threads, depth first like the scan itself, so
// that the folder reads and file stats of many folders overlap in the kernel. The scan takes
// each listing in its own order and sees exactly what a scan on one thread sees, errors too.
class FolderReadAhead {
public:
    // Reads one subfolder (never following a link to it).
    using Read = std::function<DV::Platform::FolderListing(const QString &path)>;
    // Whether the scan walks the subfolders of a folder at this depth.
    using Descends = std::function<bool(int depth)>;

    // A folder whose listing was taken; its subfolders are asked for with it.
    struct Folder;
    using FolderRef = std::shared_ptr<const Folder>;

    FolderReadAhead(Read read, Descends descends, unsigned threads);
    ~FolderReadAhead();
    FolderReadAhead(const FolderReadAhead &) = delete;
    FolderReadAhead &operator=(const FolderReadAhead &) = delete;

    // The root, read by the caller.
    FolderRef takeRoot(const QString &path, DV::Platform::FolderListing listing);
    // The listing of subfolder number (of parent's folders) at depth; read here when no worker
    // has it yet. Throws what the read threw.
    FolderRef take(const QString &path, int depth, const FolderRef &parent, uint32_t number);

    static unsigned defaultThreads();

private:
    struct Slot;

    struct LaterInScan {
        bool operator()(const std::shared_ptr<Slot> &a, const std::shared_ptr<Slot> &b) const;
    };

    void work();
    void queueSubfolders(const FolderRef &folder);
    FolderRef finish(const QString &path, int depth, const FolderRef &parent, std::vector<uint32_t> position,
                     DV::Platform::FolderListing listing);

    Read m_read;
    Descends m_descends;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_done;
    // The scan's next folder on top, whichever worker found it.
    std::priority_queue<std::shared_ptr<Slot>, std::vector<std::shared_ptr<Slot>>, LaterInScan> m_queue;
    QHash<QString, std::shared_ptr<Slot>> m_slots; // queued, being read or read, not yet taken
    bool m_stop = false;
    bool m_scanWaits = false;
    std::vector<std::thread> m_workers;
};

struct FolderReadAhead::Folder {
    QString path;
    int depth = 0;
    FolderRef parent;
    DV::Platform::FolderListing listing;
    std::vector<uint32_t> position; // the subfolder numbers from the root: the scan's order

    // True when this folder is one of its own ancestors (a folder mounted inside itself).
    bool isOwnAncestor() const;
};
