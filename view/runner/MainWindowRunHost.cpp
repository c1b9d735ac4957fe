/*
 * Answers the runner's requests by passing them to the compare window and the objects it owns or
 * offers, such as its comparer, settings and launchers. Calls that need a side are fixed to the
 * left one. Nothing is cached, so each answer reflects the window's state at the time of the call.
 */
#include "MainWindowRunHost.h"

#include "CompareRunner.h"
#include "LaunchCommands.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "RegInfo.h"
#include "ViewGlobals.h"

#include <QCoreApplication>

#include <cstdio>

DV::Ptr<DV::IFileInfos> MainWindowRunHost::LeftSide() const
{
    return w.SideCollection(MainWindow::sLeft);
}

void MainWindowRunHost::MarkLeftSideStale()
{
    w.MarkSideStale(MainWindow::sLeft, true, false);
}

bool MainWindowRunHost::IsCanceled() const
{
    return w.IsCanceled();
}

DV::ICallBack *MainWindowRunHost::CallBack() const
{
    return w.CallBack();
}

void MainWindowRunHost::AddGridMessageLine(const QString &text)
{
    w.AddGridMessageLine(text);
}

void MainWindowRunHost::ShowProgressMessage(const QString &text)
{
    w.ShowProgressMessage(text);
}

QString MainWindowRunHost::StatusText() const
{
    return w.StatusText();
}

bool MainWindowRunHost::ExtractZipForCompare(const QString &zipPath)
{
    return w.Comparer()->ExtractZipForCompare(MainWindow::sLeft, zipPath);
}

QString MainWindowRunHost::GetZipExtractDir(const QString &zipPath) const
{
    return w.Comparer()->GetZipExtractDir(MainWindow::sLeft, zipPath);
}

QString MainWindowRunHost::FindZipContentRoot(const QString &folder) const
{
    // Works from the folder alone, so unlike the two zip calls above it needs no comparer object.
    return CompareRunner::FindZipContentRoot(folder);
}

QString MainWindowRunHost::TempFolder() const
{
    return MainWindow::GetTmpDir();
}

QString MainWindowRunHost::ListFile() const
{
    return w.ListFile();
}

QString MainWindowRunHost::AppVersion() const
{
    return ViewGlobals::AppVersionString();
}

QString MainWindowRunHost::EmailHelperProgram() const
{
    // Built from the folder of the running program, so neither the current directory nor PATH
    // decides which helper is started.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/postvane");
}

bool MainWindowRunHost::ViewIniLogOnComplete() const
{
    // Without settings the answer is false, and the log is then shown just when the caller of
    // WriteIniLog asks for it.
    return w.Settings() && w.Settings()->ViewINILog();
}

void MainWindowRunHost::ViewInTextViewer(const QString &path)
{
    w.Launchers()->ViewInTextViewer(path);
}

void MainWindowRunHost::ShowFailure(const QString &description)
{
    MessageBoxes::critical(MainWindow::AppTitle, description, &w);
}

void MainWindowRunHost::ReportUnattended(const QString &text)
{
    // Writes text and returns, where a message box would hold up a run that has nobody to close
    // it.
    std::fprintf(stderr, "dvview: %s\n", qPrintable(text));
}

int MainWindowRunHost::PendingExitCode() const
{
    return w.PendingExitCode();
}

void MainWindowRunHost::SetPendingExitCode(int code)
{
    // The window keeps the code, so it can still be read after this host is gone.
    w.SetPendingExitCode(code);
}
