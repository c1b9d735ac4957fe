#pragma once

#include "FileSystem.h"

#include <QString>

#include <optional>

// A snapshot with zip takes its two names one after the other, the snapshot first. A marker
// beside the snapshot, saved before the first rename and removed after the second, names
// the two new files, so that the next run that reads or writes the snapshot can tell what a
// kill in between left: it finishes the save, or drops the marker of a pair that matches.
class SnapshotPair {
public:
    explicit SnapshotPair(const QString &snapshotPath);

    // Before the first rename: the file that becomes the snapshot, and the zip beside it
    // that is still under its temporary name.
    void begin(const DV::Platform::FileStatus &newSnapshot, const QString &stagedZip);
    // True when the zip has the name already: another run finished the pair.
    bool zipInPlace() const;
    // After the second rename.
    void end();

    // Settles what an interrupted save left; false when the snapshot and its zip do not
    // belong together and the save cannot be finished.
    bool settle();
    // settle(), with an error naming both files when they do not belong together.
    void requireMatching();

    // For tests: with DV_SNAPSHOT_KILL_BETWEEN_RENAMES set the process ends here as if
    // killed; DV_SNAPSHOT_PAUSE_BETWEEN_RENAMES=ms waits here for another run to meet the pair.
    static void betweenRenamesForTests();

private:
    struct Marker {
        DV::Platform::FileStatus snapshot;
        DV::Platform::FileStatus zip;
        QString stagedZip;
    };
    std::optional<Marker> readMarker() const;

    QString m_snapshot;
    QString m_zip;
    QString m_marker;
    DV::Platform::FileStatus m_newZip;
};
