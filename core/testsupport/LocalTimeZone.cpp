/*
 * Swaps the process's TZ variable and later restores or unsets it, calling tzset() after each
 * change so that the C library takes it over.
 */
#include "LocalTimeZone.h"

#include <QFile>

#include <ctime>

namespace DV::Test {

LocalTimeZone::LocalTimeZone(const char *zone) : m_oldZone(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    ::tzset();
}

LocalTimeZone::~LocalTimeZone()
{
    if (m_oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", m_oldZone);
    ::tzset();
}

bool LocalTimeZone::available(const char *zone)
{
    return QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone));
}

} // namespace DV::Test
