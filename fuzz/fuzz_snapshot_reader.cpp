// Feeds arbitrary bytes to the snapshot reader, header only and in full, with and without
// the selection tests; every failure must be a DV::Error and every record must stay
// below the recorded root.
#include "SnapshotReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// Set once before the first input and kept for the whole process, so the runs share one folder.
QTemporaryDir *workFolder = nullptr;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Only DV::Error is caught, so another exception type escapes and ends the run as a crash. A
// failed check aborts instead of throwing, so the catch cannot swallow it.
void loadOnce(const QString &path, bool headerOnly, SnapshotReader::Selection selection)
{
    SnapshotReader reader(path);
    try {
        reader.load(
            headerOnly, selection, [](const SnapshotFormat::Header &header) { check(!header.fileAttribs.isEmpty()); },
            [](SnapshotFormat::Record &&record) {
                check(!record.fileName.isEmpty() && !record.fileName.contains(QLatin1Char('/')));
                check(record.relativePath.isEmpty() || record.relativePath.startsWith(QLatin1String("../")));
                // mid(3) drops the leading "../", then whole components are compared: "../a/../b"
                // fails, while "../a..b" passes. An empty path passes too.
                check(!record.relativePath.mid(3).split(QLatin1Char('/')).contains(QStringLiteral("..")));
                check(record.size >= 0);
            });
    } catch (const DV::Error &error) {
        check(error.description().startsWith(QStringLiteral("Unable to load snp File. Incorrect File format.")));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workFolder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = workFolder->filePath(QStringLiteral("in.snp"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    // Closing flushes the buffered bytes, so the reader, which opens the file by path, sees the
    // whole input.
    file.close();

    SnapshotReader::Selection all;
    all.levelOk = [](const QString &) { return true; };
    all.fileAttribs = QStringLiteral("ARHS");
    loadOnce(path, true, all);
    loadOnce(path, false, all);

    SnapshotReader::Selection narrow;
    // The slash of the "../" prefix counts: "../a" has one and is accepted, "../a/b" has two and
    // is refused.
    narrow.levelOk = [](const QString &relativePath) { return relativePath.count(QLatin1Char('/')) <= 1; };
    narrow.filter = QStringLiteral("*.txt");
    narrow.inFilter = [](const QString &name) { return name.endsWith(QLatin1String(".txt")); };
    // Lower case and fewer letters than the "ARHS" of the first selection.
    narrow.fileAttribs = QStringLiteral("ar");
    loadOnce(path, false, narrow);
    return 0;
}
