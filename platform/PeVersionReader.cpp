/*
 * Reads the file version from the resources of a PE file without loading the file as a whole. The
 * static overloads wrap a byte span or an open descriptor in a ReadAt callback, and readVersion()
 * walks from the DOS header over the section table and the resource tree to the fixed version
 * block. Every typed read goes through read(), which checks it against the file size. Two private
 * exceptions steer the outcome: NotPe ends as an empty text, Broken as ErrorMarker.
 */
#include "PeVersionReader.h"

#include "NativeName.h"

#include <QStringList>

#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DV::Platform {

namespace {

constexpr uint16_t DosMagic = 0x5A4D;     // "MZ"
constexpr uint32_t PeSignature = 0x4550;  // "PE\0\0"
constexpr uint16_t Pe32Magic = 0x10B;
constexpr uint16_t Pe32PlusMagic = 0x20B;
constexpr uint32_t ResourceDirectoryIndex = 2;
constexpr uint32_t VersionResourceType = 16;
constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr uint32_t SubdirectoryFlag = 0x80000000u;
constexpr uint32_t MaxSections = 96;
constexpr size_t FixedInfoSize = 52;

} // namespace

const QString PeVersionReader::ErrorMarker = QStringLiteral("VerErr");

PeVersionReader::PeVersionReader(ReadAt readAt, uint64_t fileSize)
    : m_readAt(std::move(readAt)), m_fileSize(fileSize)
{
}

QString PeVersionReader::fileVersion() const
{
    // Most files with a version extension are no PE files: say so without an exception,
    // which costs far more than reading the two bytes.
    uint16_t magic = 0;
    // When this read fails, readVersion() tries it again, and a second failure ends as
    // ErrorMarker, not as an empty text.
    if (m_fileSize < 64 || (m_readAt(0, &magic, sizeof magic) && magic != DosMagic))
        return QString();
    try {
        return readVersion();
    } catch (const NotPe &) {
        return QString();
    } catch (const Broken &) {
        return ErrorMarker;
    }
}

template <typename T>
T PeVersionReader::read(uint64_t offset) const
{
    T value{};
    // Testing the offset first keeps the subtraction from wrapping. In a file of 100 bytes a
    // four-byte value may start at 96 but not at 97.
    if (offset > m_fileSize || sizeof(T) > m_fileSize - offset || !m_readAt(offset, &value, sizeof(T)))
        throw Broken{};
    return value; // PE files are little-endian, as is every machine we build for
}

// Translates an address in the loaded image into a position in the file. With a section at 0x1000
// stored from 0x400 on, rva 0x1010 gives 0x410. The whole range of size bytes has to be present in
// the file.
uint64_t PeVersionReader::fileOffsetOf(uint32_t rva, uint32_t size, std::span<const Section> sections) const
{
    for (const Section &section : sections) {
        const uint64_t start = section.virtualAddress;
        const uint64_t extent = std::max(section.virtualSize, section.rawSize);
        if (rva < start || rva - start >= extent)
            continue;
        const uint64_t within = rva - start;
        // A section can be larger in memory than in the file; an address in that extra part has no
        // bytes to read.
        if (within + size > section.rawSize)
            throw Broken{};
        const uint64_t offset = uint64_t(section.rawOffset) + within;
        if (offset + size > m_fileSize)
            throw Broken{};
        return offset;
    }
    throw Broken{};
}

// The entry of a resource directory with the wanted id, or the first entry; answers its
// OffsetToData field, or throws NotPe when the directory has no such entry.
uint32_t PeVersionReader::findEntry(uint64_t directory, uint64_t resourceEnd, bool wantId, uint32_t id) const
{
    if (directory + 16 > resourceEnd)
        throw Broken{};
    const uint32_t named = read<uint16_t>(directory + 12);
    const uint32_t ids = read<uint16_t>(directory + 14);
    const uint64_t first = directory + 16;
    // The whole entry table has to fit before an entry is read.
    if (first + uint64_t(named + ids) * 8 > resourceEnd)
        throw Broken{};
    // Entries with names come before those with ids, so a search by id skips them: with one named
    // and two id entries it looks at positions 1 and 2.
    for (uint32_t i = wantId ? named : 0; i < named + ids; ++i) {
        const uint64_t entry = first + uint64_t(i) * 8;
        if (!wantId || read<uint32_t>(entry) == id)
            return read<uint32_t>(entry + 4);
    }
    // A missing entry means a file without version information, not a damaged one.
    throw NotPe{};
}

QString PeVersionReader::readVersion() const
{
    if (m_fileSize < 64)
        throw NotPe{};
    if (read<uint16_t>(0) != DosMagic)
        throw NotPe{};
    const uint64_t peOffset = read<uint32_t>(0x3C);
    // The 24 bytes are the four of the signature and the 20 of the COFF header.
    if (peOffset + 24 > m_fileSize || read<uint32_t>(peOffset) != PeSignature)
        throw NotPe{}; // a plain DOS program

    const uint64_t coff = peOffset + 4;
    const uint32_t sectionCount = read<uint16_t>(coff + 2);
    const uint32_t optionalSize = read<uint16_t>(coff + 16);
    const uint64_t optional = coff + 20;
    const uint16_t magic = read<uint16_t>(optional);
    // Where the optional header holds the number of data directories; PE32+ has wider fields
    // before it.
    uint64_t countField = 0;
    if (magic == Pe32Magic)
        countField = 92;
    else if (magic == Pe32PlusMagic)
        countField = 108;
    else
        throw Broken{};
    if (countField + 4 > optionalSize)
        throw Broken{};
    const uint32_t directoryCount = read<uint32_t>(optional + countField);
    // The directories follow the count at eight bytes each, so the resource directory is at 112 in
    // PE32 and at 128 in PE32+.
    const uint64_t resourceField = countField + 4 + uint64_t(ResourceDirectoryIndex) * 8;
    if (directoryCount <= ResourceDirectoryIndex)
        return QString();
    if (resourceField + 8 > optionalSize)
        throw Broken{};
    const uint32_t resourceRva = read<uint32_t>(optional + resourceField);
    const uint32_t resourceSize = read<uint32_t>(optional + resourceField + 4);
    if (resourceRva == 0 || resourceSize == 0)
        return QString();

    // Bounds the reads and the memory that a damaged count could ask for.
    if (sectionCount > MaxSections)
        throw Broken{};
    std::vector<Section> sections;
    const uint64_t table = optional + optionalSize;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        // A section header takes 40 bytes, with the virtual size at 8, the virtual address at 12,
        // the raw size at 16 and the raw offset at 20.
        const uint64_t header = table + uint64_t(i) * 40;
        sections.push_back(Section{read<uint32_t>(header + 12), read<uint32_t>(header + 8),
                                   read<uint32_t>(header + 16), read<uint32_t>(header + 20)});
    }

    const uint64_t resourceStart = fileOffsetOf(resourceRva, 16, sections);
    // A resource size that reaches beyond the file is cut to the file's end instead of being
    // refused.
    const uint64_t resourceEnd = std::min<uint64_t>(resourceStart + resourceSize, m_fileSize);
    // Offsets within the tree count from the start of the resources, and the top bit tells a
    // further directory from a data entry.
    auto subdirectory = [&](uint32_t field) {
        if (!(field & SubdirectoryFlag))
            throw Broken{};
        return resourceStart + (field & ~SubdirectoryFlag);
    };

    // The tree has three levels: type, name and language. Only the type is searched for; of the
    // names and languages the first entry is taken.
    uint32_t field = findEntry(resourceStart, resourceEnd, true, VersionResourceType);
    field = findEntry(subdirectory(field), resourceEnd, false, 0);
    field = findEntry(subdirectory(field), resourceEnd, false, 0);
    if (field & SubdirectoryFlag)
        throw Broken{};
    const uint64_t dataEntry = resourceStart + field;
    if (dataEntry + 16 > resourceEnd)
        throw Broken{};
    // Unlike the offsets of the tree, this is an address in the image, so it has to go through
    // fileOffsetOf() again.
    const uint32_t dataRva = read<uint32_t>(dataEntry);
    const uint32_t dataSize = read<uint32_t>(dataEntry + 4);
    if (dataSize == 0)
        return QString();

    // VS_VERSIONINFO: length, value length, type, "VS_VERSION_INFO", padding, fixed block.
    constexpr size_t headerSize = 6 + 32;
    // Rounds the 38 bytes of the header up to the next multiple of four, 40.
    constexpr size_t fixedAt = (headerSize + 3) & ~size_t(3);
    if (dataSize < headerSize)
        throw Broken{};
    const uint64_t block = fileOffsetOf(dataRva, uint32_t(headerSize), sections);
    const uint16_t valueLength = read<uint16_t>(block + 2);
    char16_t key[16];
    // The key is 15 characters and a terminating zero, which is compared too.
    for (int i = 0; i < 16; ++i)
        key[i] = read<char16_t>(block + 6 + uint64_t(i) * 2);
    if (std::u16string_view(key, 16) != std::u16string_view(u"VS_VERSION_INFO\0", 16))
        throw Broken{};
    if (valueLength < FixedInfoSize)
        return QString();
    if (dataSize < fixedAt + FixedInfoSize)
        throw Broken{};
    const uint64_t fixed = fileOffsetOf(dataRva + uint32_t(fixedAt), FixedInfoSize, sections);
    if (read<uint32_t>(fixed) != FixedInfoSignature)
        throw Broken{};
    const uint32_t versionMs = read<uint32_t>(fixed + 8);
    const uint32_t versionLs = read<uint32_t>(fixed + 12);
    const int16_t parts[4] = {int16_t(versionMs >> 16), int16_t(versionMs & 0xFFFF), int16_t(versionLs >> 16),
                              int16_t(versionLs & 0xFFFF)};
    QStringList texts;
    for (int16_t part : parts)
        texts << QString::number(part);
    return texts.join(QLatin1Char('.'));
}

QString PeVersionReader::fileVersion(std::span<const uint8_t> bytes)
{
    // Views the caller's bytes without a copy; they are needed only until this call returns.
    const ReadAt readAt = [bytes](uint64_t offset, void *buffer, size_t size) {
        if (offset > bytes.size() || size > bytes.size() - offset)
            return false;
        std::memcpy(buffer, bytes.data() + offset, size);
        return true;
    };
    return PeVersionReader(readAt, bytes.size()).fileVersion();
}

QString PeVersionReader::fileVersion(const QString &path)
{
    const QByteArray native = NativeName::encode(path);
    struct stat st {};
    // Tested before opening, so that a device or pipe found here is not opened at all.
    // fileVersionAt() tests the open descriptor again, since the name may lead elsewhere by then.
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    return fileVersionAt(AT_FDCWD, native.constData());
}

QString PeVersionReader::fileVersionAt(int folderFd, const char *name)
{
    // O_NONBLOCK keeps the open from waiting for a writer on a FIFO, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return QString();
    // Closes the descriptor on every way out from here on.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    // A short read counts as a failure, so a file that shrinks meanwhile does not yield
    // half-filled values.
    const ReadAt readAt = [fd](uint64_t offset, void *buffer, size_t size) {
        return ::pread(fd, buffer, size, off_t(offset)) == ssize_t(size);
    };
    return PeVersionReader(readAt, uint64_t(st.st_size)).fileVersion();
}

} // namespace DV::Platform
