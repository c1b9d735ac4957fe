/*
 * Checks a file mapping against real temporary files: its content, an empty file, and a file that
 * shrinks after it was mapped. Each test fills an OpenFile and passes its descriptor and size to
 * MappedFile::map. The OpenFile is declared first, so its descriptor outlives the mapping.
 */
#include "MappedFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using DV::Platform::MappedFile;

namespace {

// A file of the given bytes, open for reading.
class OpenFile {
public:
    explicit OpenFile(const QByteArray &bytes)
    {
        QFile file(m_dir.filePath("file"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Open for writing too, because the truncation test calls ftruncate on this descriptor.
        m_fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDWR);
    }
    ~OpenFile() { ::close(m_fd); }
    int fd() const { return m_fd; }

private:
    QTemporaryDir m_dir;
    int m_fd = -1;
};

TEST(MappedFile, HoldsTheFilesBytes)
{
    QByteArray bytes;
    // 251 does not divide a page size, so neighbouring pages differ and a misplaced one shows.
    for (int i = 0; i < 10000; ++i)
        bytes += char(i % 251);
    OpenFile file(bytes);
    const std::unique_ptr<MappedFile> mapped = MappedFile::map(file.fd(), bytes.size());
    ASSERT_TRUE(mapped);
    EXPECT_EQ(QByteArray(mapped->data(), qsizetype(mapped->size())), bytes);
    EXPECT_FALSE(mapped->hasFailed());
}

TEST(MappedFile, EmptyFileIsNotMapped)
{
    OpenFile file("");
    EXPECT_FALSE(MappedFile::map(file.fd(), 0));
}

// The file is cut short while mapped: the lost pages read as zeros, not as a crash.
TEST(MappedFile, PagesLostToTruncationReadAsZeros)
{
    const long page = sysconf(_SC_PAGESIZE);
    const QByteArray bytes(3 * page, 'a');
    OpenFile file(bytes);
    const std::unique_ptr<MappedFile> mapped = MappedFile::map(file.fd(), bytes.size());
    ASSERT_TRUE(mapped);
    ASSERT_EQ(ftruncate(file.fd(), page), 0);
    // The surviving page is read first: the failure flag must stay clear until a lost page is
    // touched.
    EXPECT_EQ(mapped->data()[0], 'a');
    EXPECT_EQ(mapped->data()[page - 1], 'a');
    EXPECT_FALSE(mapped->hasFailed());
    EXPECT_EQ(mapped->data()[2 * page + 5], 0);
    EXPECT_EQ(mapped->data()[page], 0);
    EXPECT_TRUE(mapped->hasFailed());
}

} // namespace
