/*
 * Formats the log of a run and saves it, first at the path the log carries in its own element 0,
 * then in the temporary folder. The file's lines are built anew for the second attempt, so the
 * lines added about the unusable path appear in it.
 */
#include "IniRunLog.h"

#include "DVError.h"
#include "FileSystem.h"
#include "IniRunHost.h"
#include "LineFile.h"
#include "NativeName.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

bool tryWrite(const QString &path, const QStringList &lines)
{
    if (path.isEmpty())
        return false;
    try {
        LineFile::writeAll(path, lines);
        return true;
    } catch (const DV::Error &) {
        return false;
    }
}

QString displayedIniPath(const QString &iniPath)
{
    using DV::Platform::FileSystem;
    // A path without a file behind it stays as the user gave it, which keeps a mistyped name
    // recognisable in the log.
    return FileSystem::fileExists(iniPath) ? FileSystem::absolutePath(iniPath) : iniPath;
}

} // namespace

QString IniRunLog::GeneralDate(const QDateTime &when)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(when, QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

QStringList IniRunLog::FileLines(const QString &version, const QStringList &runLog, const QString &iniPath,
                                 const QDateTime &now)
{
    // One log entry can hold several lines: "a\r\nb" is split in two, and LineFile then ends each
    // with its own CR LF.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n"));
    QStringList lines{
        QStringLiteral("Dorvanel Action INI Process/Error Log File"),
        QStringLiteral("Version:") + version,
        GeneralDate(now),
        QString(),
        QStringLiteral("INI File=") + DV::Platform::NativeName::escapedBytes(displayedIniPath(iniPath)),
        QString(),
    };
    // A line naming a file by bytes that are not UTF-8 shows them escaped.
    for (qsizetype i = 1; i < runLog.size(); ++i)
        lines.append(DV::Platform::NativeName::escapedBytes(runLog[i]).split(lineBreak));
    return lines;
}

QString IniRunLog::WriteIniLog(IniRunHost &host, QStringList &runLog, const QString &iniPath, bool show,
                               const QDateTime &now)
{
    // Makes first() below valid. The empty path is refused by tryWrite, which leads to the
    // fallback file.
    if (runLog.isEmpty())
        runLog.append(QString());
    QString path = runLog.first();
    if (!tryWrite(path, FileLines(host.AppVersion(), runLog, iniPath, now))) {
        try {
            path = host.TempFolder() + QLatin1Char('/') + DefaultName;
        } catch (const DV::Error &) {
            return {};
        }
        // This changes the caller's list: the added lines stay in it, and element 0 still names
        // the unusable path. The return value alone tells where the log went.
        runLog << QString() << QString(61, QLatin1Char('*'))
               << QStringLiteral("Specified ErrLog path is invalid ") + runLog.first();
        if (!tryWrite(path, FileLines(host.AppVersion(), runLog, iniPath, now)))
            return {};
    }
    if (host.ViewIniLogOnComplete() || show)
        host.ViewInTextViewer(path);
    return path;
}
