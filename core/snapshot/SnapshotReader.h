#pragma once

#include "DVError.h"
#include "GeneralDateText.h"
#include "SnapshotFormat.h"

#include <functional>

// Reads a snapshot file: the header alone, or the header and every record that the
// collection's current options admit.
class SnapshotReader {
public:
    // The options of the collection the snapshot is loaded into.
    struct Selection {
        // The level test on a record's relative path ("../a/b" has depth 2).
        std::function<bool(const QString &)> levelOk;
        QString filter;
        // Matches a file name against the collection's filter; empty when it has no pattern.
        std::function<bool(const QString &)> inFilter;
        // Upper-cased in place once a record is tested against it.
        QString fileAttribs;
    };

    explicit SnapshotReader(QString path);

    // Calls onHeader once the header is read, then, unless headerOnly, onRecord for each
    // admitted record in file order. Every failure, also one thrown by the call-backs,
    // leaves as "Unable to load snp File. Incorrect File format." with the cause on the
    // next line.
    void load(bool headerOnly, Selection &selection,
              const std::function<void(const SnapshotFormat::Header &)> &onHeader,
              const std::function<void(SnapshotFormat::Record &&)> &onRecord);

private:
    void process(bool headerOnly, Selection &selection,
                 const std::function<void(const SnapshotFormat::Header &)> &onHeader,
                 const std::function<void(SnapshotFormat::Record &&)> &onRecord);
    SnapshotFormat::Header readAppHeader(class BoundedLineReader &reader);
    void readScanHeader(BoundedLineReader &reader, SnapshotFormat::Header &header);
    SnapshotFormat::Record parseRecord(const QString &line, qsizetype lineNumber);
    static bool admits(const SnapshotFormat::Record &record, const SnapshotFormat::Header &header,
                       Selection &selection);

    QString m_path;
    GeneralDateText m_dates;
};
