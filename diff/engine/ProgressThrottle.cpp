/*
 * Limits how often a sink is called and latches its answer: once it has asked to stop, later polls
 * return true without calling it again.
 */
#include "ProgressThrottle.h"

namespace DV::Diff {

ProgressThrottle::ProgressThrottle(ProgressSink *sink, std::chrono::milliseconds interval)
    : m_sink(sink), m_interval(interval), m_next(Clock::now())
{
}

bool ProgressThrottle::pollPercent(int percent)
{
    if (m_canceled)
        return true;
    if (!m_sink || Clock::now() < m_next)
        return false;
    m_sink->setProgress(percent);
    return askSink();
}

bool ProgressThrottle::pollNow()
{
    if (m_canceled)
        return true;
    return m_sink && askSink();
}

bool ProgressThrottle::askSink()
{
    m_canceled = m_sink->canceled();
    // Counted from the sink's return, so time it spends handling events does not shorten the
    // pause.
    m_next = Clock::now() + m_interval;
    return m_canceled;
}

} // namespace DV::Diff
