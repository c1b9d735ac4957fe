#pragma once

#include "FileSystem.h"
#include "FolderHandle.h"
#include "WorkerPool.h"

// Prepares copies on worker threads while the synchronisation decides on the records after
// them; each copy is put in place by the one who asked for it, in its own order.
class CopyPipeline {
public:
    using PreparedCopy = DV::Platform::FileSystem::PreparedCopy;
    using FolderHandle = DV::Platform::FolderHandle;

    CopyPipeline();

    // newFile: a folder listing has just shown the name free.
    WorkerPool::Future<PreparedCopy> prepare(const QString &source, const FolderHandle::Ptr &folder,
                                             const QString &name, bool newFile);
    // A file of one open folder into another, as a backup copy.
    WorkerPool::Future<PreparedCopy> prepare(const FolderHandle::Ptr &sourceFolder, const QString &sourceName,
                                             const FolderHandle::Ptr &folder, const QString &name);
    // The copies not started are not made: their results hold a broken promise.
    void dropQueued() { m_workers.dropQueued(); }

private:
    WorkerPool m_workers;
};
