#include "TestFixtures.h"

#include "CompareRunner.h"
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "ITarvex.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "PathBar.h"
#include "ResultGrid.h"
#include "ResultRows.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

void writeOpenFile(QFile &f, const QString &path, const QByteArray &content)
{
    // Opening for writing creates the file but not its parent folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    f.setFileName(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

} // namespace

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f;
    writeOpenFile(f, path, content);
}

void writeFile(const QString &path, const QByteArray &content, const QDateTime &modified)
{
    QFile f;
    writeOpenFile(f, path, content);
    // Buffered bytes must reach the disk first, since a write after setFileTime would move the
    // modification time again.
    QVERIFY(f.flush());
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}

void clearStoredSettings()
{
    // Call this with no window alive, or its shutdown saves settings again.
    DV::Platform::createObject<DV::ITarvex>(QString::fromLatin1(DV::ProgId_Tarvex))
        ->DeleteKey(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\Dorvanel"));
}

bool startWindow(std::unique_ptr<MainWindow> &window, const QStringList &arguments)
{
    // Assignment alone would construct the new window before destroying the old one, whose
    // shutdown still saves settings.
    window.reset();
    window = std::make_unique<MainWindow>();
    return window->Startup(arguments);
}

void compareQuicklyWithSubfolders(MainWindow &window)
{
    window.SetEventInterval(0);
    window.InputFrame()->incSubBox()->setCurrentIndex(1);
}

void setPaths(MainWindow &window, const QString &left, const QString &right)
{
    window.SetPathText(MainWindow::sLeft, left);
    window.SetPathText(MainWindow::sRight, right);
}

void compareFolders(MainWindow &window, const QString &left, const QString &right)
{
    setPaths(window, left, right);
    window.Comparer()->CompareDirectories();
}

void recordMessages(QStringList &messages)
{
    // The list is captured by reference, so it must outlive the observer.
    MessageBoxes::setObserver([&messages](QMessageBox::Icon, const QString &, const QString &text) {
        messages << text;
        return false;
    });
}

QStringList gridNameColumn(const MainWindow &window)
{
    const ResultGrid &grid = *window.Grid();
    QStringList names;
    for (int row = ResultGrid::HeaderRows + 1; row <= grid.MaxRows(); ++row)
        names << grid.cellText(ResultRows::ColName, row);
    return names;
}
