#pragma once

#include "FileSystem.h"
#include "WorkerPool.h"

#include <QHash>
#include <QString>

#include <deque>
#include <functional>
#include <future>
#include <vector>

// Reads the target folders of a synchronisation, a few at a time ahead of the record loop:
// whether each exists, the status of every file in it and the versions of the files whose
// versions the sync compares.
class TargetFolderReader {
public:
    using WantVersion = std::function<bool(QStringView name)>;
    struct Listing {
        QString folder;
        bool exists = false;
        bool listed = false; // false: the folder could not be read as a whole
        QHash<QString, DV::Platform::FileStatus> files;
        QHash<QString, QString> versions; // of the files wantVersion took
    };

    // folders: the target folders in the order the records will ask for them.
    explicit TargetFolderReader(std::vector<QString> folders = {}, WantVersion wantVersion = {});

    // The listing of folder; read now when it is not the next one read ahead.
    Listing take(const QString &folder);

    static Listing read(const QString &folder, const WantVersion &wantVersion = {});

private:
    void readAhead();

    std::vector<QString> m_folders;
    WantVersion m_wantVersion;
    size_t m_next = 0;
    std::deque<std::future<Listing>> m_pending;
    WorkerPool m_workers; // last: stops before the folders it reads go
};
