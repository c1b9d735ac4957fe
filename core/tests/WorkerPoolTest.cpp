/*
 * Runs tasks through WorkerPool and reads their results from the futures that run() returns. The
 * first test counts how often each task runs, for several numbers of threads and tasks; the second
 * keeps the one thread of a pool busy, so that the later tasks are still queued when the queue is
 * dropped.
 */
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <stdexcept>
#include <vector>

namespace {

struct PoolCase {
    unsigned threads;
    int tasks;
    bool reverse; // results asked for last task first
};

class WorkerPoolTest : public ::testing::TestWithParam<PoolCase> { };

// Tasks take different times, so that they end out of order; each runs once, and every
// result is there when asked for, also for fewer tasks than wake a sleeping thread.
TEST_P(WorkerPoolTest, EveryTaskRunsOnceAndGivesItsOwnResult)
{
    const PoolCase &c = GetParam();
    // Atomic, since pool threads count here, and declared outside the inner block so that the
    // counters outlive the pool.
    std::vector<std::atomic<int>> runs(size_t(c.tasks));
    std::vector<WorkerPool::Future<int>> results;
    {
        WorkerPool pool(c.threads);
        for (int i = 0; i < c.tasks; ++i) {
            results.push_back(pool.run([i, &runs] {
                // Task 8 sleeps 296 microseconds and task 9 just 333 - 300 = 33.
                std::this_thread::sleep_for(std::chrono::microseconds((i * 37) % 300));
                ++runs[size_t(i)];
                return i;
            }));
        }
        for (int n = 0; n < c.tasks; ++n) {
            const int i = c.reverse ? c.tasks - 1 - n : n;
            EXPECT_EQ(results[size_t(i)].get(), i);
            EXPECT_FALSE(results[size_t(i)].valid());
        }
    }
    for (const std::atomic<int> &count : runs)
        EXPECT_EQ(count, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorkerPoolTest,
                         ::testing::Values(PoolCase{0, 5, false}, PoolCase{1, 1, false}, PoolCase{8, 1, false},
                                           PoolCase{8, 7, true}, PoolCase{8, 9, false}, PoolCase{3, 200, false},
                                           PoolCase{8, 200, true}));

TEST(WorkerPoolDropTest, DroppedTasksHoldABrokenPromiseAndTheRunningOneEnds)
{
    WorkerPool pool(1);
    std::latch started(1);
    std::latch release(1);
    WorkerPool::Future<int> running = pool.run([&] {
        started.count_down();
        release.wait();
        return 1;
    });
    WorkerPool::Future<int> failing = pool.run([]() -> int { throw std::runtime_error("failed"); });
    std::vector<WorkerPool::Future<int>> queued;
    for (int i = 0; i < 20; ++i)
        queued.push_back(pool.run([] { return 2; }));
    // Without this wait the first task could still be queued and be dropped with the rest.
    started.wait();
    pool.dropQueued();
    release.count_down();
    EXPECT_EQ(running.get(), 1);
    // Dropped before it ran, so its own runtime_error never arises.
    EXPECT_THROW(failing.get(), std::future_error);
    for (WorkerPool::Future<int> &result : queued)
        EXPECT_THROW(result.get(), std::future_error);
    // The pool still takes work after a drop and hands a task's exception on through get().
    EXPECT_THROW(pool.run([]() -> int { throw std::runtime_error("failed"); }).get(), std::runtime_error);
}

} // namespace
