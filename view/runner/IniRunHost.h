#pragma once

#include "DVPtr.h"
#include "ICallBack.h"
#include "IFileInfos.h"

#include <QString>

// What the action-INI runner needs of the compare window: the left side collection, the
// cancel flag and call-back, the grid and status lines, the zip-side extraction, the
// temporary files, the text viewer and the pending exit code.
class IniRunHost {
public:
    virtual ~IniRunHost() = default;

    virtual DV::Ptr<DV::IFileInfos> LeftSide() const = 0;
    // The left collection no longer matches the left path box: reload it before the next use.
    virtual void MarkLeftSideStale() = 0;
    virtual bool IsCanceled() const = 0;
    virtual DV::ICallBack *CallBack() const = 0;

    virtual void AddGridMessageLine(const QString &text) = 0;
    // The status panel shows the status prefix followed by the text.
    virtual void ShowProgressMessage(const QString &text) = 0;
    virtual QString StatusText() const = 0;

    // Extracts a zip archive for the left side; false with the failure in the status text.
    virtual bool ExtractZipForCompare(const QString &zipPath) = 0;
    virtual QString GetZipExtractDir(const QString &zipPath) const = 0;
    virtual QString FindZipContentRoot(const QString &folder) const = 0;

    // The user's temporary folder (for "IniErr.log") and the temporary file list.
    virtual QString TempFolder() const = 0;
    virtual QString ListFile() const = 0;
    // The application's version text for the log header.
    virtual QString AppVersion() const = 0;
    // The e-mail helper program beside this one.
    virtual QString EmailHelperProgram() const = 0;

    virtual bool ViewIniLogOnComplete() const = 0;
    virtual void ViewInTextViewer(const QString &path) = 0;
    virtual void ShowFailure(const QString &description) = 0;
    // Tells whoever started an unattended run why it failed (standard error).
    virtual void ReportUnattended(const QString &text) = 0;

    virtual int PendingExitCode() const = 0;
    virtual void SetPendingExitCode(int code) = 0;
};
