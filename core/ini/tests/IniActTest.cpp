/*
 * Checks a single action object through its interface: the defaults of a new one, how its option
 * getters answer for odd input, and the order of its collected messages. The option cases are rows
 * of a table that pair a setter with its getter through member pointers, so one test body serves
 * them all. Setters accept any text; it is the getter's answer that is compared.
 */
#include "DVComponents.h"
#include "IINIAction.h"
#include "TestObjects.h"

#include "IniTestFiles.h"

#include <functional>

namespace {

using Action = DV::Ptr<DV::IINIAction>;

Action newAction()
{
    return DV::Test::create<DV::IINIAction>(DV::ProgId_IniAct);
}

TEST(IniActTest, NewActionDefaults)
{
    const Action a = newAction();
    const QStringList options{a->FileAttribs(), a->IncludeSubs(), a->SubLevel(), a->AddMissingFolders(),
                              a->AddMissingFiles(), a->OverrideIfNewer(), a->BackupChanges(),
                              a->ListFullPath(), a->ZipFiles(), a->ZipFactor()};
    // The order follows the getter calls above, so a new option has to be added at the same place
    // in both lists.
    EXPECT_EQ(options, (QStringList{"ARH", "0", "0", "0", "1", "1", "1", "1", "0", "5"}));
    const QStringList texts{a->ActionType(), a->SourcePath(), a->Filter(), a->DestinationPath(),
                            a->OutPutFileName(), a->CompToPath()};
    EXPECT_EQ(texts, QStringList(6, QString()));
    // Without messages ErrMsg is an invalid QVariant, not an empty list.
    EXPECT_FALSE(a->ErrMsg().isValid());
}

struct OptionCase {
    const char *field;
    // Member pointers let a row name its accessors directly; both must belong to the same
    // property.
    void (DV::IINIAction::*set)(const QString &);
    QString (DV::IINIAction::*get)() const;
    QString written;
    // Equals written when the text is permitted, otherwise it is the property's fallback.
    QString readBack;
};

void PrintTo(const OptionCase &c, std::ostream *os)
{
    *os << c.field << " '" << c.written.toStdString() << "'";
}

class IniActOptionTest : public ::testing::TestWithParam<OptionCase> { };

TEST_P(IniActOptionTest, GetterLetsOnlyExactMembersThrough)
{
    const OptionCase &c = GetParam();
    const Action a = newAction();
    ((*a).*c.set)(c.written);
    // The outer parentheses are needed, since a call binds more tightly than the member pointer
    // operator.
    EXPECT_EQ(((*a).*c.get)(), c.readBack);
    // Reading must not disturb the stored text: a getter that altered it could answer differently
    // the second time.
    EXPECT_EQ(((*a).*c.get)(), c.readBack) << "a second read validates again";
}

using A = DV::IINIAction;
// Only a whole permitted text counts, with no trimming and no number parsing: SubLevel takes "9"
// but turns "10" and "01" into "0", and IncludeSubs turns "1 " into "0". The texts joined by "~"
// contain permitted members yet are none themselves, so they fall back too. The fallback differs
// by property: "yes" gives "1" for AddMissingFiles and "0" for AddMissingFolders. ListFullPath and
// SourcePath return what was written, blanks included.
INSTANTIATE_TEST_SUITE_P(
    Options, IniActOptionTest,
    ::testing::Values(
        OptionCase{"FileAttribs", &A::SetFileAttribs, &A::FileAttribs, "arh", "ARH"},
        OptionCase{"FileAttribs", &A::SetFileAttribs, &A::FileAttribs, "RH", "ARH"},
        OptionCase{"FileAttribs", &A::SetFileAttribs, &A::FileAttribs, "ARHS", "ARHS"},
        OptionCase{"FileAttribs", &A::SetFileAttribs, &A::FileAttribs, "AR", "AR"},
        OptionCase{"FileAttribs", &A::SetFileAttribs, &A::FileAttribs, "AR~ARH", "ARH"},
        OptionCase{"SubLevel", &A::SetSubLevel, &A::SubLevel, "10", "0"},
        OptionCase{"SubLevel", &A::SetSubLevel, &A::SubLevel, "9", "9"},
        OptionCase{"SubLevel", &A::SetSubLevel, &A::SubLevel, "01", "0"},
        OptionCase{"ZipFactor", &A::SetZipFactor, &A::ZipFactor, "12", "5"},
        OptionCase{"ZipFactor", &A::SetZipFactor, &A::ZipFactor, "0", "0"},
        OptionCase{"AddMissingFiles", &A::SetAddMissingFiles, &A::AddMissingFiles, "yes", "1"},
        OptionCase{"AddMissingFolders", &A::SetAddMissingFolders, &A::AddMissingFolders, "yes", "0"},
        OptionCase{"IncludeSubs", &A::SetIncludeSubs, &A::IncludeSubs, "1 ", "0"},
        OptionCase{"IncludeSubs", &A::SetIncludeSubs, &A::IncludeSubs, " 1", "0"},
        OptionCase{"IncludeSubs", &A::SetIncludeSubs, &A::IncludeSubs, "", "0"},
        OptionCase{"IncludeSubs", &A::SetIncludeSubs, &A::IncludeSubs, "0~1", "0"},
        OptionCase{"OverrideIfNewer", &A::SetOverrideIfNewer, &A::OverrideIfNewer, "0", "0"},
        OptionCase{"BackupChanges", &A::SetBackupChanges, &A::BackupChanges, "2", "1"},
        OptionCase{"ZipFiles", &A::SetZipFiles, &A::ZipFiles, "1", "1"},
        OptionCase{"ListFullPath", &A::SetListFullPath, &A::ListFullPath, "yes", "yes"},
        OptionCase{"SourcePath", &A::SetSourcePath, &A::SourcePath, " /a b ", " /a b "}));

// SetErrMsg appends in spite of its name, so a second message must not replace the first.
TEST(IniActTest, ErrMsgCollectsMessagesInOrder)
{
    const Action a = newAction();
    a->SetErrMsg(QStringLiteral("A"));
    a->SetErrMsg(QStringLiteral("B"));
    EXPECT_EQ(a->ErrMsg().toStringList(), (QStringList{"A", "B"}));
}

} // namespace
