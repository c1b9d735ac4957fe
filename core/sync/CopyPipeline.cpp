/*
 * Prepares file copies on worker threads and returns futures for the caller.
 */
#include "CopyPipeline.h"

using DV::Platform::FileSystem;

CopyPipeline::CopyPipeline() : m_workers(WorkerPool::ioThreads()) { }

std::future<CopyPipeline::PreparedCopy> CopyPipeline::prepare(const QString &source, const QString &destination,
                                                              bool newFile)
{
    // The paths are captured by value because the task may outlive this call.
    return m_workers.run([source, destination, newFile] {
        return newFile ? FileSystem::prepareNewCopy(source, destination) : FileSystem::prepareCopy(source, destination);
    });
}
