#pragma once

#include <cstdint>
#include <memory>

namespace DV::Platform {

// The bytes of an open regular file mapped read-only into memory, so that reading them
// costs neither a copy nor fresh memory. A page that can no longer be read (the file
// shrank meanwhile, or its device failed) reads as zeros instead of ending the program,
// and hasFailed() tells so.
class MappedFile {
public:
    // The first size bytes of fd, or nullptr when they cannot be mapped (an empty file,
    // a file system without mappings). fd may be closed afterwards.
    static std::unique_ptr<MappedFile> map(int fd, int64_t size);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    const char *data() const { return m_data; }
    int64_t size() const { return m_size; }
    bool hasFailed() const;

private:
    MappedFile(const char *data, int64_t size, int slot) : m_data(data), m_size(size), m_slot(slot) {}

    const char *m_data;
    int64_t m_size;
    int m_slot;   // where the fault handler finds the mapping
};

} // namespace DV::Platform
