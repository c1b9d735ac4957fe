#pragma once

#include "FileSystem.h"
#include "WorkerPool.h"

#include <future>

// Prepares copies on worker threads while the synchronisation decides on the records after
// them; each copy is put in place by the one who asked for it, in its own order.
class CopyPipeline {
public:
    using PreparedCopy = DV::Platform::FileSystem::PreparedCopy;

    CopyPipeline();

    // newFile: a folder listing has just shown the destination free.
    std::future<PreparedCopy> prepare(const QString &source, const QString &destination, bool newFile);
    // The copies not started are not made: their results hold a broken promise.
    void dropQueued() { m_workers.dropQueued(); }

private:
    WorkerPool m_workers;
};
