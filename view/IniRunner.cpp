#include "IniRunner.h"

#include "FileSystem.h"
#include "ViewGlobals.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace {

// The run log when the run cannot even start: "IniErr.log" in the user's temporary folder.
void writeFallbackLog(const QString &path, const QString &message)
{
    QFile log(ViewGlobals::TempFilePath(QStringLiteral("IniErr.log")));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QString stamp = english.toString(QDateTime::currentDateTime(), QStringLiteral("M/d/yyyy h:mm:ss AP"));
    log.write((stamp + QStringLiteral(" ") + path + QStringLiteral("\r\n") + message + QStringLiteral("\r\n")).toUtf8());
}

} // namespace

int IniRunner::runIniUnattended(MainWindow &, const QString &path)
{
    if (!DV::Platform::FileSystem::fileExists(path)) {
        writeFallbackLog(path, QStringLiteral("Action INI file does not exist."));
        return 2;
    }
    writeFallbackLog(path, QStringLiteral("This build of DVView has no action-INI runner; nothing was run."));
    return 1;
}
