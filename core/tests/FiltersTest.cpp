/*
 * Turns wildcard lists into stored patterns and checks how names are searched with them.
 * CreateFilters splits the text, and the tests then read the result back through Item, IsAll and
 * InFilter. The parameterised cases at the end fix the matching rules, including what an invalid
 * expression does to the patterns after it.
 */
#include "Filters.h"

#include <gtest/gtest.h>

namespace {

QStringList patternsOf(const Filters &filters)
{
    QStringList patterns;
    for (const auto &filter : filters)
        patterns << filter->FltrValue();
    return patterns;
}

TEST(Filters, ParsesDistinctLowerCasedPatternsInOrder)
{
    Filters filters;
    // The pieces are split at ";" and ",", trimmed and lower-cased, so the third equals the first
    // and is dropped, which leaves two.
    EXPECT_TRUE(filters.CreateFilters(QStringLiteral(" *.TXT ; *.doc ,*.txt")));
    EXPECT_EQ(patternsOf(filters), (QStringList{QStringLiteral("*.txt"), QStringLiteral("*.doc")}));
    EXPECT_FALSE(filters.IsAll().toBool());
    // Positions count from 1, so 2 is the last pattern here and 3 gives a null item instead of an
    // error.
    EXPECT_EQ(filters.Item(2)->FltrValue(), QStringLiteral("*.doc"));
    EXPECT_EQ(filters.Item(QStringLiteral("*.txt"))->RegExpValue(), QStringLiteral("(.*[\\.]txt)"));
    EXPECT_FALSE(filters.Item(3));
    filters.Remove(1);
    EXPECT_EQ(patternsOf(filters), QStringList{QStringLiteral("*.doc")});
}

TEST(Filters, BlanksGiveNoPatternAndEmptyPiecesAreSkipped)
{
    Filters filters;
    EXPECT_FALSE(filters.CreateFilters(QStringLiteral("   ")));
    EXPECT_EQ(filters.Count(), 0);
    // Splitting gives "a", "", "b" and "". The empty pieces add nothing, and the call still
    // succeeds because two patterns remain.
    EXPECT_TRUE(filters.CreateFilters(QStringLiteral("a,,b;")));
    EXPECT_EQ(patternsOf(filters), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(Filters, StarDotStarSetsIsAllAndStaysAPattern)
{
    Filters filters;
    EXPECT_TRUE(filters.CreateFilters(QStringLiteral(" *.* ")));
    EXPECT_TRUE(filters.IsAll().toBool());
    ASSERT_EQ(filters.Count(), 1);
    EXPECT_EQ(filters.Item(1)->RegExpValue(), QStringLiteral("(.*[\\.].*)"));
    EXPECT_TRUE(filters.InFilter(QStringLiteral("a.b")));
    // The expression needs a literal dot, so a name without one is not found even though IsAll is
    // set. InFilter goes by the patterns, not by that flag.
    EXPECT_FALSE(filters.InFilter(QStringLiteral("readme")));
    EXPECT_TRUE(filters.CreateFilters(QStringLiteral("*")));
    EXPECT_TRUE(filters.IsAll().toBool());
}

struct InFilterCase {
    const char *filter;
    const char *name;
    bool found;
};

class InFilterTest : public ::testing::TestWithParam<InFilterCase> { };

TEST_P(InFilterTest, SearchesTheNameUnanchoredIgnoringCase)
{
    Filters filters;
    filters.CreateFilters(QString::fromUtf8(GetParam().filter));
    EXPECT_EQ(filters.InFilter(QString::fromUtf8(GetParam().name)), GetParam().found)
        << GetParam().filter << " / " << GetParam().name;
}

// The search is unanchored: "*.txt" becomes (.*[\.]txt), which is found in the front part of
// "a.txt.bak" and of "x.txtx".
INSTANTIATE_TEST_SUITE_P(Cases, InFilterTest,
                         ::testing::Values(InFilterCase{"*.txt", "Report.TXT", true},
                                           InFilterCase{"*.txt", "a.txt.bak", true},
                                           InFilterCase{"*.txt", "x.txtx", true},
                                           InFilterCase{"a*", "bar.doc", true},
                                           InFilterCase{"data", "olddata.bin", true},
                                           InFilterCase{"*.doc", "a.txt", false},
                                           InFilterCase{"a?b", "xb", true}, // "?" makes the "a" optional
                                           InFilterCase{"*.doc,*.txt", "a.txt", true},
                                           // an invalid expression ends the test before later patterns
                                           InFilterCase{"file(1,*.txt", "a.txt", false},
                                           InFilterCase{"*.txt,file(1", "a.txt", true}));

} // namespace
