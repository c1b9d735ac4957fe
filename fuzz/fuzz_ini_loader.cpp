// Feeds arbitrary bytes to the action INI reader, both reads, and checks that what opens
// saves and opens again to the same document.
#include "IniActs.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// Made once in LLVMFuzzerInitialize and kept for the whole process, so each run writes over the
// files of the run before it.
QTemporaryDir *workFolder = nullptr;

QString workFile(const char *name)
{
    return workFolder->filePath(QLatin1String(name));
}

// Flattens a document into one list, so that a single comparison covers the header fields and
// every action. Item() is asked for 1 to Count(), not from 0.
QStringList snapshotOf(IniActs &doc)
{
    QStringList fields{doc.Version(), doc.ErrFile(), doc.EmailFiles(), doc.ShowEmailDlg(), doc.ShowErrLog()};
    for (int32_t i = 1; i <= doc.Count(); ++i) {
        const auto a = doc.Item(i);
        fields << a->ActionType() << a->SourcePath() << a->Filter() << a->IncludeSubs() << a->SubLevel()
               << a->FileAttribs() << a->DestinationPath() << a->AddMissingFolders() << a->AddMissingFiles()
               << a->OverrideIfNewer() << a->BackupChanges() << a->OutPutFileName() << a->ListFullPath()
               << a->ZipFiles() << a->ZipFactor() << a->CompToPath();
    }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Paths with a NUL character make Qt warn on every run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    workFolder = new QTemporaryDir;
    // The folder must exist before this point, since both variables are set to paths inside it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(workFolder->filePath(QStringLiteral("config"))));
    qputenv("TMPDIR", QFile::encodeName(workFolder->path()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = workFile("input.ini");
    {
        // The inner scope closes the file, which flushes the bytes to disk before LoadIni opens it
        // by path.
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    const auto loaded = DV::make<IniActs>();
    const bool loadedOk = loaded->LoadIni(input);
    if (!loadedOk && !loaded->ErrInfo().isValid())
        std::abort(); // a failed read always says why
    loaded->ErrInfoString();
    loaded->EmailInfo();

    const auto opened = DV::make<IniActs>();
    // Input that OpenIni refuses ends the run here; only accepted input has to survive the round
    // trip.
    if (!opened->OpenIni(input))
        return 0;
    const QString saved = workFile("saved.ini");
    opened->SaveIni(saved);
    // A fresh object takes its fields from the saved file, so a value that SaveIni dropped shows
    // up as a difference between the snapshots.
    const auto reopened = DV::make<IniActs>();
    if (!reopened->OpenIni(saved) || snapshotOf(*reopened) != snapshotOf(*opened))
        std::abort();
    return 0;
}
