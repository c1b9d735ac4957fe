#pragma once

#include "DiffDocument.h"
#include "ProgressSink.h"

namespace DV::Diff {

// The whole road from two file paths to the aligned document.
class TextComparison {
public:
    enum class Outcome { Text, BinaryIdentical, BinaryDiffer, Canceled };

    // Throws DV::Error when a file cannot be read. document is filled for Outcome::Text.
    static Outcome run(const QString &leftPath, const QString &rightPath, ProgressSink *sink,
                       DiffDocument &document);

    // The aligned rows of two loaded files; nullopt when the progress sink asked to stop.
    // ends are the lines the two share at their top and bottom (commonEnds).
    static std::optional<std::vector<ResultRow>> alignLines(const LineStore &left, const LineStore &right,
                                                            const CommonEnds &ends, ProgressThrottle &progress);
};

} // namespace DV::Diff
