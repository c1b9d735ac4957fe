/*
 * Checks that lines too long for one piece are compared and hashed as if read whole, and that
 * comparing such files stays within a memory limit. The first test takes its expected answers from
 * the full texts of two line stores. The second writes file pairs to a temporary folder and has a
 * forked child run the comparison, which sends its growth in peak memory back through a pipe.
 */
#include "TextComparison.h"
#include "TextPieces.h"

#include <QFile>
#include <QHashFunctions>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace DV::Diff;

namespace {

constexpr qsizetype Piece = TextPieces::PieceBytes;

// Copies the code units as they lie in memory, two bytes each, so the result is little-endian on a
// little-endian host.
QByteArray utf16le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The fixed seed makes equal texts hash alike in separate calls.
uint64_t plainHash(QStringView text)
{
    return uint64_t(qHash(text, 0));
}

// Lines longer than a piece are compared and hashed piece by piece; the pieces must give what
// the whole texts give, wherever the pieces of the two lines are cut.
TEST(LongLines, ComparedPieceByPieceAsWhole)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");   // one character, two UTF-16 units
    struct Case {
        const char *name;
        TextEncoding encoding;
        QByteArray left;
        QByteArray right;
    };
    // Sizes are in bytes around the cut. After Piece - 1 letters, the first byte of a two-byte
    // character ends one piece and its second byte starts the next. In UTF-16, Piece / 2 - 1
    // letters fill Piece - 2 bytes, so the cut falls between the two surrogates.
    const Case cases[] = {
        {"differ in the last byte", TextEncoding::Utf8, QByteArray(3 * Piece, 'x') + "a", QByteArray(3 * Piece, 'x') + "b"},
        {"tabs against blanks", TextEncoding::Utf8, QByteArray(Piece, '\t') + "end", QByteArray(4 * Piece, ' ') + "end"},
        {"letter case only", TextEncoding::Utf8, QByteArray(2 * Piece, 'a') + "Z", QByteArray(2 * Piece, 'A') + "z"},
        {"character across the cut", TextEncoding::Utf8, QByteArray(Piece - 1, 'x') + "\xC3\xA9" + QByteArray(Piece, 'y'),
         QByteArray(Piece - 1, 'x') + "\xC3\x89" + QByteArray(Piece, 'Y')},
        {"shorter right", TextEncoding::Utf8, QByteArray(2 * Piece, 'x'), QByteArray(2 * Piece - 1, 'x')},
        {"pair of surrogates across the cut", TextEncoding::Utf16LE,
         utf16le(QString(Piece / 2 - 1, u'a') + pair + QString(Piece, u'b')),
         utf16le(QString(Piece / 2 - 1, u'A') + pair + QString(Piece, u'B'))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LineStore left(c.left, 0, c.encoding), right(c.right, 0, c.encoding);
        const QByteArrayView rawLeft = left.rawLine(1), rawRight = right.rawLine(1);
        QString scratch[2];
        for (const bool folded : {false, true}) {
            QString wholeLeft = left.text(rawLeft), wholeRight = right.text(rawRight);
            if (folded) {
                wholeLeft = wholeLeft.toCaseFolded();
                wholeRight = wholeRight.toCaseFolded();
            }
            const bool same = wholeLeft == wholeRight;
            EXPECT_EQ(TextPieces::same(left, rawLeft, right, rawRight, folded, scratch), same) << folded;
            // Hashes are compared for equal texts only, since different texts may share a hash.
            if (folded && same) {
                EXPECT_EQ(TextPieces::foldedHash(left, rawLeft, scratch[0], plainHash),
                          TextPieces::foldedHash(right, rawRight, scratch[1], plainHash));
            }
        }
    }
    // A short line and a long one of the same text hash alike.
    const LineStore tabs(QByteArray(Piece / 2, '\t'), 0, TextEncoding::Utf8);
    // A tab stands for four blanks: Piece / 2 tabs, half a piece of raw bytes, equal 2 * Piece
    // blanks.
    const LineStore blanks(QByteArray(2 * Piece, ' '), 0, TextEncoding::Utf8);
    QString scratch;
    EXPECT_EQ(TextPieces::foldedHash(tabs, tabs.rawLine(1), scratch, plainHash),
              TextPieces::foldedHash(blanks, blanks.rawLine(1), scratch, plainHash));
}

// What the comparison of two files adds to the peak memory of a process of its own.
int64_t peakGrowthOfComparison(const QString &left, const QString &right)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    // Peak memory never falls within a process, so a case run in the same process could hide the
    // growth of the next.
    const pid_t child = fork();
    if (child == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        int64_t grown = -1;
        DiffDocument document;
        if (TextComparison::run(left, right, nullptr, document) == TextComparison::Outcome::Text) {
            getrusage(RUSAGE_SELF, &after);
            grown = int64_t(after.ru_maxrss - before.ru_maxrss) * 1024;
        }
        const ssize_t written = write(channel[1], &grown, sizeof grown);
        // Leaves without running the exit handlers and destructors that the child inherited from
        // the test program.
        _exit(written == sizeof grown ? 0 : 1);
    }
    // With the parent's write end closed, a child that dies before writing gives end of file,
    // hence -1, instead of a read that waits for ever.
    close(channel[1]);
    int64_t grown = -1;
    if (read(channel[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return grown;
}

// Two files of one long line each, compared on every road a pair can take, fit in twice their
// size: their text once, and pieces of it.
TEST(LongLines, PairFitsInTwiceItsSize)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory and quarantine are no measure of ours";
#endif
    constexpr qsizetype Size = qsizetype(32) << 20;
    const QByteArray x(Size, 'x');
    struct Case {
        const char *name;
        QByteArray left;
        QByteArray right;
    };
    // The tabs take 8 MiB per file but stand for 32 MiB of blanks, while the limit for that pair
    // is about 32 MiB in all; expanding a whole line would exceed it.
    const Case cases[] = {
        {"paired line by line", x + "a", x + "b"},
        {"aligned", x + "a\n", x + "b\nmore\n"},
        {"tabs", QByteArray(Size / 4, '\t') + "a", QByteArray(Size / 4, '\t') + "b"},
        {"not ASCII", QByteArray(Size / 2, 'e').replace('e', "\xC3\xA9") + "a", QByteArray(Size / 2, 'e').replace('e', "\xC3\xA9") + "b"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString left = dir.filePath("left"), right = dir.filePath("right");
        for (const auto &[path, bytes] : {std::pair{left, c.left}, std::pair{right, c.right}}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        const int64_t grown = peakGrowthOfComparison(left, right);
        ASSERT_GE(grown, 0);
        EXPECT_LT(grown, 2 * (c.left.size() + c.right.size())) << grown / 1048576 << " MB";
    }
}

} // namespace
