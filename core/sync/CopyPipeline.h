#pragma once

#include "FileSystem.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

// Prepares copies on worker threads while the synchronisation decides on the records after
// them; each copy is put in place by the one who asked for it, in its own order.
class CopyPipeline {
public:
    using PreparedCopy = DV::Platform::FileSystem::PreparedCopy;

    // threads 0: every copy is prepared when it is asked for.
    explicit CopyPipeline(unsigned threads);
    // Waits for the copies being prepared; the ones not started are dropped.
    ~CopyPipeline();
    CopyPipeline(const CopyPipeline &) = delete;
    CopyPipeline &operator=(const CopyPipeline &) = delete;

    // newFile: a folder listing has just shown the destination free.
    std::future<PreparedCopy> prepare(const QString &source, const QString &destination, bool newFile);
    // The copies not started are not made: their results hold a broken promise.
    void dropQueued();

    static unsigned defaultThreads();

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::packaged_task<PreparedCopy()>> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};
