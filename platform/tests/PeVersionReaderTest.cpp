/*
 * Runs the version reader over PeTestImage images that are intact, varied, cut short or given bad
 * offsets, and over files on disk. Three results are told apart: four numbers, the empty text
 * where there is no PE file or no version in it, and "VerErr" where a PE header is present but
 * what follows cannot be read. The in-memory tests call the reader through versionOf, the last
 * test through a path.
 */
#include "PeTestImage.h"
#include "PeVersionReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using DV::Platform::PeVersionReader;

namespace {

QString versionOf(const std::vector<uint8_t> &bytes)
{
    return PeVersionReader::fileVersion(std::span<const uint8_t>(bytes));
}

struct ImageCase {
    const char *name;
    PeTestImage image;
    const char *expected;
};

class PeImageTest : public ::testing::TestWithParam<ImageCase> { };

TEST_P(PeImageTest, ReadsTheFixedFileVersion)
{
    EXPECT_EQ(versionOf(GetParam().image.bytes()), QString::fromLatin1(GetParam().expected));
}

// Applies one change to the default image, so a table entry states only how it differs.
PeTestImage with(auto change)
{
    PeTestImage image;
    change(image);
    return image;
}

// 0xFFFF7FFF splits into 0xFFFF, which is -1 as a signed 16-bit number, and 0x7FFF, which is
// 32767. The names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Images, PeImageTest,
    ::testing::Values(
        ImageCase{"Pe32", PeTestImage{}, "1.2.3.4"},
        // PE32+ directories start 16 bytes later, where this image has no resource entry.
        ImageCase{"Pe32PlusReadsItsOwnOffsets", with([](PeTestImage &i) { i.optionalMagic = 0x20B; }), ""},
        ImageCase{"NumbersAbove32767PrintSigned", with([](PeTestImage &i) { i.versionMs = 0xFFFF7FFF; }),
                  "-1.32767.3.4"},
        ImageCase{"NoResourceSection", with([](PeTestImage &i) { i.withResources = false; }), ""},
        ImageCase{"VersionBlockWithoutFixedInfo", with([](PeTestImage &i) { i.withFixedInfo = false; }), ""},
        ImageCase{"UnknownOptionalHeader", with([](PeTestImage &i) { i.optionalMagic = 0x999; }), "VerErr"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PeVersionReader, FilesThatAreNoPeFilesGiveTheEmptyText)
{
    const std::vector<uint8_t> texts[] = {
        {},
        {'M', 'Z'},
        std::vector<uint8_t>(100, 'x'),
        [] {
            std::vector<uint8_t> dos(200, 0); // a DOS program: no PE header where e_lfanew points
            dos[0] = 'M';
            dos[1] = 'Z';
            // Offset 0x80 lies within the 200 bytes, so the place can be read but holds zeros
            // instead of the PE signature.
            dos[0x3C] = 0x80;
            return dos;
        }(),
    };
    for (const auto &bytes : texts)
        EXPECT_EQ(versionOf(bytes), QString());
}

TEST(PeVersionReader, EveryTruncationOfAPeFileIsHandled)
{
    const std::vector<uint8_t> full = PeTestImage().bytes();
    for (size_t size = 0; size < full.size(); ++size) {
        // A copy of exactly this size lets a memory checker notice reads past the cut, which a
        // span over the full image would hide.
        const std::vector<uint8_t> cut(full.begin(), full.begin() + ptrdiff_t(size));
        const QString version = versionOf(cut);
        // The limits are 64 + 24 = 88 and 512 + 88 + 40 + 52 = 692. Cuts from 692 up to 767 lose
        // only the zeros after the fixed info, so the version is still found.
        const size_t fixedInfoEnd = PeTestImage::ResourceOffset + PeTestImage::VersionBlock + 40 + 52;
        if (size < PeTestImage::PeOffset + 24)
            EXPECT_EQ(version, QString()) << size; // no PE header: a DOS program at most
        else if (size < fixedInfoEnd)
            EXPECT_EQ(version, QStringLiteral("VerErr")) << size;
        else
            EXPECT_EQ(version, QStringLiteral("1.2.3.4")) << size;
    }
}

TEST(PeVersionReader, ResourceOffsetsOutsideTheFileGiveVerErr)
{
    // In turn: the offset in the first resource entry, the RVA in the data entry, and the
    // section's offset in the file.
    for (size_t field : {PeTestImage::ResourceOffset + 20, PeTestImage::ResourceOffset + 0x48,
                         PeTestImage::SectionTable + 20}) {
        std::vector<uint8_t> bytes = PeTestImage().bytes();
        // Far beyond the 768-byte image and only 15 below the largest signed 32-bit number, so a
        // bounds check that adds a size in such a type would overflow.
        const uint32_t far = 0x7FFFFFF0;
        std::memcpy(&bytes[field], &far, 4);
        EXPECT_EQ(versionOf(bytes), QStringLiteral("VerErr")) << field;
    }
}

TEST(PeVersionReader, ReadsFilesButNeverOpensFifos)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("tool.exe"));
    QFile file(exe);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::vector<uint8_t> bytes = PeTestImage().bytes();
    file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    // Closed before the reader opens the path, so that no bytes are still in QFile's buffer.
    file.close();
    EXPECT_EQ(PeVersionReader::fileVersion(exe), QStringLiteral("1.2.3.4"));

    const QString fifo = dir.filePath(QStringLiteral("pipe.exe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(PeVersionReader::fileVersion(fifo), QString()); // would block if opened
    EXPECT_EQ(PeVersionReader::fileVersion(dir.filePath(QStringLiteral("missing.exe"))), QString());
}

} // namespace
