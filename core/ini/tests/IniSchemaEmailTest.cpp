/*
 * Checks two lists of nested QVariants that an action document hands out. CreateActionInfo()
 * describes the keys of an action type, one record per key, and EmailInfo() returns the text lines
 * of a message together with the files to attach. The schema tests need no files, while the email
 * tests create some in a temporary folder because the result depends on which files exist.
 * Positions in these lists carry the meaning, so a changed order breaks callers as well as tests.
 */
#include "DVComponents.h"
#include "IINIActions.h"
#include "IniTestFiles.h"
#include "TestObjects.h"

namespace {

using Document = DV::Ptr<DV::IINIActions>;

Document newDocument()
{
    return DV::Test::create<DV::IINIActions>(DV::ProgId_IniActs);
}

// Takes the first element of each record, its key. value(0) yields an invalid QVariant for an
// empty record, which then shows up as an empty key instead of stopping the test run.
QStringList keysOf(const QVariant &records)
{
    QStringList keys;
    for (const QVariant &record : records.toList())
        keys.append(record.toList().value(0).toString());
    return keys;
}

// These five come first for every type tested here, so keys of a certain type start at index 5.
const QStringList Common{"SourcePath", "Filter", "IncludeSubs", "SubLevel", "Attributes"};

TEST(IniSchemaTest, KeysPerType)
{
    const Document doc = newDocument();
    EXPECT_EQ(keysOf(doc->CreateActionInfo(QStringLiteral("Snap"))),
              (Common + QStringList{"OutputFileName", "ZipFiles", "ZipFFactor"}));
    EXPECT_EQ(keysOf(doc->CreateActionInfo(QStringLiteral("Sync"))),
              (Common + QStringList{"DestinationPath", "AddMissingFolders", "AddMissingFiles", "OverrideIfNewer",
                                    "BackupChanges"}));
    EXPECT_EQ(keysOf(doc->CreateActionInfo(QStringLiteral("List"))),
              (Common + QStringList{"OutputFileName", "FullPath"}));
    EXPECT_EQ(keysOf(doc->CreateActionInfo(QStringLiteral("Comp"))), Common);
    // Type names are case-sensitive: "sync" is treated as unknown and gets the common keys without
    // an error.
    EXPECT_EQ(keysOf(doc->CreateActionInfo(QStringLiteral("sync"))), Common);
}

TEST(IniSchemaTest, RecordContents)
{
    const QVariantList sync = newDocument()->CreateActionInfo(QStringLiteral("Sync")).toList();
    // Index 5 is the first key after the common ones, here DestinationPath. Its record has four
    // elements because it offers no list of choices; SubLevel at index 3 has a fifth element with
    // them.
    const QVariantList destination = sync[5].toList();
    ASSERT_EQ(destination.size(), 4);
    EXPECT_EQ(destination[1].toString(), QStringLiteral("My Path"));
    EXPECT_EQ(destination[2].toString(), QStringLiteral("Required\r\nSpecify the path to be updated"));
    EXPECT_EQ(destination[3].toInt(), 1);
    const QVariantList subLevel = sync[3].toList();
    ASSERT_EQ(subLevel.size(), 5);
    EXPECT_EQ(subLevel[3].toInt(), 3);
    EXPECT_EQ(subLevel[4].toStringList(), (QStringList{"0 (All)", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));

    const QVariantList snap = newDocument()->CreateActionInfo(QStringLiteral("Snap")).toList();
    EXPECT_EQ(snap[5].toList()[2].toString(), QStringLiteral("Required:  Must specify location to save snapshot file"));
    EXPECT_EQ(snap[5].toList()[3].toInt(), 2);
    const QVariantList factors = snap[7].toList()[4].toList();
    ASSERT_EQ(factors.size(), 10);
    // toInt() would also convert the text "9", so the type is checked separately. The choices for
    // SubLevel are compared as text, but these must be numbers.
    EXPECT_EQ(factors[9].typeId(), QMetaType::Int);
    EXPECT_EQ(factors[9].toInt(), 9);
    EXPECT_EQ(snap[6].toList()[4].toStringList(), (QStringList{"0 {No}", "1 {Yes}"}));
}

class IniEmailTest : public IniTestFolder {
protected:
    // Returns the action after it was added, and the tests set its paths only then. This works
    // because the document keeps the same object rather than a copy, and keeps it alive when the
    // caller drops the returned pointer.
    DV::Ptr<DV::IINIAction> add(const Document &doc, const char *type)
    {
        const auto a = DV::Test::create<DV::IINIAction>(DV::ProgId_IniAct);
        a->SetActionType(QLatin1String(type));
        doc->Add(a.get());
        return a;
    }
};

TEST_F(IniEmailTest, NoActions)
{
    const QVariantList info = newDocument()->EmailInfo().toList();
    ASSERT_EQ(info.size(), 2);
    EXPECT_EQ(info[0].toStringList(), QStringList{"Requested files"});
    // With nothing to attach the second element is an invalid QVariant, not an empty list.
    EXPECT_FALSE(info[1].isValid());
}

TEST_F(IniEmailTest, LinesAndAttachmentsPerType)
{
    const Document doc = newDocument();
    // The two dots matter: the name of the zip file replaces the last suffix only, so day.1.snp
    // leads to day.1.zip.
    const QString snapshot = write(QStringLiteral("day.1.snp"), "x");
    const QString list = write(QStringLiteral("files.txt"), "x");
    write(QStringLiteral("SyncLog.txt"), "x");
    const auto snap = add(doc, "Snap");
    snap->SetOutPutFileName(snapshot);
    snap->SetZipFiles(QStringLiteral("1"));
    // The trailing slash must not be doubled when SyncLog.txt is appended.
    add(doc, "Sync")->SetDestinationPath(m_folder.path() + QLatin1Char('/'));
    add(doc, "Sync")->SetDestinationPath(path(QStringLiteral("gone")));
    add(doc, "List")->SetOutPutFileName(list);
    add(doc, "Comp");
    const QVariantList info = doc->EmailInfo().toList();
    ASSERT_EQ(info.size(), 2);
    // Files that do not exist, such as the zip that was never created, are listed with "
    // (missing)".
    EXPECT_EQ(info[0].toStringList(),
              (QStringList{"Requested files", "", "Action 1 - Snap", "    " + snapshot,
                           "    " + path(QStringLiteral("day.1.zip")) + " (missing)", "", "Action 2 - Sync",
                           "    " + path(QStringLiteral("SyncLog.txt")), "", "Action 3 - Sync",
                           "    " + path(QStringLiteral("gone/SyncLog.txt")) + " (missing)", "", "Action 4 - List",
                           "    " + list, "", "Action 5 - Comp", "    No files produced"}));
    // Only the three existing files are attached, in the order of their actions.
    EXPECT_EQ(info[1].toStringList(), (QStringList{snapshot, path(QStringLiteral("SyncLog.txt")), list}));
}

} // namespace
