#pragma once

#include <cstdint>
#include <vector>

namespace DV::Diff {

// Line numbers count from 1; Filler marks a row in which that side has no line.
constexpr int64_t Filler = -1;

// Class id of a line that can never tie two lines together (blank, or in one file only).
constexpr int64_t NoClass = -1;

// Two lines, one per file, that match.
struct Anchor {
    int64_t left;
    int64_t right;
    friend bool operator==(const Anchor &, const Anchor &) = default;
};

// One side-by-side row of the result.
struct ResultRow {
    int64_t left;
    int64_t right;
    friend bool operator==(const ResultRow &, const ResultRow &) = default;
};

// Rows in three stretches: the first top rows pair line i with line i, the last bottom rows
// pair the last lines of both files with each other, and the middle rows lie between.
struct FramedRows {
    int64_t top = 0;
    std::vector<ResultRow> middle;
    int64_t bottom = 0;
};

// How many lines two files share byte for byte at their top and, below that, at their bottom.
struct CommonEnds {
    int64_t top = 0;
    int64_t bottom = 0;
};

// Lines of both files as class ids: equal ids mean equal texts, letter case aside.
struct ClassifiedLines {
    std::vector<int64_t> left;   // left[i - 1] is the class of left line i
    std::vector<int64_t> right;
    int64_t classCount = 0;      // ids other than NoClass lie in [0, classCount)
};

} // namespace DV::Diff
