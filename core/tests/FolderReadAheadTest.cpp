/*
 * Walks an artificial folder tree through FolderReadAhead and compares the result with a walk that
 * uses no worker threads. The tree counts the reads of each folder and delays them unevenly, so
 * workers finish in changing order while the walk must still see the folders depth first. The
 * tests cover single reads, errors, the depth limit and stopping early.
 */
#include "CoreHelpers.h"
#include "DVError.h"
#include "FolderReadAhead.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QHash>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using DV::Platform::FolderListing;

namespace {

// A tree held in memory: every folder has `width` subfolders down to `levels`, and one file
// that names the folder. Reads take a little while, longer for some folders than for others,
// so that the workers finish out of order.
class MemoryTree {
public:
    MemoryTree(int width, int levels) : m_width(width), m_levels(levels) { }

    FolderListing read(const QString &path)
    {
        {
            // Workers call this at the same time, so the counter needs the lock. It is released
            // before the sleep; otherwise the reads would run one after another and never finish
            // out of order.
            const std::lock_guard lock(m_mutex);
            ++m_reads[path];
        }
        // Waits between 0 and 199 microseconds, depending on the path.
        std::this_thread::sleep_for(std::chrono::microseconds(qHash(path) % 200));
        if (path == failing)
            throw DV::Error(76, QStringLiteral("FileSystem"), QStringLiteral("Path not found"));
        FolderListing listing;
        listing.inode = qHash(path);
        listing.files.push_back({path, {}});
        // The depth is the number of slashes: "r" is 0 and "r/d0" is 1. Folders at depth m_levels
        // list no subfolders, which ends the tree.
        const int depth = int(path.count(QLatin1Char('/')));
        for (int i = 0; depth < m_levels && i < m_width; ++i)
            listing.folders.push_back(QStringLiteral("d%1").arg(i));
        return listing;
    }

    int readsOf(const QString &path)
    {
        const std::lock_guard lock(m_mutex);
        // Gives 0 for a folder that was never read.
        return m_reads.value(path);
    }
    QHash<QString, int> reads()
    {
        const std::lock_guard lock(m_mutex);
        return m_reads;
    }

    // Read without the lock, so it must be set before any worker starts.
    QString failing;

private:
    int m_width;
    int m_levels;
    std::mutex m_mutex;
    QHash<QString, int> m_reads;
};

// The folders a depth-first walk through the read-ahead takes, in order; a failed folder
// appears as "!" and its path.
QStringList walk(FolderReadAhead &readAhead, const FolderReadAhead::FolderRef &folder, int maxDepth)
{
    QStringList order{folder->listing.files.front().name};
    if (folder->depth >= maxDepth)
        return order;
    for (size_t number = 0; number < folder->listing.folders.size(); ++number) {
        const QString path = CoreHelpers::JoinDirAndName(folder->path, folder->listing.folders[number]);
        // An error thrown for a folder is caught by the call that walks its parent. It therefore
        // costs only that folder's subtree, and the loop goes on with the next sibling.
        try {
            order += walk(readAhead, readAhead.take(path, folder->depth + 1, folder, uint32_t(number)), maxDepth);
        } catch (const DV::Error &) {
            order += QLatin1Char('!') + path;
        }
    }
    return order;
}

QStringList walkTree(MemoryTree &tree, unsigned threads, int maxDepth = 99)
{
    // The same limit goes to the read-ahead and to the walk, so that neither goes deeper than the
    // other. The root is read on the calling thread and handed over. The reader refers to the
    // tree, which must outlive the read-ahead.
    FolderReadAhead readAhead([&](const QString &path) { return tree.read(path); },
                              [maxDepth](int depth) { return depth < maxDepth; }, threads);
    return walk(readAhead, readAhead.takeRoot(QStringLiteral("r"), tree.read(QStringLiteral("r"))), maxDepth);
}

} // namespace

TEST(FolderReadAheadTest, WalkSeesWhatAWalkOnOneThreadSeesAndReadsEachFolderOnce)
{
    MemoryTree reference(4, 4);
    const QStringList expected = walkTree(reference, 0);
    // One root and four levels of four subfolders each make 341 folders; this guards against a
    // reference walk that ended early.
    ASSERT_EQ(expected.size(), 1 + 4 + 16 + 64 + 256);
    for (const unsigned threads : {1u, 3u, 8u}) {
        MemoryTree tree(4, 4);
        EXPECT_EQ(walkTree(tree, threads), expected) << threads << " threads";
        const QHash<QString, int> reads = tree.reads();
        // As many different folders were read as the walk visited, and the loop below shows that
        // none was read twice.
        EXPECT_EQ(reads.size(), expected.size());
        for (auto read = reads.cbegin(); read != reads.cend(); ++read)
            EXPECT_EQ(read.value(), 1) << qPrintable(read.key());
    }
}

TEST(FolderReadAheadTest, ErrorOfAFolderReachesTheWalkAtThatFolderOnly)
{
    MemoryTree tree(3, 3);
    tree.failing = QStringLiteral("r/d1");
    const QStringList order = walkTree(tree, 4);
    MemoryTree reference(3, 3);
    reference.failing = tree.failing;
    // Of the 40 folders, the 13 at and below "r/d1" shrink to the single entry "!r/d1", which
    // leaves 28 entries with or without workers.
    EXPECT_EQ(order, walkTree(reference, 0));
    EXPECT_TRUE(order.contains(QStringLiteral("!r/d1")));
    EXPECT_TRUE(order.contains(QStringLiteral("r/d2/d0")));
    // The failed read gave no listing, so nobody could learn of this subfolder.
    EXPECT_EQ(tree.readsOf(QStringLiteral("r/d1/d0")), 0);
}

TEST(FolderReadAheadTest, FoldersBelowTheDepthLimitAreNeverRead)
{
    MemoryTree tree(3, 4);
    walkTree(tree, 4, 1);
    EXPECT_EQ(tree.readsOf(QStringLiteral("r/d2")), 1);
    // The tree does have this folder, so a read-ahead that ignored the limit would have counted
    // it.
    EXPECT_EQ(tree.readsOf(QStringLiteral("r/d2/d0")), 0);
}

TEST(FolderReadAheadTest, StoppingEarlyLeavesNoWorkerBehind)
{
    MemoryTree tree(8, 5);
    {
        // The tree has over 37,000 folders and no depth limit applies, so the workers still have
        // plenty to read when the block ends and destroys the read-ahead.
        FolderReadAhead readAhead([&](const QString &path) { return tree.read(path); }, [](int) { return true; }, 8);
        const auto root = readAhead.takeRoot(QStringLiteral("r"), tree.read(QStringLiteral("r")));
        readAhead.take(QStringLiteral("r/d0"), 1, root, 0); // a cancelled scan stops here
    }
    const int readsAtStop = tree.reads().size();
    // This is a hundred times the longest delay asked for in a read, so a worker still running
    // would very likely add new folders to the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(tree.reads().size(), readsAtStop);
}
