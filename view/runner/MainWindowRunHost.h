/*
 * Declares the adapter that lets the runner work on the real compare window while knowing just the
 * IniRunHost interface. It holds a reference to the window and no state of its own.
 */
#pragma once

#include "IniRunHost.h"

class MainWindow;

// The compare window as the action-INI runner sees it.
class MainWindowRunHost : public IniRunHost {
public:
    explicit MainWindowRunHost(MainWindow &window) : w(window) { }

    DV::Ptr<DV::IFileInfos> LeftSide() const override;
    void MarkLeftSideStale() override;
    bool IsCanceled() const override;
    DV::ICallBack *CallBack() const override;
    void AddGridMessageLine(const QString &text) override;
    void ShowProgressMessage(const QString &text) override;
    QString StatusText() const override;
    bool ExtractZipForCompare(const QString &zipPath) override;
    QString GetZipExtractDir(const QString &zipPath) const override;
    QString FindZipContentRoot(const QString &folder) const override;
    QString TempFolder() const override;
    QString ListFile() const override;
    QString AppVersion() const override;
    QString EmailHelperProgram() const override;
    bool ViewIniLogOnComplete() const override;
    void ViewInTextViewer(const QString &path) override;
    void ShowFailure(const QString &description) override;
    void ReportUnattended(const QString &text) override;
    int PendingExitCode() const override;
    void SetPendingExitCode(int code) override;

private:
    // Not owned: the window must outlive this object, as it does in RunFile, where the host is a
    // local variable. Const methods can still call non-const window methods, because const does
    // not extend through a reference.
    MainWindow &w;
};
