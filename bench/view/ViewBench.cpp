// Times the road from Go to a filled result grid in the real compare window, off screen.
//
//   dvview_bench go <left folder> <right folder>
//       scan, compare and grid fill of two folder trees, as Go runs them
//   dvview_bench fill <pairs> <work folder>
//       the grid fill alone for about <pairs> compared pairs, read from two generated snapshots
//
// Prints one line of key=value figures; memory in kB from /proc/self/status, base_rss_kb the
// peak before Go (the window's start-up).

#include "CompareRunner.h"
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "IFileInfoCompares.h"
#include "MainWindow.h"
#include "PathBar.h"
#include "ResultGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

double seconds(QElapsedTimer &timer)
{
    const double s = timer.nsecsElapsed() / 1e9;
    timer.restart();
    return s;
}

struct Figures {
    double scan = 0;
    double compare = 0;
    double fill = 0;
    int64_t pairs = 0;
    int64_t records = 0;
    int rows = 0;
    long startKb = 0; // the peak before the road: the window's start-up
    long beforeFillKb = 0;
    long afterFillKb = 0;
};

// Loads both sides, compares and fills the grid with the window's own steps, timing each.
Figures runRoad(MainWindow &window, bool load)
{
    Figures f;
    f.startKb = statusKb("VmHWM:");
    CompareRunner &road = *window.Comparer();
    QElapsedTimer timer;
    timer.start();
    window.BeginLongOperation(true);
    if (load) {
        for (int side : {MainWindow::sLeft, MainWindow::sRight}) {
            QString error;
            if (!road.LoadSide(side, error)) {
                std::fprintf(stderr, "loading failed: %s\n", qPrintable(error));
                std::exit(1);
            }
        }
    }
    f.scan = seconds(timer);
    const DV::Ptr<DV::IFileInfos> left = window.SideCollection(MainWindow::sLeft);
    const DV::Ptr<DV::IFileInfos> right = window.SideCollection(MainWindow::sRight);
    f.records = left->Count() + right->Count();
    window.SetProgress(f.records, 0);
    road.ClearGrid();
    DV::Ptr<DV::IFileInfoCompares> comparison =
        DV::Platform::createObject<DV::IFileInfoCompares>(QString::fromLatin1(DV::ProgId_FInfoCompares));
    comparison->SetRootLeft(left->Root());
    comparison->SetRootRight(right->Root());
    comparison->SetObjRef(window.CallBack());
    comparison->Compare(left.get(), right.get());
    comparison->ReleaseObjRef();
    f.compare = seconds(timer);
    f.pairs = comparison->Count();
    f.beforeFillKb = statusKb("VmRSS:");
    timer.restart();
    road.FillGridFromCompares(comparison.get());
    QCoreApplication::processEvents();
    f.fill = seconds(timer);
    comparison.reset();
    f.afterFillKb = statusKb("VmRSS:");
    f.rows = window.Grid()->MaxRows() - ResultGrid::HeaderRows;
    window.EndLongOperation();
    return f;
}

void print(const Figures &f)
{
    std::printf("scan=%.3f compare=%.3f fill=%.3f pairs=%lld records=%lld rows=%d fill_kb=%ld peak_rss_kb=%ld "
                "base_rss_kb=%ld\n",
                f.scan, f.compare, f.fill, static_cast<long long>(f.pairs), static_cast<long long>(f.records), f.rows,
                f.afterFillKb - f.beforeFillKb, statusKb("VmHWM:"), f.startKb);
}

// Two snapshots of `pairs` records in `folders` folders, made from one record that DVCore
// itself saved: the right one has every 7th size changed and every 13th record missing.
void writeSnapshots(const QString &work, int64_t pairs, QString &leftSnp, QString &rightSnp)
{
    const QString seed = work + QStringLiteral("/seed");
    QDir().mkpath(seed);
    QFile file(seed + QStringLiteral("/file.txt"));
    file.open(QIODevice::WriteOnly);
    file.write("content\n");
    file.close();
    const DV::Ptr<DV::IFileInfos> side = DV::Platform::createObject<DV::IFileInfos>(QString::fromLatin1(DV::ProgId_FInfos));
    side->SetRoot(seed);
    side->GetInfo();
    const QString seedSnp = work + QStringLiteral("/seed.snp");
    side->SaveSnapshot(seedSnp, false, 0);
    QFile saved(seedSnp);
    saved.open(QIODevice::ReadOnly);
    const QList<QByteArray> lines = saved.readAll().split('\n');
    QList<QByteArray> header;
    QByteArray record;
    for (const QByteArray &line : lines) {
        if (line.contains("file.txt"))
            record = line;
        else if (record.isEmpty())
            header << line;
    }
    leftSnp = work + QStringLiteral("/left.snp");
    rightSnp = work + QStringLiteral("/right.snp");
    for (int which = 0; which < 2; ++which) {
        QFile out(which ? rightSnp : leftSnp);
        out.open(QIODevice::WriteOnly);
        for (QByteArray line : header) {
            if (line.contains("[Snp.FileCount]"))
                line = line.left(line.indexOf(']') + 1) + QByteArray::number(qlonglong(pairs)) + '\r';
            out.write(line + '\n');
        }
        const QList<QByteArray> fields = record.split('\t');
        for (int64_t i = 0; i < pairs; ++i) {
            if (which && i % 13 == 0)
                continue;
            QList<QByteArray> f = fields;
            // Zero-padded numbers keep the records in key order, as a saved snapshot has them.
            f[0] = "../d" + QByteArray::number(qlonglong(i / 500)).rightJustified(5, '0');
            f[1] = "file" + QByteArray::number(qlonglong(i)).rightJustified(8, '0') + ".txt";
            if (which && i % 7 == 0)
                f[4] = QByteArray::number(qlonglong(9 + i % 5000));
            out.write(f.join('\t') + '\n');
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() != 3 || (args[0] != QLatin1String("go") && args[0] != QLatin1String("fill"))) {
        std::fprintf(stderr, "usage: dvview_bench go <left> <right> | fill <pairs> <work folder>\n");
        return 2;
    }
    MainWindow window;
    if (!window.Startup({}))
        return 1;
    window.InputFrame()->incSubBox()->setCurrentIndex(1);
    if (args[0] == QLatin1String("go")) {
        window.SetPathText(MainWindow::sLeft, args[1]);
        window.SetPathText(MainWindow::sRight, args[2]);
        print(runRoad(window, true));
        return 0;
    }
    QString leftSnp, rightSnp;
    writeSnapshots(args[2], args[1].toLongLong(), leftSnp, rightSnp);
    window.SetPathText(MainWindow::sLeft, leftSnp);
    window.SetPathText(MainWindow::sRight, rightSnp);
    for (int side : {MainWindow::sLeft, MainWindow::sRight}) {
        QString error;
        if (!window.Comparer()->LoadSide(side, error)) {
            std::fprintf(stderr, "loading failed: %s\n", qPrintable(error));
            return 1;
        }
    }
    print(runRoad(window, false));
    return 0;
}
