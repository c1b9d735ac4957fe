/*
 * Runs pairs of pattern and name through one test of the wildcard matcher. A star stands for any
 * run of characters, even none, and a question mark for one character. The pattern must cover the
 * whole name, and case is ignored.
 */
#include "WildcardPattern.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
    const char *pattern;
    const char *name;
    bool matches;
};

class WildcardPatternTest : public ::testing::TestWithParam<MatchCase> { };

TEST_P(WildcardPatternTest, MatchesWholeNamesIgnoringCase)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(DV::Platform::WildcardPattern(QString::fromUtf8(c.pattern)).matches(QString::fromUtf8(c.name)),
              c.matches)
        << c.pattern << " / " << c.name;
}

// A dot before a final star may be absent from the name, so "*.*" matches "readme", while "*."
// matches "readme" but not "a.txt". Brackets are plain characters. "a*b*c" fails on "aXXbYYbZ"
// because no c follows a b, and the last case needs case folding beyond ASCII.
INSTANTIATE_TEST_SUITE_P(Cases, WildcardPatternTest,
                         ::testing::Values(MatchCase{"*.txt", "a.txt", true}, MatchCase{"*.txt", "A.TXT", true},
                                           MatchCase{"*.txt", "a.txt.bak", false},
                                           MatchCase{"*.txt", "x.txtx", false}, MatchCase{"a*", "bar.doc", false},
                                           MatchCase{"a*", "Abc", true}, MatchCase{"?.c", "x.c", true},
                                           MatchCase{"?.c", "xy.c", false}, MatchCase{"*", "", true},
                                           MatchCase{"*.*", "readme", true}, MatchCase{"*.*", ".profile", true},
                                           MatchCase{"readme.*", "readme", true}, MatchCase{"*.", "readme", true},
                                           MatchCase{"*.", "a.txt", false}, MatchCase{"*.txt", "txt", false},
                                           MatchCase{"a*b*c", "aXXbYYbZc", true},
                                           MatchCase{"a*b*c", "aXXbYYbZ", false},
                                           MatchCase{"data", "olddata", false},
                                           MatchCase{"[ab].txt", "[ab].txt", true},
                                           MatchCase{"ÄRGER*", "ärger.txt", true}));

} // namespace
