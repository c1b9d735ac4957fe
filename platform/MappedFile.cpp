#include "MappedFile.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace DV::Platform {

namespace {

// The mappings the fault handler may mend; a slot is free while its begin is 0.
struct Slot {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> failed{false};
};
std::array<Slot, 64> slots;

// A fault inside a mapping gets a page of zeros in place of the lost one, and the access
// is made again; any other fault ends the program as it would have without this handler.
void onBusError(int, siginfo_t *info, void *)
{
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Slot &slot : slots) {
        if (address >= slot.begin.load() && address < slot.end.load()) {
            const uintptr_t page = address & ~uintptr_t(sysconf(_SC_PAGESIZE) - 1);
            if (mmap(reinterpret_cast<void *>(page), size_t(sysconf(_SC_PAGESIZE)), PROT_READ,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
                slot.failed = true;
                return;
            }
        }
    }
    signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, nullptr);
    });
}

int takeSlot(uintptr_t begin, uintptr_t end)
{
    for (size_t i = 0; i < slots.size(); ++i) {
        uintptr_t free = 0;
        if (slots[i].begin.compare_exchange_strong(free, begin)) {
            slots[i].failed = false;
            slots[i].end = end;
            return int(i);
        }
    }
    return -1;
}

} // namespace

std::unique_ptr<MappedFile> MappedFile::map(int fd, int64_t size)
{
    if (size <= 0 || uint64_t(size) > SIZE_MAX)
        return nullptr;
    installHandler();
    void *data = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED)
        return nullptr;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const int slot = takeSlot(begin, begin + uintptr_t(size));
    if (slot < 0) {
        munmap(data, size_t(size));
        return nullptr;
    }
    return std::unique_ptr<MappedFile>(new MappedFile(static_cast<const char *>(data), size, slot));
}

MappedFile::~MappedFile()
{
    Slot &slot = slots[size_t(m_slot)];
    slot.end = 0;
    munmap(const_cast<char *>(m_data), size_t(m_size));
    slot.begin = 0;
}

bool MappedFile::hasFailed() const
{
    return slots[size_t(m_slot)].failed;
}

} // namespace DV::Platform
