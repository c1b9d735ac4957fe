#pragma once

#include "AlignmentTypes.h"
#include "LineOffsets.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace DV::Diff {

enum class TextEncoding {
    Utf8,
    SingleByte,   // Windows-1252, for files that are not valid UTF-8
    Utf16LE,
    Utf16BE,
};

// The lines of one text file, kept as the file's own bytes plus the start of every line;
// a line's text is decoded when asked for. LF, CR LF and a lone CR end a line.
class LineStore {
public:
    LineStore() = default;
    // bodyStart skips a byte-order mark.
    LineStore(QByteArray data, qsizetype bodyStart, TextEncoding encoding);

    TextEncoding encoding() const { return m_encoding; }
    int64_t lineCount() const { return int64_t(m_starts.size()) - 1; }

    // Line n (from 1) with every tab replaced by four spaces.
    QString line(int64_t n) const;
    // Its first limit characters, decoding no more of the line than they need; cut tells
    // whether the line goes on.
    QString linePrefix(int64_t n, qsizetype limit, bool &cut) const;
    // The same text case-folded, written into out (whose storage is reused).
    void foldedLine(int64_t n, QString &out) const;
    // The line's bytes in the file, without its line end.
    QByteArrayView rawLine(int64_t n) const;

    // How many lines, from the first on, are byte for byte the same, line ends included,
    // in both stores (which hold the same encoding).
    int64_t commonLeadingLines(const LineStore &other) const;
    // The same from the last line backwards, over at most limit lines.
    int64_t commonTrailingLines(const LineStore &other, int64_t limit) const;

private:
    void findLineStarts(qsizetype bodyStart);
    bool findLineFeedsInParts(qsizetype bodyStart);
    void findLineEnds(qsizetype bodyStart);
    void findLineStartsUtf16(qsizetype bodyStart, bool bigEndian);
    QString decode(QByteArrayView bytes) const;
    qsizetype bodyStart() const { return qsizetype(m_starts[0]); }

    QByteArray m_data;
    TextEncoding m_encoding = TextEncoding::Utf8;
    LineOffsets m_starts;   // line n spans [m_starts[n - 1], m_starts[n])
};

// The lines left and right share at their ends; none when their encodings differ.
CommonEnds commonEnds(const LineStore &left, const LineStore &right);

// Empty after removing leading and trailing blanks.
bool isBlankText(QStringView text);

} // namespace DV::Diff
