#include "NearIdenticalAligner.h"

#include "LineAligner.h"
#include "TextPieces.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>
#include <cstring>
#include <future>
#include <thread>

namespace DV::Diff {

namespace {

// How many lines above and below the middle may hold the ties that bound the window.
constexpr int64_t TieSearch = 64;

constexpr int IndexBits = 24;
constexpr uint64_t IndexMask = (uint64_t(1) << IndexBits) - 1;
constexpr uint64_t Ones = 0x0101010101010101ull;
constexpr uint64_t Highs = 0x8080808080808080ull;

// Folds A-Z of an ASCII word; false when it holds a tab or a byte above 127.
bool foldAsciiWord(uint64_t &word)
{
    const uint64_t tabs = word ^ (9 * Ones);
    if ((word | ((tabs - Ones) & ~tabs)) & Highs)
        return false;
    const uint64_t fromA = word + (0x80 - 'A') * Ones;
    const uint64_t pastZ = word + (0x80 - 'Z' - 1) * Ones;
    word |= ((fromA & ~pastZ) & Highs) >> 2;
    return true;
}

constexpr uint64_t Factor = 0x9E3779B97F4A7C15ull;

uint64_t finish(uint64_t h)
{
    h ^= h >> 32;
    return h | 1;   // odd: no other text's hash is
}

// The bytes of a text from i on, fewer than eight, as copying them into a word of zeros
// places them; taken from the word that ends the text when it has one, not byte by byte.
uint64_t tailWord(const char *bytes, size_t size, size_t i)
{
    const size_t rest = size - i;
    constexpr bool little = std::endian::native == std::endian::little;
    uint64_t word = 0;
    if (size >= 8) {
        std::memcpy(&word, bytes + size - 8, 8);
        return little ? word >> (8 * (8 - rest)) : word << (8 * (8 - rest));
    }
    for (size_t k = 0; k < rest; ++k)
        word |= uint64_t(static_cast<unsigned char>(bytes[i + k])) << (little ? 8 * k : 56 - 8 * k);
    return word;
}

// The hash of an ASCII text with A-Z folded, or nullopt when it holds a tab or a byte
// above 127.
std::optional<uint64_t> asciiFoldedHash(const char *bytes, size_t size)
{
    uint64_t h = size * Factor;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (!foldAsciiWord(word))
            return std::nullopt;
        h = (h ^ word) * Factor;
    }
    if (i < size) {
        uint64_t word = tailWord(bytes, size, i);
        if (!foldAsciiWord(word))
            return std::nullopt;
        h = (h ^ word) * Factor;
    }
    return finish(h);
}

// The same hash from a folded text, so that a line with tabs or other letters meets its
// plain ASCII twin; a text that is not ASCII gets an even hash.
uint64_t foldedTextHash(QStringView text)
{
    const auto size = size_t(text.size());
    uint64_t h = size * Factor;
    for (size_t i = 0; i < size; i += 8) {
        char bytes[8] = {};
        for (size_t k = 0; k < 8 && i + k < size; ++k) {
            const char16_t c = text[qsizetype(i + k)].unicode();
            if (c >= 0x80)
                return uint64_t(qHash(text, 0)) << 1;
            bytes[k] = char(c);
        }
        uint64_t word;
        std::memcpy(&word, bytes, 8);
        h = (h ^ word) * Factor;
    }
    return finish(h);
}

// raw is a line of store.
uint64_t foldedHash(const LineStore &store, QByteArrayView raw, QString &scratch)
{
    if (raw.size() <= TextPieces::HashBlock) {
        if (const std::optional<uint64_t> h = asciiFoldedHash(raw.data(), size_t(raw.size())))
            return *h;
    }
    return TextPieces::foldedHash(store, raw, scratch, foldedTextHash);
}

} // namespace

NearIdenticalAligner::NearIdenticalAligner(const LineStore &left, const LineStore &right, const CommonEnds &ends)
    : m_stores{&left, &right},
      m_ends(ends),
      m_count{left.lineCount(), right.lineCount()},
      m_shift(right.lineCount() - left.lineCount()),
      m_nearFirst(std::max<int64_t>(1, ends.top - TieSearch + 1)),
      m_nearLast(std::min(left.lineCount(), left.lineCount() - ends.bottom + TieSearch))
{
}

bool NearIdenticalAligner::qualifies(const LineStore &left, const LineStore &right, const CommonEnds &ends)
{
    const TextEncoding encoding = left.encoding();
    if (encoding != right.encoding() || (encoding != TextEncoding::Utf8 && encoding != TextEncoding::SingleByte))
        return false;
    const int64_t shared = 2 * (ends.top + ends.bottom);
    const int64_t middle = left.lineCount() + right.lineCount() - shared;
    return shared > 0 && 2 * middle <= left.lineCount() + right.lineCount();
}

std::optional<FramedRows> NearIdenticalAligner::align(const LineStore &left, const LineStore &right,
                                                      const CommonEnds &ends, ProgressThrottle &progress)
{
    if (!qualifies(left, right, ends))
        return std::nullopt;
    return NearIdenticalAligner(left, right, ends).run(progress);
}

int64_t NearIdenticalAligner::textOf(int side, int64_t line) const
{
    return m_near[side][size_t(line - m_nearFirst)];
}

// The text of the line, whose bytes are raw, or -1 - the free slot where it would go.
// scratch holds two strings the comparison may use.
int64_t NearIdenticalAligner::find(int side, QByteArrayView raw, uint64_t hash, QString (&scratch)[2]) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t at = size_t(hash >> IndexBits) & mask;; at = (at + 1) & mask) {
        const uint64_t slot = m_slots[at];
        if (!slot)
            return -1 - int64_t(at);
        if ((slot & ~IndexMask) != (hash & ~IndexMask))
            continue;
        const Text &text = m_texts[size_t((slot & IndexMask) - 1)];
        if (TextPieces::same(*m_stores[text.side], text.raw, *m_stores[side], raw, true, scratch))
            return int64_t(slot & IndexMask) - 1;
    }
}

int64_t NearIdenticalAligner::intern(int side, int64_t line)
{
    const QByteArrayView raw = m_stores[side]->rawLine(line);
    if (m_stores[side]->isBlank(raw))
        return NoClass;
    const uint64_t hash = foldedHash(*m_stores[side], raw, m_scratch[0]);
    const int64_t found = find(side, raw, hash, m_scratch);
    if (found >= 0)
        return found;
    m_texts.push_back({side, raw});
    m_slots[size_t(-1 - found)] = (hash & ~IndexMask) | uint64_t(m_texts.size());
    return int64_t(m_texts.size()) - 1;
}

// The lines near the middle on both sides; on the right they run m_shift further. False
// when they are too many for the table.
bool NearIdenticalAligner::indexNearTexts()
{
    const int64_t lines = 2 * (m_nearLast - m_nearFirst + 1) + m_shift;
    if (uint64_t(lines) >= IndexMask)
        return false;
    m_slots.assign(std::bit_ceil(uint64_t(4 * lines + 16)), 0);
    for (int side = 0; side < 2; ++side) {
        const int64_t last = side == 0 ? m_nearLast : m_nearLast + m_shift;
        for (int64_t line = m_nearFirst; line <= last; ++line)
            m_near[side].push_back(intern(side, line));
    }
    return true;
}

// How often each text occurs in left lines [first, last); stops early when stop is set.
std::vector<int64_t> NearIdenticalAligner::countLeftLines(int64_t first, int64_t last, const std::atomic<bool> &stop) const
{
    std::vector<int64_t> counts(m_texts.size(), 0);
    QString scratch[2];
    const LineStore &left = *m_stores[0];
    left.forEachLine(first, last - 1, [&](int64_t line, QByteArrayView raw) {
        const int64_t text = find(0, raw, foldedHash(left, raw, scratch[0]), scratch);
        if (text >= 0)
            ++counts[size_t(text)];
        return (line & 4095) != 0 || !stop;
    });
    return counts;
}

// Counts the texts over the whole left file, in parts on several threads while this one
// reports progress; the right file is the left one with its middle replaced, so its counts
// follow from the two middles.
bool NearIdenticalAligner::countOverLeftFile(ProgressThrottle &progress)
{
    constexpr int64_t LinesPerPart = 1 << 16;
    const int64_t parts = std::clamp<int64_t>(m_count[0] / LinesPerPart, 1,
                                              std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<bool> stop = false;
    std::vector<std::future<std::vector<int64_t>>> counted;
    for (int64_t part = 0; part < parts; ++part) {
        const int64_t first = 1 + m_count[0] * part / parts, last = 1 + m_count[0] * (part + 1) / parts;
        counted.push_back(std::async(std::launch::async, [=, this, &stop] { return countLeftLines(first, last, stop); }));
    }
    for (std::future<std::vector<int64_t>> &part : counted) {
        while (part.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            if (progress.poll([] { return QStringLiteral("Indexing..."); }))
                stop = true;
        }
        const std::vector<int64_t> counts = part.get();
        for (size_t t = 0; t < counts.size(); ++t)
            m_texts[t].total[0] += counts[t];
    }
    if (stop)
        return false;
    for (Text &text : m_texts)
        text.total[1] = text.total[0];
    for (int side = 0; side < 2; ++side) {
        const int64_t last = m_count[side] - m_ends.bottom;
        for (int64_t line = m_ends.top + 1; line <= last; ++line) {
            if (const int64_t text = textOf(side, line); text != NoClass)
                m_texts[size_t(text)].total[1] += side == 0 ? -1 : 1;
        }
    }
    return true;
}

bool NearIdenticalAligner::isTie(int side, int64_t line) const
{
    const int64_t text = textOf(side, line);
    return text != NoClass && m_texts[size_t(text)].total[0] == 1 && m_texts[size_t(text)].total[1] == 1;
}

// The window's upper bound: a tie in the shared top, or 0 when none is needed.
std::optional<int64_t> NearIdenticalAligner::lastTieAbove() const
{
    for (int64_t line = m_ends.top; line >= m_nearFirst; --line) {
        if (isTie(0, line))
            return line;
    }
    return m_nearFirst == 1 ? std::optional<int64_t>(0) : std::nullopt;
}

// The window's lower bound as a left line: a tie in the shared bottom, or past the end.
std::optional<int64_t> NearIdenticalAligner::firstTieBelow() const
{
    for (int64_t line = m_count[0] - m_ends.bottom + 1; line <= m_nearLast; ++line) {
        if (isTie(0, line))
            return line;
    }
    return m_nearLast == m_count[0] ? std::optional<int64_t>(m_count[0] + 1) : std::nullopt;
}

// The window as its own pair: one line of each shared text that also occurs outside the
// window, a line that ties the two, then the window's lines. lead counts the lines before
// the window's own.
ClassifiedLines NearIdenticalAligner::windowLines(int64_t above, int64_t below, int64_t &lead)
{
    const int64_t last[2] = {below - 1, below - 1 + m_shift};
    for (int side = 0; side < 2; ++side) {
        for (int64_t line = above + 1; line <= last[side]; ++line) {
            if (const int64_t text = textOf(side, line); text != NoClass)
                ++m_texts[size_t(text)].inWindow[side];
        }
    }
    std::vector<int64_t> dense(m_texts.size(), NoClass);
    ClassifiedLines lines;
    std::vector<int64_t> outside;
    for (size_t t = 0; t < m_texts.size(); ++t) {
        const Text &text = m_texts[t];
        if (text.inWindow[0] > 0 && text.inWindow[1] > 0) {
            dense[t] = lines.classCount++;
            if (text.total[0] > text.inWindow[0])
                outside.push_back(dense[t]);
        }
    }
    outside.push_back(lines.classCount++);
    lead = int64_t(outside.size());
    for (int side = 0; side < 2; ++side) {
        std::vector<int64_t> &classes = side == 0 ? lines.left : lines.right;
        classes = outside;
        for (int64_t line = above + 1; line <= last[side]; ++line) {
            const int64_t text = textOf(side, line);
            classes.push_back(text == NoClass ? NoClass : dense[size_t(text)]);
        }
    }
    return lines;
}

std::optional<FramedRows> NearIdenticalAligner::run(ProgressThrottle &progress)
{
    if (!indexNearTexts() || !countOverLeftFile(progress))
        return std::nullopt;
    const std::optional<int64_t> above = lastTieAbove();
    const std::optional<int64_t> below = firstTieBelow();
    if (!above || !below)
        return std::nullopt;
    int64_t lead = 0;
    std::optional<std::vector<ResultRow>> window = LineAligner::align(windowLines(*above, *below, lead), progress);
    if (!window)
        return std::nullopt;

    // Above and below the window, line i pairs with line i, and with line i + m_shift.
    FramedRows rows{*above, {}, m_count[0] - *below + 1};
    rows.middle.reserve(window->size() - size_t(lead));
    const auto shifted = [&](int64_t line) { return line == Filler ? Filler : line - lead + *above; };
    // The leading lines pair with themselves in the first rows.
    for (size_t r = size_t(lead); r < window->size(); ++r)
        rows.middle.push_back({shifted((*window)[r].left), shifted((*window)[r].right)});
    return rows;
}

} // namespace DV::Diff
