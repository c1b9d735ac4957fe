#pragma once

#include "AlignmentTypes.h"
#include "LineStore.h"
#include "ProgressThrottle.h"

#include <optional>

namespace DV::Diff {

// Gives every line of two files a class id: lines whose texts are equal, letter case
// aside, share an id. Blank lines, and texts that occur in one file only, get NoClass,
// since they can never tie the files together; the other ids are dense from 0.
class LineClassifier {
public:
    // nullopt when the progress sink asked to stop.
    static std::optional<ClassifiedLines> classify(const LineStore &left, const LineStore &right,
                                                   ProgressThrottle &progress);

private:
    LineClassifier(const LineStore &left, const LineStore &right);

    static constexpr int Batch = 16;

    uint64_t expectedTexts();
    void grow();
    void internBatch(int side, int64_t first, int64_t count, int64_t *ids);
    int64_t intern(int side, int64_t line, const QString &key, size_t hash);
    bool sameText(int64_t cls, int side, int64_t line, const QString &key);
    ClassifiedLines keepShared(std::vector<int64_t> left, std::vector<int64_t> right) const;

    const LineStore *m_stores[2];
    QString m_keys[Batch];
    QString m_other;
    // A class is numbered by its first line: left line n is n - 1, right line n follows the
    // left lines, so the number also tells where to read the class's text.
    int64_t lineIndex(int side, int64_t line) const;

    // Open addressing, at most half full: the hash's top bits above class id + 1, 0 when empty.
    std::vector<uint64_t> m_slots;
    size_t m_texts = 0;
    std::vector<uint8_t> m_classSides;   // by class: bit 0 in the left file, bit 1 in the right
};

} // namespace DV::Diff
