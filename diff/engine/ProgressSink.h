#pragma once

#include <QString>

namespace DV::Diff {

// Where loading and comparing report their progress and ask whether to stop.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;

    // Stage 0: loading (bar), stage 2: comparing (text line).
    virtual void initProgress(int stage) = 0;
    virtual void setProgress(int percent) = 0;
    virtual void setProgressText(const QString &text) = 0;
    // Lets pending window events run, then answers the cancel request.
    virtual bool canceled() = 0;
};

} // namespace DV::Diff
