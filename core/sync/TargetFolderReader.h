#pragma once

#include "FileSystem.h"
#include "FolderHandle.h"
#include "WorkerPool.h"

#include <QHash>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

// Reads the target folders of a synchronisation, a few at a time ahead of the record loop:
// whether each exists, the status of every file in it and the versions of the files whose
// versions the sync compares. Each folder is opened below the target's root through no
// symbolic link, and held open for what the sync writes there.
class TargetFolderReader {
public:
    using WantVersion = std::function<bool(QStringView name)>;
    using FolderHandle = DV::Platform::FolderHandle;
    struct Listing {
        QString folder;
        FolderHandle::Ptr handle;
        QString link; // the symbolic link found on the way there
        bool exists = false;
        bool listed = false; // false: the folder could not be read as a whole
        QHash<QString, DV::Platform::FileStatus> files;
        QHash<QString, QString> versions; // of the files wantVersion took
    };

    // folders: the target folders below root in the order the records will ask for them.
    TargetFolderReader(FolderHandle::Ptr root, std::vector<QString> folders, WantVersion wantVersion);

    // The listing of folder ("a/b" below the root); read now when it is not the next one read ahead.
    Listing take(const QString &folder);
    // A listing done with: freed by a reader, with the next folders it reads.
    void retire(Listing listing);

    static Listing read(const FolderHandle &root, const QString &folder, const WantVersion &wantVersion = {});

private:
    void readAhead();

    FolderHandle::Ptr m_root;
    std::vector<QString> m_folders;
    WantVersion m_wantVersion;
    size_t m_next = 0;
    // Runs of folders read ahead, each by the number of its first folder, and the run the
    // listings are taken from.
    struct PendingRun {
        size_t first = 0;
        WorkerPool::Future<std::vector<Listing>> listings;
    };
    std::deque<PendingRun> m_pending;
    std::vector<Listing> m_run;
    size_t m_runFirst = 0;
    size_t m_runNext = 0;
    std::vector<Listing> m_retired;
    WorkerPool m_workers; // last: stops before the folders it reads go
};
