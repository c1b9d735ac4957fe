#include "LineStore.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <future>
#include <thread>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DV::Diff {

namespace {

const QString Tab4 = QStringLiteral("    ");

// Windows-1252 0x80..0x9F; the five unassigned bytes keep their C1 code.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeSingleByte(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < units; ++i)
        out[i] = bigEndian ? qFromBigEndian<char16_t>(in + 2 * i) : qFromLittleEndian<char16_t>(in + 2 * i);
    return text;
}

// The bytes of the word at at equal to c, as the top bit of each such byte.
uint64_t bytesEqualTo(const char *at, char c)
{
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    word ^= 0x0101010101010101ull * static_cast<unsigned char>(c);
    return ~(((word & Low7) + Low7) | word | Low7);
}

uint64_t lineFeedBits(const char *at)
{
    return bytesEqualTo(at, '\n');
}

// Offset within its word of the first byte that bits marks.
int firstMarkedByte(uint64_t bits)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(bits) / 8;
    else
        return std::countl_zero(bits) / 8;
}

uint64_t withoutFirstMark(uint64_t bits)
{
    if constexpr (std::endian::native == std::endian::little)
        return bits & (bits - 1);
    else
        return bits == 0 ? 0 : bits & ~(uint64_t(0x80) << (56 - 8 * firstMarkedByte(bits)));
}

// Calls onLineEnd with the offset after each line end (LF, CR LF, a lone CR) in [from, size).
template<typename OnLineEnd>
void forEachLineEnd(const char *data, qsizetype from, qsizetype size, OnLineEnd &&onLineEnd)
{
    qsizetype i = from;
    while (i < size) {
        const char c = data[i++];
        if (c == '\r') {
            if (i < size && data[i] == '\n')
                ++i;
            onLineEnd(i);
        } else if (c == '\n') {
            onLineEnd(i);
        }
    }
}

// The bits set in bits; std::popcount is a library call where the processor may lack one.
int bitCount(uint32_t bits)
{
    bits -= (bits >> 1) & 0x55555555u;
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    return int((((bits + (bits >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// What a look over some bytes saw besides their LFs.
struct SeenBytes {
    bool carriageReturn = false;
    bool aboveAscii = false;
};

#if defined(__SSE2__)
// A bit for each LF of the 32 bytes at at, the first byte's lowest.
uint32_t lineFeedMask(const char *at)
{
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16));
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(low, lineFeeds)))
         | uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(high, lineFeeds))) << 16;
}

// The LFs of [i, i + 16 * rounds), each byte lane counting those it meets, and what else
// is among the bytes.
size_t countLineFeedLanes(const char *data, qsizetype i, int rounds, SeenBytes &seen)
{
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const __m128i carriageReturns = _mm_set1_epi8('\r');
    __m128i lanes = _mm_setzero_si128();
    __m128i returns = _mm_setzero_si128();
    __m128i all = _mm_setzero_si128();
    for (int r = 0; r < rounds; ++r, i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lineFeeds));
        returns = _mm_or_si128(returns, _mm_cmpeq_epi8(bytes, carriageReturns));
        all = _mm_or_si128(all, bytes);
    }
    seen.carriageReturn = seen.carriageReturn || _mm_movemask_epi8(returns) != 0;
    seen.aboveAscii = seen.aboveAscii || _mm_movemask_epi8(all) != 0;
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    return size_t(_mm_cvtsi128_si32(sums)) + size_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
#endif

// The LFs in [from, size), noting in seen what else is among the bytes.
size_t countLineFeeds(const char *data, qsizetype from, qsizetype size, SeenBytes &seen)
{
    size_t count = 0;
    qsizetype i = from;
#if defined(__SSE2__)
    // A byte lane counts at most 255 before the lanes are added up.
    constexpr int Rounds = 255;
    for (; i + 16 * Rounds <= size; i += 16 * Rounds)
        count += countLineFeedLanes(data, i, Rounds, seen);
    const int rest = int((size - i) / 16);
    count += countLineFeedLanes(data, i, rest, seen);
    i += 16 * rest;
#endif
    // Each marked byte has only its top bit set: adding up the bytes counts them.
    for (; i + 8 <= size; i += 8) {
        count += size_t(((lineFeedBits(data + i) >> 7) * 0x0101010101010101ull) >> 56);
        uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        seen.carriageReturn = seen.carriageReturn || bytesEqualTo(data + i, '\r') != 0;
        seen.aboveAscii = seen.aboveAscii || (word & 0x8080808080808080ull) != 0;
    }
    for (; i < size; ++i) {
        count += data[i] == '\n';
        seen.carriageReturn = seen.carriageReturn || data[i] == '\r';
        seen.aboveAscii = seen.aboveAscii || static_cast<unsigned char>(data[i]) >= 0x80;
    }
    return count;
}

// Length of the common start of a and b, compared a page at a time first.
qsizetype commonPrefixBytes(const char *a, const char *b, qsizetype size)
{
    constexpr qsizetype Page = 4096;
    qsizetype i = 0;
    while (i + Page <= size && std::memcmp(a + i, b + i, Page) == 0)
        i += Page;
    while (i < size && a[i] == b[i])
        ++i;
    return i;
}

qsizetype commonSuffixBytes(const char *aEnd, const char *bEnd, qsizetype size)
{
    constexpr qsizetype Page = 4096;
    qsizetype i = 0;
    while (i + Page <= size && std::memcmp(aEnd - i - Page, bEnd - i - Page, Page) == 0)
        i += Page;
    while (i < size && aEnd[-i - 1] == bEnd[-i - 1])
        ++i;
    return i;
}

// How many k from 0 on satisfy holds(k), below limit; holds is true up to some k, then false.
template<typename Holds>
int64_t countWhile(int64_t limit, Holds &&holds)
{
    int64_t low = 0, high = limit;
    while (low < high) {
        const int64_t mid = low + (high - low) / 2;
        if (holds(mid))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

} // namespace

CommonEnds commonEnds(const LineStore &left, const LineStore &right)
{
    if (left.encoding() != right.encoding())
        return {};
    const int64_t top = left.commonLeadingLines(right);
    const int64_t limit = std::min(left.lineCount(), right.lineCount()) - top;
    return {top, left.commonTrailingLines(right, limit)};
}

LineStore::LineStore(QByteArray data, qsizetype bodyStart, TextEncoding encoding, const BlockLineFeeds *counted)
    : m_data(std::move(data)), m_encoding(encoding), m_bodyStart(bodyStart)
{
    if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE)
        findLineStartsUtf16(bodyStart, encoding == TextEncoding::Utf16BE);
    else
        findLineStarts(bodyStart, counted);
}

void LineStore::countBlockLineFeeds(QByteArrayView data, qsizetype from, qsizetype to, BlockLineFeeds &counted)
{
    SeenBytes seen;
    for (qsizetype at = from; at < to; at += BlockBytes)
        counted.counts[size_t(at / BlockBytes)] = uint16_t(countLineFeeds(data.data(), at, std::min(to, at + BlockBytes), seen));
    if (seen.carriageReturn)
        counted.carriageReturn = true;
    if (seen.aboveAscii)
        counted.aboveAscii = true;
}

// Writes the offset after every LF in [from, size) to out, up to LineFeedSlack slots past
// the last one needed, but stops once past limit; returns the end of what was written.
constexpr size_t LineFeedSlack = 32;

template<typename Offset>
Offset *writeLineFeedEnds(const char *data, qsizetype from, qsizetype size, Offset *out, const Offset *limit)
{
    qsizetype i = from;
#if defined(__SSE2__)
    for (; i + 32 <= size && out <= limit; i += 32) {
        // As below, two slots whatever the count.
        uint32_t bits = lineFeedMask(data + i);
        const int marks = bitCount(bits);
        out[0] = Offset(i + std::countr_zero(bits) + 1);
        bits &= bits - 1;
        out[1] = Offset(i + std::countr_zero(bits) + 1);
        for (int m = 2; m < marks; ++m) {
            bits &= bits - 1;
            out[m] = Offset(i + std::countr_zero(bits) + 1);
        }
        out += marks;
    }
#endif
    for (; i + 8 <= size && out <= limit; i += 8) {
        // Most words end no line or one: two slots are written whatever the count, so that
        // the loop does not branch on it.
        uint64_t bits = lineFeedBits(data + i);
        const int marks = int(((bits >> 7) * 0x0101010101010101ull) >> 56);
        out[0] = Offset(i + firstMarkedByte(bits) + 1);
        bits = withoutFirstMark(bits);
        out[1] = Offset(i + firstMarkedByte(bits) + 1);
        for (int m = 2; m < marks; ++m) {
            bits = withoutFirstMark(bits);
            out[m] = Offset(i + firstMarkedByte(bits) + 1);
        }
        out += marks;
    }
    for (; i < size && out <= limit; ++i) {
        if (data[i] == '\n')
            *out++ = Offset(i + 1);
    }
    return out;
}

namespace {

// A file of LF line ends this large is split into lines in parts on several threads, and
// two files that share this much are compared in parts.
constexpr qsizetype PartBytes = qsizetype(4) << 20;

// The parts of [from, size): part k is [bounds[k], bounds[k + 1]).
std::vector<qsizetype> partBounds(qsizetype from, qsizetype size)
{
    const qsizetype parts = std::clamp<qsizetype>((size - from) / PartBytes, 1,
                                                  qsizetype(std::max(1u, std::thread::hardware_concurrency())));
    std::vector<qsizetype> bounds;
    for (qsizetype k = 0; k <= parts; ++k)
        bounds.push_back(from + (size - from) * k / parts);
    return bounds;
}

// run(k) for every part, the first on this thread.
template<typename Run>
void forEachPart(size_t parts, const Run &run)
{
    std::vector<std::future<void>> others;
    for (size_t k = 1; k < parts; ++k)
        others.push_back(std::async(std::launch::async, [&run, k] { run(k); }));
    run(0);
    for (std::future<void> &other : others)
        other.get();
}

// The offsets after the first count LFs from from on, which are known to be there.
template<typename Offset>
void writeFirstLineFeedEnds(const char *data, qsizetype from, qsizetype size, size_t count, Offset *out)
{
    for (size_t n = 0; n < count; ++n) {
        from = static_cast<const char *>(std::memchr(data + from, '\n', size_t(size - from))) - data + 1;
        out[n] = Offset(from);
    }
}

// The same bytes at the start of a and b, as commonPrefixBytes gives, looked for in parts
// side by side once the first part is the same.
qsizetype commonPrefixInParts(const char *a, const char *b, qsizetype size)
{
    const qsizetype first = std::min(size, PartBytes);
    const qsizetype same = commonPrefixBytes(a, b, first);
    if (same < first)
        return same;
    const std::vector<qsizetype> bounds = partBounds(first, size);
    std::vector<qsizetype> sameInPart(bounds.size() - 1);
    forEachPart(sameInPart.size(), [&](size_t k) {
        sameInPart[k] = commonPrefixBytes(a + bounds[k], b + bounds[k], bounds[k + 1] - bounds[k]);
    });
    for (size_t k = 0; k < sameInPart.size(); ++k) {
        if (sameInPart[k] < bounds[k + 1] - bounds[k])
            return bounds[k] + sameInPart[k];
    }
    return size;
}

// The same from the ends.
qsizetype commonSuffixInParts(const char *aEnd, const char *bEnd, qsizetype size)
{
    const qsizetype last = std::min(size, PartBytes);
    const qsizetype same = commonSuffixBytes(aEnd, bEnd, last);
    if (same < last)
        return same;
    const std::vector<qsizetype> bounds = partBounds(last, size);
    std::vector<qsizetype> sameInPart(bounds.size() - 1);
    forEachPart(sameInPart.size(), [&](size_t k) {
        sameInPart[k] = commonSuffixBytes(aEnd - bounds[k], bEnd - bounds[k], bounds[k + 1] - bounds[k]);
    });
    for (size_t k = 0; k < sameInPart.size(); ++k) {
        if (sameInPart[k] < bounds[k + 1] - bounds[k])
            return bounds[k] + sameInPart[k];
    }
    return size;
}

} // namespace

// Counts the LFs of each block, the parts of the file side by side, unless counted holds
// them; a file with CR line ends gets the offset of every line at once instead.
void LineStore::findLineStarts(qsizetype bodyStart, const BlockLineFeeds *counted)
{
    const char *data = m_data.constData();
    const qsizetype size = m_data.size();
    const size_t blocks = size_t((size - bodyStart + BlockBytes - 1) / BlockBytes);
    if (counted && (bodyStart != 0 || counted->counts.size() != blocks))
        counted = nullptr;
    // The parts, in whole blocks.
    std::vector<qsizetype> bounds = counted ? std::vector<qsizetype>{0, 0} : partBounds(bodyStart, size);
    for (qsizetype &bound : bounds)
        bound = (bound - bodyStart + BlockBytes - 1) / BlockBytes;
    std::vector<SeenBytes> seen(bounds.size() - 1);
    m_blockLineFeeds = LineOffsets::filled(blocks + 1, size, [&](auto *out) {
        using Offset = std::remove_pointer_t<decltype(out)>;
        out[0] = 0;
        if (counted) {
            for (size_t b = 0; b < blocks; ++b)
                out[b + 1] = Offset(counted->counts[b]);
        }
        forEachPart(seen.size(), [&](size_t k) {
            for (qsizetype b = bounds[k]; b < bounds[k + 1]; ++b) {
                const qsizetype from = bodyStart + b * BlockBytes;
                out[b + 1] = Offset(countLineFeeds(data, from, std::min(size, from + BlockBytes), seen[k]));
            }
        });
        for (size_t b = 1; b <= blocks; ++b)
            out[b] += out[b - 1];
    });
    if (counted)
        seen[0] = {counted->carriageReturn, counted->aboveAscii};
    m_ascii = std::none_of(seen.begin(), seen.end(), [](const SeenBytes &part) { return part.aboveAscii; });
    if (std::any_of(seen.begin(), seen.end(), [](const SeenBytes &part) { return part.carriageReturn; })) {
        m_blockLineFeeds = LineOffsets();
        findLineEnds(bodyStart);
        return;
    }
    m_lineCount = m_blockLineFeeds.back() + (size > bodyStart && data[size - 1] != '\n' ? 1 : 0);
    m_starts = LineOffsets(0, size);
}

qsizetype LineStore::lineFeedsBefore(qsizetype at) const
{
    const qsizetype block = (at - m_bodyStart) / BlockBytes;
    SeenBytes seen;
    return qsizetype(m_blockLineFeeds[size_t(block)])
         + qsizetype(countLineFeeds(m_data.constData(), m_bodyStart + block * BlockBytes, at, seen));
}

// The offset of LF number k (from 1): the block that holds it, then the LF within it.
qsizetype LineStore::lineFeedAt(int64_t k) const
{
    const int64_t block = countWhile(int64_t(m_blockLineFeeds.size()),
                                     [&](int64_t b) { return m_blockLineFeeds[size_t(b)] < k; }) - 1;
    const char *data = m_data.constData();
    qsizetype at = m_bodyStart + qsizetype(block) * BlockBytes;
    int64_t wanted = k - m_blockLineFeeds[size_t(block)];
#if defined(__SSE2__)
    for (const qsizetype end = std::min(m_data.size(), at + BlockBytes); at + 32 <= end; at += 32) {
        uint32_t bits = lineFeedMask(data + at);
        const int marks = bitCount(bits);
        if (marks >= wanted) {
            while (--wanted > 0)
                bits &= bits - 1;
            return at + std::countr_zero(bits);
        }
        wanted -= marks;
    }
#endif
    for (;; ++at) {
        if (data[at] == '\n' && --wanted == 0)
            return at;
    }
}

qsizetype LineStore::lineStart(int64_t n) const
{
    if (isIndexed(n))
        return qsizetype(m_starts[size_t(n - m_firstIndexed)]);
    if (n == 1)
        return m_bodyStart;
    if (n > m_lineCount)
        return m_data.size();
    return lineFeedAt(n - 1) + 1;
}

// The start of line n + 1, line n starting at begin; near is how far a short line's end is
// looked for directly.
qsizetype LineStore::nextLineStart(int64_t n, qsizetype begin, qsizetype near) const
{
    if (isIndexed(n + 1))
        return qsizetype(m_starts[size_t(n + 1 - m_firstIndexed)]);
    const char *data = m_data.constData();
    const qsizetype look = std::min(m_data.size() - begin, near);
    if (const void *lineFeed = std::memchr(data + begin, '\n', size_t(look)))
        return static_cast<const char *>(lineFeed) - data + 1;
    return look == m_data.size() - begin ? m_data.size() : lineStart(n + 1);
}

void LineStore::indexLines(int64_t first, int64_t last)
{
    if (first > last || (isIndexed(first) && isIndexed(last + 1)))
        return;
    const qsizetype from = lineStart(first), to = lineStart(last + 1);
    const char *data = m_data.constData();
    const std::vector<qsizetype> bounds = partBounds(from, to);
    const size_t parts = bounds.size() - 1;
    std::vector<size_t> before(parts + 1, 0);   // LFs in the parts before each
    const qsizetype feedsBeforeFrom = lineFeedsBefore(from);
    for (size_t k = 1; k <= parts; ++k)
        before[k] = size_t(lineFeedsBefore(bounds[k]) - feedsBeforeFrom);
    const size_t ends = before[parts];
    size_t count = 0;
    m_starts = LineOffsets::filled(ends + LineFeedSlack + 2, m_data.size(), [&](auto *out) {
        using Offset = std::remove_pointer_t<decltype(out)>;
        Offset *const firstSlot = out;
        *out++ = Offset(from);
        forEachPart(parts, [&](size_t k) {
            writeLineFeedEnds(data, bounds[k], bounds[k + 1], out + before[k], out + before[k + 1]);
        });
        // A part's slack slots fall on the first ones of the parts after it.
        for (size_t k = 1; k < parts; ++k)
            writeFirstLineFeedEnds(data, bounds[k], to, std::min<size_t>(2, before[k + 1] - before[k]), out + before[k]);
        out += ends;
        // A last line without a line end.
        if (out[-1] < Offset(to))
            *out++ = Offset(to);
        count = size_t(out - firstSlot);
    });
    m_starts.resize(count);
    m_firstIndexed = first;
}

// The line ends one by one, for CR line ends.
void LineStore::findLineEnds(qsizetype bodyStart)
{
    const qsizetype size = m_data.size();
    m_starts = LineOffsets(size_t(size - bodyStart) / 32 + 2, size);
    m_starts.push_back(bodyStart);
    forEachLineEnd(m_data.constData(), bodyStart, size, [&](qsizetype next) { m_starts.push_back(next); });
    if (m_starts.back() < size)
        m_starts.push_back(size);
    m_lineCount = int64_t(m_starts.size()) - 1;
}

void LineStore::findLineStartsUtf16(qsizetype bodyStart, bool bigEndian)
{
    const auto *data = reinterpret_cast<const uchar *>(m_data.constData());
    const qsizetype size = m_data.size();
    const auto unitAt = [&](qsizetype i) {
        return bigEndian ? qFromBigEndian<char16_t>(data + i) : qFromLittleEndian<char16_t>(data + i);
    };
    m_starts = LineOffsets(size_t(size - bodyStart) / 16 + 2, size);
    m_starts.push_back(bodyStart);
    qsizetype i = bodyStart;
    while (i + 1 < size) {
        const char16_t c = unitAt(i);
        i += 2;
        if (c == u'\r') {
            if (i + 1 < size && unitAt(i) == u'\n')
                i += 2;
            m_starts.push_back(i);
        } else if (c == u'\n') {
            m_starts.push_back(i);
        }
    }
    if (m_starts.back() < size)
        m_starts.push_back(size);
    m_lineCount = int64_t(m_starts.size()) - 1;
}

QByteArrayView LineStore::withoutLineEnd(qsizetype begin, qsizetype end) const
{
    const char *data = m_data.constData();
    if (m_encoding == TextEncoding::Utf16LE || m_encoding == TextEncoding::Utf16BE) {
        const int low = m_encoding == TextEncoding::Utf16LE ? 0 : 1;
        const auto isUnit = [&](qsizetype at, char c) {
            return data[at + low] == c && data[at + 1 - low] == 0;
        };
        if (end - begin >= 2 && isUnit(end - 2, '\n'))
            end -= 2;
        if (end - begin >= 2 && isUnit(end - 2, '\r'))
            end -= 2;
    } else {
        if (end > begin && data[end - 1] == '\n')
            --end;
        if (end > begin && data[end - 1] == '\r')
            --end;
    }
    return QByteArrayView(data + begin, end - begin);
}

QByteArrayView LineStore::rawLine(int64_t n) const
{
    constexpr qsizetype ShortLine = 256;
    const qsizetype begin = lineStart(n);
    return withoutLineEnd(begin, nextLineStart(n, begin, ShortLine));
}

// Lines ending inside the equal bytes are split alike on both sides, since a line end
// depends only on the bytes around it; only the last one may depend on the first
// differing byte, so it alone is checked. Counted by binary search.
int64_t LineStore::commonLeadingLines(const LineStore &other) const
{
    const qsizetype body = m_bodyStart, otherBody = other.m_bodyStart;
    const qsizetype same = commonPrefixInParts(m_data.constData() + body, other.m_data.constData() + otherBody,
                                             std::min(m_data.size() - body, other.m_data.size() - otherBody));
    int64_t n = countWhile(std::min(lineCount(), other.lineCount()),
                           [&](int64_t k) { return lineStart(k + 2) - body <= same; });
    if (n > 0 && lineStart(n + 1) - body != other.lineStart(n + 1) - otherBody)
        --n;
    return n;
}

// The same from the end; UTF-16 units line up from the end only when both bodies are
// equally odd or even.
int64_t LineStore::commonTrailingLines(const LineStore &other, int64_t limit) const
{
    const qsizetype size = m_data.size(), otherSize = other.m_data.size();
    const bool wide = m_encoding == TextEncoding::Utf16LE || m_encoding == TextEncoding::Utf16BE;
    if (wide && (size - m_bodyStart) % 2 != (otherSize - other.m_bodyStart) % 2)
        return 0;
    const auto tail = [](const LineStore &store, int64_t k) {
        return store.m_data.size() - store.lineStart(store.lineCount() - k);
    };
    const int64_t most = std::min({limit, lineCount(), other.lineCount()});
    if (most <= 0)
        return 0;
    // Only the bytes of the last most lines here can count.
    const qsizetype same = commonSuffixInParts(m_data.constData() + size, other.m_data.constData() + otherSize,
                                             std::min({tail(*this, most - 1), size - m_bodyStart, otherSize - other.m_bodyStart}));
    int64_t n = countWhile(most, [&](int64_t k) { return tail(*this, k) <= same; });
    if (n > 0 && tail(*this, n - 1) != tail(other, n - 1))
        --n;
    return n;
}

QString LineStore::decode(QByteArrayView bytes) const
{
    switch (m_encoding) {
    case TextEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case TextEncoding::SingleByte:
        return decodeSingleByte(bytes);
    case TextEncoding::Utf16LE:
        return decodeUtf16(bytes, false);
    case TextEncoding::Utf16BE:
        return decodeUtf16(bytes, true);
    }
    return {};
}

QString LineStore::text(QByteArrayView raw) const
{
    QString text = decode(raw);
    if (text.contains(u'\t'))
        text.replace(u'\t', Tab4);
    return text;
}

QString LineStore::linePrefix(int64_t n, qsizetype limit, bool &cut) const
{
    const QByteArrayView raw = rawLine(n);
    // Bytes a character can take at most, so that enough of them are decoded.
    const qsizetype width = m_encoding == TextEncoding::Utf8 ? 4 : m_encoding == TextEncoding::SingleByte ? 1 : 2;
    const QByteArrayView head = raw.first(std::min(raw.size(), limit * width));
    QString text = decode(head);
    if (text.contains(u'\t'))
        text.replace(u'\t', Tab4);
    cut = head.size() < raw.size() || text.size() > limit;
    if (text.size() > limit)
        text.truncate(text[limit].isLowSurrogate() ? limit - 1 : limit);
    return text;
}

// Only a blank and a tab decode to blanks.
bool LineStore::isBlank(QByteArrayView raw) const
{
    const bool wide = m_encoding == TextEncoding::Utf16LE || m_encoding == TextEncoding::Utf16BE;
    const qsizetype step = wide ? 2 : 1;
    const int low = m_encoding == TextEncoding::Utf16BE ? 1 : 0;
    for (qsizetype i = 0; i + step <= raw.size(); i += step) {
        if ((raw[i + low] != ' ' && raw[i + low] != '\t') || (wide && raw[i + 1 - low] != 0))
            return false;
    }
    return true;
}

qsizetype LineStore::characterBoundaryBefore(QByteArrayView raw, qsizetype limit) const
{
    if (raw.size() <= limit)
        return raw.size();
    qsizetype at = limit;
    switch (m_encoding) {
    case TextEncoding::Utf8:
        // A character takes at most four bytes; past that the bytes are not UTF-8 anyway.
        while (at > limit - 3 && (static_cast<unsigned char>(raw[at]) & 0xC0) == 0x80)
            --at;
        break;
    case TextEncoding::SingleByte:
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        at -= at % 2;
        const int high = m_encoding == TextEncoding::Utf16LE ? 1 : 0;
        // A pair of surrogates stays whole.
        if ((static_cast<unsigned char>(raw[at - 2 + high]) & 0xFC) == 0xD8)
            at -= 2;
        break;
    }
    }
    return at;
}

void LineStore::foldedText(QByteArrayView raw, QString &out) const
{
    const bool bytewise = m_encoding == TextEncoding::Utf8 || m_encoding == TextEncoding::SingleByte;
    if (bytewise) {
        // ASCII needs no decoder: fold A-Z and widen tabs on the way.
        out.resize(raw.size() * 4);
        QChar *dst = out.data();
        bool ascii = true;
        for (const char c : raw) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
            if (c == '\t') {
                for (int i = 0; i < 4; ++i)
                    *dst++ = u' ';
            } else {
                *dst++ = QChar(char16_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
            }
        }
        if (ascii) {
            out.truncate(dst - out.constData());
            return;
        }
    }
    out = text(raw).toCaseFolded();
}

} // namespace DV::Diff
