#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Runs tasks on threads of its own, started once, in the order the tasks were queued.
// Handing work over costs no system call a task: queued tasks wake a sleeping thread only
// once a run of them has gathered, or when someone waits for one of them; an awake thread
// takes task after task until none is left; a result that is ready is taken without waiting.
class WorkerPool {
    struct Job;

public:
    // The result of one task, taken once.
    template <typename Result>
    class Future {
    public:
        Future() = default;
        Future(Future &&) noexcept = default;
        Future &operator=(Future &&) noexcept = default;
        Future(const Future &) = delete;
        Future &operator=(const Future &) = delete;
        bool valid() const { return m_outcome != nullptr; }
        // Waits for the task: its result, or what it threw; std::future_error when it was dropped.
        Result get();

    private:
        friend class WorkerPool;
        struct Outcome;
        template <typename Task>
        struct Runner;
        std::shared_ptr<Outcome> m_outcome;
        WorkerPool *m_pool = nullptr;
    };

    // threads 0: each task runs when it is queued.
    explicit WorkerPool(unsigned threads);
    // Waits for the running tasks; the queued ones are dropped.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    template <typename Task>
    auto run(Task task) -> Future<decltype(task())>
    {
        using Result = decltype(task());
        Future<Result> future;
        auto runner = std::make_shared<typename Future<Result>::template Runner<Task>>(std::move(task));
        future.m_outcome = runner;
        future.m_pool = this;
        queue(std::move(runner));
        return future;
    }

    // The tasks not started do not run: their results hold a broken promise.
    void dropQueued();

    // Threads for work that waits on the file system rather than on the processor.
    static unsigned ioThreads();

private:
    struct Job {
        enum State : int { Pending, Done, Dropped };
        virtual ~Job() = default;
        virtual void run() noexcept = 0;
        void finish(State state) noexcept
        {
            m_state.store(state, std::memory_order_release);
            m_state.notify_all(); // a system call only when someone waits
        }
        std::atomic<int> m_state{Pending};
    };

    void queue(std::shared_ptr<Job> job);
    // Returns when the job is done or dropped.
    void waitFor(Job &job);
    void work();

    // Wakes one sleeping thread; the caller has seen one under the lock.
    void wakeOne();

    std::mutex m_mutex;
    std::deque<std::shared_ptr<Job>> m_queue;
    unsigned m_sleeping = 0;
    bool m_stop = false;
    // Counts wake-ups: a sleeping thread waits for it to change (an atomic wait, whose wake-up
    // never blocks the waker as a condition variable's may).
    std::atomic<uint32_t> m_wakeups{0};
    std::vector<std::thread> m_workers;
};

template <typename Result>
struct WorkerPool::Future<Result>::Outcome : WorkerPool::Job {
    std::optional<Result> value;
    std::exception_ptr error;
};

template <typename Result>
template <typename Task>
struct WorkerPool::Future<Result>::Runner final : Outcome {
    explicit Runner(Task &&task) : m_task(std::move(task)) { }
    void run() noexcept override
    {
        try {
            this->value.emplace((*m_task)());
        } catch (...) {
            this->error = std::current_exception();
        }
        m_task.reset();
        this->finish(Job::Done);
    }
    std::optional<Task> m_task;
};

template <typename Result>
Result WorkerPool::Future<Result>::get()
{
    const std::shared_ptr<Outcome> outcome = std::move(m_outcome);
    m_pool->waitFor(*outcome);
    if (outcome->m_state.load(std::memory_order_acquire) == Job::Dropped)
        throw std::future_error(std::future_errc::broken_promise);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}
