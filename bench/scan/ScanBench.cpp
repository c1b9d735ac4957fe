// Scans two folders and compares them through DVCore, created by programmatic identifier as
// DVView does, with a call-back registered; prints the time and the peak memory.
//
//   dvscan_bench <left folder> <right folder>
// Output: "seconds=<s> peak_rss_kb=<kb> base_rss_kb=<kb> records=<n> pairs=<n> differing=<n>"

#include "ComponentLoader.h"
#include "DVComponents.h"
#include "DVObject.h"
#include "IFileInfoCompares.h"
#include "IFileInfos.h"

#include <QElapsedTimer>

#include <cstdio>

#include <sys/resource.h>

namespace {

// Answers every message with "go on", as DVView's window does when nothing is cancelled.
class CountingCallBack : public DV::Object<DV::ICallBack> {
public:
    QVariant SendMsg(int32_t, const QVariant &) override
    {
        ++messages;
        return false;
    }
    int64_t messages = 0;
};

long peakRssKb()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

DV::Ptr<DV::IFileInfos> newSide(DV::ICallBack *callBack)
{
    auto side = DV::Platform::createObject<DV::IFileInfos>(QString::fromLatin1(DV::ProgId_FInfos));
    side->SetIncludeSub(true);
    side->SetSubLevel(0);
    side->SetFileAttribs(QStringLiteral("ARH"));
    side->SetObjRef(callBack);
    return side;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <left folder> <right folder>\n", argv[0]);
        return 2;
    }
    try {
        auto callBack = DV::make<CountingCallBack>();
        auto left = newSide(callBack.get());
        auto right = newSide(callBack.get());
        auto comparison = DV::Platform::createObject<DV::IFileInfoCompares>(QString::fromLatin1(DV::ProgId_FInfoCompares));
        const long baseRss = peakRssKb();

        QElapsedTimer timer;
        timer.start();
        left->GetInfo(QString::fromLocal8Bit(argv[1]));
        right->GetInfo(QString::fromLocal8Bit(argv[2]));
        comparison->SetObjRef(callBack.get());
        comparison->Compare(left.get(), right.get());
        comparison->ReleaseObjRef();
        int64_t differing = 0;
        for (comparison->MoveFirst(); !comparison->IsEOF(); comparison->MoveNext())
            differing += comparison->ItemViaIdx()->Different() != 0;
        const double seconds = double(timer.nsecsElapsed()) / 1e9;

        std::printf("seconds=%.3f peak_rss_kb=%ld base_rss_kb=%ld records=%lld pairs=%lld differing=%lld\n", seconds,
                    peakRssKb(), baseRss, static_cast<long long>(left->Count() + right->Count()),
                    static_cast<long long>(comparison->Count()), static_cast<long long>(differing));
    } catch (const DV::Error &error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(error.source()), qPrintable(error.description()));
        return 1;
    }
    return 0;
}
