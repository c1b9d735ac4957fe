#pragma once

#include "AlignmentTypes.h"
#include "LineStore.h"
#include "ProgressThrottle.h"

#include <QString>

#include <atomic>
#include <optional>

namespace DV::Diff {

// Aligns a pair that differs only in a short middle (lines inserted, deleted or edited)
// without classifying the shared top and bottom, giving the rows the full alignment gives.
//
// A line of the shared top whose text occurs once in each file ties line i to line i, and
// no tie can cross it; so the rows above it pair i with i. The same holds below a line of
// the shared bottom. Between the last such line p above the middle and the first such
// line q below it lies a window that the full alignment treats on its own, except that its
// first pass ties only texts that occur nowhere outside the window. So only the texts
// near the middle are counted over the files, and the window is aligned as a small pair
// that starts with one copy of every shared text found outside, then a line of its own.
class NearIdenticalAligner {
public:
    // nullopt when the pair does not qualify, or when the progress sink asked to stop
    // (progress.isCanceled() tells which).
    static std::optional<FramedRows> align(const LineStore &left, const LineStore &right, const CommonEnds &ends,
                                           ProgressThrottle &progress);
    // Whether align may apply: the pair shares at least as many lines at its ends as lie between
    // them.
    static bool qualifies(const LineStore &left, const LineStore &right, const CommonEnds &ends);

private:
    // A text met near the middle, with how often it occurs.
    struct Text {
        int side;
        QByteArrayView raw;   // the line where it was first met
        int64_t total[2] = {0, 0};
        int64_t inWindow[2] = {0, 0};
    };

    NearIdenticalAligner(const LineStore &left, const LineStore &right, const CommonEnds &ends);

    std::optional<FramedRows> run(ProgressThrottle &progress);
    bool indexNearTexts();
    int64_t find(int side, QByteArrayView raw, uint64_t hash, QString (&scratch)[2]) const;
    int64_t intern(int side, int64_t line);
    std::vector<int64_t> countLeftLines(int64_t first, int64_t last, const std::atomic<bool> &stop) const;
    bool countOverLeftFile(ProgressThrottle &progress);
    bool isTie(int side, int64_t line) const;
    std::optional<int64_t> lastTieAbove() const;
    std::optional<int64_t> firstTieBelow() const;
    ClassifiedLines windowLines(int64_t above, int64_t below, int64_t &lead);
    int64_t textOf(int side, int64_t line) const;

    const LineStore *m_stores[2];
    CommonEnds m_ends;
    int64_t m_count[2];
    int64_t m_shift;          // right line number minus left line number below the middle
    int64_t m_nearFirst;      // left lines [m_nearFirst, m_nearLast] are the ones near the middle
    int64_t m_nearLast;
    std::vector<Text> m_texts;
    std::vector<int64_t> m_near[2];   // text of each line near the middle, or NoClass when blank
    std::vector<uint64_t> m_slots;    // hash with its top bits, text index + 1 below; 0 when empty
    QString m_scratch[2];
};

} // namespace DV::Diff
