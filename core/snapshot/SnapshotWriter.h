#pragma once

#include "GeneralDateText.h"

#include <QString>

#include <cstdint>
#include <functional>

class FInfo;
class FInfos;

// Writes the records and scan options of a side collection as a snapshot file, and on
// request the companion zip with a copy of every recorded file that exists. A record whose
// fields are not UTF-8 or hold a TAB, CR or LF cannot be written as a line: it is left out
// with a warning line.
class SnapshotWriter {
public:
    // progress reports one step and answers the cancel flag, warn reports a warning line;
    // both empty without a call-back.
    SnapshotWriter(const FInfos &records, std::function<bool()> progress,
                   std::function<void(const QString &)> warn);

    // Replaces the file at path through a temporary file, so a failed save keeps the old
    // one. Reports one progress step per record; returns true when the call-back
    // cancelled, keeping the lines written up to then. Throws "Unable to save snp File."
    // with the cause on the next line.
    bool write(const QString &path, bool zip, int16_t level);

private:
    bool writeFile(const QString &path, bool zip, int16_t level);
    QByteArray header(int64_t fileCount);
    bool appendRecord(QByteArray &out, const FInfo &record);

    const FInfos &m_records;
    std::function<bool()> m_progress;
    std::function<void(const QString &)> m_warn;
    QString m_line;
    GeneralDateText m_dates;
};
