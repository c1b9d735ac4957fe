#pragma once

#include "AlignmentTypes.h"
#include "LineStore.h"
#include "ProgressThrottle.h"

#include <optional>

namespace DV::Diff {

// Recognises, without classifying every line, a pair that aligns line by line.
//
// Take two files with the same number of lines, equal from the top down to a first
// differing line and from the bottom up to a last one. Inside any stretch whose ends pair
// line i with line i, a line of the common top or bottom can only be tied to its own
// number on the other side, its twin being there too. So while every anchor so far pairs
// line i with line i, a new one that does not needs both of its lines in the differing
// middle. When no text of the left middle occurs in the right middle, no such anchor can
// ever exist, every stretch is paired from its top, and row i is (i, i).
class LineByLinePairing {
public:
    // nullopt when the progress sink asked to stop; otherwise whether the pair qualifies.
    static std::optional<bool> applies(const LineStore &left, const LineStore &right,
                                       const CommonEnds &ends, ProgressThrottle &progress);

private:
    // Hashes of texts met, each with the sides it was met on; open addressing, at most
    // half full.
    class TextHashes {
    public:
        // The sides (bit 0 left, bit 1 right) the hash has now been met on.
        uint64_t insert(uint64_t hash, int side);

    private:
        static constexpr uint64_t SideBits = 3;
        void grow();
        std::vector<uint64_t> m_slots;
        size_t m_used = 0;
    };

    static std::optional<bool> middlesShareNoText(const LineStore &left, const LineStore &right,
                                                  int64_t first, int64_t last, ProgressThrottle &progress);
};

} // namespace DV::Diff
