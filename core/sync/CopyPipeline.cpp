#include "CopyPipeline.h"

#include <algorithm>

using DV::Platform::FileSystem;

CopyPipeline::CopyPipeline(unsigned threads)
{
    for (unsigned i = 0; i < threads; ++i)
        m_workers.emplace_back([this] { work(); });
}

CopyPipeline::~CopyPipeline()
{
    dropQueued();
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_queued.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

unsigned CopyPipeline::defaultThreads()
{
    return std::min(8u, std::thread::hardware_concurrency());
}

std::future<CopyPipeline::PreparedCopy> CopyPipeline::prepare(const QString &source, const QString &destination,
                                                              bool newFile)
{
    std::packaged_task<PreparedCopy()> task([source, destination, newFile] {
        return newFile ? FileSystem::prepareNewCopy(source, destination) : FileSystem::prepareCopy(source, destination);
    });
    std::future<PreparedCopy> result = task.get_future();
    if (m_workers.empty()) {
        task();
        return result;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_queued.notify_one();
    return result;
}

void CopyPipeline::dropQueued()
{
    const std::lock_guard lock(m_mutex);
    m_queue.clear();
}

void CopyPipeline::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        std::packaged_task<PreparedCopy()> task = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}
