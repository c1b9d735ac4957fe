/*
 * Each worker sleeps in work() until a task is queued or m_stop is set, with both guarded by
 * m_mutex.
 */
#include "WorkerPool.h"

#include <algorithm>

WorkerPool::WorkerPool(unsigned threads)
{
    for (unsigned i = 0; i < threads; ++i)
        m_workers.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_stop = true;
    }
    m_queued.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

unsigned WorkerPool::ioThreads()
{
    // hardware_concurrency() may answer 0; the pool then has no threads and queue() runs each task
    // in its caller.
    return std::min(8u, std::thread::hardware_concurrency());
}

void WorkerPool::dropQueued()
{
    const std::lock_guard lock(m_mutex);
    m_queue.clear();
}

void WorkerPool::queue(std::function<void()> task)
{
    if (m_workers.empty()) {
        task();
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_queued.notify_one();
}

void WorkerPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // Stop is tested before the queue, so nothing more starts once the destructor has set it.
        if (m_stop)
            return;
        std::function<void()> task = std::move(m_queue.front());
        m_queue.pop_front();
        // Unlocked during the task, so other workers can take theirs.
        lock.unlock();
        task();
        lock.lock();
    }
}
