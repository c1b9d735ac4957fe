#pragma once

#include <QDateTime>
#include <QStringList>

class IniRunHost;

// The run log of an action-INI run: element 0 the path of the log file, then the log lines.
class IniRunLog {
public:
    // The default log, and the fallback when the ErrLog path cannot be written.
    static inline const QString DefaultName = QStringLiteral("IniErr.log");

    // Writes the log file (header, INI path, lines). When its path cannot be written, the
    // log goes to "IniErr.log" in the temporary folder and gains three lines naming the
    // unusable path. Shows the file when the setting asks for it or show is true. Gives the
    // path written, or the empty text when no file could be written.
    static QString WriteIniLog(IniRunHost &host, QStringList &runLog, const QString &iniPath, bool show,
                               const QDateTime &now = QDateTime::currentDateTime());

    // The lines of the file, in order.
    static QStringList FileLines(const QString &version, const QStringList &runLog, const QString &iniPath,
                                 const QDateTime &now);
    // "10/14/2002 3:45:12 PM"
    static QString GeneralDate(const QDateTime &when);
};
