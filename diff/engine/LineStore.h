#pragma once

#include "AlignmentTypes.h"
#include "LineOffsets.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

namespace DV::Diff {

enum class TextEncoding {
    Utf8,
    SingleByte,   // Windows-1252, for files that are not valid UTF-8
    Utf16LE,
    Utf16BE,
};

// The lines of one text file, kept as the file's own bytes; a line's text is decoded when
// asked for. LF, CR LF and a lone CR end a line. A file with CR line ends, or in UTF-16,
// gets the start of every line at once; in any other, a line is found from the number of
// LFs in each block of the file, until indexLines gives it a start of its own.
class LineStore {
public:
    // The lines of a file whose body starts at 0 and whose lines end in LF are found from
    // the LFs of each block of this many bytes.
    static constexpr qsizetype BlockBytes = 1024;

    // The LFs of each block and what else the bytes hold, counted by whoever reads the file
    // while the bytes are fresh in the cache, so that its lines take no other pass over them.
    struct BlockLineFeeds {
        std::vector<uint16_t> counts;
        std::atomic<bool> carriageReturn = false;
        std::atomic<bool> aboveAscii = false;
    };
    // Counts the blocks of data from from on, a block's start, up to to, a block's start or
    // the end of data.
    static void countBlockLineFeeds(QByteArrayView data, qsizetype from, qsizetype to, BlockLineFeeds &counted);

    LineStore() = default;
    // bodyStart skips a byte-order mark; counted, when given, holds every block of data
    // (whose body then starts at 0).
    LineStore(QByteArray data, qsizetype bodyStart, TextEncoding encoding, const BlockLineFeeds *counted = nullptr);

    TextEncoding encoding() const { return m_encoding; }
    // Decodes the lines as Windows-1252 instead of UTF-8, which split into the same lines.
    void readAsSingleByte() { m_encoding = TextEncoding::SingleByte; }
    // True when every byte of a UTF-8 or single-byte file is below 128.
    bool isAscii() const { return m_ascii; }
    QByteArrayView bytes() const { return m_data; }
    int64_t lineCount() const { return m_lineCount; }

    // Gives lines first..last a start each, so that reading them needs no search.
    void indexLines(int64_t first, int64_t last);

    // Line n (from 1) with every tab replaced by four spaces.
    QString line(int64_t n) const { return text(rawLine(n)); }
    // Its first limit characters, decoding no more of the line than they need; cut tells
    // whether the line goes on.
    QString linePrefix(int64_t n, qsizetype limit, bool &cut) const;
    // The text of raw, the bytes of one of the lines (or of a piece cut from it).
    QString text(QByteArrayView raw) const;
    // The text of raw case-folded, written into out (whose storage is reused).
    void foldedText(QByteArrayView raw, QString &out) const;
    // Whether the text of raw, a line, is empty after removing leading and trailing blanks.
    bool isBlank(QByteArrayView raw) const;
    // The bytes of raw up to a character's start, at most limit of them: where a line can be
    // cut into pieces that decode to its text.
    qsizetype characterBoundaryBefore(QByteArrayView raw, qsizetype limit) const;
    // The line's bytes in the file, without its line end.
    QByteArrayView rawLine(int64_t n) const;
    // visit(n, rawLine(n)) for the lines first..last in turn, each found from the one before;
    // stops when visit returns false.
    template<typename Visit>
    void forEachLine(int64_t first, int64_t last, Visit &&visit) const
    {
        qsizetype begin = lineStart(first);
        for (int64_t n = first; n <= last; ++n) {
            const qsizetype end = nextLineStart(n, begin, m_data.size());
            if (!visit(n, withoutLineEnd(begin, end)))
                return;
            begin = end;
        }
    }

    // How many lines, from the first on, are byte for byte the same, line ends included,
    // in both stores (which hold the same encoding).
    int64_t commonLeadingLines(const LineStore &other) const;
    // The same from the last line backwards, over at most limit lines.
    int64_t commonTrailingLines(const LineStore &other, int64_t limit) const;

private:
    void findLineStarts(qsizetype bodyStart, const BlockLineFeeds *counted);
    void findLineEnds(qsizetype bodyStart);
    void findLineStartsUtf16(qsizetype bodyStart, bool bigEndian);
    bool isIndexed(int64_t n) const { return n >= m_firstIndexed && n < m_firstIndexed + int64_t(m_starts.size()); }
    qsizetype lineFeedsBefore(qsizetype at) const;
    qsizetype lineFeedAt(int64_t k) const;
    // Where line n starts; lineCount() + 1 gives the end of the data.
    qsizetype lineStart(int64_t n) const;
    qsizetype nextLineStart(int64_t n, qsizetype begin, qsizetype near) const;
    QByteArrayView withoutLineEnd(qsizetype begin, qsizetype end) const;
    QString decode(QByteArrayView bytes) const;

    QByteArray m_data;
    TextEncoding m_encoding = TextEncoding::Utf8;
    qsizetype m_bodyStart = 0;
    int64_t m_lineCount = 0;
    bool m_ascii = false;
    LineOffsets m_blockLineFeeds;   // LFs before each block of BlockBytes, then all of them
    int64_t m_firstIndexed = 1;
    LineOffsets m_starts;           // line m_firstIndexed + i starts at m_starts[i]
};

// The lines left and right share at their ends; none when their encodings differ.
CommonEnds commonEnds(const LineStore &left, const LineStore &right);

} // namespace DV::Diff
