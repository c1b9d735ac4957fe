#include "ActionIniRunner.h"

#include "ComponentLoader.h"
#include "DVComponents.h"
#include "DVError.h"
#include "FileListWriter.h"
#include "FileSystem.h"
#include "IINIActions.h"
#include "ISyncInfo.h"
#include "ISyncWarnings.h"
#include "IniEmailHandoff.h"
#include "IniRunHost.h"
#include "IniRunLog.h"
#include "NativeName.h"

#include <cmath>
#include <optional>
#include <utility>

using DV::Platform::FileSystem;
using DV::Platform::NativeName;

namespace {

const QString SeparatorLine(59, QLatin1Char('='));

DV::Error runError(const QString &source, const QString &description)
{
    return DV::Error(DV::ErrBase, source, description);
}

// The description a failure shows in the run log and the message box; one that came
// without a description of its own still says what failed.
QString describe(const DV::Error &error)
{
    // A description of blanks counts as missing. The fallback prints the number in hexadecimal, so
    // error 13 shows as "Error d in ...".
    if (!error.description().trimmed().isEmpty())
        return error.description();
    return QStringLiteral("Error %1 in %2").arg(error.number(), 0, 16).arg(error.source());
}

// Releases a synchronisation job's call-back however the handler ends.
class CallBackRelease {
public:
    // Keeps only a reference, so the job must outlive this object: declare it after the pointer
    // that owns the job.
    explicit CallBackRelease(DV::ISyncInfo &job) : m_job(job) { }
    ~CallBackRelease() { m_job.ReleaseObjRef(); }

private:
    DV::ISyncInfo &m_job;
};

} // namespace

// Accepts True and False in any case, or a number where anything but zero is true: "-1" gives
// true, "0.0" gives false. Empty text is neither, so a blank setting throws a type mismatch
// instead of counting as false.
bool ActionIniRunner::ToBool(const QString &text)
{
    const QString value = text.trimmed();
    if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (!isNumber)
        throw DV::Error(13, QStringLiteral("ActionIniRunner"),
                        QStringLiteral("Type mismatch: \"%1\" is not a yes/no value").arg(text));
    return number != 0;
}

// Parses as a double first, so "2.5" is accepted and rounded. In the default rounding mode halves
// go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. The range is tested after rounding,
// so "32767.4" passes as 32767 while "32768" throws the overflow error.
int16_t ActionIniRunner::ToInt16(const QString &text)
{
    bool isNumber = false;
    const double number = text.trimmed().toDouble(&isNumber);
    if (!isNumber)
        throw DV::Error(13, QStringLiteral("ActionIniRunner"),
                        QStringLiteral("Type mismatch: \"%1\" is not a number").arg(text));
    const double rounded = std::nearbyint(number);
    if (rounded < INT16_MIN || rounded > INT16_MAX)
        throw DV::Error(6, QStringLiteral("ActionIniRunner"), QStringLiteral("Overflow: %1").arg(text));
    return int16_t(rounded);
}

void ActionIniRunner::AddGridLine(const QString &text)
{
    if (m_menuRun)
        m_host.AddGridMessageLine(text);
}

void ActionIniRunner::RunIniIfGiven(const QString &path, bool silent)
{
    if (path.isEmpty())
        return;
    try {
        // Failures of the run itself are already turned into log lines and an exit code in there.
        // What can still escape comes mostly from the closing steps, such as writing the log, and
        // it stops here, so the caller has only the host's exit code to go by.
        ProcessINIInfo(path, silent);
    } catch (...) {
    }
}

void ActionIniRunner::ProcessINIInfo(const QString &iniPath, bool silent)
{
    // Entry 0 is not a log line but the path of the log file; the lines follow from entry 1. It
    // stays empty if no temporary folder can be had and the INI names no log.
    QStringList runLog{QString()};
    QString path = iniPath;
    // The latest status text, set ahead of a step that may throw, so that the "Final:" line of a
    // failed run can tell which step was reached.
    QString pending;
    DV::Ptr<DV::IINIActions> document;
    std::optional<QString> failure; // the failure's description
    bool canceled = false;

    try {
        // A refused temporary folder fails the run, but only after the file has named its log.
        std::optional<QString> tempRefused;
        try {
            runLog[0] = m_host.TempFolder() + QLatin1Char('/') + IniRunLog::DefaultName;
        } catch (const DV::Error &error) {
            tempRefused = describe(error);
        }
        if (FileSystem::fileExists(iniPath)) {
            path = FileSystem::absolutePath(iniPath);
            AddGridLine(QStringLiteral("Run Action INI"));
            AddGridLine(QStringLiteral("    ") + path);
            AddGridLine(QString());
        } else {
            // Set before the throw: the closing part raises only codes below 1 to 1, so this 2
            // survives and tells a missing file from other failures.
            m_host.SetPendingExitCode(2);
            pending = QStringLiteral("The specified INI file does not exist.");
            AddGridLine(pending);
            throw runError(QStringLiteral("ProcessINIInfo"), QStringLiteral("Action INI file not found: ") + iniPath);
        }

        pending = QStringLiteral("Cannot create Dorvanel Manager component.  Reinstall.");
        document = DV::Platform::createObject<DV::IINIActions>(QLatin1String(DV::ProgId_IniActs));
        pending.clear();

        runLog << QStringLiteral("Loading Action Information from INI");
        m_host.ShowProgressMessage(runLog.last());
        const bool loaded = document->LoadIni(path);
        // Read before the load result is checked, so that a file that names its log but fails to
        // load still gets its failure written there.
        if (!document->ErrFile().isEmpty())
            runLog[0] = document->ErrFile();
        if (!loaded) {
            runLog << document->ErrInfo().toStringList();
            throw runError(QStringLiteral("ProcessINIInfo"),
                           QStringLiteral("The action INI file could not be loaded: ") + path);
        }
        if (tempRefused) {
            pending = *tempRefused;
            throw runError(QStringLiteral("ProcessINIInfo"), *tempRefused);
        }

        int n = 1;
        // The number n advances together with the cursor, so log and grid count actions from 1 in
        // file order.
        for (document->MoveFirst(); !document->IsEOF(); document->MoveNext(), ++n) {
            const DV::Ptr<DV::IINIAction> action = document->ItemViaIdx();
            AddGridLine(QStringLiteral("Running Action %1  Type = %2").arg(n).arg(action->ActionType()));
            const QString result = ProcessAction(*action);
            // Empties the list while copying it, so that warnings stand above their own action's
            // line and don't show up again under the next one. ProcessAction returns errors as
            // text, so warnings of a failed action get here too.
            runLog << std::exchange(m_warnings, {});
            const QString text = result.isEmpty() ? QStringLiteral("Action %1 Complete").arg(n)
                                                  : QStringLiteral("Action %1 = %2").arg(n).arg(result);
            AddGridLine(text);
            AddGridLine(QString());
            m_host.ShowProgressMessage(text);
            runLog << text;
            pending = text;
            // Must come before the result check: a canceled action returns a non-empty text, which
            // would otherwise be thrown as a failure. Cancellation thus ends the run with exit
            // code 0.
            if (m_host.IsCanceled()) {
                canceled = true;
                break;
            }
            if (!result.isEmpty())
                throw runError(QStringLiteral("ProcessINIInfo"), text);
        }
    } catch (const DV::Error &error) {
        failure = describe(error);
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }

    runLog << QString() << SeparatorLine;
    if (!failure) {
        m_host.SetPendingExitCode(0);
        runLog << (canceled ? QStringLiteral("Action INI Canceled By User - ExitCode is 0")
                            : QStringLiteral("Action INI Completed Successfully - ExitCode is 0"));
    } else {
        if (m_host.PendingExitCode() < 1)
            m_host.SetPendingExitCode(1);
        runLog << QStringLiteral("Final:    ") + pending;
        // Skipped when both texts agree, as after a failed action, where the thrown text is also
        // the pending one. A missing file logs both.
        if (*failure != pending)
            runLog << *failure;
        runLog << QStringLiteral("INI Processing failed - ExitCode is %1").arg(m_host.PendingExitCode());
    }

    // The document is null if the file was missing or the component could not be created; then no
    // log is shown and no mail is handed off.
    const bool show = document && document->ShowLog();
    // From here entry 0 holds the path the writer returned; empty means no log could be written,
    // which the code below relies on.
    runLog[0] = IniRunLog::WriteIniLog(m_host, runLog, path, m_host.PendingExitCode() > 0 && show);
    if (document && !document->EmailFiles().trimmed().isEmpty())
        IniEmailHandoff::EmailIniResults(*document, runLog[0], m_host.EmailHelperProgram());
    if (silent && failure)
        m_host.ReportUnattended(*failure + (runLog[0].isEmpty() ? QStringLiteral(" (no run log could be written)")
                                                                : QStringLiteral(" (run log ") + runLog[0] + u')'));
    // Comes after the log is written, since both the log text and the show flag need the real
    // code. A failed menu run then leaves no exit code pending.
    if (m_menuRun)
        m_host.SetPendingExitCode(0);
    if (!silent) {
        if (show && !runLog[0].isEmpty())
            m_host.ViewInTextViewer(runLog[0]);
        if (failure)
            m_host.ShowFailure(*failure);
    }
}

// Returns an empty string for success, ResultCanceled for a canceled action and otherwise the
// error's description. Types are matched with exact case, so "snap" ends as "Action Not defined."
QString ActionIniRunner::ProcessAction(DV::IINIAction &action)
{
    try {
        const QString type = action.ActionType();
        bool canceled = false;
        if (type == QLatin1String("Comp"))
            canceled = ProcessINIComp(action);
        else if (type == QLatin1String("Snap"))
            canceled = ProcessINISnap(action);
        else if (type == QLatin1String("Sync"))
            canceled = ProcessINISync(action);
        else if (type == QLatin1String("List"))
            canceled = ProcessINIList(action);
        else
            throw runError(QStringLiteral("ProcessAction"), QStringLiteral("Action Not defined."));
        return canceled ? ResultCanceled : QString();
    } catch (const DV::Error &error) {
        return describe(error);
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    }
}

bool ActionIniRunner::ProcessINIComp(DV::IINIAction &)
{
    return false;
}

bool ActionIniRunner::ProcessINISnap(DV::IINIAction &action)
{
    PrepareIniSource(action);
    if (!m_host.IsCanceled()) {
        const DV::Ptr<DV::IFileInfos> side = m_host.LeftSide();
        if (side->Count() < 1)
            throw runError(QStringLiteral("ProcessINISnap"), QStringLiteral("No matching info for Snapshot."));
        ReportCaseTwins(u"the snapshot");
        m_host.ShowProgressMessage(QStringLiteral("Saving Snapshot..."));
        side->SaveSnapshot(action.OutPutFileName(), ToBool(action.ZipFiles()), ToInt16(action.ZipFactor()));
        for (side->MoveFirst(); !side->IsEOF(); side->MoveNext()) {
            const DV::Ptr<DV::IFileInfo> record = side->ItemViaIdx();
            if (!NativeName::fitsLine(record->RelativePath()) || !NativeName::fitsLine(record->FileName()))
                m_warnings << NativeName::leftOutWarning(u"the snapshot", record->RelativeName());
        }
    }
    return m_host.IsCanceled();
}

bool ActionIniRunner::ProcessINISync(DV::IINIAction &action)
{
    PrepareIniSource(action);
    if (!m_host.IsCanceled()) {
        ReportCaseTwins(u"the sync");
        m_host.ShowProgressMessage(QStringLiteral("Synchronizing..."));
        const DV::Ptr<DV::ISyncInfo> job =
            DV::Platform::createObject<DV::ISyncInfo>(QLatin1String(DV::ProgId_SyncFInfo));
        const CallBackRelease release(*job);
        if (m_menuRun)
            job->SetObjRef(m_host.CallBack());
        job->SetAddFolders(ToBool(action.AddMissingFolders()));
        job->SetAddFiles(ToBool(action.AddMissingFiles()));
        job->SetOverrideNewer(ToBool(action.OverrideIfNewer()));
        job->SetBackup(ToBool(action.BackupChanges()));
        job->SetTargetRoot(action.DestinationPath());
        job->Sync(m_host.LeftSide().get());
        m_warnings << DV::Ptr<DV::ISyncWarnings>::query(job)->Warnings();
    }
    return m_host.IsCanceled();
}

bool ActionIniRunner::ProcessINIList(DV::IINIAction &action)
{
    PrepareIniSource(action);
    if (!m_host.IsCanceled()) {
        ReportCaseTwins(u"the file list");
        const bool fullPaths = ToBool(action.ListFullPath());
        for (const QString &warning : FileListWriter::WriteFileList(*m_host.LeftSide(), fullPaths, m_host.ListFile())) {
            AddGridLine(warning);
            m_warnings << warning;
        }
        const QString output = action.OutPutFileName();
        try {
            FileSystem::copyFile(m_host.ListFile(), output, true);
        } catch (const DV::Error &error) {
            throw DV::Error(error.number(), error.source(),
                            QStringLiteral("Cannot write the file list to %1: %2").arg(output, describe(error)));
        }
    }
    return m_host.IsCanceled();
}

// The files the source's scan left out for a name that differs only in letter case.
void ActionIniRunner::ReportCaseTwins(QStringView what)
{
    for (const QString &name : m_host.LeftSide()->LeftOutNames()) {
        const QString warning = NativeName::caseTwinWarning(what, name);
        AddGridLine(warning);
        m_warnings << warning;
    }
}

// Fills the left-side collection for one action. Filter, depth, attributes and root have to be set
// before GetInfo, which collects by them. A bad flag or level throws before the source is touched.
void ActionIniRunner::PrepareIniSource(DV::IINIAction &action)
{
    const DV::Ptr<DV::IFileInfos> side = m_host.LeftSide();
    // From here on the collection no longer matches the left path box.
    m_host.MarkLeftSideStale();
    side->SetFilter(action.Filter());
    side->SetIncludeSub(ToBool(action.IncludeSubs()));
    side->SetSubLevel(ToInt16(action.SubLevel()));
    side->SetFileAttribs(action.FileAttribs());

    const QString source = action.SourcePath();
    // The ending alone does not decide: a source ending in .zip for which no file exists is used
    // as a plain root.
    if (source.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) && FileSystem::fileExists(source)) {
        if (!m_host.ExtractZipForCompare(source))
            throw runError(QStringLiteral("PrepZipsFile"), m_host.StatusText());
        // The root is looked up inside the extraction folder, so this depends on the extraction
        // above having succeeded.
        side->SetRoot(m_host.FindZipContentRoot(m_host.GetZipExtractDir(source)));
    } else {
        side->SetRoot(source);
    }
    side->GetInfo(QString());
}
