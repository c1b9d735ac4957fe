#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Runs tasks on threads of its own, started once, in the order the tasks were queued.
class WorkerPool {
public:
    // threads 0: each task runs when it is queued.
    explicit WorkerPool(unsigned threads);
    // Waits for the running tasks; the queued ones are dropped.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    template <typename Task>
    auto run(Task task) -> std::future<decltype(task())>
    {
        using Result = decltype(task());
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        queue([packaged] { (*packaged)(); });
        return result;
    }

    // The tasks not started do not run: their results hold a broken promise.
    void dropQueued();

    // Threads for work that waits on the file system rather than on the processor.
    static unsigned ioThreads();

private:
    void queue(std::function<void()> task);
    void work();

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::function<void()>> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};
