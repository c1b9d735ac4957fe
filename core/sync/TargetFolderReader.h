#pragma once

#include "FileSystem.h"

#include <QHash>
#include <QString>

#include <deque>
#include <future>
#include <vector>

// Reads the target folders of a synchronisation, a few at a time ahead of the record loop:
// whether each exists and the status of every file in it.
class TargetFolderReader {
public:
    struct Listing {
        QString folder;
        bool exists = false;
        bool listed = false; // false: the folder could not be read as a whole
        QHash<QString, DV::Platform::FileStatus> files;
    };

    // folders: the target folders in the order the records will ask for them.
    explicit TargetFolderReader(std::vector<QString> folders = {});
    ~TargetFolderReader();
    TargetFolderReader(const TargetFolderReader &) = delete;
    TargetFolderReader &operator=(const TargetFolderReader &) = delete;

    // The listing of folder; read now when it is not the next one read ahead.
    Listing take(const QString &folder);

    static Listing read(const QString &folder);

private:
    void readAhead();

    std::vector<QString> m_folders;
    size_t m_next = 0;
    std::deque<std::future<Listing>> m_pending;
};
