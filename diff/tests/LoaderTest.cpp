/*
 * Writes files into a temporary folder, loads them in pairs and checks the outcome, the lines and
 * the encoding against the bytes written. AnalyzeFiles has to run first; the stores are taken only
 * after it has reported text, while binary pairs end in a verdict alone. Files longer than a block
 * or a part put line ends, NULs and invalid bytes where pieces read separately have to be joined.
 * The last tests skip the loader and build line stores straight from bytes, to check prefixes,
 * line starts and shared ends.
 */
#include "FilePairLoader.h"
#include "LineOffsets.h"
#include "TextComparison.h"

#include "DVError.h"
#include "FileSystem.h"
#include "NativeName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <type_traits>

using namespace DV::Diff;

namespace {

// Writes the byte order mark and then two bytes for each code unit, so a character beyond U+FFFF
// goes out as its two surrogates. The unit 00FC becomes 00 FC in big endian and FC 00 in little
// endian.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        // The explicit length of 1 matters: the high byte of an ASCII character is 0 and would end
        // a string measured by its terminator.
        out += bigEndian ? QByteArray{&hi, 1} + QByteArray{&lo, 1} : QByteArray{&lo, 1} + QByteArray{&hi, 1};
    }
    return out;
}

// Owns the temporary folder, which is removed with its content when the fixture goes out of scope,
// so it must outlive the loading of its files.
class LoaderFixture {
public:
    // The file is closed when f goes out of scope, so the bytes are flushed before the caller gets
    // the path. Writing a name again replaces its content. A failed open is only recorded with
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Store lines are numbered from 1; the vector holds line i at index i - 1.
std::vector<QString> linesOf(const LineStore &store)
{
    std::vector<QString> lines;
    for (int64_t i = 1; i <= store.lineCount(); ++i)
        lines.push_back(store.line(i));
    return lines;
}

struct TextCase {
    const char *name;
    QByteArray bytes;
    std::vector<QString> lines;
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class TextLoadTable : public testing::TestWithParam<TextCase> {};

// The right file stays the same simple text in all cases, which shows that the encoding and line
// ends found on the left do not affect the other side.
TEST_P(TextLoadTable, ReadsTheLines)
{
    const TextCase &c = GetParam();
    LoaderFixture files;
    const QString left = files.write("left", c.bytes);
    const QString right = files.write("right", "other\n");
    FilePairLoader loader(left, right);
    ProgressThrottle progress;
    ASSERT_EQ(loader.AnalyzeFiles(progress), FilePairLoader::Outcome::Text);
    EXPECT_EQ(linesOf(loader.takeLeft()), c.lines);
    EXPECT_EQ(linesOf(loader.takeRight()), std::vector<QString>{"other"});
}

// One byte short of a block, so that a CR appended to it is the block's last byte and whatever
// follows starts the next block.
const QByteArray BlockOfX(FilePairLoader::BlockSize - 1, 'x');

// A line end closes a line and opens none: LF, CRLF and a lone CR in empty_lines give three empty
// lines and no fourth. A single invalid sequence makes the whole file single byte, where E9 reads
// as é and 80 as €. In crlf_across_blocks the CR and the LF fall into different blocks and must
// still count as one line end.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLoadTable,
    testing::Values(
        TextCase{"lf", "a\nb\n", {"a", "b"}},
        TextCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
        TextCase{"mixed", "a\r\nb\nc\rd\n", {"a", "b", "c", "d"}},
        TextCase{"lone_cr", "a\rb\r", {"a", "b"}},
        TextCase{"empty_lines", "\n\r\n\r", {"", "", ""}},
        TextCase{"no_final_line_end", "a\nb", {"a", "b"}},
        TextCase{"one_line_no_end", "only", {"only"}},
        TextCase{"empty_file", "", {}},
        TextCase{"tab_becomes_four_blanks", "a\tb\n", {"a    b"}},
        TextCase{"utf8", "gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\n", {u"grüße €"_qs}},
        TextCase{"utf8_mark", "\xEF\xBB\xBF" "abc\n", {"abc"}},
        TextCase{"invalid_utf8_is_single_byte", "caf\xE9 \x80\n", {u"café €"_qs}},
        TextCase{"utf16le_mark", utf16(u"a\r\nü\rc"_qs, false), {"a", u"ü"_qs, "c"}},
        TextCase{"utf16be_mark", utf16(u"a\nb\n"_qs, true), {"a", "b"}},
        TextCase{"crlf_across_blocks", BlockOfX + "\r\ny\n", {QString::fromLatin1(BlockOfX), "y"}},
        TextCase{"cr_at_block_end_alone", BlockOfX + "\ry", {QString::fromLatin1(BlockOfX), "y"}}),
    [](const testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

struct BinaryCase {
    const char *name;
    QByteArray left;
    QByteArray right;
    FilePairLoader::Outcome outcome;
};

void PrintTo(const BinaryCase &c, std::ostream *os) { *os << c.name; }

class BinaryLoadTable : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryLoadTable, ComparesBinaryPairsExactly)
{
    const BinaryCase &c = GetParam();
    LoaderFixture files;
    FilePairLoader loader(files.write("left", c.left), files.write("right", c.right));
    ProgressThrottle progress;
    EXPECT_EQ(loader.AnalyzeFiles(progress), c.outcome);
}

// The only NUL is the last byte, at offset 3 * BlockSize + 17 in the fourth block, so the blocks
// before it look like text.
const QByteArray BigBinary = QByteArray(3 * FilePairLoader::BlockSize + 17, 'b') + '\0';
// Works on its own copy, so the shared constant stays unchanged; the position must lie inside the
// array.
QByteArray changedAt(QByteArray bytes, qsizetype at)
{
    bytes[at] = 'c';
    return bytes;
}

// Arrays holding a NUL are given their length, because a plain literal would be cut at the first
// NUL. Without a mark, the zero bytes of UTF-16 count as NULs and make the file binary. With a
// mark they do not, but a whole unit of zero still does. One binary side is enough to compare the
// pair as bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryLoadTable,
    testing::Values(
        BinaryCase{"identical", QByteArray("a\0b\n", 4), QByteArray("a\0b\n", 4),
                   FilePairLoader::Outcome::BinaryIdentical},
        BinaryCase{"same_length_differ", QByteArray("a\0b", 3), QByteArray("a\0c", 3),
                   FilePairLoader::Outcome::BinaryDiffer},
        BinaryCase{"lengths_differ", QByteArray("a\0", 2), QByteArray("a\0b", 3),
                   FilePairLoader::Outcome::BinaryDiffer},
        BinaryCase{"one_side_binary", "text\n", QByteArray("te\0t\n", 5),
                   FilePairLoader::Outcome::BinaryDiffer},
        BinaryCase{"nul_in_a_later_block", BigBinary, BigBinary, FilePairLoader::Outcome::BinaryIdentical},
        BinaryCase{"differ_in_a_later_block", BigBinary, changedAt(BigBinary, 2 * FilePairLoader::BlockSize + 5),
                   FilePairLoader::Outcome::BinaryDiffer},
        BinaryCase{"utf16_without_mark", QByteArray("a\0\n\0", 4), QByteArray("a\0\n\0", 4),
                   FilePairLoader::Outcome::BinaryIdentical},
        BinaryCase{"utf16_nul_unit", utf16(u"a"_qs, false) + QByteArray("\0\0", 2), "x",
                   FilePairLoader::Outcome::BinaryDiffer}),
    [](const testing::TestParamInfo<BinaryCase> &info) { return std::string(info.param.name); });

// A large file is read in parts side by side; each part must land where it belongs, and a NUL
// in the last part still makes the pair binary.
TEST(LoaderParts, LargeFilesReadInPartsKeepEveryByte)
{
    std::mt19937 rng(5);
    QByteArray text;
    // All the appended pieces end in LF, which lets the joined lines below, each given an LF,
    // reproduce the text exactly.
    while (text.size() < 3 * FilePairLoader::PartBytes)
        text += QByteArray::number(uint(rng())) + (rng() % 7 ? "\n" : "\t\xC3\xA9\n");
    LoaderFixture files;
    FilePairLoader loader(files.write("left", text), files.write("right", "x\n"));
    ProgressThrottle progress;
    ASSERT_EQ(loader.AnalyzeFiles(progress), FilePairLoader::Outcome::Text);
    LineStore store = loader.takeLeft();
    EXPECT_EQ(store.encoding(), TextEncoding::Utf8);
    QByteArray joined;
    // Compares raw lines, since the decoded ones would have their tabs widened and could not match
    // the bytes.
    for (int64_t n = 1; n <= store.lineCount(); ++n)
        joined += store.rawLine(n).toByteArray() + '\n';
    EXPECT_TRUE(joined == text);

    QByteArray binary = text;
    binary[binary.size() - 10] = '\0';
    FilePairLoader binaryLoader(files.write("binary", binary), files.write("same", binary));
    EXPECT_EQ(binaryLoader.AnalyzeFiles(progress), FilePairLoader::Outcome::BinaryIdentical);
}

struct PartsCase {
    const char *name;
    const char *head;   // before the lines
    const char *late;   // one line near the end, read by the last part
    TextEncoding encoding;
};

class LoaderPartLines : public testing::TestWithParam<PartsCase> {};

// The LFs are counted by the parts as they read: the lines, and what a late part alone sees
// (a CR, a byte above 127, bytes that are not UTF-8), come out as from the whole text at once.
TEST_P(LoaderPartLines, SplitLikeTheWholeText)
{
    const PartsCase &c = GetParam();
    std::mt19937 rng(9);
    QByteArray text = c.head;
    // The lines are 0 to 1499 letters long after their number, so a part boundary can fall
    // anywhere within a line.
    while (text.size() < 3 * FilePairLoader::PartBytes)
        text += QByteArray::number(uint(rng())) + QByteArray(int(rng() % 1500), 'x') + '\n';
    text += QByteArray(c.late) + "last line without an end";
    LoaderFixture files;
    FilePairLoader loader(files.write("left", text), files.write("right", "x\n"));
    ProgressThrottle progress;
    ASSERT_EQ(loader.AnalyzeFiles(progress), FilePairLoader::Outcome::Text);
    const LineStore store = loader.takeLeft();
    EXPECT_EQ(store.encoding(), c.encoding);
    // The store is told where the text begins, so the three bytes of the mark must be skipped by
    // hand here, as the loader does for a file.
    const qsizetype bodyStart = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    LineStore whole(text, bodyStart, TextEncoding::Utf8);
    // A store built directly keeps the encoding it is given. In late_not_utf8 the one bad byte
    // near the end changes how the whole file is read, so the yardstick has to be switched too.
    if (c.encoding == TextEncoding::SingleByte)
        whole.readAsSingleByte();
    EXPECT_EQ(store.isAscii(), whole.isAscii());
    ASSERT_EQ(store.lineCount(), whole.lineCount());
    for (int64_t n = 1; n <= store.lineCount(); ++n)
        ASSERT_EQ(store.line(n), whole.line(n)) << "line " << n;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderPartLines,
    testing::Values(PartsCase{"ascii", "", "late\n", TextEncoding::Utf8},
                    PartsCase{"late_cr_lf", "", "late\r\n", TextEncoding::Utf8},
                    PartsCase{"late_lone_cr", "", "late\rcr\n", TextEncoding::Utf8},
                    PartsCase{"late_utf8", "", "caf\xC3\xA9\n", TextEncoding::Utf8},
                    PartsCase{"late_not_utf8", "", "caf\xE9\n", TextEncoding::SingleByte},
                    PartsCase{"utf8_mark", "\xEF\xBB\xBF", "caf\xC3\xA9\n", TextEncoding::Utf8}),
    [](const testing::TestParamInfo<PartsCase> &info) { return std::string(info.param.name); });

TEST(LoaderErrors, MissingFileOrFolderIsAnErrorNamingThePath)
{
    LoaderFixture files;
    const QString good = files.write("good", "a\n");
    QDir(files.path(".")).mkdir("folder");
    for (const QString &bad : {files.path("missing"), files.path("folder")}) {
        // Trying the bad path on both sides shows that the error names the file that failed and
        // not simply the first one.
        for (const bool badOnLeft : {true, false}) {
            FilePairLoader loader(badOnLeft ? bad : good, badOnLeft ? good : bad);
            ProgressThrottle progress;
            try {
                loader.AnalyzeFiles(progress);
                // Reached only when AnalyzeFiles returns normally, which is the failure this test
                // looks for.
                ADD_FAILURE() << "no error for " << bad.toStdString();
            } catch (const DV::Error &e) {
                EXPECT_TRUE(e.description().contains(bad)) << e.description().toStdString();
            }
        }
    }
}

TEST(LoaderNames, NamesThatAreNotUtf8OpenTheirOwnFiles)
{
    using DV::Platform::NativeName;
    LoaderFixture files;
    // Neither E9 nor E8 followed by a dot is valid UTF-8. A conversion that put the same
    // replacement character for both would give the two files one name, and their contents could
    // not both come back.
    const QString left = files.path(NativeName::decode("caf\xE9.txt"));
    const QString right = files.path(NativeName::decode("caf\xE8.txt"));
    for (const auto &[path, content] : {std::pair{left, "one\n"}, std::pair{right, "two\n"}}) {
        // The stream is a temporary, so it is closed and flushed at the end of the statement,
        // before the loader opens the file.
        std::ofstream(NativeName::encode(path).constData(), std::ios::binary) << content;
    }
    FilePairLoader loader(left, right);
    ProgressThrottle progress;
    ASSERT_EQ(loader.AnalyzeFiles(progress), FilePairLoader::Outcome::Text);
    EXPECT_EQ(linesOf(loader.takeLeft()), std::vector<QString>{"one"});
    EXPECT_EQ(linesOf(loader.takeRight()), std::vector<QString>{"two"});
    for (const QString &path : {left, right})
        DV::Platform::FileSystem::deleteFile(path);
}

TEST(LineOffsetsWidth, KeepsOffsetsBeyondFourGiB)
{
    // 5 GiB is 5368709120 and exceeds 4294967295, the largest unsigned 32-bit value, while 100
    // fits easily; both must read back unchanged.
    for (const int64_t largest : {int64_t(100), int64_t(5) << 30}) {
        // The callback is generic because the element type depends on the largest offset. It
        // writes three of the four slots, and the resize below drops the unwritten one before
        // anything reads it.
        LineOffsets offsets = LineOffsets::filled(4, largest, [&](auto *out) {
            using Offset = std::remove_pointer_t<decltype(out)>;
            out[0] = 0;
            out[1] = Offset(largest / 2);
            out[2] = Offset(largest);
        });
        offsets.resize(3);
        ASSERT_EQ(offsets.size(), 3u);
        EXPECT_EQ(offsets[1], largest / 2);
        EXPECT_EQ(offsets.back(), largest);
        // Appending must work after the resize as well, and the new value is larger than the one
        // the offsets were created for.
        offsets.push_back(largest + 1);
        EXPECT_EQ(offsets[3], largest + 1);
    }
}

TEST(LoaderUtf8, ValidatesSequences)
{
    EXPECT_TRUE(FilePairLoader::isValidUtf8("plain"));
    EXPECT_TRUE(FilePairLoader::isValidUtf8("\xF0\x9F\x98\x80"));
    // Decoded naively, C0 AF would give U+002F, ED A0 80 would give U+D800 and F4 90 80 80 would
    // give U+110000; each has the right bit pattern but no place in UTF-8.
    EXPECT_FALSE(FilePairLoader::isValidUtf8("\xC0\xAF"));          // overlong
    EXPECT_FALSE(FilePairLoader::isValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(FilePairLoader::isValidUtf8("\xE2\x82"));          // cut short
    EXPECT_FALSE(FilePairLoader::isValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
}

} // namespace

namespace {

class CancelAtOnce : public DV::Diff::ProgressSink {
public:
    void initProgress(int) override {}
    void setProgress(int) override {}
    void setProgressText(const QString &) override {}
    bool canceled() override { return true; }
};

TEST(LoaderCancel, EndsWithoutResultOrBinaryVerdict)
{
    LoaderFixture files;
    const QByteArray binary("a\0b", 3);
    // The binary pair is identical, so a load that ignored the cancel would show up as a verdict
    // instead of Canceled.
    for (const QByteArray &bytes : {QByteArray("text\n"), binary}) {
        CancelAtOnce sink;
        DiffDocument document;
        EXPECT_EQ(TextComparison::run(files.write("l", bytes), files.write("r", bytes), &sink, document),
                  TextComparison::Outcome::Canceled);
        EXPECT_EQ(document.rowCount(), 0);
    }
}

} // namespace

// A shown line's start decodes no more than it needs, whatever the encoding, and tells
// whether the line goes on.
TEST(LinePrefix, CutsAtTheLimitInEveryEncoding)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        TextEncoding encoding;
        QString text;
        bool cut;
    };
    const QByteArray utf16 = QByteArray("a\0b\0c\0d\0\n\0", 10);
    // The limit of 4 counts UTF-16 units after tabs are widened. é and € take one each and the
    // emoji two, so they fill it exactly. In abc plus emoji only one unit is left, and the pair is
    // dropped instead of split. A tab after a needs four blanks, of which three fit.
    const Case cases[] = {
        {"short line", "abc\n", TextEncoding::Utf8, "abc", false},
        {"exactly the limit", "abcd\n", TextEncoding::Utf8, "abcd", false},
        {"longer line", "abcdef\n", TextEncoding::Utf8, "abcd", true},
        {"multi-byte characters", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80xyz\n", TextEncoding::Utf8,
         QString::fromUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), true},
        {"pair of surrogates kept whole", "abc\xf0\x9f\x98\x80\n", TextEncoding::Utf8, "abc", true},
        {"tab widens past the limit", "a\tb\n", TextEncoding::Utf8, "a   ", true},
        {"single byte", "ab\x80\x80\x80\n", TextEncoding::SingleByte, QString::fromUtf8("ab\xe2\x82\xac\xe2\x82\xac"), true},
        {"utf-16", utf16, TextEncoding::Utf16LE, "abcd", false},
        {"utf-16 longer", QByteArray("a\0b\0c\0d\0e\0\n\0", 12), TextEncoding::Utf16LE, "abcd", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LineStore store(c.bytes, 0, c.encoding);
        // Starts as the opposite of the expected answer, so a call that never sets it fails.
        bool cut = !c.cut;
        EXPECT_EQ(store.linePrefix(1, 4, cut), c.text);
        EXPECT_EQ(cut, c.cut);
    }
}

// A line is found from the line feeds counted in its block until it is given a start of its
// own; starts are written in parts on several threads. Every way must give the lines one pass
// gives, also where a line spans whole parts or parts hold one line end.
TEST(LineStarts, LargeFilesGiveEveryLineIndexedOrNot)
{
    std::mt19937 rng(77);
    const auto shortLines = [&](QByteArray &data, qsizetype bytes) {
        while (data.size() < bytes)
            data += QByteArray(std::uniform_int_distribution<int>(0, 12)(rng), 'a' + char(rng() % 26)) + '\n';
    };
    QByteArray spanning, dense;
    shortLines(spanning, 3 << 20);
    // One line of 9 MiB, then one that takes exactly 4 MiB with its LF, then a last line without
    // an end.
    spanning += QByteArray(9 << 20, 'x') + '\n' + QByteArray((4 << 20) - 1, 'y') + '\n' + "z";
    shortLines(dense, 13 << 20);
    for (const QByteArray &data : {spanning, dense}) {
        const QList<QByteArray> expected = data.split('\n');
        // Splitting at LF yields an empty piece after a final LF, which is not a line and is taken
        // off the count.
        const qsizetype lines = expected.size() - (data.endsWith('\n') ? 1 : 0);
        // The ranges index nothing, the middle third, the whole file and the last line alone, so
        // lines with and without a start of their own are both looked up.
        const std::pair<int64_t, int64_t> indexed[] = {{1, 0}, {lines / 3, 2 * lines / 3}, {1, lines}, {lines, lines}};
        for (const auto &[first, last] : indexed) {
            LineStore store(data, 0, TextEncoding::Utf8);
            store.indexLines(first, last);
            ASSERT_EQ(store.lineCount(), lines);
            for (qsizetype n = 0; n < lines; ++n)
                ASSERT_EQ(store.rawLine(n + 1), QByteArrayView(expected[n])) << n << " indexed " << first << ".." << last;
            int64_t next = lines / 2;
            store.forEachLine(next, lines, [&](int64_t n, QByteArrayView raw) {
                EXPECT_EQ(n, next++);
                EXPECT_EQ(raw, QByteArrayView(expected[n - 1])) << n;
                // Returning false ends the walk. At line lines - 1 the counter has just moved on
                // to lines, the value checked below, so the last line must not be visited.
                return n < lines - 1;
            });
            EXPECT_EQ(next, lines);
        }
    }
}

// Pairs sharing more than a part are compared in parts side by side; the shared top and
// bottom must still end at the line that holds the first and the last differing byte.
TEST(CommonEnds, LargePairsComparedInPartsStopAtTheDifferingLine)
{
    QByteArray base;
    for (int i = 0; base.size() < (13 << 20); ++i)
        base += "line " + QByteArray::number(i % 1000) + '\n';
    const qsizetype lines = base.count('\n');
    // The last position is the size itself, where no byte is changed and the files stay equal.
    for (qsizetype at : {qsizetype(0), qsizetype(4 << 20), qsizetype(5 << 20) + 3, base.size() / 2,
                         base.size() - (4 << 20), base.size() - 2, base.size()}) {
        QByteArray right = base;
        if (at < right.size()) {
            // Overwriting an LF would join two lines and upset the expected counts, so the change
            // moves to the character before it.
            if (right[at] == '\n')
                --at;
            right[at] = '#';
        }
        const qsizetype above = QByteArrayView(base).first(at).count('\n');
        const LineStore l(base, 0, TextEncoding::Utf8), r(right, 0, TextEncoding::Utf8);
        const CommonEnds found = commonEnds(l, r);
        EXPECT_EQ(found.top, above) << at;
        // With 10 lines and a change in the fourth, 3 lines are shared above and 6 below. For
        // equal files the top already covers all lines, the difference is -1, and the bottom is
        // expected to be 0.
        EXPECT_EQ(found.bottom, std::max<qsizetype>(0, lines - above - 1)) << at;
    }
}
