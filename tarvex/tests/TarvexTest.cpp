/*
 * Exercises the registry store through ITarvex, both by reading values back and by looking at the
 * text file behind it. Each test gets isolated folders and a new object from the fixture, so a
 * store starts out missing unless the test writes one. The tests cover how names and values are
 * matched, what a rewrite does to lines the store does not read, batches that fail, file modes and
 * hive mapping. The last one runs two writer processes against one store.
 */
#include "DVComponents.h"
#include "ITarvex.h"
#include "IsolatedFolders.h"
#include "TestFiles.h"
#include "TestObjects.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The store object is created only after the isolated folders are known to be valid; a fatal
// failure in SetUp() keeps the test body from running.
class TarvexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folders.isValid());
        m_tarvex = DV::Test::create<DV::ITarvex>(DV::ProgId_Tarvex);
    }

    // The file is made by the first write, so a test that wants existing content puts it here
    // beforehand.
    QString userFile() const { return m_folders.configHome() + QStringLiteral("/dorvanel/user.reg"); }

    // Declared before the store object and therefore destroyed after it: the folders outlast the
    // object that works in them.
    DV::Test::IsolatedFolders m_folders;
    DV::Ptr<DV::ITarvex> m_tarvex;
};

const QString key = QStringLiteral("SOFTWARE\\Dorvanel\\V2.0");

TEST_F(TarvexTest, ReadGivesStoredTextOrTheDefaultUnchanged)
{
    // The default comes back with its own type, here an integer. A stored value comes back as text
    // instead: the boolean written next is read as "true".
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, key, QStringLiteral("Missing"), 42), QVariant(42));
    m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("ViewLog"), true);
    // Value names match without regard to case, and the following read shows the same for key
    // paths.
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, key, QStringLiteral("viewlog"), QString()),
              QVariant(QStringLiteral("true")));
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, QStringLiteral("software\\DORVANEL\\v2.0"),
                                  QStringLiteral("ViewLog"), QString()),
              QVariant(QStringLiteral("true")));
}

TEST_F(TarvexTest, FileIsRegedit4TextWithEscapes)
{
    // The blank at the end of the name is part of it. In the file each backslash and quote of the
    // value gets a backslash before it, so C:\a "b" is stored as C:\\a \"b\".
    m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("Path "), QStringLiteral("C:\\a \"b\""));
    QFile file(userFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("REGEDIT4\n"));
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\SOFTWARE\\Dorvanel\\V2.0]\n"));
    EXPECT_TRUE(text.contains("\"Path \"=\"C:\\\\a \\\"b\\\"\"\n"));
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, key, QStringLiteral("Path "), QString()).toString(),
              QStringLiteral("C:\\a \"b\""));
    // The name without its closing blank is another value, so the default is given.
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, key, QStringLiteral("Path"), QStringLiteral("none")),
              QVariant(QStringLiteral("none")));
}

// Lines the store does not read (other value types, comments) stay where they are; a value
// written under the name of one takes its place.
TEST_F(TarvexTest, RewritingKeepsTheLinesItDoesNotRead)
{
    // The sample mixes readable strings with comments, a dword, a hex value continued on a second
    // line and one header ending in CR LF. The rewrite gives that header a plain LF.
    const QByteArray before = "REGEDIT4\n"
                              "; written by hand\n"
                              "\n"
                              "[HKEY_CURRENT_USER\\SOFTWARE\\Dorvanel\\V2.0]\r\n"
                              "; the viewer\n"
                              "\"TextViewer\"=\"kate\"\n"
                              "\"Count\"=dword:0000000a\n"
                              "\"Blob\"=hex:01,02,\\\n"
                              "  03,04\n"
                              "\"Other\"=\"x\"\n";
    DV::Test::writeFile(userFile(), before);
    // The three writes cover three cases: "Other" is changed in its place, "New" goes to the end
    // of its key's section, and "count" takes over the line of the dword "Count", with the new
    // spelling of the name.
    m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("Other"), QStringLiteral("y"));
    m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("New"), QStringLiteral("1"));
    m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("count"), QStringLiteral("12"));
    // The missing parent keys are made after the others.
    EXPECT_EQ(QString::fromUtf8(DV::Test::readFile(userFile())),
              QStringLiteral("REGEDIT4\n"
                             "; written by hand\n"
                             "\n"
                             "[HKEY_CURRENT_USER\\SOFTWARE\\Dorvanel\\V2.0]\n"
                             "; the viewer\n"
                             "\"TextViewer\"=\"kate\"\n"
                             "\"count\"=\"12\"\n"
                             "\"Blob\"=hex:01,02,\\\n"
                             "  03,04\n"
                             "\"Other\"=\"y\"\n"
                             "\"New\"=\"1\"\n"
                             "\n[HKEY_CURRENT_USER]\n"
                             "\n[HKEY_CURRENT_USER\\SOFTWARE]\n"
                             "\n[HKEY_CURRENT_USER\\SOFTWARE\\Dorvanel]\n"));
    // The hex value survives in the file but cannot be read as text, so a read treats it as
    // missing and gives the default.
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, key, QStringLiteral("Blob"), QStringLiteral("none")),
              QVariant(QStringLiteral("none")));
}

// A file that ends inside a continued line: a value written after it is a line of its own.
TEST_F(TarvexTest, ValueWrittenAfterAnUnfinishedContinuationReadsBack)
{
    // The text stops right after the backslash, with no line break. A value simply appended there
    // would become part of the hex value.
    DV::Test::writeFile(userFile(), "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Dorvanel\\V2.0]\n\"Blob\"=hex:01,\\");
    m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("New"), QStringLiteral("1"));
    // A second write has to cope with the file that the first one left, where the unfinished line
    // is now followed by another value.
    m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("Next"), QStringLiteral("2"));
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, key, QStringLiteral("New"), QString()), QVariant(QStringLiteral("1")));
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, key, QStringLiteral("Next"), QString()), QVariant(QStringLiteral("2")));
    // The unfinished line keeps its backslash and gains only the line break that separates it from
    // "New".
    EXPECT_TRUE(DV::Test::readFile(userFile()).contains("\"Blob\"=hex:01,\\\n"));
}

TEST_F(TarvexTest, ABatchStoresWhatItChangedBeforeAnError)
{
    // Gives the batch something to delete, so that the last check can tell whether the deletion
    // was stored as well.
    m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("Gone"), QStringLiteral("x"));
    EXPECT_THROW(m_tarvex->WriteBatch(DV::HiveCurrentUser,
                                      [&] {
                                          m_tarvex->DeleteKey(DV::HiveCurrentUser, key);
                                          m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("A"),
                                                               QStringLiteral("1"));
                                          // Thrown after both changes. WriteBatch must pass the
                                          // error on to its caller, yet not roll back what was
                                          // done before it.
                                          throw DV::Error(6, QStringLiteral("test"), QStringLiteral("Overflow"));
                                      }),
                 DV::Error);
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, key, QStringLiteral("A"), QString()),
              QVariant(QStringLiteral("1")));
    // The deletion came before the write of "A" in the same batch: "A" is there and "Gone" is not,
    // so both took effect in order.
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, key, QStringLiteral("Gone"), QStringLiteral("none")),
              QVariant(QStringLiteral("none")));
}

// It holds mail recipients and the mail command: the user's alone.
TEST_F(TarvexTest, StoreIsPrivate)
{
    m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_EQ(DV::Test::modeOf(userFile()), mode_t(0600));
    EXPECT_EQ(DV::Test::modeOf(m_folders.configHome() + QStringLiteral("/dorvanel")), mode_t(0700));
    // Widens the mode behind the store's back; the next write must bring it back to 0600 and not
    // carry 0644 over.
    DV::Test::setMode(userFile(), 0644);
    m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("A"), QStringLiteral("2"));
    EXPECT_EQ(DV::Test::modeOf(userFile()), mode_t(0600));
}

TEST_F(TarvexTest, ReadAllValuesKeepsInsertionOrder)
{
    // A missing key gives an invalid variant, which callers can tell apart from a list.
    EXPECT_FALSE(m_tarvex->ReadAllValues(DV::HiveCurrentUser, key).isValid());
    const QString list = key + QStringLiteral("\\Filter List");
    // The names are written out of alphabetical order on purpose, so a store that sorted them
    // would fail the checks below.
    for (const char *name : {"Item0", "Item2", "Item1"})
        m_tarvex->WriteValue(DV::HiveCurrentUser, list, QLatin1String(name), QString::fromLatin1(name).toUpper());
    // Writing under another case changes the existing value: there are still three pairs, and the
    // second keeps its place and its first spelling, "Item2".
    m_tarvex->WriteValue(DV::HiveCurrentUser, list, QStringLiteral("ITEM2"), QStringLiteral("again"));
    const QVariantList pairs = m_tarvex->ReadAllValues(DV::HiveCurrentUser, list).toList();
    ASSERT_EQ(pairs.size(), 3);
    EXPECT_EQ(pairs[0].toList(), (QVariantList{QStringLiteral("Item0"), QStringLiteral("ITEM0")}));
    EXPECT_EQ(pairs[1].toList(), (QVariantList{QStringLiteral("Item2"), QStringLiteral("again")}));
    EXPECT_EQ(pairs[2].toList(), (QVariantList{QStringLiteral("Item1"), QStringLiteral("ITEM1")}));
}

TEST_F(TarvexTest, DeleteKeyRemovesSubkeysAndAcceptsMissingKeys)
{
    // Nothing has been written yet, so this must pass without an error.
    m_tarvex->DeleteKey(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\TmpPostvane"));
    // Only the subkey is written here; deleting the parent, spelled in lower case, must still take
    // it away.
    m_tarvex->WriteValue(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\TmpPostvane\\Attach"),
                         QStringLiteral("Item0"), QStringLiteral("x"));
    m_tarvex->WriteValue(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\Other"), QStringLiteral("v"),
                         QStringLiteral("kept"));
    m_tarvex->DeleteKey(DV::HiveCurrentUser, QStringLiteral("software\\tmppostvane"));
    EXPECT_FALSE(m_tarvex->ReadAllValues(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\TmpPostvane\\Attach"))
                     .isValid());
    // A neighbouring key under the same parent must be left alone.
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\Other"), QStringLiteral("v"),
                                  QString()),
              QVariant(QStringLiteral("kept")));
}

TEST_F(TarvexTest, HiveNames)
{
    // Names must match exactly, with no trimming and no change of case: "HKCU " and "hkcu" both
    // give -1. The users hive answers to "HKUR" and not to "HKU".
    const std::pair<const char *, int32_t> cases[] = {
        {"HKLM", DV::HiveLocalMachine}, {"HKCU", DV::HiveCurrentUser}, {"HKUR", DV::HiveUsers},
        {"HKCR", DV::HiveClassesRoot},  {"HKPD", DV::HivePerformanceData},
        {"HKCC", DV::HiveCurrentConfig}, {"HKDD", DV::HiveDynData},    {"HKEY", -1},
        {"", -1},                        {"HKU", -1},                 {"HKCU ", -1},
        {" HKLM", -1},                   {"hkcu", -1},
    };
    for (const auto &[name, hive] : cases)
        EXPECT_EQ(m_tarvex->HiveFromName(QLatin1String(name)), hive) << name;
}

TEST_F(TarvexTest, ClassesRootSharesTheUserFileWithoutLosingUserKeys)
{
    m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("A"), QStringLiteral("1"));
    // The empty value name addresses the key's default value.
    m_tarvex->WriteValue(DV::HiveClassesRoot, QStringLiteral(".snp"), QString(), QStringLiteral("snapshot"));
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, key, QStringLiteral("A"), QString()),
              QVariant(QStringLiteral("1")));
    // Classes root is a view of Software\Classes in the current user's hive, so the value can be
    // read through either hive. Writing through one must not drop what the other stored in the
    // same file.
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, QStringLiteral("Software\\Classes\\.snp"), QString(),
                                  QString()),
              QVariant(QStringLiteral("snapshot")));
    // This hive does not share the user's keys: the value "A" written above is not found and the
    // default is given.
    EXPECT_EQ(m_tarvex->ReadValue(DV::HiveDynData, key, QStringLiteral("A"), QStringLiteral("empty")),
              QVariant(QStringLiteral("empty")));
}

TEST_F(TarvexTest, TwoProcessesWritingTheSameStoreLoseNothing)
{
    constexpr int count = 60;
    QProcess first;
    QProcess second;
    // Both writers are started before either is waited for, so that their writes can overlap. If
    // one rewrote the file from a stale copy, values of the other would vanish.
    first.start(QStringLiteral(TARVEX_WRITER), {QStringLiteral("a"), QString::number(count)});
    second.start(QStringLiteral(TARVEX_WRITER), {QStringLiteral("b"), QString::number(count)});
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();

    // This process sees the other processes' writes without being told.
    const QVariantList pairs = m_tarvex->ReadAllValues(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\Shared")).toList();
    // With 60 values from each writer, 120 pairs must be there; a smaller number means a lost
    // write.
    EXPECT_EQ(pairs.size(), 2 * count);
    // The count alone would not show a wrong value, so each name is read too: "a7" and "b7" must
    // both hold "7".
    for (int i = 0; i < count; ++i) {
        for (const char *prefix : {"a", "b"}) {
            EXPECT_EQ(m_tarvex->ReadValue(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\Shared"),
                                          QLatin1String(prefix) + QString::number(i), QString()),
                      QVariant(QString::number(i)));
        }
    }
}

} // namespace
