// Synchronisation and snapshot benchmark driver. Each command does one timed operation
// through DVCore's interfaces and prints "seconds=<s> rss_mb=<peak MB>".
//   dvsync_bench generate <folder> <files>
//   dvsync_bench sync <source> <target>
//   dvsync_bench save <source> <snapshot> [zip level]
//   dvsync_bench load <snapshot>
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "IFileInfos.h"
#include "ISyncInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int FilesPerFolder = 100;
constexpr int FoldersPerLevel = 20;

double peakRssMb()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A tree of text files of 0 to 2 KiB, 100 to a folder, in folders two levels deep.
int generate(const QString &root, int files)
{
    QRandomGenerator random(42);
    QByteArray block;
    for (int i = 0; i < 2048; ++i)
        block += char('a' + random.bounded(26));
    for (int n = 0; n < files; ++n) {
        const int folder = n / FilesPerFolder;
        const QString path = QStringLiteral("%1/d%2/e%3").arg(root).arg(folder / FoldersPerLevel, 4, 10, QLatin1Char('0'))
                                 .arg(folder % FoldersPerLevel, 2, 10, QLatin1Char('0'));
        if (n % FilesPerFolder == 0 && !QDir().mkpath(path))
            return 1;
        QFile file(QStringLiteral("%1/file%2.txt").arg(path).arg(n));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(block.constData(), random.bounded(2048));
    }
    return 0;
}

DV::Ptr<DV::IFileInfos> load(const QString &root)
{
    auto infos = DV::Platform::createObject<DV::IFileInfos>(QString::fromLatin1(DV::ProgId_FInfos));
    infos->SetIncludeSub(true);
    infos->SetFileAttribs(QStringLiteral("ARHS"));
    infos->GetInfo(root);
    return infos;
}

void sync(const QString &source, const QString &target)
{
    auto job = DV::Platform::createObject<DV::ISyncInfo>(QString::fromLatin1(DV::ProgId_SyncFInfo));
    job->SetAddFolders(true);
    job->SetAddFiles(true);
    job->SetTargetRoot(target);
    job->Sync(load(source).get());
}

int run(const QStringList &args)
{
    const QString command = args.value(1);
    if (command == QLatin1String("generate") && args.size() == 4)
        return generate(args[2], args[3].toInt());
    QElapsedTimer timer;
    timer.start();
    if (command == QLatin1String("sync") && args.size() == 4)
        sync(args[2], args[3]);
    else if (command == QLatin1String("save") && args.size() >= 4)
        load(args[2])->SaveSnapshot(args[3], args.size() == 5, int16_t(args.value(4).toShort()));
    else if (command == QLatin1String("load") && args.size() == 3)
        load(args[2]);
    else {
        std::fprintf(stderr, "usage: dvsync_bench generate|sync|save|load ...\n");
        return 2;
    }
    std::printf("seconds=%.3f rss_mb=%.1f\n", double(timer.nsecsElapsed()) / 1e9, peakRssMb());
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
