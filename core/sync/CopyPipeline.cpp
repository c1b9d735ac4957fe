/*
 * Each prepare call queues one job on the pipeline's worker pool and returns its future at once; a
 * caller meets the job's result when it gets that future.
 */
#include "CopyPipeline.h"

using DV::Platform::FileSystem;

CopyPipeline::CopyPipeline() : m_workers(WorkerPool::ioThreads()) { }

WorkerPool::Future<CopyPipeline::PreparedCopy> CopyPipeline::prepare(const QString &source,
                                                                     const FolderHandle::Ptr &folder, const QString &name,
                                                                     bool newFile)
{
    // Captured by value, since the job may start after the caller's arguments are gone.
    return m_workers.run(
        [source, folder, name, newFile] { return FileSystem::prepareCopyInto(source, folder, name, newFile); });
}

WorkerPool::Future<CopyPipeline::PreparedCopy> CopyPipeline::prepare(const FolderHandle::Ptr &sourceFolder,
                                                                     const QString &sourceName,
                                                                     const FolderHandle::Ptr &folder, const QString &name)
{
    // The captured sourceFolder pointer keeps the handle open for the reference passed below.
    return m_workers.run([sourceFolder, sourceName, folder, name] {
        return FileSystem::prepareCopyInto(*sourceFolder, sourceName, folder, name);
    });
}
