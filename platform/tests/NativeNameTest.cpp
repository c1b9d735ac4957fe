/*
 * Checks the mapping between the bytes of a file name and its text, which must lose nothing even
 * when the bytes are not valid UTF-8. Valid sequences decode to their characters, and each byte
 * outside one becomes the code unit 0xDC00 plus that byte. A table of cases runs through one
 * parameterized test in both directions. Two further tests cover the display form and the check
 * for names that fit on one line.
 */
#include "NativeName.h"

#include <gtest/gtest.h>

#include <cctype>

using DV::Platform::NativeName;

namespace {

// Takes raw UTF-16 code units, because a string literal cannot name a lone surrogate as a
// character.
QString units(std::initializer_list<char16_t> codes)
{
    QString text;
    for (char16_t c : codes)
        text += QChar(c);
    return text;
}

struct NameCase {
    const char *what;
    QByteArray bytes;
    QString text;
};

class NativeNameRoundTrip : public ::testing::TestWithParam<NameCase> { };

TEST_P(NativeNameRoundTrip, DecodesToItsTextAndEncodesBackToTheSameBytes)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(NativeName::decode(c.bytes), c.text) << c.what;
    EXPECT_EQ(NativeName::encode(c.text), c.bytes) << c.what;
    EXPECT_EQ(NativeName::encode(NativeName::decode(c.bytes)), c.bytes) << c.what;
}

// A malformed sequence is escaped byte by byte: C0 AF gives DCC0 DCAF, not a slash. In the U+10080
// case the units are D800 DC80 DC80, where the first two are a real pair and the last is an
// escaped 0x80, so encoding has to look for pairs before it unescapes.
INSTANTIATE_TEST_SUITE_P(
    Names, NativeNameRoundTrip,
    ::testing::Values(
        NameCase{"ascii", "a.txt", QStringLiteral("a.txt")},
        NameCase{"utf-8 two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                 QStringLiteral(u"café € 😀")},
        NameCase{"a leading byte order mark is kept", "\xEF\xBB\xBFx", units({0xFEFF, 'x'})},
        NameCase{"a byte order mark inside is kept", "x\xEF\xBB\xBF", units({'x', 0xFEFF})},
        NameCase{"latin-1 byte", "caf\xE9.txt", units({'c', 'a', 'f', 0xDCE9, '.', 't', 'x', 't'})},
        NameCase{"two invalid bytes", "\xFF\xFE", units({0xDCFF, 0xDCFE})},
        NameCase{"replacement characters are text", "\xEF\xBF\xBD\xEF\xBF\xBD", units({0xFFFD, 0xFFFD})},
        NameCase{"lone continuation byte", "a\x80", units({'a', 0xDC80})},
        NameCase{"sequence cut short", "\xE2\x82", units({0xDCE2, 0xDC82})},
        NameCase{"sequence cut by ascii", "\xE2\x82x", units({0xDCE2, 0xDC82, 'x'})},
        NameCase{"overlong slash", "\xC0\xAF", units({0xDCC0, 0xDCAF})},
        NameCase{"overlong three bytes", "\xE0\x80\xAF", units({0xDCE0, 0xDC80, 0xDCAF})},
        NameCase{"overlong four bytes", "\xF0\x80\x80\xAF", units({0xDCF0, 0xDC80, 0xDC80, 0xDCAF})},
        NameCase{"encoded lone surrogate U+DC80", "\xED\xB2\x80", units({0xDCED, 0xDCB2, 0xDC80})},
        NameCase{"encoded lone surrogate U+D800", "\xED\xA0\x80", units({0xDCED, 0xDCA0, 0xDC80})},
        NameCase{"beyond U+10FFFF", "\xF4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        NameCase{"U+10080 pair beside an escaped byte", "\xF0\x90\x82\x80\x80", units({0xD800, 0xDC80, 0xDC80})},
        NameCase{"invalid lead bytes", "\xF5\xF8\xFC", units({0xDCF5, 0xDCF8, 0xDCFC})},
        NameCase{"path longer than a name", QByteArray(600, 'a') + "\xE9" + QByteArray(600, 'b'),
                 QString(600, u'a') + QChar(0xDCE9) + QString(600, u'b')}),
    [](const ::testing::TestParamInfo<NameCase> &info) {
        // googletest wants unique names of letters, digits and underscores: "latin-1 byte" becomes
        // "latin_1_byte". Two descriptions that differ only in punctuation would clash.
        std::string name = info.param.what;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(NativeName, EscapedShowsEachByteAndLineBreakOrTab)
{
    EXPECT_EQ(NativeName::escaped(NativeName::decode("caf\xE9.txt")), QStringLiteral("caf\\xE9.txt"));
    EXPECT_EQ(NativeName::escaped(QStringLiteral("a\tb\r\nc")), QStringLiteral("a\\x09b\\x0D\\x0Ac"));
    // The second half of this pair, DC80, lies in the escape range but belongs to a real
    // character, so it is shown unchanged.
    EXPECT_EQ(NativeName::escaped(NativeName::decode("\xF0\x90\x82\x80")), QString::fromUtf8("\xF0\x90\x82\x80"));
}

TEST(NativeName, OnlyUtf8WithoutTabOrLineBreakFitsALine)
{
    EXPECT_TRUE(NativeName::fitsLine(QStringLiteral(u"café.txt")));
    EXPECT_TRUE(NativeName::fitsLine(NativeName::decode("\xF0\x90\x82\x80")));
    EXPECT_FALSE(NativeName::fitsLine(NativeName::decode("caf\xE9.txt")));
    // A tab is valid UTF-8 and fails only the line check.
    EXPECT_TRUE(NativeName::isUtf8(QStringLiteral("a\tb")));
    for (const char *name : {"a\tb", "a\rb", "a\nb"})
        EXPECT_FALSE(NativeName::fitsLine(QString::fromUtf8(name))) << name;
}

} // namespace
