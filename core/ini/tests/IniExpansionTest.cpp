/*
 * Runs value expansion through whole documents: each test writes an INI file, loads it with a
 * fixed date and a prepared registry, then checks the values, the messages and the load log
 * together. Header cases and action cases are separate tables, because a failing header ends the
 * load with no actions, while a failing action field leaves the action in the list with its
 * messages. The last tests cover the action type, which is needed before there is an action to
 * hold a message.
 */
#include "CoreHelpers.h"
#include "DVComponents.h"
#include "ITarvex.h"
#include "IniActs.h"
#include "IniTestFiles.h"
#include "TestObjects.h"

namespace {

const QString RegKey = QStringLiteral("SOFTWARE\\Dorvanel\\Test");
// The text put before the stage message when a header value fails; both form one log entry.
const QString HeaderFailed = QStringLiteral("Unable to process [Dorvanel] information\r\n");

// A registry store with a few values and a document whose today is the 5th of March 2026.
class IniExpansionBase : public IniTestFolder {
protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        // The expander creates its own ITarvex for each reference, so what is written here has to
        // be visible to that object as well.
        const auto tarvex = DV::Test::create<DV::ITarvex>(DV::ProgId_Tarvex);
        tarvex->WriteValue(DV::HiveCurrentUser, RegKey, QStringLiteral("Path"), QStringLiteral("/data/in"));
        // Holds variables, to show that a value from the registry is expanded in turn.
        tarvex->WriteValue(DV::HiveCurrentUser, RegKey, QStringLiteral("Log"), QStringLiteral("%TMP%/run_%DATE2%.log"));
        // Equals the default that the expander passes when reading, so it must be reported as
        // unreadable.
        tarvex->WriteValue(DV::HiveCurrentUser, RegKey, QStringLiteral("Marker"), QStringLiteral("Err"));
        // Present but empty, which has to be told apart from a missing value.
        tarvex->WriteValue(DV::HiveCurrentUser, RegKey, QStringLiteral("Empty"), QString());
        // The same key and name as in the user hive with another text, so reading the wrong hive
        // shows.
        tarvex->WriteValue(DV::HiveLocalMachine, RegKey, QStringLiteral("Path"), QStringLiteral("/machine"));
        // Position 2 is the folder that %TMP% stands for. It depends on the machine, so it is
        // looked up and not written into the cases.
        m_tmp = CoreHelpers::GetSpecialFolders().value(2);
    }

    // Built as the concrete class, since setDateSource is not part of the interface.
    DV::Ptr<IniActs> document() const
    {
        const auto doc = DV::make<IniActs>();
        doc->setDateSource([] { return QDate(2026, 3, 5); });
        return doc;
    }

    QString m_tmp;
};

// A header value: the expanded text, or the stage message of the failure.
struct HeaderCase {
    const char *name;
    const char *value;
    // May hold {tmp}, which the test replaces with the temporary folder.
    QString expanded;
    // Empty means that the load must succeed.
    QString failure = {};
};

void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniHeaderExpansionTest : public IniExpansionBase, public ::testing::WithParamInterface<HeaderCase> { };

TEST_P(IniHeaderExpansionTest, ErrLog)
{
    const HeaderCase &c = GetParam();
    // The action is complete, so that nothing but the header value can make the load fail.
    const QString file = write(QStringLiteral("job.ini"),
                               "[Dorvanel]\r\nVersion = 2.0\r\nErrLog = " + QByteArray(c.value)
                                   + "\r\n[Action1]\r\nActionType = Comp\r\nSourcePath = /s\r\nCompToPath = /c\r\n"
                                     "OutputFileName = \r\n");
    const auto doc = document();
    QString expanded = c.expanded;
    expanded.replace(QStringLiteral("{tmp}"), m_tmp);
    if (c.failure.isEmpty()) {
        EXPECT_TRUE(doc->LoadIni(file)) << doc->ErrInfoString().toStdString();
        EXPECT_EQ(doc->ErrFile(), expanded);
    } else {
        EXPECT_FALSE(doc->LoadIni(file));
        // The list has one entry: no line about Action1 follows, because the load stops at the
        // header.
        EXPECT_EQ(doc->ErrInfo().toStringList(), QStringList{HeaderFailed + c.failure});
        EXPECT_EQ(doc->ErrStatus(), QVariant(true));
        EXPECT_EQ(doc->Count(), 0);
    }
    // A fresh document, so that nothing left from the load can affect the result.
    const auto opened = document();
    EXPECT_TRUE(opened->OpenIni(file));
    // Even a broken reference opens without an error and keeps its exact text, lower-case hive
    // included, so that an editor can show and save it as written.
    EXPECT_EQ(opened->ErrFile(), QString::fromUtf8(c.value)) << "opening never expands";
}

// In the failing cases the message shows how far the reading got. "hkcu|SOFTWARE\Dorvanel\Test"
// has two parts, so its hive is found and the text is called incomplete, with the prefix already
// in capitals. "hkcc Data/logs" has no bar, so the whole text is taken as the hive name and is
// invalid. "HKCU|" is one character too short to be a reference at all and stays as it is. The
// lower-case key path shows that registry names are matched without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Values, IniHeaderExpansionTest,
    ::testing::Values(
        HeaderCase{"TmpFolder", "%TMP%/IniErr.log", "{tmp}/IniErr.log"},
        HeaderCase{"LowerCaseVariableStays", "%tmp%/x", "%tmp%/x"},
        HeaderCase{"WindowsAndSystemFolders", "%WIN%:%SYS%", "/etc:/usr/lib"},
        HeaderCase{"Date", "log%DATE%.txt", "log03052026.txt"},
        HeaderCase{"Date2", "log%DATE2%.txt", "log20260305.txt"},
        HeaderCase{"BothDates", "%DATE%-%DATE2%-%DATE%", "03052026-20260305-03052026"},
        HeaderCase{"RegistryValue", "HKCU|SOFTWARE\\Dorvanel\\Test|Path", "/data/in"},
        HeaderCase{"LowerCaseHive", "hkcu| software\\dorvanel\\test | path", "/data/in"},
        HeaderCase{"BlankAfterTheHive", "HKCU |SOFTWARE\\Dorvanel\\Test|Path", "",
                   "Invalid Registry Hive in HKCU |SOFTWARE\\Dorvanel\\Test|Path"},
        HeaderCase{"MachineHive", "HKLM|SOFTWARE\\Dorvanel\\Test|Path", "/machine"},
        HeaderCase{"VariablesInsideTheRegistryValue", "HKCU|SOFTWARE\\Dorvanel\\Test|Log", "{tmp}/run_20260305.log"},
        HeaderCase{"PartsAfterTheThirdIgnored", "HKCU|SOFTWARE\\Dorvanel\\Test|Path|more", "/data/in"},
        HeaderCase{"FiveCharactersAreNoReference", "HKCU|", "HKCU|"},
        HeaderCase{"UnknownPrefixIsNoReference", "HKXY|a|b", "HKXY|a|b"},
        HeaderCase{"EmptyRegistryValue", "HKCU|SOFTWARE\\Dorvanel\\Test|Empty", ""},
        HeaderCase{"TwoParts", "hkcu|SOFTWARE\\Dorvanel\\Test", "",
                   "Registry string is incomplete... HKCU|SOFTWARE\\Dorvanel\\Test"},
        HeaderCase{"MissingValue", "hkcu|SOFTWARE\\Dorvanel\\Test|Nothing", "",
                   "Can not read Registry for HKCU|SOFTWARE\\Dorvanel\\Test|Nothing"},
        HeaderCase{"ValueIsTheMarker", "HKCU|SOFTWARE\\Dorvanel\\Test|Marker", "",
                   "Can not read Registry for HKCU|SOFTWARE\\Dorvanel\\Test|Marker"},
        HeaderCase{"FifthLetterMakesTheHiveInvalid", "HKCUX|a|b", "", "Invalid Registry Hive in HKCUX|a|b"},
        HeaderCase{"FolderLookingLikeAHive", "hkcc Data/logs", "", "Invalid Registry Hive in HKCC Data/logs"},
        HeaderCase{"EmptyHiveHasNoValues", "HKDD|SOFTWARE\\Dorvanel\\Test|Path", "",
                   "Can not read Registry for HKDD|SOFTWARE\\Dorvanel\\Test|Path"}),
    [](const auto &info) { return std::string(info.param.name); });

// The source path of an action: the expanded field and the action's messages.
struct ActionCase {
    const char *name;
    const char *value;
    QString field;
    // Empty means that the load succeeds; otherwise the messages are listed in the order they
    // arise.
    QStringList messages;
};

void PrintTo(const ActionCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniActionExpansionTest : public IniExpansionBase, public ::testing::WithParamInterface<ActionCase> { };

TEST_P(IniActionExpansionTest, SourcePath)
{
    const ActionCase &c = GetParam();
    // The output name holds a variable of its own, to show that a failed source path does not stop
    // the later keys from being expanded.
    const QString file = write(QStringLiteral("job.ini"),
                               "[Dorvanel]\r\nVersion = 2.0\r\n[Action1]\r\nActionType = List\r\nSourcePath = "
                                   + QByteArray(c.value) + "\r\nOutputFileName = /out/%DATE%.lst\r\n");
    const auto doc = document();
    // One message on the action is enough to make the whole load return false.
    EXPECT_EQ(doc->LoadIni(file), c.messages.isEmpty());
    // Asserted, because Item(1) below would be null without an action.
    ASSERT_EQ(doc->Count(), 1);
    EXPECT_EQ(doc->Item(1)->SourcePath(), c.field);
    EXPECT_EQ(doc->Item(1)->OutPutFileName(), QStringLiteral("/out/03052026.lst"));
    EXPECT_EQ(doc->Item(1)->ErrMsg().toStringList(), c.messages);
    // The log opens with an empty line before the action's heading. On failure the action's
    // messages follow, then the line that ends the load.
    QStringList log{QString(), QStringLiteral("Processing Action1  (type = List)")};
    if (!c.messages.isEmpty())
        log << c.messages << QStringLiteral("Aborting Action INI...");
    EXPECT_EQ(doc->ErrInfo().toStringList(), log);
}

// A failed expansion leaves the field empty, so the check for required fields adds a second
// message after the first. An empty registry value is no failure of expansion, so there only the
// check speaks. The header accepts the same empty value without complaint.
INSTANTIATE_TEST_SUITE_P(
    Values, IniActionExpansionTest,
    ::testing::Values(
        ActionCase{"Registry", "HKCU|SOFTWARE\\Dorvanel\\Test|Path", "/data/in", {}},
        ActionCase{"Incomplete", "HKCU|SOFTWARE\\Dorvanel\\Test", "",
                   {"Registry string is incomplete... HKCU|SOFTWARE\\Dorvanel\\Test", "SourcePath not specified"}},
        ActionCase{"MarkerFromTheRegistry", "HKCU|SOFTWARE\\Dorvanel\\Test|Marker", "",
                   {"Can not read Registry for HKCU|SOFTWARE\\Dorvanel\\Test|Marker", "SourcePath not specified"}},
        ActionCase{"EmptyRegistryValue", "HKCU|SOFTWARE\\Dorvanel\\Test|Empty", "", {"SourcePath not specified"}}),
    [](const auto &info) { return std::string(info.param.name); });

using IniTypeExpansionTest = IniExpansionBase;

TEST_F(IniTypeExpansionTest, FailedTypeLogsTheMessageAlone)
{
    const QString file = write(QStringLiteral("job.ini"),
                               "[Dorvanel]\r\nVersion = 2.0\r\n[Action1]\r\nActionType = HKCU|SOFTWARE\\Dorvanel\\Test|No\r\n");
    const auto doc = document();
    EXPECT_FALSE(doc->LoadIni(file));
    // There is no heading line, since it would have to name the type that could not be read. The
    // message goes straight into the log, with no action to keep it.
    EXPECT_EQ(doc->ErrInfo().toStringList(), QStringList{"Can not read Registry for HKCU|SOFTWARE\\Dorvanel\\Test|No"});
    EXPECT_EQ(doc->Count(), 0);
    // Unlike a failed header, a failed type does not set the error status, although the load
    // returns false.
    EXPECT_EQ(doc->ErrStatus(), QVariant(false));
}

TEST_F(IniTypeExpansionTest, TypeFromTheRegistry)
{
    const auto tarvex = DV::Test::create<DV::ITarvex>(DV::ProgId_Tarvex);
    // Written before the load, because the reference is resolved while the file is read.
    tarvex->WriteValue(DV::HiveCurrentUser, RegKey, QStringLiteral("Type"), QStringLiteral("Comp"));
    const QString file = write(QStringLiteral("job.ini"),
                               "[Dorvanel]\r\nVersion = 2.0\r\n[Action1]\r\nActionType = HKCU|SOFTWARE\\Dorvanel\\Test|Type\r\n"
                               "SourcePath = /s\r\nCompToPath = /c\r\nOutputFileName =\r\n");
    const auto doc = document();
    EXPECT_TRUE(doc->LoadIni(file));
    // The expanded type has to be the one that counts: the file gives the fields of a Comp action,
    // and the load succeeds with them.
    EXPECT_EQ(doc->Item(1)->ActionType(), QStringLiteral("Comp"));
}

} // namespace
