/*
 * Writes one error to the log, opening and closing it around the message.
 */
#include "SystemLog.h"

#include <syslog.h>

namespace DV::Platform {

void SystemLog::mailError(const QString &program, const QString &text)
{
    // openlog() may keep the pointer, so these bytes must live until closelog().
    const QByteArray ident = program.toLocal8Bit();
    ::openlog(ident.constData(), LOG_PID, LOG_MAIL);
    ::syslog(LOG_ERR, "%s", text.toLocal8Bit().constData());
    ::closelog();
}

} // namespace DV::Platform
