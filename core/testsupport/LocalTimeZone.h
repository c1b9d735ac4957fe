#pragma once

#include <QByteArray>

namespace DV::Test {

// Local time is that of the named zone (a tz database name) while this lives.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char *zone);
    ~LocalTimeZone();
    LocalTimeZone(const LocalTimeZone &) = delete;
    LocalTimeZone &operator=(const LocalTimeZone &) = delete;

    // False when the system has no information on the zone.
    static bool available(const char *zone);

private:
    QByteArray m_oldZone;
};

} // namespace DV::Test
