// Feeds arbitrary bytes as two files to the text comparison: the first byte chooses where
// the input is split. Checks that a text pair gives rows that hold every line of both
// files once, in order.
#include "TextComparison.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *workFolder = nullptr;

void writeFile(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workFolder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t split = 1 + (size - 1) * data[0] / 255;
    const QString left = workFolder->filePath(QStringLiteral("left"));
    const QString right = workFolder->filePath(QStringLiteral("right"));
    writeFile(left, data + 1, split - 1);
    writeFile(right, data + split, size - split);

    DV::Diff::DiffDocument document;
    if (DV::Diff::TextComparison::run(left, right, nullptr, document) != DV::Diff::TextComparison::Outcome::Text)
        return 0;
    int64_t next[2] = {1, 1};
    for (int64_t row = 0; row < document.rowCount(); ++row) {
        for (int side = 0; side < 2; ++side) {
            const int64_t line = document.lineNumber(side, row);
            if (line != DV::Diff::Filler && line != next[side]++)
                std::abort();
            document.text(side, row);
        }
    }
    if (next[0] != document.store(0).lineCount() + 1 || next[1] != document.store(1).lineCount() + 1)
        std::abort();
    return 0;
}
