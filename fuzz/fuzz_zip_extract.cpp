// Extracts arbitrary bytes as a zip archive, every entry and single entries by name; every
// failure must be a DV::Error from "ZipSupport" and nothing may appear outside the target.
#include "ZipArchive.h"

#include "DVError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *workFolder = nullptr;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The work folder holds the archive and the target folder only; the target holds no link.
void checkNothingEscaped(const QString &target)
{
    const QStringList top = QDir(workFolder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : top)
        check(name == QLatin1String("in.zip") || name == QLatin1String("out"));
    QDirIterator it(target, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        check(!it.fileInfo().isSymLink());
    }
}

void extract(const QString &zipPath, const QString &target, const QString &entry)
{
    try {
        ZipArchive archive;
        archive.SetZipName(zipPath);
        archive.InitExtract(target);
        if (entry.isEmpty())
            archive.ExtractAll();
        else
            archive.ExtractFile(entry);
    } catch (const DV::Error &error) {
        check(error.source() == QLatin1String("ZipSupport"));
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
    const QString zipPath = workFolder->filePath(QStringLiteral("in.zip"));
    const QString target = workFolder->filePath(QStringLiteral("out"));
    QFile file(zipPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    extract(zipPath, target, QString());
    checkNothingEscaped(target);
    extract(zipPath, target, QStringLiteral("a/b.txt"));
    checkNothingEscaped(target);
    QDir(target).removeRecursively();
    return 0;
}
