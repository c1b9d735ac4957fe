#include "LineByLinePairing.h"

#include "TextPieces.h"

#include <QHashFunctions>

namespace DV::Diff {

std::optional<bool> LineByLinePairing::applies(const LineStore &left, const LineStore &right,
                                               const CommonEnds &ends, ProgressThrottle &progress)
{
    const int64_t count = left.lineCount();
    if (count != right.lineCount() || left.encoding() != right.encoding())
        return false;
    return middlesShareNoText(left, right, ends.top + 1, count - ends.bottom, progress);
}

// Walks both middles side by side, so that a text they share is usually met early. Texts
// are told apart by hash only: two that merely collide also end the pairing, which only
// sends the pair on to the full alignment.
std::optional<bool> LineByLinePairing::middlesShareNoText(const LineStore &left, const LineStore &right,
                                                          int64_t first, int64_t last,
                                                          ProgressThrottle &progress)
{
    const LineStore *stores[2] = {&left, &right};
    TextHashes seen;
    QString key;
    const auto hash = [](QStringView text) { return uint64_t(qHash(text, 0)); };
    for (int64_t line = first; line <= last; ++line) {
        for (int side = 0; side < 2; ++side) {
            const QByteArrayView raw = stores[side]->rawLine(line);
            if (!stores[side]->isBlank(raw)
                && seen.insert(TextPieces::foldedHash(*stores[side], raw, key, hash), side) == 3)
                return false;
        }
        if (progress.poll([] { return QStringLiteral("Indexing..."); }))
            return std::nullopt;
    }
    return true;
}

uint64_t LineByLinePairing::TextHashes::insert(uint64_t hash, int side)
{
    if (2 * (m_used + 1) > m_slots.size())
        grow();
    const uint64_t key = (hash & ~SideBits) | 4;   // never 0, the mark of an empty slot
    const size_t mask = m_slots.size() - 1;
    for (size_t at = (key >> 2) & mask;; at = (at + 1) & mask) {
        uint64_t &slot = m_slots[at];
        if (slot == 0) {
            slot = key | uint64_t(1 << side);
            ++m_used;
            return slot & SideBits;
        }
        if ((slot & ~SideBits) == key) {
            slot |= uint64_t(1 << side);
            return slot & SideBits;
        }
    }
}

void LineByLinePairing::TextHashes::grow()
{
    std::vector<uint64_t> old(std::max<size_t>(1024, 2 * m_slots.size()), 0);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const uint64_t slot : old) {
        if (!slot)
            continue;
        size_t at = (slot >> 2) & mask;
        while (m_slots[at])
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

} // namespace DV::Diff
