#include "WorkerPool.h"

#include <algorithm>

namespace {

// Tasks that gather before a sleeping thread is woken for them.
constexpr size_t WakeAfter = 8;

} // namespace

WorkerPool::WorkerPool(unsigned threads)
{
    for (unsigned i = 0; i < threads; ++i)
        m_workers.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool()
{
    dropQueued();
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wakeups.fetch_add(1);
    m_wakeups.notify_all();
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
    std::deque<std::shared_ptr<Job>> dropped;
    {
        const std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
    }
    for (const std::shared_ptr<Job> &job : dropped)
        job->finish(Job::Dropped);
}

void WorkerPool::queue(std::shared_ptr<Job> job)
{
    if (m_workers.empty()) {
        job->run();
        return;
    }
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
        wake = m_sleeping > 0 && m_queue.size() >= WakeAfter;
    }
    if (wake)
        wakeOne();
}

void WorkerPool::waitFor(Job &job)
{
    if (job.m_state.load(std::memory_order_acquire) != Job::Pending)
        return;
    size_t wake = 0;
    {
        // The job may be among the few queued tasks that no thread has been woken for: they
        // all go to work now, side by side.
        const std::lock_guard lock(m_mutex);
        wake = std::min<size_t>(m_sleeping, m_queue.size());
    }
    for (; wake > 0; --wake)
        wakeOne();
    while (job.m_state.load(std::memory_order_acquire) == Job::Pending)
        job.m_state.wait(Job::Pending, std::memory_order_acquire);
}

void WorkerPool::wakeOne()
{
    m_wakeups.fetch_add(1);
    m_wakeups.notify_one();
}

void WorkerPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (!m_stop && m_queue.empty()) {
            ++m_sleeping;
            const uint32_t seen = m_wakeups.load();
            lock.unlock();
            m_wakeups.wait(seen);
            lock.lock();
            --m_sleeping;
        }
        if (m_stop)
            return;
        std::shared_ptr<Job> job = std::move(m_queue.front());
        m_queue.pop_front();
        // A run of tasks behind this one is work for one more thread.
        const bool wake = m_sleeping > 0 && m_queue.size() >= WakeAfter;
        lock.unlock();
        if (wake)
            wakeOne();
        job->run();
        job.reset();
        lock.lock();
    }
}
