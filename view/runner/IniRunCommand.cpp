/*
 * Lets the user pick an action INI file and runs it while the window is marked busy and its inputs
 * are disabled. RunFile prepares cursor, flags and status, runs the file through a host adapter,
 * and then undoes the preparation whether or not a standard exception came out.
 */
#include "IniRunCommand.h"

#include "ActionIniRunner.h"
#include "CompareRunner.h"
#include "MainWindow.h"
#include "MainWindowRunHost.h"
#include "MessageBoxes.h"
#include "RegInfo.h"

#include <QApplication>
#include <QFileDialog>

void IniRunCommand::Run(MainWindow &window)
{
    if (window.IsBusy())
        return;
    const QString start = window.Settings() ? window.Settings()->LastIniLoc() : QString();
    const QString path = QFileDialog::getOpenFileName(&window, QStringLiteral("Open Action INI"), start,
                                                      QStringLiteral("Action INI (*.ini *.INI);;All Files (*)"));
    if (path.isEmpty())
        return;
    RunFile(window, path);
}

void IniRunCommand::RunFile(MainWindow &window, const QString &path)
{
    // Tested again because RunFile is also called directly, and because the file dialog runs an
    // event loop in which the window's state can change.
    if (window.IsBusy())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Drops a cancel request left over from an earlier run.
    window.SetCanceled(false);
    window.SetBusyFlag(true);
    window.EnableInputs(false);
    window.SetBusy(true, false);
    window.SetStatusPrefix(QStringLiteral("Running Action INI (") + path + QStringLiteral(") "));
    window.SetStatus(window.StatusPrefix());
    window.Comparer()->ClearGrid();

    MainWindowRunHost host(window);
    ActionIniRunner runner(host);
    runner.SetMenuRun(true);
    QString error;
    try {
        runner.ProcessINIInfo(path, false);
    } catch (const std::exception &e) {
        // The text is kept until the window is usable again; the message box comes last.
        error = QString::fromLocal8Bit(e.what());
    }

    QApplication::restoreOverrideCursor();
    window.SetBusy(false, false);
    window.EnableInputs(true);
    window.SetBusyFlag(false);
    window.SetStatus(path + QStringLiteral(" Action INI Complete"));
    window.SetStatusPrefix(QString());
    if (!error.isEmpty())
        MessageBoxes::critical(MainWindow::AppTitle, QStringLiteral("Error running Action INI file.\n") + error, &window);
}
