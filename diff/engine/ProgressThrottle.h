#pragma once

#include "ProgressSink.h"

#include <chrono>

namespace DV::Diff {

// Passes progress on to a sink a few tens of times a second, however often the work
// reports. The cancel request is asked at every pass, so it is honoured within that time.
class ProgressThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressThrottle(ProgressSink *sink = nullptr,
                              std::chrono::milliseconds interval = std::chrono::milliseconds(40));

    bool isCanceled() const { return m_canceled; }

    // True when the work is to stop. makeText is called only when a report is due.
    template<typename MakeText>
    bool poll(MakeText &&makeText)
    {
        if (m_canceled)
            return true;
        if (!m_sink || Clock::now() < m_next)
            return false;
        m_sink->setProgressText(makeText());
        return askSink();
    }

    // The same for the loading bar.
    bool pollPercent(int percent);

    // Reports at once (stage changes, the end of a step).
    bool pollNow();

private:
    bool askSink();

    ProgressSink *m_sink;
    std::chrono::milliseconds m_interval;
    Clock::time_point m_next;
    bool m_canceled = false;
};

} // namespace DV::Diff
