#include "NativeName.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace DV::Platform {

namespace {

// An escaped byte is this base plus its value: 0xE9 becomes U+DCE9. Bytes below 0x80 are valid by
// themselves, so escapes start at U+DC80.
constexpr char16_t EscapeBase = 0xDC00;
// Written by leftOutWarning() and looked for by isWarning(), so both have to use the same text.
const QString WarningPrefix = QStringLiteral("Warning   : ");

// Looks at one unit alone. The second half of a valid pair can lie in this range too, so callers
// must rule out a high surrogate before it.
bool isEscape(char16_t c)
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Tests the top bit of eight bytes at a time, then the remaining bytes singly. memcpy loads the
// word because the data need not be aligned.
bool isAscii(QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < bytes.size(); ++i) {
        if (data[i] & 0x80)
            return false;
    }
    return true;
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at p (lead byte at least 0x80) and its code point;
// 0 when the bytes there are not one (overlong forms, surrogates, beyond U+10FFFF, cut short).
int sequenceAt(const unsigned char *p, const unsigned char *end, char32_t &code)
{
    const unsigned char lead = p[0];
    int length = 0;
    // The bounds of the second byte depend on the lead. After 0xE0 and 0xF0 a smaller one would be
    // an overlong form, after 0xED a larger one a surrogate, and after 0xF4 a larger one a code
    // point beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so that p[1] is not read past the end.
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for a length of 2, 3 or
    // 4.
    code = lead & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(p[i]))
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    return length;
}

// Does not check for surrogates; encode() sorts them out before it calls this. U+20AC gives E2 82
// AC.
void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Where the first escaped byte is, or -1. A low surrogate that completes a pair is none.
qsizetype firstEscape(QStringView name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (isEscape(c) && (i == 0 || !isHighSurrogate(name[i - 1].unicode())))
            return i;
    }
    return -1;
}

// Decodes byte by byte, escaping each byte that is not part of valid UTF-8.
QString decodeEscaping(QByteArrayView bytes)
{
    // Names are short: decode on the stack, then make the text at its exact size.
    char16_t local[512];
    std::vector<char16_t> heap;
    // No byte yields more than one UTF-16 unit, as four-byte sequences make two, so the byte count
    // is room enough for the output.
    char16_t *const first = bytes.size() <= qsizetype(std::size(local)) ? local : (heap.resize(bytes.size()), heap.data());
    char16_t *out = first;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            *out++ = lead;
            ++p;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && isContinuation(p[1])) {
            *out++ = char16_t(((lead & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
            continue;
        }
        // Leads 0xE0 and 0xED are left to sequenceAt(), because their second byte has a narrower
        // range.
        if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && end - p >= 3 && isContinuation(p[1])
            && isContinuation(p[2])) {
            *out++ = char16_t(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
            continue;
        }
        char32_t code = 0;
        const int length = sequenceAt(p, end, code);
        // Only one byte is escaped before decoding resumes at the next: E2 41 becomes U+DCE2 and
        // "A".
        if (length == 0) {
            *out++ = char16_t(EscapeBase + *p++);
        } else if (code < 0x10000) {
            *out++ = char16_t(code);
            p += length;
        } else {
            *out++ = char16_t(0xD7C0 + (code >> 10));
            *out++ = char16_t(0xDC00 + (code & 0x3FF));
            // The base 0xD7C0 is 0xD800 less 0x10000 >> 10, which saves a subtraction: U+1F600
            // becomes D83D DE00.
            p += length;
        }
    }
    return QString(reinterpret_cast<const QChar *>(first), out - first);
}

// Each escaped byte as "\xE9"; TAB, CR and LF as well when lineBreaks is set.
QString escapedText(QStringView name, bool lineBreaks)
{
    QString text;
    text.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool byte = isEscape(c) && (i == 0 || !isHighSurrogate(name[i - 1].unicode()));
        if (byte || (lineBreaks && (c == u'\t' || c == u'\r' || c == u'\n'))) {
            // U+DCE9 prints as "\xE9"; a TAB is padded to two digits as "\x09".
            const unsigned value = byte ? c - EscapeBase : c;
            text += QStringLiteral("\\x") + QString::number(value, 16).toUpper().rightJustified(2, u'0');
        } else {
            text += QChar(c);
        }
    }
    return text;
}

} // namespace

QString NativeName::decode(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), bytes.size());
    return decodeEscaping(bytes);
}

QByteArray NativeName::encode(QStringView name)
{
    const qsizetype escape = firstEscape(name);
    if (escape < 0)
        return name.toUtf8();
    QByteArray out = name.left(escape).toUtf8();
    // Three bytes for each unit are the most that can be needed: a pair takes four bytes for its
    // two units.
    out.reserve(out.size() + (name.size() - escape) * 3);
    for (qsizetype i = escape; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // Pairs come first, or a second half within U+DC80..U+DCFF would be written as a raw byte.
        if (isHighSurrogate(c) && i + 1 < name.size() && isLowSurrogate(name[i + 1].unicode())) {
            appendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (name[i + 1].unicode() - 0xDC00));
            ++i;
        } else if (isEscape(c)) {
            out += char(c - EscapeBase);
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            appendUtf8(out, 0xFFFD); // a broken pair no name decodes to
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

bool NativeName::isUtf8(QStringView name)
{
    return firstEscape(name) < 0;
}

bool NativeName::fitsLine(QStringView name)
{
    for (QChar c : name) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            return false;
    }
    return isUtf8(name);
}

QString NativeName::escaped(QStringView name)
{
    return escapedText(name, true);
}

QString NativeName::escapedBytes(QStringView text)
{
    return escapedText(text, false);
}

QString NativeName::leftOutWarning(QStringView what, QStringView name)
{
    // A name that has both problems is reported as not UTF-8.
    const QString reason = isUtf8(name) ? QStringLiteral("the name holds a TAB or line break")
                                        : QStringLiteral("the name is not UTF-8");
    // The three texts go in with one arg() call, so a "%1" inside a file name is not taken for a
    // placeholder.
    return WarningPrefix + QStringLiteral("Left out of %1, %2: %3").arg(what, reason, escaped(name));
}

QString NativeName::caseTwinWarning(QStringView what, QStringView name)
{
    return WarningPrefix
        + QStringLiteral("Left out of %1, a name differs from it only in letter case: %2").arg(what, escaped(name));
}

QString NativeName::changedWhileCopiedWarning(QStringView name)
{
    return WarningPrefix + escaped(name) + QStringLiteral(" changed while it was copied");
}

bool NativeName::isWarning(QStringView line)
{
    return line.startsWith(WarningPrefix);
}

} // namespace DV::Platform
