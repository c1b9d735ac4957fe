/*
 * Checks how DV::Platform::IniFile parses a file and delivers its values. A table of small files
 * covers the rules for lines, names and duplicates, with a default text that reveals a value not
 * found. The remaining tests deal with size: cutting long values, memory for a huge line, a line
 * end split between read blocks, and time for many sections. They write real files to a test
 * folder, so the file reading is exercised too.
 */
#include "IniFile.h"
#include "IniTestFiles.h"

#include <ctime>

namespace {

// Milliseconds of processor time this thread has used: unlike the clock on the wall, it does
// not grow while other tests keep the machine busy.
int64_t threadMilliseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Joins both parts in milliseconds: 2 s and 500,000,000 ns give 2500.
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

struct ProfileCase {
    const char *name;
    // A QByteArray and not a C string, so that a case can contain zero bytes.
    QByteArray content;
    const char *section;
    const char *key;
    QString expected;
};

void PrintTo(const ProfileCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniFileTest : public IniTestFolder, public ::testing::WithParamInterface<ProfileCase> { };

TEST_P(IniFileTest, DeliversTheValue)
{
    const ProfileCase &c = GetParam();
    const DV::Platform::IniFile ini(write(QStringLiteral("t.ini"), c.content));
    EXPECT_EQ(ini.value(QLatin1String(c.section), QLatin1String(c.key), QStringLiteral("Err")), c.expected);
}

// The same text as the default in the table test, so a case that expects it says that nothing was
// found.
const QString U = QStringLiteral("Err");

// Duplicates are settled by the first: of k=1 and K=2 the value is 1, and a second [s] is skipped
// entirely, so its j is not found either. "k =" gives an empty text, not the default, whereas a
// line without an equals sign is no key. The Utf8Value text is split before its final e, which
// would otherwise be read as part of the hex escape. BinaryData states its length because a zero
// byte would end the text at once.
INSTANTIATE_TEST_SUITE_P(
    Profile, IniFileTest,
    ::testing::Values(
        ProfileCase{"Lf", "[S]\nk=v\n", "S", "k", "v"},
        ProfileCase{"CrLf", "[S]\r\nk=v\r\nj=w\r\n", "S", "k", "v"},
        ProfileCase{"ByteOrderMark", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", "v"},
        ProfileCase{"NamesIgnoreCaseAndBlanks", "  [ Dorvanel ]  \n  VERSION   =  2.0  \n", "dorvanel", " version ", "2.0"},
        ProfileCase{"ValueAfterFirstEquals", "[S]\nk = a = b\n", "S", "k", "a = b"},
        ProfileCase{"TabsAreBlanks", "[S]\n\tk\t=\tv\t\n", "S", "k", "v"},
        ProfileCase{"EmptyValue", "[S]\nk =\n", "S", "k", ""},
        ProfileCase{"FirstLineOfAKeyWins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        ProfileCase{"FirstSectionOfANameWins", "[S]\nk=1\n[s]\nk=2\nj=3\n", "S", "j", U},
        ProfileCase{"KeysBeforeAnySectionBelongToNone", "k=1\n[S]\n", "S", "k", U},
        ProfileCase{"KeyOfAnotherSection", "[A]\nk=1\n[B]\n", "B", "k", U},
        ProfileCase{"MissingSection", "[A]\nk=1\n", "B", "k", U},
        ProfileCase{"LineWithoutEquals", "[S]\nk\n", "S", "k", U},
        ProfileCase{"Utf8Value", "[S]\nk=Gr\xC3\xBC\xC3\x9F""e\n", "S", "k", QStringLiteral(u"Grüße")},
        ProfileCase{"NoFinalLineEnd", "[S]\nk=v", "S", "k", "v"},
        ProfileCase{"LoneCrEndsALine", "[S]\rk=v\rj=w", "S", "k", "v"},
        ProfileCase{"BinaryData", QByteArray("\x00\xFF[S\x00]\n=\x01\x02", 10), "S", "k", U}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IniTestFolder, MissingFileGivesTheDefault)
{
    const DV::Platform::IniFile ini(path(QStringLiteral("none.ini")));
    // A file that does not exist is no error; it behaves like an empty one.
    EXPECT_EQ(ini.value(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("dflt")), QStringLiteral("dflt"));
}

TEST_F(IniTestFolder, DeliveryIsCutAtTheBufferSize)
{
    const QByteArray longValue(5000, 'x');
    const DV::Platform::IniFile ini(write(QStringLiteral("t.ini"), "[S]\nk=" + longValue + "\nu=a\xF0\x9F\x98\x80\n"));
    // One place of the size is kept back, as for a closing zero: the default delivers 4095
    // characters of the 5000, and a size of 260 delivers 259.
    EXPECT_EQ(ini.value(QStringLiteral("S"), QStringLiteral("k"), U), QString(4095, QLatin1Char('x')));
    EXPECT_EQ(ini.value(QStringLiteral("S"), QStringLiteral("k"), U, 260), QString(259, QLatin1Char('x')));
    // A character outside the basic plane is never cut in half.
    EXPECT_EQ(ini.value(QStringLiteral("S"), QStringLiteral("u"), U, 3), QStringLiteral("a"));
}

long peakKilobytes()
{
    // VmHWM is the highest resident memory of the process so far, in kilobytes. It never falls by
    // itself, so only the growth between two readings says anything.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// A huge file of one line (a wrong file chosen by mistake) must not be held in memory.
TEST_F(IniTestFolder, HugeLineReadsInBoundedMemory)
{
    const QString name = path(QStringLiteral("huge.ini"));
    {
        // The inner block closes the file, so that everything is written out before IniFile opens
        // it.
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[S]\nk=");
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(file.write(block), block.size());
        file.write("\nj=after\n");
    }
    const long before = peakKilobytes();
    // Without this figure the test cannot measure anything, so it is skipped and not failed.
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/status";
    const DV::Platform::IniFile ini(name);
    // The line is 64 blocks of 1 MiB. A reader that held it whole would exceed the limit of 16 MiB
    // by far.
    EXPECT_LT(peakKilobytes() - before, 16 * 1024) << "kilobytes more at the peak for a 64 MB file";
    EXPECT_EQ(ini.value(QStringLiteral("S"), QStringLiteral("k"), U), QString(4095, QLatin1Char('x')));
    // The key after the huge line must still be found, so the rest of the line has to be skipped
    // and not taken as the end of the file.
    EXPECT_EQ(ini.value(QStringLiteral("S"), QStringLiteral("j"), U), QStringLiteral("after"));
}

TEST_F(IniTestFolder, LineEndsAcrossReadBlocks)
{
    // CR at the end of one 64 KiB block and LF at the start of the next end one line.
    const QByteArray text = "[S]\r\n" + QByteArray(65536 - 5 - 1, ';') + "\r\nk=v\r\nj=w";
    // Guards the layout: 5 bytes of header and 65530 semicolons put the CR at 65535, the last byte
    // of the first block, and the LF at 65536.
    ASSERT_EQ(text.at(65535), '\r');
    const DV::Platform::IniFile ini(write(QStringLiteral("t.ini"), text));
    // If the split pair broke the parsing, the key right after it would be the one to suffer.
    EXPECT_EQ(ini.value(QStringLiteral("S"), QStringLiteral("k"), U), QStringLiteral("v"));
    EXPECT_EQ(ini.value(QStringLiteral("S"), QStringLiteral("j"), U), QStringLiteral("w"));
}

TEST_F(IniTestFolder, ManySectionsReadInLinearTime)
{
    QByteArray text;
    constexpr int sections = 100000;
    for (int i = 1; i <= sections; ++i)
        text += "[Action" + QByteArray::number(i) + "]\r\nActionType = Snap\r\nSourcePath = /s" + QByteArray::number(i) + "\r\n";
    // Taken before the file is written, so the limit covers writing, parsing and the lookups.
    const int64_t start = threadMilliseconds();
    const DV::Platform::IniFile ini(write(QStringLiteral("big.ini"), text));
    // Steps of 997 make 101 lookups spread from section 1 to 99701, in lower case to go through
    // name matching as well. A search from the top for each of them would add up.
    for (int i = 1; i <= sections; i += 997)
        EXPECT_EQ(ini.value(QStringLiteral("action%1").arg(i), QStringLiteral("sourcepath"), U),
                  QStringLiteral("/s%1").arg(i));
    // A generous limit, meant to catch time that grows with the square of the section count, not
    // small slowdowns.
    EXPECT_LT(threadMilliseconds() - start, 5000);
}

} // namespace
