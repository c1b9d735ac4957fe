/*
 * Loads two files into line stores, or compares them as bytes once either proves binary.
 * AnalyzeFiles opens both, reads the first block of each on the calling thread, then lets
 * readRange fill separate stretches of the same buffers on other threads. These share the stop
 * flag, the done counters for progress and the end mark for a file that got shorter. Once all
 * parts have finished, the text path truncates and splits the data, while the binary path drops it
 * and reads the files again.
 */
#include "FilePairLoader.h"

#include "DVError.h"
#include "FileSystem.h"

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DV::Diff {

namespace {

const QString Source = QStringLiteral("AnalyzeFiles");

[[noreturn]] void fail(const QString &path, const QString &reason, const QString &what)
{
    // The three texts go in at one pass, so a %1 within a path is left as it is.
    throw DV::Error(DV::ErrBase, Source, QStringLiteral("%1 %2: %3").arg(what, path, reason));
}

} // namespace

FilePairLoader::FilePairLoader(QString leftPath, QString rightPath)
    : m_paths{std::move(leftPath), std::move(rightPath)}
{
}

TextEncoding FilePairLoader::detectEncoding(QByteArrayView head, qsizetype *bodyStart)
{
    *bodyStart = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        *bodyStart = 3;
        return TextEncoding::Utf8;
    }
    if (head.startsWith("\xFF\xFE")) {
        *bodyStart = 2;
        return TextEncoding::Utf16LE;
    }
    if (head.startsWith("\xFE\xFF")) {
        *bodyStart = 2;
        return TextEncoding::Utf16BE;
    }
    // Provisional: makeStore falls back to a single-byte reading when the bytes turn out not to be
    // valid UTF-8.
    return TextEncoding::Utf8;
}

bool FilePairLoader::holdsNul(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE)
        return std::memchr(bytes.data(), 0, size_t(bytes.size())) != nullptr;
    // Plain letters hold a zero byte in UTF-16, so whole units are tested, and bytes must start on
    // one. In little-endian 41 00 00 42 the two zeros belong to different units and are no NUL.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return true;
    }
    return false;
}

bool FilePairLoader::isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        // Plain ASCII runs are passed over 64 bytes, then 32, then 8, at a time.
#if defined(__SSE2__)
        if (end - p >= 64) {
            const auto *v = reinterpret_cast<const __m128i *>(p);
            const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                                             _mm_or_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
            if (_mm_movemask_epi8(any) == 0) {
                p += 64;
                continue;
            }
        }
#endif
        if (end - p >= 32) {
            uint64_t words[4];
            std::memcpy(words, p, sizeof words);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0) {
                p += 32;
                continue;
            }
        }
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int extra;
        uint32_t cp;
        if ((*p & 0xE0) == 0xC0) {
            extra = 1;
            cp = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            extra = 2;
            cp = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            extra = 3;
            cp = *p & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Rejects overlong forms and surrogates: C0 80 decodes to 0, below 0x80, and ED A0 80 to
        // 0xD800. E2 82 AC yields 0x20AC, at least 0x800, and passes.
        static constexpr uint32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < Smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

void FilePairLoader::open(int index)
{
    Side &side = m_sides[index];
    // Opened by the platform layer, so a name that is not UTF-8 opens its own file.
    const int fd = DV::Platform::FileSystem::openForReading(m_paths[index]);
    if (fd < 0)
        fail(m_paths[index], QString::fromLocal8Bit(std::strerror(errno)), QStringLiteral("Cannot open"));
    // Until this succeeds the descriptor is not the QFile's to close, hence the close on failure.
    if (!side.file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(m_paths[index], side.file.errorString(), QStringLiteral("Cannot open"));
    }
    side.size = side.file.size();
    side.end = side.size;
    side.data = QByteArray(side.size, Qt::Uninitialized);
    side.lineFeeds.counts.resize(size_t((side.size + LineStore::BlockBytes - 1) / LineStore::BlockBytes));
}

// The LFs of the blocks from from, a block's start, to to, where the bytes read so far end.
void FilePairLoader::countLineFeeds(Side &side, qint64 from, qint64 to)
{
    if (side.bodyStart != 0 || side.encoding != TextEncoding::Utf8)
        return;
    // A block still partly read waits for the next call, except the last of the file, which may be
    // short.
    LineStore::countBlockLineFeeds(side.data, from, to == side.size ? to : to - to % LineStore::BlockBytes, side.lineFeeds);
}

// Reads [from, to) of the file in blocks until stop is set; sets stop and answers true when
// a block holds a NUL character. The first block tells the encoding. The LFs are counted
// from the block of LineStore that holds from: the bytes before from in it are read already.
bool FilePairLoader::readRange(int index, qint64 from, qint64 to, std::atomic<bool> &stop)
{
    Side &side = m_sides[index];
    qint64 counted = from - from % LineStore::BlockBytes;
    for (qint64 at = from; at < to && !stop;) {
        const qint64 got = DV::Platform::FileSystem::readAt(side.file.handle(), side.data.data() + at,
                                                            std::min(BlockSize, to - at), at);
        if (got < 0)
            fail(m_paths[index], QString::fromLocal8Bit(std::strerror(errno)), QStringLiteral("Cannot read"));
        if (got == 0) {
            // The file got shorter while being read.
            qint64 end = side.end;
            // Lowers end to the smallest offset at which a part found nothing more, whichever part
            // gets there first; a failed exchange reloads end.
            while (at < end && !side.end.compare_exchange_weak(end, at)) {
            }
            return false;
        }
        qint64 check = at;
        if (at == 0) {
            side.encoding = detectEncoding(QByteArrayView(side.data.constData(), got), &side.bodyStart);
            side.hasMark = side.bodyStart > 0;
            check = side.bodyStart;
        } else if (side.encoding != TextEncoding::Utf8) {
            // After a short read up to offset 1001, with the body from 2, the check starts at 1000
            // and takes in the byte already read.
            check -= (check - side.bodyStart) % 2;   // a UTF-16 unit may span two reads
        }
        at += got;
        side.done += got;
        if (holdsNul(QByteArrayView(side.data.constData() + check, at - check), side.encoding)) {
            stop = true;
            return true;
        }
        countLineFeeds(side, counted, at);
        counted = at == side.size ? at : at - at % LineStore::BlockBytes;
    }
    return false;
}

int FilePairLoader::percentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return 100;
    // Rounds to the nearest: 1 of 3 gives 33, 2 of 3 gives 67.
    return int((done * 100 + total / 2) / total);
}

LineStore FilePairLoader::makeStore(Side &side) const
{
    // A shrunk file's counts were laid out for the longer one and may lack its last, partial
    // block, so they are not handed on.
    const bool counted = side.bodyStart == 0 && side.encoding == TextEncoding::Utf8 && !side.shrank;
    LineStore store(std::move(side.data), side.bodyStart, side.encoding, counted ? &side.lineFeeds : nullptr);
    side.data = QByteArray();
    // A mark settles the encoding, and ASCII reads the same either way, so only other files pay
    // for the validation.
    if (!side.hasMark && !store.isAscii() && !isValidUtf8(store.bytes()))
        store.readAsSingleByte();
    return store;
}

// The first block of each file, which tells its encoding, then the rest of both in parts of
// whole blocks, side by side on other threads while this one reports progress; a NUL
// character or a cancel request stops them all.
FilePairLoader::Outcome FilePairLoader::AnalyzeFiles(ProgressThrottle &progress)
{
    open(0);
    open(1);
    const qint64 total = m_sides[0].size + m_sides[1].size;
    std::atomic<bool> stop = false;
    bool binary = false;
    // Run on this thread, so encoding and bodyStart are set before any part reads them.
    for (int index : {0, 1})
        binary = readRange(index, 0, std::min(BlockSize, m_sides[index].size), stop) || binary;
    std::vector<std::future<bool>> parts;
    try {
        for (int index = 0; index < 2 && !binary; ++index) {
            const qint64 size = m_sides[index].size;
            // A file of 64000 bytes or fewer, even an empty one, leaves 0 blocks and starts no
            // part.
            const qint64 blocks = (size - 1) / BlockSize;   // after the first
            // hardware_concurrency may answer 0, hence the floor of 1. On 16 processors a 100 MiB
            // file would make 25 parts and is held to 4.
            const qint64 count = std::clamp<qint64>(size / PartBytes, 1, std::max(1u, std::thread::hardware_concurrency() / 4));
            // Parts after the first start on a block of LineStore, whose LFs they count.
            const auto bound = [&](qint64 k) {
                const qint64 at = BlockSize * (1 + blocks * k / count);
                // One part's end is the next one's start, by the same formula, so no byte is
                // skipped or read twice.
                return k == 0 ? at : k == count ? size : at - at % LineStore::BlockBytes;
            };
            for (qint64 k = 0; k < count && blocks > 0; ++k) {
                const qint64 from = bound(k);
                const qint64 to = bound(k + 1);
                parts.push_back(std::async(std::launch::async, [=, this, &stop] { return readRange(index, from, to, stop); }));
            }
        }
        for (std::future<bool> &part : parts) {
            // This thread alone touches progress; the parts learn of a cancel through stop.
            while (part.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
                if (progress.pollPercent(percentOf(m_sides[0].done + m_sides[1].done, total)))
                    stop = true;
            }
            // get comes first, so each part is collected and its exception rethrown here even when
            // binary is already true.
            binary = part.get() || binary;
        }
    } catch (...) {
        // Parts still running use stop and m_sides, so they are told to end and awaited before the
        // exception leaves. A future already collected is no longer valid and must not be waited
        // on.
        stop = true;
        for (std::future<bool> &part : parts) {
            if (part.valid())
                part.wait();
        }
        throw;
    }
    // Comes before the data is used, as a cancel leaves parts of it unread.
    if (progress.pollPercent(percentOf(m_sides[0].done + m_sides[1].done, total)) || progress.isCanceled())
        return Outcome::Canceled;
    if (binary)
        return compareBinary(progress);
    for (Side &side : m_sides) {
        side.file.close();
        if (side.end < side.size) {
            side.shrank = true;
            side.size = side.end;
            side.data.truncate(side.size);
        }
    }
    // The two files are split into lines side by side.
    std::future<LineStore> left = std::async(std::launch::async, [this] { return makeStore(m_sides[0]); });
    m_stores[1] = makeStore(m_sides[1]);
    m_stores[0] = left.get();
    return Outcome::Text;
}

FilePairLoader::Outcome FilePairLoader::compareBinary(ProgressThrottle &progress)
{
    Side &left = m_sides[0];
    Side &right = m_sides[1];
    // The first pass may have stopped early, so its bytes cannot serve here.
    left.data = QByteArray();
    right.data = QByteArray();
    if (left.size != right.size)
        return Outcome::BinaryDiffer;
    QByteArray a(BlockSize, Qt::Uninitialized);
    QByteArray b(BlockSize, Qt::Uninitialized);
    for (int index : {0, 1}) {
        if (!m_sides[index].file.seek(0))
            fail(m_paths[index], m_sides[index].file.errorString(), QStringLiteral("Cannot read"));
    }
    left.done = right.done = 0;
    while (left.done < left.size) {
        if (progress.pollPercent(percentOf(left.done + right.done, left.size + right.size)))
            return Outcome::Canceled;
        const qint64 want = std::min(BlockSize, left.size - left.done);
        const qint64 gotA = left.file.read(a.data(), want);
        const qint64 gotB = right.file.read(b.data(), want);
        if (gotA < 0)
            fail(m_paths[0], left.file.errorString(), QStringLiteral("Cannot read"));
        if (gotB < 0)
            fail(m_paths[1], right.file.errorString(), QStringLiteral("Cannot read"));
        if (gotA != gotB || std::memcmp(a.constData(), b.constData(), size_t(gotA)) != 0)
            return Outcome::BinaryDiffer;
        // Both files ended early at the same place, with the bytes before it equal; without this
        // the loop would not end.
        if (gotA == 0)
            break;
        left.done += gotA;
        right.done += gotB;
    }
    return Outcome::BinaryIdentical;
}

} // namespace DV::Diff
