#pragma once

#include "LineStore.h"
#include "ProgressThrottle.h"

#include <QFile>

#include <atomic>

namespace DV::Diff {

// Reads both files of a comparison side by side, in blocks, and tells text from binary.
// The text is read into memory, not mapped: what is shown later stays what was compared,
// whatever happens to the files meanwhile.
//
// A file is binary when it holds a NUL character. Text is UTF-8, or Windows-1252 when it
// is not valid UTF-8; a UTF-8 or UTF-16 byte-order mark is honoured and dropped. A binary
// pair is then compared byte for byte. Read errors throw DV::Error.
class FilePairLoader {
public:
    enum class Outcome { Text, BinaryIdentical, BinaryDiffer, Canceled };

    static constexpr qint64 BlockSize = 64000;
    // A file this large is read in parts side by side, on at most a quarter of the
    // processors: the kernel's filling of fresh pages bounds the reading, not the copying.
    static constexpr qint64 PartBytes = qint64(4) << 20;

    FilePairLoader(QString leftPath, QString rightPath);

    Outcome AnalyzeFiles(ProgressThrottle &progress);

    LineStore takeLeft() { return std::move(m_stores[0]); }
    LineStore takeRight() { return std::move(m_stores[1]); }

    // Encoding and body start of a file that begins with head.
    static TextEncoding detectEncoding(QByteArrayView head, qsizetype *bodyStart);
    static bool holdsNul(QByteArrayView bytes, TextEncoding encoding);
    static bool isValidUtf8(QByteArrayView bytes);

private:
    struct Side {
        QFile file;
        QByteArray data;
        qint64 size = 0;
        std::atomic<qint64> done = 0;   // bytes read so far, on any thread
        std::atomic<qint64> end = 0;    // where the file was found to end
        TextEncoding encoding = TextEncoding::Utf8;
        qsizetype bodyStart = 0;
        bool hasMark = false;
        bool shrank = false;                   // the file got shorter while being read
        LineStore::BlockLineFeeds lineFeeds;   // counted as read, for a UTF-8 file without a mark
    };

    void open(int side);
    bool readRange(int side, qint64 from, qint64 to, std::atomic<bool> &stop);
    static void countLineFeeds(Side &side, qint64 from, qint64 to);
    Outcome compareBinary(ProgressThrottle &progress);
    LineStore makeStore(Side &side) const;
    static int percentOf(qint64 done, qint64 total);

    QString m_paths[2];
    Side m_sides[2];
    LineStore m_stores[2];
};

} // namespace DV::Diff
