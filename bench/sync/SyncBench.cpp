// Synchronisation and snapshot benchmark driver: one operation through DVCore's interfaces
// per run, timed from outside as a whole process.
//   dvsync_bench sync <source> <target>      with the defaults of a Sync action
//   dvsync_bench save <source> <snapshot> [zip level]
//   dvsync_bench load <snapshot>     also prints "records=<n> bytes_per_record=<b>", the
//                                    peak memory the records added
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "IFileInfos.h"
#include "ISyncInfo.h"

#include <QCoreApplication>

#include <cstdio>

#include <sys/resource.h>

namespace {

long peakRssKb()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// attribs: every file for the snapshots, the action's default set for a sync.
DV::Ptr<DV::IFileInfos> load(const QString &root, const QString &attribs = QStringLiteral("ARHS"))
{
    auto infos = DV::Platform::createObject<DV::IFileInfos>(QString::fromLatin1(DV::ProgId_FInfos));
    infos->SetIncludeSub(true);
    infos->SetFileAttribs(attribs);
    infos->GetInfo(root);
    return infos;
}

// As a Sync action the editor makes runs: missing folders and files added, only newer files
// replaced, replaced files backed up.
void sync(const QString &source, const QString &target)
{
    auto job = DV::Platform::createObject<DV::ISyncInfo>(QString::fromLatin1(DV::ProgId_SyncFInfo));
    job->SetAddFolders(true);
    job->SetAddFiles(true);
    job->SetOverrideNewer(true);
    job->SetBackup(true);
    job->SetTargetRoot(target);
    job->Sync(load(source, QStringLiteral("ARH")).get());
}

int run(const QStringList &args)
{
    const QString command = args.value(1);
    if (command == QLatin1String("sync") && args.size() == 4)
        sync(args[2], args[3]);
    else if (command == QLatin1String("save") && args.size() >= 4)
        load(args[2])->SaveSnapshot(args[3], args.size() == 5, int16_t(args.value(4).toShort()));
    else if (command == QLatin1String("load") && args.size() == 3) {
        const long before = peakRssKb();
        const auto records = load(args[2]);
        std::printf("records=%lld bytes_per_record=%.0f\n", static_cast<long long>(records->Count()),
                    double(peakRssKb() - before) * 1024.0 / double(std::max<int64_t>(records->Count(), 1)));
    }
    else {
        std::fprintf(stderr, "usage: dvsync_bench sync|save|load ...\n");
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const DV::Error &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(error.source()), qPrintable(error.description()));
        return 1;
    }
}
