#include "LineClassifier.h"

#include <QHashFunctions>

#include <bit>

namespace DV::Diff {

namespace {

constexpr int SideShift = 62;
constexpr int64_t LineMask = (int64_t(1) << SideShift) - 1;

} // namespace

LineClassifier::LineClassifier(const LineStore &left, const LineStore &right)
    : m_stores{&left, &right}
{
    const uint64_t lines = uint64_t(left.lineCount() + right.lineCount());
    m_slots.assign(std::bit_ceil(std::max<uint64_t>(16, lines)), 0);
}

bool LineClassifier::sameText(int64_t cls, const QString &folded)
{
    const int64_t ref = m_classLine[size_t(cls)];
    m_stores[ref >> SideShift]->foldedLine(ref & LineMask, m_other);
    return m_other == folded;
}

void LineClassifier::grow()
{
    std::vector<int64_t> table(m_slots.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (size_t cls = 0; cls < m_classHash.size(); ++cls) {
        size_t at = m_classHash[cls] & mask;
        while (table[at] != 0)
            at = (at + 1) & mask;
        table[at] = int64_t(cls) + 1;
    }
    m_slots = std::move(table);
}

int64_t LineClassifier::intern(int side, int64_t line)
{
    m_stores[side]->foldedLine(line, m_key);
    if (isBlankText(m_key))
        return NoClass;
    const size_t hash = qHash(QStringView(m_key), 0);
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    while (const int64_t entry = m_slots[at]) {
        const int64_t cls = entry - 1;
        if (m_classHash[size_t(cls)] == hash && sameText(cls, m_key)) {
            m_classSides[size_t(cls)] |= uint8_t(1 << side);
            return cls;
        }
        at = (at + 1) & mask;
    }
    const int64_t cls = int64_t(m_classHash.size());
    m_slots[at] = cls + 1;
    m_classHash.push_back(hash);
    m_classLine.push_back((int64_t(side) << SideShift) | line);
    m_classSides.push_back(uint8_t(1 << side));
    if (m_classHash.size() * 2 > m_slots.size())
        grow();
    return cls;
}

ClassifiedLines LineClassifier::keepShared(std::vector<int64_t> left, std::vector<int64_t> right) const
{
    std::vector<int64_t> dense(m_classSides.size(), NoClass);
    ClassifiedLines result;
    for (size_t cls = 0; cls < m_classSides.size(); ++cls) {
        if (m_classSides[cls] == 3)
            dense[cls] = result.classCount++;
    }
    for (int64_t &cls : left)
        cls = cls == NoClass ? NoClass : dense[size_t(cls)];
    for (int64_t &cls : right)
        cls = cls == NoClass ? NoClass : dense[size_t(cls)];
    result.left = std::move(left);
    result.right = std::move(right);
    return result;
}

std::optional<ClassifiedLines> LineClassifier::classify(const LineStore &left, const LineStore &right,
                                                        ProgressThrottle &progress)
{
    LineClassifier classifier(left, right);
    std::vector<int64_t> ids[2];
    for (int side = 0; side < 2; ++side) {
        const LineStore &store = *classifier.m_stores[side];
        ids[side].resize(size_t(store.lineCount()));
        for (int64_t line = 1; line <= store.lineCount(); ++line) {
            ids[side][size_t(line - 1)] = classifier.intern(side, line);
            if (progress.poll([] { return QStringLiteral("Indexing..."); }))
                return std::nullopt;
        }
    }
    return classifier.keepShared(std::move(ids[0]), std::move(ids[1]));
}

} // namespace DV::Diff
