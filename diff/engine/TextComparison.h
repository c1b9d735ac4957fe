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

    // Aligns two loaded files; nullopt when the progress sink asked to stop.
    static std::optional<DiffDocument> compareStores(LineStore left, LineStore right, ProgressThrottle &progress);
};

} // namespace DV::Diff
