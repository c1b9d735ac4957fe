// Writes two deterministic folder trees like users' own: a left tree of N files, about 12 to
// a folder in nested folders, some with version-extension names, and a right tree that holds
// the same files with about 1% changed in size, 1% changed in time, 1% removed and 1% added.
// "-" as the right folder writes the left tree alone. Sizes run from 0 to 2 KiB; with a
// largest size given, to that size for one file in fifty and to a fiftieth of it for the others.
//
//   dvscan_gentrees <left folder> <right folder|-> <file count> [largest size in bytes]

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FilesPerFolder = 12;
constexpr int FoldersPerFolder = 8;
constexpr time_t BaseTime = 1600000000;

const char *const extensions[] = {"txt", "cpp", "h", "dat", "png", "TXT", "log", "xml", "jpg", "pdf", "exe", "dll"};

uint64_t mix(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    return x ^ (x >> 33);
}

// The folder of file i: folders numbered breadth-first, FoldersPerFolder children each.
std::string folderOf(uint64_t folderNumber)
{
    std::string path;
    while (folderNumber > 0) {
        const uint64_t parent = (folderNumber - 1) / FoldersPerFolder;
        const uint64_t child = (folderNumber - 1) % FoldersPerFolder;
        path = "/Dir" + std::to_string(child) + (mix(folderNumber) % 3 == 0 ? "_Data" : "") + path;
        folderNumber = parent;
    }
    return path;
}

void makeFolders(const std::string &path)
{
    for (size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            std::perror(part.c_str());
            std::exit(1);
        }
    }
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void writeFile(const std::string &path, size_t size, time_t modified)
{
    static char content[1 << 16];
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    for (size_t left = size; left > 0;) {
        const size_t chunk = left < sizeof content ? left : sizeof content;
        if (::write(fd, content, chunk) != ssize_t(chunk)) {
            std::perror(path.c_str());
            std::exit(1);
        }
        left -= chunk;
    }
    const struct timespec times[2] = {{modified, 0}, {modified, 0}};
    ::futimens(fd, times);
    ::close(fd);
}

std::string fileName(uint64_t i)
{
    const uint64_t h = mix(i);
    std::string name = (h & 1) ? "File_" : "file_";
    name += std::to_string(i);
    if (h & 2)
        name += "_Report";
    return name + "." + extensions[(h >> 8) % (sizeof extensions / sizeof *extensions)];
}

void writeTree(const std::string &root, uint64_t count, uint64_t largest, bool mixedSizes, bool right)
{
    std::string lastFolder;
    for (uint64_t i = 0; i < count + (right ? count / 100 : 0); ++i) {
        const uint64_t h = mix(i * 7 + 1);
        const bool added = i >= count;
        if (right && !added && h % 100 == 0)
            continue; // removed on the right
        const std::string folder = root + folderOf(i / FilesPerFolder);
        if (folder != lastFolder) {
            makeFolders(folder);
            lastFolder = folder;
        }
        // With a largest size given, one file in fifty is up to it, the others up to a fiftieth.
        const uint64_t limit = !mixedSizes || (h >> 8) % 50 == 0 ? largest : largest / 50;
        size_t size = size_t((h >> 16) % (limit + 1));
        time_t modified = BaseTime + time_t((h >> 32) % 10000000);
        if (right && !added && h % 100 == 1)
            size += 1; // changed in size
        if (right && !added && h % 100 == 2)
            modified += 3600; // changed in time
        writeFile(folder + "/" + (added ? "new_" : "") + fileName(i), size, modified);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <left folder> <right folder|-> <file count> [largest size]\n", argv[0]);
        return 2;
    }
    const uint64_t count = std::strtoull(argv[3], nullptr, 10);
    const uint64_t largest = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 2048;
    writeTree(argv[1], count, largest, argc == 5, false);
    if (std::string(argv[2]) != "-")
        writeTree(argv[2], count, largest, argc == 5, true);
    return 0;
}
