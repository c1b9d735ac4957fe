#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>
#include <utility>

// The general date text of snapshot files, always in the English (United States) form:
// "10/14/2002 3:45:12 PM" (four-digit year, two-digit minutes and seconds), and the date
// alone for a time of exactly midnight. Times are
// local. The offset from UTC is looked up once per day and kept for the life of the object
// (one save or load), since the C library reads the zone file on every conversion; a day on
// which the offset changes is converted time by time.
class GeneralDateText {
public:
    // The text of a moment given in seconds since the epoch.
    QString format(int64_t secondsSinceEpoch);
    struct Moment {
        int64_t seconds = 0; // since the epoch
        // The wall-clock time falls in the hour that repeats when the clocks go back, so an
        // hour later or earlier reads the same.
        bool ambiguous = false;
    };
    // The moment the text names; nothing when the text is not a valid date in that form.
    std::optional<Moment> parse(QStringView text);

private:
    Moment toMoment(const QDate &date, const QTime &time);
    std::pair<QDate, QTime> toLocal(int64_t seconds);

    QHash<qint64, int> m_offsetOfLocalDay;
    QHash<int64_t, int> m_offsetOfUtcDay;
};
