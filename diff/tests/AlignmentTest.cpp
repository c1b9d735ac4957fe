/*
 * Checks the rows that pair the lines of two texts by running different roads to them against each
 * other: the full alignment, the program's own comparison with its shortcuts, and a reference
 * aligner. Tables pin the rows of small cases, and random files from fixed seeds widen the same
 * check. Further tests look at the stages around the alignment: classifying lines, counting the
 * lines shared at both ends, judging whether line by line pairing applies, deriving row kinds and
 * stopping on cancel. The tests build their own stores and progress and share no changing state.
 */
#include "DiffDocument.h"
#include "LineAligner.h"
#include "LineByLinePairing.h"
#include "LineClassifier.h"
#include "NearIdenticalAligner.h"
#include "ReferenceAligner.h"
#include "TestLines.h"
#include "TextComparison.h"

#include <gtest/gtest.h>

#include <random>

using namespace DV::Diff;

namespace {

// Runs classification and full alignment with no shortcut in between. Both optionals are
// dereferenced unchecked, because the throttle here gets no sink that could cancel the work; a
// canceled alignment yields no rows.
std::vector<ResultRow> alignLines(const QStringList &left, const QStringList &right)
{
    const LineStore l = storeOf(left), r = storeOf(right);
    ProgressThrottle progress;
    const std::optional<ClassifiedLines> lines = LineClassifier::classify(l, r, progress);
    const std::optional<std::vector<ResultRow>> rows = LineAligner::align(*lines, progress);
    return *rows;
}

// Copies the rows out in order. The document counts rows from 0, whereas the line numbers inside a
// row start at 1.
std::vector<ResultRow> rowsOf(const DiffDocument &document)
{
    std::vector<ResultRow> rows;
    for (int64_t i = 0; i < document.rowCount(); ++i)
        rows.push_back(document.row(i));
    return rows;
}

// Every row of a framed list.
std::vector<ResultRow> allRows(const FramedRows &rows, int64_t leftCount, int64_t rightCount)
{
    std::vector<ResultRow> all;
    // In the shared top a line has the same number on both sides, so the framed form needs only a
    // count.
    for (int64_t line = 1; line <= rows.top; ++line)
        all.push_back({line, line});
    all.insert(all.end(), rows.middle.begin(), rows.middle.end());
    // The shared bottom is counted back from both ends, since the files may differ in length. With
    // 5 left lines, 6 right lines and bottom 2, k = 2 gives {4, 5} and k = 1 gives {5, 6}.
    for (int64_t k = rows.bottom; k > 0; --k)
        all.push_back({leftCount + 1 - k, rightCount + 1 - k});
    return all;
}

// The road the program takes, which may pair the files line by line without aligning.
std::vector<ResultRow> compareLines(const QStringList &left, const QStringList &right)
{
    ProgressThrottle progress;
    return rowsOf(*TextComparison::compareStores(storeOf(left), storeOf(right), progress));
}

// Splits at blanks and skips empty parts, so it cannot produce a blank line or a line holding a
// blank; cases that need those spell out their lists.
QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

struct AlignCase {
    const char *name;
    QStringList left;
    QStringList right;
    std::vector<ResultRow> rows;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of the bytes of the struct.
void PrintTo(const AlignCase &c, std::ostream *os) { *os << c.name; }

class AlignTable : public testing::TestWithParam<AlignCase> {};

// Holds three roads to the same literal rows, so that an error common to the aligner and the
// reference still shows against the table.
TEST_P(AlignTable, GivesTheExpectedRows)
{
    const AlignCase &c = GetParam();
    EXPECT_EQ(alignLines(c.left, c.right), c.rows);
    EXPECT_EQ(compareLines(c.left, c.right), c.rows);
    EXPECT_EQ(referenceAlign(c.left, c.right), c.rows);
}

// Marks the side that has no line in the row tables below.
constexpr int64_t _ = Filler;

// Ties that are kept must rise on both sides. In worked_example the right lines of A B C D E are 3
// 4 5 1 2; the longest rising run is 3 4 5, so A, B and C are paired while D and E stand alone on
// each side. In swap_tie_drops_later the rights are 2 1, two runs of equal length, and the earlier
// left line keeps its partner. Where nothing ties, lines are paired from the top and the longer
// side's rest faces fillers, as in no_unique_line.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignTable,
    testing::Values(
        AlignCase{"worked_example", words("A B C D E"), words("D E A B C"),
                  {{_, 1}, {_, 2}, {1, 3}, {2, 4}, {3, 5}, {4, _}, {5, _}}},
        AlignCase{"two_empty_files", {}, {}, {}},
        AlignCase{"left_empty", {}, words("a b"), {{_, 1}, {_, 2}}},
        AlignCase{"right_empty", words("a b"), {}, {{1, _}, {2, _}}},
        AlignCase{"equal_distinct_lines", words("a b c"), words("a b c"), {{1, 1}, {2, 2}, {3, 3}}},
        AlignCase{"no_unique_line", words("a a"), words("a a a"), {{1, 1}, {2, 2}, {_, 3}}},
        AlignCase{"every_line_twice", words("a b a b"), words("b a b a"),
                  {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        AlignCase{"only_blank_lines", {"", "  "}, {"", "", "\t"}, {{1, 1}, {2, 2}, {_, 3}}},
        AlignCase{"blank_never_anchors", {"x", ""}, {"", "y"}, {{1, 1}, {2, 2}}},
        AlignCase{"case_only_change_anchors", {"Foo", "a"}, {"b", "foo", "a"},
                  {{_, 1}, {1, 2}, {2, 3}}},
        AlignCase{"trailing_blank_is_another_text", {"Foo", "a"}, {"b", "foo ", "a"},
                  {{1, 1}, {_, 2}, {2, 3}}},
        AlignCase{"tab_equals_four_blanks", {"\tx", "a"}, {"b", "    X", "a"},
                  {{_, 1}, {1, 2}, {2, 3}}},
        AlignCase{"swap_tie_drops_later", words("A B"), words("B A"), {{_, 1}, {1, 2}, {2, _}}},
        AlignCase{"braces_need_three_passes", words("{ foo } { bar }"), words("{ foo } { baz }"),
                  {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
        AlignCase{"repeated_line_unique_in_gap", words("a x b x"), words("x a x b"),
                  {{_, 1}, {1, 2}, {2, 3}, {3, 4}, {4, _}}},
        // Rights by left line 6 7 1 8 2 3 4 5: the backward run at line 5 passes over
        // the anchor dropped at line 3, which a gap pass then finds again.
        AlignCase{"backward_run_over_dropped", words("t1 t2 t3 t4 t5 t6 t7 t8"),
                  words("t3 t5 t6 t7 t8 t1 t2 t4"),
                  {{1, _}, {2, _}, {3, 1}, {4, _}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {_, 6}, {_, 7}, {_, 8}}},
        AlignCase{"changed_line_between_anchors", words("a b c"), words("a x c"),
                  {{1, 1}, {2, 2}, {3, 3}}},
        AlignCase{"inserted_block", words("a b c"), words("a n1 n2 b c"),
                  {{1, 1}, {_, 2}, {_, 3}, {2, 4}, {3, 5}}},
        // t occurs once in each middle but also in the shared top: it ties nothing.
        AlignCase{"middle_text_also_in_shared_top", words("t X t c"), words("t t Y c"),
                  {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        // Nothing ties: the stretch is paired from its top, across the shared ends.
        AlignCase{"untied_stretch_spans_shared_ends", words("a a"), words("a N a"),
                  {{1, 1}, {2, 2}, {_, 3}}}),
    [](const testing::TestParamInfo<AlignCase> &info) { return std::string(info.param.name); });

// Random files from a small vocabulary, so that lines repeat, some in another letter case,
// some blank; the second file is an edited copy of the first.
QStringList randomEdit(const QStringList &base, std::mt19937 &rng, const QStringList &vocabulary)
{
    // Walks the base once and gives each line one of ten equally likely fates: four of them edit,
    // the other six copy the line unchanged. The vocabulary must not be empty, or the range of
    // pick would run from 0 to -1.
    QStringList out;
    std::uniform_int_distribution<int> op(0, 9);
    std::uniform_int_distribution<int> pick(0, int(vocabulary.size()) - 1);
    for (const QString &line : base) {
        switch (op(rng)) {
        case 0: break;                                           // delete
        case 1: out << vocabulary[pick(rng)] << line; break;     // insert
        case 2: out << vocabulary[pick(rng)]; break;             // change
        case 3: out << line.toUpper(); break;                    // case only
        default: out << line; break;
        }
    }
    // The emptiness test comes first, because an empty list has no valid start for a block.
    // Otherwise a block moves with a chance of 3 in 10.
    if (!out.isEmpty() && op(rng) < 3) {                         // move a block
        const int from = std::uniform_int_distribution<int>(0, int(out.size()) - 1)(rng);
        const int len = std::uniform_int_distribution<int>(1, int(out.size()) - from)(rng);
        const QStringList block = out.mid(from, len);
        out.remove(from, len);
        // The target is drawn after the block is gone, so it ranges over the shortened list, its
        // end included. From a b c d, taking b c and inserting at 2 gives a d b c; the block may
        // also land where it was.
        const int to = std::uniform_int_distribution<int>(0, int(out.size()))(rng);
        for (int i = 0; i < block.size(); ++i)
            out.insert(to + i, block[i]);
    }
    return out;
}

// Checks the shape of the rows without knowing the right pairing: no row is filler on both sides,
// and each side counts up by one without gaps. The rows {1, 1}, {_, 2}, {2, 3} leave the counters
// at 3 and 4, one past 2 left and 3 right lines. The ASSERT macros leave only this function, so
// the caller goes on after a failure.
void expectEveryLineOnceAscending(const std::vector<ResultRow> &rows, int64_t left, int64_t right)
{
    int64_t nextLeft = 1, nextRight = 1;
    for (const ResultRow &row : rows) {
        ASSERT_FALSE(row.left == Filler && row.right == Filler);
        if (row.left != Filler) {
            ASSERT_EQ(row.left, nextLeft++);
        }
        if (row.right != Filler) {
            ASSERT_EQ(row.right, nextRight++);
        }
    }
    EXPECT_EQ(nextLeft, left + 1);
    EXPECT_EQ(nextRight, right + 1);
}

TEST(AlignRandom, MatchesTheDirectReadingAndKeepsEveryLineInOrder)
{
    // A fixed seed lets a failing round be repeated. The generator's numbers are set by the
    // standard but those of the distributions are not, so another standard library may build other
    // files.
    std::mt19937 rng(20261221);
    for (int round = 0; round < 400; ++round) {
        const int vocabularySize = std::uniform_int_distribution<int>(2, 40)(rng);
        // Two blank texts and both letter cases of each numbered line give 6 to 82 entries. With
        // up to 120 lines drawn from them, repeats and lines equal only after folding are common.
        QStringList vocabulary{"", "  "};
        for (int i = 0; i < vocabularySize; ++i)
            vocabulary << QStringLiteral("line %1").arg(i) << QStringLiteral("Line %1").arg(i);
        QStringList left;
        const int count = std::uniform_int_distribution<int>(0, 120)(rng);
        std::uniform_int_distribution<int> pick(0, int(vocabulary.size()) - 1);
        for (int i = 0; i < count; ++i)
            left << vocabulary[pick(rng)];
        // Rounds 0, 7, 14 and so on compare a file with itself, which guarantees that the check
        // for straight rows below is reached.
        const QStringList right = round % 7 == 0 ? left : randomEdit(left, rng, vocabulary);

        const std::vector<ResultRow> rows = alignLines(left, right);
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_EQ(rows, referenceAlign(left, right));
        ASSERT_EQ(compareLines(left, right), rows);
        expectEveryLineOnceAscending(rows, left.size(), right.size());
        // An edit can also leave the file as it was, so this asks about the content and not about
        // the round.
        if (right == left) {
            for (size_t i = 0; i < rows.size(); ++i)
                ASSERT_EQ(rows[i], (ResultRow{int64_t(i) + 1, int64_t(i) + 1}));
        }
    }
}

// Lines changed in place keep both files equally long, so that many pairs qualify for
// the line by line pairing; those that do must match the direct reading too.
TEST(AlignRandom, InPlaceEditsMatchTheDirectReading)
{
    std::mt19937 rng(4101);
    for (int round = 0; round < 300; ++round) {
        const int vocabularySize = std::uniform_int_distribution<int>(3, 60)(rng);
        std::uniform_int_distribution<int> pick(0, vocabularySize - 1);
        // Picks 0 and 1 both give a blank line, so blanks make up two thirds of the smallest
        // vocabulary and one in thirty of the largest.
        const auto randomLine = [&] {
            const int i = pick(rng);
            return i < 2 ? QStringLiteral(" ") : QStringLiteral("line %1").arg(i);
        };
        QStringList left;
        const int count = std::uniform_int_distribution<int>(0, 80)(rng);
        for (int i = 0; i < count; ++i)
            left << randomLine();
        QStringList right = left;
        const int edits = std::uniform_int_distribution<int>(0, 3)(rng);
        // The test on count keeps an empty file from asking for a position between 0 and -1.
        for (int e = 0; e < edits && count > 0; ++e) {
            const int at = std::uniform_int_distribution<int>(0, count - 1)(rng);
            // Edits 0 and 2 replace the line, while edit 1 changes only its letter case. The
            // second kind leaves texts that are equal when folded but differ in their bytes, which
            // does not qualify for line by line pairing.
            right[at] = e % 2 ? right[at].toUpper() : randomLine();
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_EQ(compareLines(left, right), referenceAlign(left, right));
    }
}

// A long file of mostly unique lines, some repeated, some blank, some differing only in
// letter case or tabs, with a few lines inserted, deleted or changed close together: the
// pairs whose shared top and bottom the alignment skips.
TEST(AlignRandom, NearIdenticalPairsMatchTheDirectReading)
{
    std::mt19937 rng(1412);
    // The two return lines are equal once the tab is widened and the case folded, and so are the
    // two else lines; the first two blanks differ in bytes but both count as blank.
    const QStringList common{"{", "}", "", "  ", "\treturn x;", "    Return X;", "else", "Else"};
    int skipped = 0;
    for (int round = 0; round < 300; ++round) {
        const int count = std::uniform_int_distribution<int>(1, 400)(rng);
        // The share is compared with a draw from 0 to 99, so 0 makes no line unique and 100 makes
        // all of them unique.
        const int uniqueShare = std::uniform_int_distribution<int>(0, 100)(rng);
        QStringList left;
        for (int i = 0; i < count; ++i) {
            if (std::uniform_int_distribution<int>(0, 99)(rng) < uniqueShare)
                left << QStringLiteral("unique %1").arg(i);
            else
                left << common[std::uniform_int_distribution<int>(0, int(common.size()) - 1)(rng)];
        }
        QStringList right = left;
        const int edits = std::uniform_int_distribution<int>(1, 4)(rng);
        int at = std::uniform_int_distribution<int>(0, count)(rng);
        for (int e = 0; e < edits; ++e) {
            // Each edit lies at most three lines from the one before, which keeps the differing
            // stretch short. The upper bound is the current size, as earlier edits may have
            // changed it.
            at = std::clamp(at + std::uniform_int_distribution<int>(-3, 3)(rng), 0, int(right.size()));
            const QString line = std::uniform_int_distribution<int>(0, 1)(rng)
                ? QStringLiteral("new %1").arg(e)
                : common[std::uniform_int_distribution<int>(0, int(common.size()) - 1)(rng)];
            // The position may be one past the last line: an insert then appends, while removing
            // or replacing does nothing. A round can therefore leave both files equal.
            switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
            case 0: right.insert(at, line); break;
            case 1: if (at < right.size()) right.removeAt(at); break;
            default: if (at < right.size()) right[at] = line; break;
            }
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        const std::vector<ResultRow> expected = referenceAlign(left, right);
        const LineStore l = storeOf(left), r = storeOf(right);
        ProgressThrottle progress;
        const std::optional<FramedRows> rows = NearIdenticalAligner::align(l, r, commonEnds(l, r), progress);
        // Having no rows here means that the shortcut does not take this pair, which is allowed;
        // the program's comparison below must still give the expected rows. The limit after the
        // loop leaves at least 201 of the 300 rounds checked through the shortcut.
        if (rows) {
            ASSERT_EQ(allRows(*rows, l.lineCount(), r.lineCount()), expected);
        } else {
            ++skipped;
        }
        ASSERT_EQ(compareLines(left, right), expected);
    }
    EXPECT_LT(skipped, 100);   // most pairs take the shortcut, or the test shows little
}

// Long enough to be counted in parts on several threads. The right file moves a line A
// down past X and Y; X has one more copy, at an end of the file or of a part, so that only
// A and Y tie and A stays. Were that copy missed, X and Y would outweigh A.
TEST(AlignRandom, NearIdenticalLongPairMatchesTheFullAlignment)
{
    constexpr int Count = 200000;
    QStringList base;
    for (int i = 0; i < Count; ++i)
        base << QStringLiteral("line %1").arg(i);
    const int middle = Count / 2;
    // For 200000 lines these are 0, 66665, 66666, 66667, 133333, 133334 and 199999: both ends of
    // the file and the lines around each third.
    for (const int at : {0, Count / 3 - 1, Count / 3, Count / 3 + 1, 2 * Count / 3, 2 * Count / 3 + 1, Count - 1}) {
        QStringList left = base;
        left[at] = left[middle + 1];
        QStringList right = left;
        right.move(middle, middle + 2);
        SCOPED_TRACE(at);
        const LineStore l = storeOf(left), r = storeOf(right);
        ProgressThrottle progress;
        const std::optional<FramedRows> rows = NearIdenticalAligner::align(l, r, commonEnds(l, r), progress);
        ASSERT_TRUE(rows.has_value());
        // The full alignment is the yardstick for this size; the random tests above hold it to the
        // reference aligner on smaller files.
        ASSERT_EQ(allRows(*rows, l.lineCount(), r.lineCount()), alignLines(left, right));
    }
}

struct PairingCase {
    const char *name;
    QStringList left;
    QStringList right;
    bool applies;
};

void PrintTo(const PairingCase &c, std::ostream *os) { *os << c.name; }

class LineByLineTable : public testing::TestWithParam<PairingCase> {};

// Checks the verdict and the rows separately, so a pair that does not qualify must still come out
// right by the other road.
TEST_P(LineByLineTable, QualifiesOnlyWhenTheMiddlesShareNoText)
{
    const PairingCase &c = GetParam();
    ProgressThrottle progress;
    const LineStore l = storeOf(c.left), r = storeOf(c.right);
    EXPECT_EQ(LineByLinePairing::applies(l, r, commonEnds(l, r), progress), c.applies);
    EXPECT_EQ(compareLines(c.left, c.right), referenceAlign(c.left, c.right));
}

// Only the stretch between the shared ends decides. In changed_line_repeated_outside the middles
// are x and y, and the second x lies in the shared bottom, where it does no harm. Blank lines may
// stand in both middles, but a text that differs only in case counts as shared, as Foo and foo do.
// Middles of different length never qualify in these cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineByLineTable,
    testing::Values(
        PairingCase{"equal_files", words("a b a c"), words("a b a c"), true},
        PairingCase{"two_empty_files", {}, {}, true},
        PairingCase{"chain_with_one_line_changed", words("s t0 t1 t0 t2 t1 t3 t2 e"),
                    words("s t0 t1 t0 X t1 t3 t2 e"), true},
        PairingCase{"changed_line_repeated_outside", words("a x b x c"), words("a y b x c"), true},
        PairingCase{"blank_lines_in_both_middles", {"a", "", "b", "c"}, {"a", " ", "d", "c"}, true},
        PairingCase{"swapped_lines", words("a b c d"), words("a c b d"), false},
        PairingCase{"case_only_change", {"a", "Foo", "b"}, {"a", "foo", "b"}, false},
        PairingCase{"other_length", words("a b c"), words("a b x c"), false},
        PairingCase{"moved_line_in_middle", words("a x y z b"), words("a y z x b"), false}),
    [](const testing::TestParamInfo<PairingCase> &info) { return std::string(info.param.name); });

TEST(LineByLine, CommonEndsStopAtTheFirstDifferingLineEnd)
{
    // Takes the bytes as they are, because the line ends themselves are what this test varies.
    const auto store = [](const char *bytes) {
        return LineStore(QByteArray(bytes), 0, TextEncoding::Utf8);
    };
    struct Case {
        const char *left;
        const char *right;
        int64_t leading;
        int64_t trailing;
    };
    // A line counts as shared only when its end matches too: a with CRLF and a with LF share no
    // leading line. A line matching only in its tail does not count either: xa and ya agree from
    // the a on, yet only the b line is trailing. In the last case b is shared at the bottom, and
    // the comparison then meets a against b.
    const Case cases[] = {
        {"a\nb\nc\n", "a\nb\nc\n", 3, 3},
        {"a\nb\nc", "a\nx\nc", 1, 1},
        {"a\r\nb\n", "a\nb\n", 0, 1},
        {"a\rb\n", "a\r\nb\n", 0, 1},
        {"a\nb", "a\nb\n", 1, 0},
        {"xa\nb\n", "ya\nb\n", 0, 1},
        {"a\nb\n", "a\nb\nb\n", 2, 1},
    };
    for (const Case &c : cases) {
        const LineStore l = store(c.left), r = store(c.right);
        SCOPED_TRACE(c.left);
        EXPECT_EQ(l.commonLeadingLines(r), c.leading);
        // The limit is the whole left file, so the two counts may overlap: equal files of three
        // lines give 3 and 3.
        EXPECT_EQ(l.commonTrailingLines(r, l.lineCount()), c.trailing);
    }
    // Below the lines shared at the top, only as many lines as the limit count.
    const LineStore same = store("a\nb\nc\n");
    for (int64_t limit = 0; limit <= 3; ++limit)
        EXPECT_EQ(same.commonTrailingLines(same, limit), limit);
}

// Rows over the shared top and bottom are taken as equal without comparing their lines;
// that must give the kinds that comparing every row gives.
TEST(DocumentKinds, CommonEndsGiveTheKindsOfComparingEveryRow)
{
    std::mt19937 rng(4104);
    const char *const texts[] = {"a", "A", "b", "", "  ", "c\td", "c    D"};
    std::uniform_int_distribution<int> pick(0, int(std::size(texts)) - 1);
    for (int round = 0; round < 200; ++round) {
        QByteArray left, right;
        const int count = std::uniform_int_distribution<int>(0, 30)(rng);
        for (int i = 0; i < count; ++i) {
            const QByteArray line = texts[pick(rng)];
            // Picking index 0, a chance of 1 in 7, serves as the coin for edits and for CRLF ends.
            // Each side draws its own line end, so lines of equal text may still differ in bytes
            // and cut the shared ends short.
            const bool edit = pick(rng) == 0;
            left += line + (pick(rng) == 0 ? "\r\n" : "\n");
            right += (edit ? QByteArray(texts[pick(rng)]) : line) + (pick(rng) == 0 ? "\r\n" : "\n");
        }
        const LineStore l(left, 0, TextEncoding::Utf8), r(right, 0, TextEncoding::Utf8);
        ProgressThrottle progress;
        const DiffDocument fast = *TextComparison::compareStores(l, r, progress);
        // Reuses the rows of the fast document but passes empty common ends, so no row is taken as
        // equal unseen and only the kinds can differ.
        const DiffDocument slow = *DiffDocument::build(l, r, rowsOf(fast), CommonEnds(), progress);
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_EQ(fast.hasDifferences(), slow.hasDifferences());
        for (int64_t i = 0; i < fast.rowCount(); ++i)
            ASSERT_EQ(fast.kind(i), slow.kind(i)) << "row " << i;
    }
}

TEST(AlignRandom, ReversedAndShuffledFilesMatchTheDirectReading)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        QStringList left;
        // Drawing 300 lines from 251 texts makes at least 49 of them repeat an earlier one, so
        // these files mix unique and repeated lines.
        for (int i = 0; i < 300; ++i)
            left << QStringLiteral("l%1").arg(std::uniform_int_distribution<int>(0, 250)(rng));
        QStringList reversed = left;
        std::reverse(reversed.begin(), reversed.end());
        ASSERT_EQ(alignLines(left, reversed), referenceAlign(left, reversed));
        QStringList shuffled = left;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        ASSERT_EQ(alignLines(left, shuffled), referenceAlign(left, shuffled));
    }
}

// Answers no to the given number of polls and yes from then on: with 0 the first poll cancels,
// with 3 the fourth does.
class CancelAfter : public ProgressSink {
public:
    explicit CancelAfter(int calls) : m_left(calls) {}
    void initProgress(int) override {}
    void setProgress(int) override {}
    void setProgressText(const QString &) override {}
    bool canceled() override { return --m_left < 0; }
    int m_left;
};

TEST(AlignCancel, StopsAtTheNextPollWithoutRows)
{
    QStringList left, right;
    for (int i = 0; i < 2000; ++i) {
        left << QStringLiteral("a%1").arg(i);
        // Prepending reverses the order, so all lines have a partner but no two of the pairs can
        // be kept together.
        right.prepend(QStringLiteral("a%1").arg(i));
    }
    const LineStore l = storeOf(left), r = storeOf(right);
    ProgressThrottle ok;
    // Classification runs under a throttle of its own, so the sink's countdown is spent on the
    // alignment alone.
    const ClassifiedLines lines = *LineClassifier::classify(l, r, ok);
    for (const int calls : {0, 1, 3}) {
        CancelAfter sink(calls);
        ProgressThrottle progress(&sink, std::chrono::milliseconds(0));
        EXPECT_FALSE(LineAligner::align(lines, progress).has_value()) << calls;
        EXPECT_TRUE(progress.isCanceled());
    }
}

// The table is sized from the first lines; files whose other lines hold many more texts
// make it grow while classifying.
TEST(Classifier, KeepsEveryTextWhenTheFirstLinesRepeat)
{
    QStringList left, right;
    for (int i = 0; i < 5000; ++i) {
        left << QStringLiteral("same %1").arg(i % 3);
        right << QStringLiteral("Same %1").arg(i % 3);
    }
    for (int i = 0; i < 20000; ++i) {
        left << QStringLiteral("text %1").arg(i);
        // 7919 shares no factor with 20000, so the products modulo 20000 visit each number once
        // and the right file holds the same texts in another order.
        right << QStringLiteral("text %1").arg((i * 7919) % 20000);
    }
    const LineStore l = storeOf(left), r = storeOf(right);
    ProgressThrottle progress;
    const ClassifiedLines c = *LineClassifier::classify(l, r, progress);
    // The three repeated texts, equal on both sides after folding, and the 20000 numbered ones.
    EXPECT_EQ(c.classCount, 20003);
    EXPECT_EQ(c.left[0], c.right[0]);
    EXPECT_NE(c.left[0], c.left[1]);
    for (int i = 0; i < 20000; i += 997)
        EXPECT_EQ(c.left[size_t(5000 + (i * 7919) % 20000)], c.right[size_t(5000 + i)]) << i;
}

TEST(Classifier, FoldsCaseWidensTabsAndDropsUnsharedAndBlankLines)
{
    const LineStore l = storeOf({"Abc", "x\ty", "", "left only", "   ", "Straße"});
    const LineStore r = storeOf({"aBC", "x    Y", "right only", "", "STRASSE", "straße"});
    ProgressThrottle progress;
    const ClassifiedLines c = *LineClassifier::classify(l, r, progress);
    // The classes are abc, x and y with the widened tab between them, and straße. Blank lines
    // occur on both sides and still get no class.
    EXPECT_EQ(c.classCount, 3);
    EXPECT_EQ(c.left[0], c.right[0]);
    EXPECT_EQ(c.left[1], c.right[1]);
    EXPECT_EQ(c.left[2], NoClass);
    EXPECT_EQ(c.left[3], NoClass);
    EXPECT_EQ(c.left[4], NoClass);
    EXPECT_EQ(c.right[2], NoClass);
    EXPECT_EQ(c.left[5], c.right[5]);
}

} // namespace
