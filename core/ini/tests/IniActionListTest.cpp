/*
 * Checks the document's list edits and its cursor through the DV::IINIActions interface. Each list
 * case starts from a fresh document ABC, runs one stored operation and compares the order, read
 * back as a text of source paths. The cursor tests walk the same document past both ends and try
 * an empty one.
 */
#include "DVComponents.h"
#include "DVError.h"
#include "IINIActions.h"
#include "TestObjects.h"

#include "IniTestFiles.h"

#include <functional>

namespace {

using Document = DV::Ptr<DV::IINIActions>;

// A document holding actions whose source paths are "A", "B", "C".
Document documentABC()
{
    const Document doc = DV::Test::create<DV::IINIActions>(DV::ProgId_IniActs);
    for (const char *name : {"A", "B", "C"}) {
        const auto a = DV::Test::create<DV::IINIAction>(DV::ProgId_IniAct);
        a->SetSourcePath(QLatin1String(name));
        // The local pointer ends with each pass, so the document has to keep its own hold on the
        // action for the later reads.
        doc->Add(a.get());
    }
    return doc;
}

QString order(const Document &doc)
{
    QString names;
    // Item counts from 1, hence the loop up to and including Count.
    for (int32_t i = 1; i <= doc->Count(); ++i)
        names += doc->Item(i)->SourcePath();
    return names;
}

struct ListCase {
    const char *name;
    std::function<void(DV::IINIActions &)> operation;
    const char *expected; // nullptr: the operation raises and the list stays ABC
};

void PrintTo(const ListCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniActionListTest : public ::testing::TestWithParam<ListCase> { };

TEST_P(IniActionListTest, ResultingOrder)
{
    const ListCase &c = GetParam();
    const Document doc = documentABC();
    // An operation that raises must also leave the list untouched, so the order is checked after
    // the exception too.
    if (c.expected) {
        c.operation(*doc);
        EXPECT_EQ(order(doc), QLatin1String(c.expected));
    } else {
        EXPECT_THROW(c.operation(*doc), DV::Error);
        EXPECT_EQ(order(doc), QStringLiteral("ABC"));
    }
}

ListCase move(const char *name, int32_t index, int32_t before, const char *expected)
{
    // Captures by value, because the operation runs long after this function and its parameters
    // are gone.
    return {name, [=](DV::IINIActions &d) { d.MoveAction(index, before); }, expected};
}

ListCase remove(const char *name, int32_t index, const char *expected)
{
    return {name, [=](DV::IINIActions &d) { d.Delete(index); }, expected};
}

ListCase reorder(const char *name, QVariant order, const char *expected)
{
    return {name, [=](DV::IINIActions &d) { d.ReorderActions(order); }, expected};
}

// MoveAction names the action to stand in front of, so 1 before 3 gives BAC and 1 before 2 changes
// nothing. Position 4 is refused as a target, so it cannot mean "to the end". Equal positions
// return without a range check, which is why 5 and 5 pass. ReorderActions takes numbers or number
// texts, but the list must name each position once: a repeat, a gap, a 0 or a single number
// raises.
INSTANTIATE_TEST_SUITE_P(
    Operations, IniActionListTest,
    ::testing::Values(
        move("MoveFirstBeforeLast", 1, 3, "BAC"), move("MoveLastToFront", 3, 1, "CAB"),
        move("MoveOntoItself", 2, 2, "ABC"), move("MoveBeforeNext", 1, 2, "ABC"),
        move("MoveSecondToFront", 2, 1, "BAC"), move("MoveEqualOutsideIsNothing", 5, 5, "ABC"),
        move("MoveFromZero", 0, 1, nullptr), move("MoveBeforePastEnd", 1, 4, nullptr),
        move("MoveFromPastEnd", 4, 1, nullptr),
        remove("DeleteFirst", 1, "BC"), remove("DeleteLast", 3, "AB"), remove("DeleteZero", 0, nullptr),
        remove("DeletePastEnd", 4, nullptr),
        reorder("Reorder312", QVariantList{3, 1, 2}, "CAB"),
        reorder("ReorderTexts", QStringList{"2", "3", "1"}, "BCA"),
        reorder("ReorderIdentity", QVariantList{1, 2, 3}, "ABC"),
        reorder("ReorderRepeats", QVariantList{1, 1, 2}, nullptr),
        reorder("ReorderTooShort", QVariantList{2, 1}, nullptr),
        reorder("ReorderOutside", QVariantList{0, 1, 2}, nullptr),
        reorder("ReorderNotNumbers", QVariantList{"x", 1, 2}, nullptr),
        reorder("ReorderNotAList", QVariant(3), nullptr),
        reorder("ReorderEmptyValue", QVariant(), nullptr)),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IniCursorTest, EmptyDocument)
{
    const Document doc = DV::Test::create<DV::IINIActions>(DV::ProgId_IniActs);
    doc->MoveFirst();
    // With no first action to go to, the cursor rests at 0, and both end tests are true at once.
    EXPECT_EQ(doc->CurIdx(), 0);
    EXPECT_TRUE(doc->IsBOF());
    EXPECT_TRUE(doc->IsEOF());
    EXPECT_FALSE(doc->ItemViaIdx());
    EXPECT_FALSE(doc->ItemObjViaIdx());
}

TEST(IniCursorTest, WalkingPastTheEnds)
{
    const Document doc = documentABC();
    doc->MoveFirst();
    EXPECT_FALSE(doc->IsBOF());
    EXPECT_EQ(doc->ItemViaIdx()->SourcePath(), QStringLiteral("A"));
    EXPECT_TRUE(doc->ItemObjViaIdx());
    // Three steps from position 1 reach 4, one past the last action.
    for (int i = 0; i < 3; ++i)
        doc->MoveNext();
    EXPECT_EQ(doc->CurIdx(), 4);
    EXPECT_TRUE(doc->IsEOF());
    EXPECT_FALSE(doc->ItemViaIdx());
    // Coming back from beyond the end must work without a reset.
    doc->MoveLast();
    EXPECT_EQ(doc->ItemViaIdx()->SourcePath(), QStringLiteral("C"));
    doc->MoveFirst();
    // One step back from the first action leaves the cursor before the list, where there is no
    // current action.
    doc->MovePrev();
    EXPECT_TRUE(doc->IsBOF());
    EXPECT_FALSE(doc->ItemObjViaIdx());
    EXPECT_FALSE(doc->Item(0));
    EXPECT_FALSE(doc->Item(4));
}

TEST(IniCursorTest, AddingNothingIsRefused)
{
    const Document doc = documentABC();
    // The null action is refused on entry, so no empty place appears in the list.
    EXPECT_THROW(doc->Add(nullptr), DV::Error);
    EXPECT_EQ(order(doc), QStringLiteral("ABC"));
    EXPECT_TRUE(doc->EmailInfo().isValid());
}

TEST(IniCursorTest, ReorderedActionsAreTheSameObjects)
{
    const Document doc = documentABC();
    const auto c = doc->Item(3);
    doc->ReorderActions(QVariantList{3, 1, 2});
    // Compares the pointers, not the contents: reordering must move the actions and not copy them,
    // or references held by callers would go stale.
    EXPECT_EQ(doc->Item(1), c);
}

} // namespace
