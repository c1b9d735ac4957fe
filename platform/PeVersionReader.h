#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

namespace DV::Platform {

// Reads the file version of a Windows PE file from the fixed version block of its version
// resource: "a.b.c.d" with each part printed as a signed 16-bit number, the empty text for
// any file that is not a PE file or has no version block, "VerErr" for a broken PE file.
class PeVersionReader {
public:
    // Reads size bytes at offset into buffer; false when they are not all there.
    using ReadAt = std::function<bool(uint64_t offset, void *buffer, size_t size)>;

    PeVersionReader(ReadAt readAt, uint64_t fileSize);

    QString fileVersion() const;

    // Only regular files are opened.
    static QString fileVersion(const QString &path);
    // The file name in the open folder folderFd, for names a folder listing found to be
    // regular files.
    static QString fileVersionAt(int folderFd, const char *name);
    static QString fileVersion(std::span<const uint8_t> bytes);

    static const QString ErrorMarker;

private:
    struct Broken { };
    struct NotPe { };
    struct Section {
        uint32_t virtualAddress;
        uint32_t virtualSize;
        uint32_t rawSize;
        uint32_t rawOffset;
    };

    QString readVersion() const;
    template <typename T>
    T read(uint64_t offset) const;
    uint64_t fileOffsetOf(uint32_t rva, uint32_t size, std::span<const Section> sections) const;
    uint32_t findEntry(uint64_t directory, uint64_t resourceEnd, bool wantId, uint32_t id) const;

    ReadAt m_readAt;
    uint64_t m_fileSize;
};

} // namespace DV::Platform
