/*
 * Checks how an action document reads INI files and how it reports what went wrong. A table of
 * LoadCase rows drives one shared test body: it puts content in a temporary folder, reads it into
 * a fresh document and compares the return value, the action count, the log, the error summary and
 * the error status. Separate tests cover very large input, a folder in place of a file, the
 * conversion of the stored show-log text and the header of a new document. Each test builds its
 * own document, so no state passes between them.
 */
#include "DVComponents.h"
#include "IINIActions.h"
#include "IniActionFields.h"
#include "IniTestFiles.h"
#include "TestObjects.h"

#include <QElapsedTimer>

namespace {

// LoadIni() and OpenIni() differ on a file without actions: the NoActionsLoad row expects failure
// and a log line, the NoActionsOpen row expects success and an empty log.
enum class Read { Load, Open };

// expectedFields: "n.Field=value" for action n (1-based).
struct LoadCase {
    const char *name;
    // A null array means that no file is created, which is how the rows for a missing file work.
    // An empty but non-null array would still be passed to write().
    QByteArray content;
    Read read;
    bool ok;
    // Actions held after the call, including the one that failed: SecondActionFails has three
    // sections and expects 2.
    int count;
    QStringList log; // "{file}" stands for the file's path
    QString errInfoString;
    // False does not imply success. For a missing file the call returns false, yet this status
    // stays false and ErrInfoString() stays empty, so the reason is found in the log alone.
    bool errStatus;
    QStringList expectedFields = {};
    // HiddenFileCountsAsMissing replaces this with a name that starts with a dot; that file is
    // written, yet the document must report that it does not exist.
    const char *fileName = "job.ini";
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// LoadCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const LoadCase &c, std::ostream *os)
{
    *os << c.name;
}

// The Version key is what makes this header acceptable. Without the key, or with the value Err,
// reading stops with the HeaderFailed text, while a key with an empty value still loads.
const QByteArray Head = "[Dorvanel]\r\nVersion = 2.0\r\n";
const QString Processing1Snap = QStringLiteral("Processing Action1  (type = Snap)");
// Closes the log when an action has errors. Sections after the failing one are not read.
const QString Abort = QStringLiteral("Aborting Action INI...");
// The line break belongs to the text: the reason is appended to it, so the log holds one entry
// with two lines rather than two entries.
const QString HeaderFailed = QStringLiteral("Unable to process [Dorvanel] information\r\n");

class IniLoadTest : public IniTestFolder, public ::testing::WithParamInterface<LoadCase> { };

TEST_P(IniLoadTest, LogActionsAndErrors)
{
    const LoadCase &c = GetParam();
    // isNull() rather than isEmpty() decides whether the file is written, so a row could still
    // test a file of zero bytes.
    const QString file = c.content.isNull() ? path(QLatin1String(c.fileName))
                                            : write(QLatin1String(c.fileName), c.content);
    const auto doc = DV::Test::create<DV::IINIActions>(DV::ProgId_IniActs);
    const bool ok = c.read == Read::Load ? doc->LoadIni(file) : doc->OpenIni(file);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(doc->Count(), c.count);
    // The parameter is const and shared, so the placeholder is replaced in a copy. The real path
    // is known only at run time because the folder is temporary.
    QStringList log = c.log;
    log.replaceInStrings(QStringLiteral("{file}"), file);
    EXPECT_EQ(doc->ErrInfo().toStringList(), log);
    // toStringList() gives an empty list for an invalid QVariant as well as for a valid empty one,
    // so the comparison above cannot tell them apart. This line requires an invalid value when
    // nothing was logged.
    EXPECT_EQ(doc->ErrInfo().isValid(), !log.isEmpty());
    QString errInfo = c.errInfoString;
    EXPECT_EQ(doc->ErrInfoString(), errInfo.replace(QStringLiteral("{file}"), file));
    EXPECT_EQ(doc->ErrStatus(), QVariant(c.errStatus));
    for (const QString &expectation : c.expectedFields) {
        // The first dot and the first equals sign split the text, so the value may contain both.
        // For "1.OutPutFileName=/o.snp" dot is 1 and equals is 16, which gives action 1, the 14
        // characters of OutPutFileName and the value "/o.snp".
        const int dot = expectation.indexOf(QLatin1Char('.'));
        const int equals = expectation.indexOf(QLatin1Char('='));
        const auto action = doc->Item(expectation.left(dot).toInt());
        // Stops the test before a null action is dereferenced below.
        ASSERT_TRUE(action) << expectation.toStdString();
        EXPECT_EQ(actionField(*action, expectation.mid(dot + 1, equals - dot - 1)), expectation.mid(equals + 1))
            << expectation.toStdString();
    }
}

// Row names become part of the test names, so they must be unique and hold only letters, digits or
// underscores. Each action that is read adds two log entries, an empty one and its "Processing"
// line, before any errors. Numbering must be unbroken: in GapEndsTheList sections 1, 2 and 4 give
// two actions and no error. BinaryData passes its length of 21 because a plain C string would end
// at the first zero byte, and its literal is split after \x7F so that the E is not taken as a hex
// digit.
INSTANTIATE_TEST_SUITE_P(
    Files, IniLoadTest,
    ::testing::Values(
        LoadCase{"SnapWithDefaults",
                 Head + "[Action1]\r\nActionType = Snap\r\nSourcePath = /src\r\nSubLevel = 3\r\nOutputFileName = /o.snp\r\n",
                 Read::Load, true, 1, {"", Processing1Snap}, "", false,
                 {"1.ZipFiles=0", "1.ZipFactor=5", "1.SubLevel=3", "1.FileAttribs=ARH", "1.Filter=",
                  "1.IncludeSubs=0", "1.OutPutFileName=/o.snp"}},
        LoadCase{"MissingFile", QByteArray(), Read::Load, false, 0, {"{file} does not exist."}, "", false},
        LoadCase{"MissingFileOpen", QByteArray(), Read::Open, false, 0, {"{file} does not exist."}, "", false},
        LoadCase{"HiddenFileCountsAsMissing", Head, Read::Open, false, 0, {"{file} does not exist."}, "", false,
                 {}, ".job.ini"},
        LoadCase{"VersionMissing", "[Dorvanel]\r\nErrLog = /l\r\n", Read::Open, false, 0,
                 {HeaderFailed + "Can not access application version."},
                 HeaderFailed + "Can not access application version.", true},
        LoadCase{"VersionErr", "[Dorvanel]\r\nVersion = Err\r\n", Read::Open, false, 0,
                 {HeaderFailed + "Can not access application version."},
                 HeaderFailed + "Can not access application version.", true},
        LoadCase{"NoHeaderSection", "[Action1]\r\nActionType = Snap\r\n", Read::Load, false, 0,
                 {HeaderFailed + "Can not access application version."},
                 HeaderFailed + "Can not access application version.", true},
        LoadCase{"BinaryData", QByteArray("\x7F" "ELF\x02\x01\x00\x00[\xFF\xFE]=\x00\n\x89PNG\r\n", 21),
                 Read::Load, false, 0, {HeaderFailed + "Can not access application version."},
                 HeaderFailed + "Can not access application version.", true},
        LoadCase{"EmptyVersionLoads", "[Dorvanel]\r\nVersion =\r\n", Read::Open, true, 0, {}, "", false},
        LoadCase{"NoActionsOpen", Head, Read::Open, true, 0, {}, "", false},
        LoadCase{"NoActionsLoad", Head, Read::Load, false, 0, {"No Actions defined for {file}."}, "", false},
        LoadCase{"GapEndsTheList",
                 Head + "[Action1]\r\nActionType = List\r\nSourcePath = /a\r\nOutputFileName = /a.txt\r\n"
                        "[Action2]\r\nActionType = List\r\nSourcePath = /b\r\nOutputFileName = /b.txt\r\n"
                        "[Action4]\r\nActionType = List\r\nSourcePath = /d\r\nOutputFileName = /d.txt\r\n",
                 Read::Load, true, 2,
                 {"", "Processing Action1  (type = List)", "", "Processing Action2  (type = List)"}, "", false,
                 {"1.SourcePath=/a", "2.SourcePath=/b", "1.ListFullPath=0"}},
        LoadCase{"ActionTypeErrEndsTheList",
                 Head + "[Action1]\r\nActionType = Err\r\n", Read::Open, true, 0, {}, "", false},
        LoadCase{"SyncWithoutDestination",
                 Head + "[Action1]\r\nActionType = Sync\r\nSourcePath = /src\r\n", Read::Load, false, 1,
                 {"", "Processing Action1  (type = Sync)", "DestinationPath not specified", Abort},
                 "Action 1 Error(s):\r\n    DestinationPath not specified\r\n", true,
                 {"1.DestinationPath=Err", "1.AddMissingFiles=0", "1.AddMissingFolders=0",
                  "1.OverrideIfNewer=1", "1.BackupChanges=1"}},
        LoadCase{"ErrMarkerValues",
                 "[Dorvanel]\r\nVersion = 2.0\r\nEmailFiles = Err\r\nShowEmailWindow = Err\r\n"
                 "[Action1]\r\nActionType = List\r\nSourcePath = Err\r\nFilter = Err\r\nOutputFileName = /l\r\n",
                 Read::Open, false, 1,
                 {"", "Processing Action1  (type = List)", "SourcePath not specified", Abort},
                 "Action 1 Error(s):\r\n    SourcePath not specified\r\n", true,
                 {"1.Filter=", "1.SourcePath=Err"}},
        LoadCase{"TwoMessagesInKeyOrder",
                 Head + "[Action1]\r\nActionType = Snap\r\nSourcePath =\r\n", Read::Open, false, 1,
                 {"", Processing1Snap, "SourcePath not specified", "OutputFileName not specified", Abort},
                 "Action 1 Error(s):\r\n    SourcePath not specified\r\n    OutputFileName not specified\r\n", true,
                 {"1.SourcePath=", "1.OutPutFileName=Err"}},
        LoadCase{"TypeIsCaseSensitive",
                 Head + "[Action1]\r\nActionType = snap\r\nSourcePath = /s\r\nOutputFileName = /o\r\n", Read::Load,
                 false, 1,
                 {"", "Processing Action1  (type = snap)", "The specified Action Type is not valid", Abort},
                 "Action 1 Error(s):\r\n    The specified Action Type is not valid\r\n", true,
                 {"1.OutPutFileName="}},
        LoadCase{"SecondActionFails",
                 Head + "[Action1]\r\nActionType = Comp\r\nSourcePath = /s\r\nCompToPath = /c\r\nOutputFileName =\r\n"
                        "[Action2]\r\nActionType = Comp\r\nSourcePath = /s\r\n"
                        "[Action3]\r\nActionType = Comp\r\nSourcePath = /s\r\nCompToPath = /c\r\nOutputFileName =\r\n",
                 Read::Load, false, 2,
                 {"", "Processing Action1  (type = Comp)", "", "Processing Action2  (type = Comp)",
                  "CompToPath not specified", "OutputFileName not specified", Abort},
                 "Action 2 Error(s):\r\n    CompToPath not specified\r\n    OutputFileName not specified\r\n", true,
                 {"1.CompToPath=/c", "1.OutPutFileName=", "2.CompToPath=Err"}},
        LoadCase{"NamesIgnoreCase",
                 "[DORVANEL]\nversion=2.0\nshowlogonerror = 1\n[action1]\n actiontype = Snap \n"
                 "sourcepath=/s\noutputfilename=/o\nzipfiles=1\nzipffactor=9\nATTRIBUTES=ARHS\n",
                 Read::Load, true, 1, {"", Processing1Snap}, "", false,
                 {"1.ZipFiles=1", "1.ZipFactor=9", "1.FileAttribs=ARHS"}},
        LoadCase{"ByteOrderMarkAndLf",
                 "\xEF\xBB\xBF[Dorvanel]\nVersion = 2.0\n[Action1]\nActionType = Snap\nSourcePath = /s\nOutputFileName = /o\n",
                 Read::Load, true, 1, {"", Processing1Snap}, "", false, {"1.SourcePath=/s"}},
        LoadCase{"InvalidOptionTextIsKeptAsRead",
                 Head + "[Action1]\r\nActionType = Sync\r\nSourcePath = /s\r\nDestinationPath = /d\r\n"
                        "IncludeSubs = yes\r\nAddMissingFiles = 1\r\n",
                 Read::Open, true, 1, {"", "Processing Action1  (type = Sync)"}, "", false,
                 {"1.IncludeSubs=0", "1.AddMissingFiles=1"}}),
    [](const auto &info) { return std::string(info.param.name); });

class IniLoadLimitsTest : public IniTestFolder {
protected:
    DV::Ptr<DV::IINIActions> newDocument() const
    {
        return DV::Test::create<DV::IINIActions>(DV::ProgId_IniActs);
    }

    // The text ends right after the output file line, with no blank line or new header, so a
    // caller can append more keys to the same section.
    static QByteArray snapSection(int number, const QByteArray &source)
    {
        return "[Action" + QByteArray::number(number) + "]\r\nActionType = Snap\r\nSourcePath = " + source
            + "\r\nOutputFileName = /o" + QByteArray::number(number) + ".snp\r\n";
    }
};

TEST_F(IniLoadLimitsTest, HundredThousandSectionsReadOnlyTheFirstHundred)
{
    QByteArray text = Head;
    for (int i = 1; i <= 100000; ++i)
        text += snapSection(i, "/s");
    const QString file = write(QStringLiteral("big.ini"), text);
    // Started after the file is written, so the time limit covers creating the document and
    // loading, not building the input.
    QElapsedTimer timer;
    timer.start();
    const auto doc = newDocument();
    EXPECT_TRUE(doc->LoadIni(file));
    // Reading stops at 100 actions and still counts as success; the sections beyond that leave no
    // error in the log.
    EXPECT_EQ(doc->Count(), 100);
    // Two entries for each of the 100 actions: an empty one and the "Processing" line.
    EXPECT_EQ(doc->ErrInfo().toStringList().size(), 200);
    EXPECT_LT(timer.elapsed(), 10000);
}

TEST_F(IniLoadLimitsTest, LongValuesAreCutAtTheBuffer)
{
    // 1 << 20 is 1048576 bytes. The Filter line is appended to the text of snapSection() and so
    // belongs to Action1.
    const QByteArray megabyte(1 << 20, 'v');
    const QString file = write(QStringLiteral("long.ini"),
                               Head + snapSection(1, "/" + QByteArray(5000, 'a')) + "Filter = " + megabyte + "\r\n");
    const auto doc = newDocument();
    EXPECT_TRUE(doc->OpenIni(file));
    ASSERT_EQ(doc->Count(), 1);
    // 5001 characters were written, a slash and 5000 letters. The slash and 4094 letters remain,
    // 4095 in all, the same limit as for Filter below. The cut raises no error.
    EXPECT_EQ(doc->Item(1)->SourcePath(), QLatin1Char('/') + QString(4094, QLatin1Char('a')));
    EXPECT_EQ(doc->Item(1)->Filter(), QString(4095, QLatin1Char('v')));
}

TEST_F(IniLoadLimitsTest, FolderNamedLikeTheFileDoesNotExist)
{
    // Creates a folder under the file's name, so the path exists but is no file. The message must
    // match the one for a missing path.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("dir.ini"))));
    const auto doc = newDocument();
    EXPECT_FALSE(doc->OpenIni(path(QStringLiteral("dir.ini"))));
    EXPECT_EQ(doc->ErrInfo().toStringList(), QStringList{path(QStringLiteral("dir.ini")) + " does not exist."});
}

struct ShowLogCase {
    const char *stored;
    bool showLog;
};

// The quotes keep the row with the empty text visible in the test output.
void PrintTo(const ShowLogCase &c, std::ostream *os)
{
    *os << '"' << c.stored << '"';
}

class IniShowLogTest : public ::testing::TestWithParam<ShowLogCase> { };

// SetShowErrLog() takes text and ShowLog() turns it into a bool, so each row checks the conversion
// without any file.
TEST_P(IniShowLogTest, ConvertsTheStoredText)
{
    const auto doc = DV::Test::create<DV::IINIActions>(DV::ProgId_IniActs);
    doc->SetShowErrLog(QLatin1String(GetParam().stored));
    EXPECT_EQ(doc->ShowLog(), GetParam().showLog) << GetParam().stored;
}

// Numeric text is true when it is not zero, hence "-1" and "2.5". Among the words, "True" gives
// true, while "yes" gives false just like the empty text.
INSTANTIATE_TEST_SUITE_P(Texts, IniShowLogTest,
                         ::testing::Values(ShowLogCase{"", false}, ShowLogCase{"0", false}, ShowLogCase{"1", true},
                                           ShowLogCase{"-1", true}, ShowLogCase{"2.5", true},
                                           ShowLogCase{"True", true}, ShowLogCase{"false", false},
                                           ShowLogCase{"yes", false}));

TEST(IniActsTest, NewDocumentHeader)
{
    const auto doc = DV::Test::create<DV::IINIActions>(DV::ProgId_IniActs);
    // The extra parentheses keep the preprocessor from splitting the braced lists at their commas.
    EXPECT_EQ((QStringList{doc->Version(), doc->ErrFile(), doc->EmailFiles(), doc->ShowEmailDlg(), doc->ShowErrLog()}),
              (QStringList{"2.0", "", "", "1", "0"}));
    // A null string does not change what the getter returns: it still answers "1". Saving differs,
    // as the layout test in IniSaveTest.cpp expects an empty ShowEmailWindow value after the same
    // call.
    doc->SetShowEmailDlg(QString());
    EXPECT_EQ(doc->ShowEmailDlg(), QStringLiteral("1"));
    // Nothing has been read yet, so there is neither a log nor an error status.
    EXPECT_FALSE(doc->ErrInfo().isValid());
    EXPECT_EQ(doc->ErrStatus(), QVariant(false));
}

} // namespace
