/*
 * Checks the bytes that SaveIni() writes and whether they can be read back. Documents are built
 * from setters or opened from a prepared file, saved into a temporary folder, then compared as raw
 * bytes or through a second document. The second way relies on OpenIni(), so a fault in reading
 * can also make those tests fail. The last two tests cover saves that must raise DV::Error: a path
 * that cannot be created and a value that would break the line structure.
 */
#include "DVComponents.h"
#include "DVError.h"
#include "IINIActions.h"
#include "IniActionFields.h"
#include "IniTestFiles.h"
#include "TestObjects.h"

namespace {

using Document = DV::Ptr<DV::IINIActions>;
using Action = DV::Ptr<DV::IINIAction>;

Document newDocument()
{
    return DV::Test::create<DV::IINIActions>(DV::ProgId_IniActs);
}

// Sets the type and the source path and leaves the rest at the defaults of a new action. The
// expected bytes below depend on those defaults, for instance Attributes = ARH and ZipFFactor = 5.
Action newAction(const char *type, const char *source)
{
    Action a = DV::Test::create<DV::IINIAction>(DV::ProgId_IniAct);
    a->SetActionType(QLatin1String(type));
    a->SetSourcePath(QLatin1String(source));
    return a;
}

// Compared byte for byte: an empty value still leaves the space after the equals sign, lines end
// in CRLF, and a blank line closes the section.
const QByteArray EmptyDocument = "[Dorvanel]\r\nVersion = 2.0\r\nErrLog = \r\nEmailFiles = \r\n"
                                 "ShowEmailWindow = 1\r\nShowLogOnError = 0\r\n\r\n";

using SaveTest = IniTestFolder;

// A document without actions can be saved and opened again, but LoadIni() would refuse the file
// because it defines no actions.
TEST_F(SaveTest, EmptyDocumentWritesTheHeaderOnly)
{
    const Document doc = newDocument();
    EXPECT_TRUE(doc->SaveIni(path(QStringLiteral("out.ini"))));
    EXPECT_EQ(read(path(QStringLiteral("out.ini"))), EmptyDocument);
}

TEST_F(SaveTest, ExactLayoutOfEveryType)
{
    const Document doc = newDocument();
    doc->SetErrFile(QStringLiteral("%TMP%/IniErr.log"));
    doc->SetEmailFiles(QStringLiteral("ops@example.org"));
    // Writes an empty value instead of the 1 of a new document, although ShowEmailDlg() would
    // still return "1".
    doc->SetShowEmailDlg(QString());
    doc->SetShowErrLog(QStringLiteral("1"));
    const Action snap = newAction("Snap", "/data");
    snap->SetOutPutFileName(QStringLiteral("/snaps/day.snp"));
    // Text that is no valid option is not copied to the file: the expected line for this action is
    // IncludeSubs = 0.
    snap->SetIncludeSubs(QStringLiteral("yes"));
    snap->SetZipFiles(QStringLiteral("1"));
    const Action sync = newAction("Sync", "/a");
    sync->SetDestinationPath(QStringLiteral("/b"));
    const Action list = newAction("List", "/c");
    list->SetFilter(QStringLiteral("*.txt"));
    list->SetOutPutFileName(QStringLiteral("/c.lst"));
    // Saved under the key FullPath. Property and key names differ in other places too, such as
    // ZipFactor and ZipFFactor.
    list->SetListFullPath(QStringLiteral("0"));
    const Action comp = newAction("Comp", "/d");
    comp->SetCompToPath(QStringLiteral("/e"));
    // A type the document does not know is saved with the common keys alone and raises no error
    // here; it is reading that rejects an invalid type.
    const Action other = newAction("Zap", "/f");
    // The order of the Add() calls decides the section numbers, so snap becomes Action1 and other
    // becomes Action5.
    for (const Action &a : {snap, sync, list, comp, other})
        doc->Add(a.get());
    ASSERT_TRUE(doc->SaveIni(path(QStringLiteral("out.ini"))));
    // Shared by the actions that keep the default filter. List sets its own filter, so its lines
    // are spelled out below.
    const QByteArray common = "Filter = \r\nIncludeSubs = 0\r\nSubLevel = 0\r\nAttributes = ARH\r\n";
    // The Sync section shows the defaults of a new action, with AddMissingFiles = 1. That differs
    // from an action read from a file without this key, for which SyncWithoutDestination in the
    // load tests expects 0.
    EXPECT_EQ(read(path(QStringLiteral("out.ini"))),
              "[Dorvanel]\r\nVersion = 2.0\r\nErrLog = %TMP%/IniErr.log\r\nEmailFiles = ops@example.org\r\n"
              "ShowEmailWindow = \r\nShowLogOnError = 1\r\n\r\n"
              "[Action1]\r\nActionType = Snap\r\nSourcePath = /data\r\n" + common +
              "OutputFileName = /snaps/day.snp\r\nZipFiles = 1\r\nZipFFactor = 5\r\n\r\n"
              "[Action2]\r\nActionType = Sync\r\nSourcePath = /a\r\n" + common +
              "DestinationPath = /b\r\nAddMissingFolders = 0\r\nAddMissingFiles = 1\r\nOverrideIfNewer = 1\r\n"
              "BackupChanges = 1\r\n\r\n"
              "[Action3]\r\nActionType = List\r\nSourcePath = /c\r\nFilter = *.txt\r\nIncludeSubs = 0\r\n"
              "SubLevel = 0\r\nAttributes = ARH\r\nOutputFileName = /c.lst\r\nFullPath = 0\r\n\r\n"
              "[Action4]\r\nActionType = Comp\r\nSourcePath = /d\r\n" + common +
              "CompToPath = /e\r\nOutputFileName = \r\n\r\n"
              "[Action5]\r\nActionType = Zap\r\nSourcePath = /f\r\n" + common + "\r\n");
}

TEST_F(SaveTest, SavedDocumentOpensAgainUnchanged)
{
    // Most optional values differ from the defaults, so a key lost in saving would show up as a
    // default in the second document. The Sync keys also stand in another order than SaveIni()
    // writes them.
    const QString file = write(QStringLiteral("in.ini"),
                               "[Dorvanel]\r\nVersion = 2.0\r\nErrLog = HKCU|SOFTWARE\\Dorvanel|Log\r\n"
                               "EmailFiles = a@b\r\nShowEmailWindow = 0\r\nShowLogOnError = 1\r\n"
                               "[Action1]\r\nActionType = Sync\r\nSourcePath = %TMP%/src\r\nDestinationPath = /dst\r\n"
                               "AddMissingFolders = 1\r\nAddMissingFiles = 0\r\nOverrideIfNewer = 0\r\nBackupChanges = 0\r\n"
                               "IncludeSubs = 1\r\nSubLevel = 4\r\nAttributes = ARHS\r\nFilter = *.c;*.h\r\n"
                               "[Action2]\r\nActionType = Comp\r\nSourcePath = /x\r\nCompToPath = /y\r\nOutputFileName = /z.txt\r\n"
                               "[Action3]\r\nActionType = Snap\r\nSourcePath = /s\r\nOutputFileName = /s_%DATE2%.snp\r\n"
                               "ZipFiles = 1\r\nZipFFactor = 9\r\n");
    const Document first = newDocument();
    ASSERT_TRUE(first->OpenIni(file));
    ASSERT_TRUE(first->SaveIni(path(QStringLiteral("again.ini"))));
    const Document second = newDocument();
    ASSERT_TRUE(second->OpenIni(path(QStringLiteral("again.ini"))));
    const QStringList header{"2.0", "HKCU|SOFTWARE\\Dorvanel|Log", "a@b", "0", "1"};
    EXPECT_EQ((QStringList{second->Version(), second->ErrFile(), second->EmailFiles(), second->ShowEmailDlg(),
                           second->ShowErrLog()}),
              header);
    ASSERT_EQ(second->Count(), 3);
    // These are property names as actionField() takes them, not INI keys.
    const char *fields[] = {"ActionType", "SourcePath", "Filter", "IncludeSubs", "SubLevel", "FileAttribs",
                            "DestinationPath", "AddMissingFolders", "AddMissingFiles", "OverrideIfNewer",
                            "BackupChanges", "OutPutFileName", "ListFullPath", "ZipFiles", "ZipFactor", "CompToPath"};
    // Item() counts from 1. Fields that do not belong to an action's type are compared too, so
    // their defaults must also survive the round trip.
    for (int i = 1; i <= 3; ++i) {
        for (const char *field : fields)
            EXPECT_EQ(actionField(*second->Item(i), QLatin1String(field)),
                      actionField(*first->Item(i), QLatin1String(field)))
                << i << " " << field;
    }
    // Searches the raw bytes, because a surplus section after a gap in the numbers would not be
    // noticed by opening the file.
    EXPECT_EQ(read(path(QStringLiteral("again.ini"))).count("[Action"), 3);
    // Saving what was opened writes the same bytes again.
    ASSERT_TRUE(second->SaveIni(path(QStringLiteral("third.ini"))));
    EXPECT_EQ(read(path(QStringLiteral("third.ini"))), read(path(QStringLiteral("again.ini"))));
}

TEST_F(SaveTest, SectionsAreNumberedWithoutGapsAfterEdits)
{
    const QString file = write(QStringLiteral("in.ini"),
                               "[Dorvanel]\r\nVersion = 2.0\r\n"
                               "[Action1]\r\nActionType = Comp\r\nSourcePath = /1\r\nCompToPath = /c\r\nOutputFileName = o\r\n"
                               "[Action2]\r\nActionType = Comp\r\nSourcePath = /2\r\nCompToPath = /c\r\nOutputFileName = o\r\n"
                               "[Action3]\r\nActionType = Comp\r\nSourcePath = /3\r\nCompToPath = /c\r\nOutputFileName = o\r\n");
    const Document doc = newDocument();
    ASSERT_TRUE(doc->OpenIni(file));
    // The sources /1, /2, /3 become /2, /3, and the added action makes them /2, /3, /4. They must
    // be saved as sections 1 to 3: reading ends at the first missing number, so a file starting
    // with Action2 would open with no actions.
    doc->Delete(1);
    const Action added = newAction("Comp", "/4");
    // Opening a Comp action requires this path. Its output name stays empty, which is accepted
    // because the key is still written.
    added->SetCompToPath(QStringLiteral("/c"));
    doc->Add(added.get());
    ASSERT_TRUE(doc->SaveIni(path(QStringLiteral("out.ini"))));
    const Document again = newDocument();
    EXPECT_TRUE(again->OpenIni(path(QStringLiteral("out.ini"))));
    ASSERT_EQ(again->Count(), 3);
    EXPECT_EQ((QStringList{again->Item(1)->SourcePath(), again->Item(2)->SourcePath(), again->Item(3)->SourcePath()}),
              (QStringList{"/2", "/3", "/4"}));
}

TEST_F(SaveTest, UnwritablePathRaisesTheWriterError)
{
    const Document doc = newDocument();
    try {
        // The parent folders do not exist and SaveIni() must not create them. This fails for every
        // user, whereas a read-only folder would not stop an administrator.
        doc->SaveIni(path(QStringLiteral("no/such/folder/out.ini")));
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        // Number, source and description together show that the writer's own error reaches the
        // caller unchanged.
        EXPECT_EQ(error.number(), DV::ErrBase);
        EXPECT_EQ(error.source(), QStringLiteral("WriteTxtFile"));
        EXPECT_EQ(error.description(), QStringLiteral("Cannot create text file."));
    }
}

TEST_F(SaveTest, ValueWithALineBreakIsRefusedAndTheFileKept)
{
    const QString file = write(QStringLiteral("keep.ini"), EmptyDocument);
    const Document doc = newDocument();
    const Action a = newAction("Snap", "/s");
    // Written as it stands, this value would end its line and start a second section, so the file
    // would open with an action that the document never held.
    a->SetOutPutFileName(QStringLiteral("/o.snp\r\n[Action2]\r\nActionType = Sync"));
    doc->Add(a.get());
    EXPECT_THROW(doc->SaveIni(file), DV::Error);
    // The check has to come before the file is opened for writing; otherwise the old content would
    // already be gone when the error is raised.
    EXPECT_EQ(read(file), EmptyDocument);
}

} // namespace
