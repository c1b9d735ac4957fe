#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class IniRunHost;

namespace DV {
class IINIAction;
}

// Runs the actions of an action INI file on the left side collection of the compare window:
// "Snap" saves a snapshot, "Sync" synchronises onto the destination, "List" writes the file
// list to the output file, "Comp" does nothing. Keeps the run log, writes it at the end,
// hands the results to the e-mail helper and sets the pending exit code (0 success,
// 1 failure, 2 the action INI file does not exist).
class ActionIniRunner {
public:
    explicit ActionIniRunner(IniRunHost &host) : m_host(host) { }

    // Runs from the menu: grid lines and the synchronisation call-back.
    void SetMenuRun(bool menuRun) { m_menuRun = menuRun; }

    // Runs the file when the path is not empty; nothing escapes.
    void RunIniIfGiven(const QString &path, bool silent);
    void ProcessINIInfo(const QString &path, bool silent);

    // Empty after success, "Canceled By User", or the failure's description; never raises.
    QString ProcessAction(DV::IINIAction &action);

    // The usual text rules: "1"/"True" true, "0"/"False" false, other numbers non-zero true.
    static bool ToBool(const QString &text);
    static int16_t ToInt16(const QString &text);

    static inline const QString ResultCanceled = QStringLiteral("Canceled By User");

private:
    bool ProcessINIComp(DV::IINIAction &action);
    bool ProcessINISnap(DV::IINIAction &action);
    bool ProcessINISync(DV::IINIAction &action);
    bool ProcessINIList(DV::IINIAction &action);
    void PrepareIniSource(DV::IINIAction &action);
    void ReportCaseTwins(QStringView what);
    void AddGridLine(const QString &text);

    IniRunHost &m_host;
    bool m_menuRun = false;
    QStringList m_warnings; // warning lines of the running action, for the run log
};
