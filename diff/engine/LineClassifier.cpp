/*
 * Gives lines of both files the same number when their texts match, letter case aside, so that
 * later steps can compare numbers instead of texts. classify feeds the left file and then the
 * right through one open-addressing table, in batches; a text new to the table takes the index of
 * the line that brought it as its class. The table stores no text: a candidate is checked against
 * that line in its store. At the end only classes met on both sides survive, renumbered from 0.
 */
#include "LineClassifier.h"

#include "TextPieces.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>

namespace DV::Diff {

namespace {

// A slot holds class + 1 in its low 40 bits and the top 24 bits of the hash above them. The + 1
// keeps a used slot from being 0, which marks an empty one.
constexpr int IdBits = 40;
constexpr uint64_t IdMask = (uint64_t(1) << IdBits) - 1;

uint64_t hashOf(QStringView folded)
{
    return uint64_t(qHash(folded, 0));
}

} // namespace

LineClassifier::LineClassifier(const LineStore &left, const LineStore &right)
    : m_stores{&left, &right}
{
    const uint64_t lines = uint64_t(left.lineCount() + right.lineCount());
    // A power of two, so that a mask can pick the slot, and at least twice the expected texts, as
    // the table is kept no more than half full.
    m_slots.assign(std::bit_ceil(std::max<uint64_t>(16, 2 * expectedTexts())), 0);
    m_classSides.assign(size_t(lines), 0);
}

// Distinct texts to expect over both files, from their share among the first lines of each:
// files of few texts then need no table as large as their lines. The table grows when the
// guess was low.
uint64_t LineClassifier::expectedTexts()
{
    constexpr int64_t Sample = 4096;
    std::vector<size_t> hashes;
    for (const LineStore *store : m_stores) {
        for (int64_t line = 1; line <= std::min(Sample, store->lineCount()); ++line)
            hashes.push_back(size_t(TextPieces::foldedHash(*store, store->rawLine(line), m_other, hashOf)));
    }
    const uint64_t lines = uint64_t(m_stores[0]->lineCount() + m_stores[1]->lineCount());
    // The sample covered both files whole. This also catches two stores without lines, before the
    // division below.
    if (hashes.size() == lines)
        return lines;
    std::sort(hashes.begin(), hashes.end());
    const auto distinct = double(std::unique(hashes.begin(), hashes.end()) - hashes.begin());
    // For 200000 lines and 512 distinct hashes among 8192 sampled, this gives 18750 + 4096 = 22846
    // texts, and so 65536 slots.
    return std::min(lines, uint64_t(1.5 * distinct / double(hashes.size()) * double(lines)) + uint64_t(Sample));
}

// Doubles the table; the slots keep too few bits of their hashes to be placed again, so
// each class's text is hashed afresh.
void LineClassifier::grow()
{
    std::vector<uint64_t> old(2 * m_slots.size(), 0);
    old.swap(m_slots);
    const int64_t leftLines = m_stores[0]->lineCount();
    const size_t mask = m_slots.size() - 1;
    for (const uint64_t entry : old) {
        if (!entry)
            continue;
        const int64_t cls = int64_t(entry & IdMask) - 1;
        const LineStore &store = *m_stores[cls < leftLines ? 0 : 1];
        const QByteArrayView raw = store.rawLine(cls < leftLines ? cls + 1 : cls - leftLines + 1);
        size_t at = size_t(TextPieces::foldedHash(store, raw, m_other, hashOf)) & mask;
        while (m_slots[at])
            at = (at + 1) & mask;
        m_slots[at] = entry;
    }
}

int64_t LineClassifier::lineIndex(int side, int64_t line) const
{
    return side == 0 ? line - 1 : m_stores[0]->lineCount() + line - 1;
}

// key is the line's folded text, unless the line is too long to be folded whole.
bool LineClassifier::sameText(int64_t cls, int side, int64_t line, const QString &key)
{
    const int64_t leftLines = m_stores[0]->lineCount();
    const LineStore &store = *m_stores[cls < leftLines ? 0 : 1];
    const QByteArrayView refRaw = store.rawLine(cls < leftLines ? cls + 1 : cls - leftLines + 1);
    const QByteArrayView raw = m_stores[side]->rawLine(line);
    // Equal bytes mean equal text only under the same encoding.
    if (store.encoding() == m_stores[side]->encoding() && refRaw == raw)
        return true;
    if (raw.size() > TextPieces::PieceBytes || refRaw.size() > TextPieces::PieceBytes) {
        QString scratch[2];
        return TextPieces::same(store, refRaw, *m_stores[side], raw, true, scratch);
    }
    // Overwrites m_other, so key must not refer to it; the keys of a batch live in m_keys.
    store.foldedText(refRaw, m_other);
    return m_other == key;
}

// Folds and hashes a batch of lines first, so that the table slots they need are fetched
// from memory together rather than one after the other.
void LineClassifier::internBatch(int side, int64_t first, int64_t count, int64_t *ids)
{
    size_t hashes[Batch];
    const size_t mask = m_slots.size() - 1;
    bool blank[Batch];
    for (int64_t i = 0; i < count; ++i) {
        const QByteArrayView raw = m_stores[side]->rawLine(first + i);
        blank[i] = m_stores[side]->isBlank(raw);
        hashes[i] = size_t(TextPieces::foldedHash(*m_stores[side], raw, m_keys[i], hashOf));
        // Only a hint: intern works out the slot afresh, since an earlier line of the batch may
        // have grown the table.
        __builtin_prefetch(&m_slots[hashes[i] & mask]);
    }
    for (int64_t i = 0; i < count; ++i)
        ids[i] = blank[i] ? NoClass : intern(side, first + i, m_keys[i], hashes[i]);
}

int64_t LineClassifier::intern(int side, int64_t line, const QString &key, size_t hash)
{
    const uint64_t tag = uint64_t(hash) & ~IdMask;
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    // An empty slot is always met, as at least half are free. The tag is compared first, which
    // spares most lookups a comparison of texts.
    while (const uint64_t entry = m_slots[at]) {
        const int64_t cls = int64_t(entry & IdMask) - 1;
        if ((entry & ~IdMask) == tag && sameText(cls, side, line, key)) {
            m_classSides[size_t(cls)] |= uint8_t(1 << side);
            return cls;
        }
        at = (at + 1) & mask;
    }
    const int64_t cls = lineIndex(side, line);
    m_slots[at] = tag | uint64_t(cls + 1);
    // Grown after the new entry is stored, so that it is carried over too.
    if (2 * ++m_texts > m_slots.size())
        grow();
    m_classSides[size_t(cls)] = uint8_t(1 << side);
    return cls;
}

ClassifiedLines LineClassifier::keepShared(std::vector<int64_t> left, std::vector<int64_t> right) const
{
    std::vector<int64_t> dense(m_classSides.size(), NoClass);
    ClassifiedLines result;
    for (size_t cls = 0; cls < m_classSides.size(); ++cls) {
        // Bit 0 stands for the left, bit 1 for the right. For left lines A, B and right lines B, C
        // the classes are 0, 1 and 1, 3; only class 1 has both bits and becomes 0, while A and C
        // end as NoClass.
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
        for (int64_t first = 1; first <= store.lineCount(); first += Batch) {
            const int64_t count = std::min<int64_t>(Batch, store.lineCount() - first + 1);
            classifier.internBatch(side, first, count, ids[side].data() + (first - 1));
            if (progress.poll([] { return QStringLiteral("Indexing..."); }))
                return std::nullopt;
        }
    }
    // The table goes before the dense ids are made.
    std::vector<uint64_t>().swap(classifier.m_slots);
    return classifier.keepShared(std::move(ids[0]), std::move(ids[1]));
}

} // namespace DV::Diff
