/*
 * Converts seconds since the epoch to local date text and back, using arithmetic on day numbers
 * for ordinary days. Formatting goes through toLocal and parsing through toMoment, and each fills
 * its own map of offsets, one keyed by UTC day and the other by local day. A day enters a map only
 * if the offset is the same at its start and its end; other days go through QDateTime every time.
 * Since both directions change the maps, concurrent use of one object would need a lock.
 */
#include "GeneralDateText.h"

#include <QDateTime>

namespace {

constexpr int64_t SecondsPerDay = 86400;
constexpr int64_t UnixEpochJulianDay = 2440588;

// Rounds down before 1970 too, where plain division would round towards zero: -1 gives -86400 /
// 86400 = -1, and -86401 gives -172800 / 86400 = -2.
int64_t floorDay(int64_t seconds)
{
    return seconds >= 0 ? seconds / SecondsPerDay : (seconds - SecondsPerDay + 1) / SecondsPerDay;
}

void appendTwoDigits(QString &text, int value)
{
    text += QChar(u'0' + value / 10);
    text += QChar(u'0' + value % 10);
}

// Reads an unsigned decimal number of minDigits to maxDigits digits at pos.
std::optional<int> readNumber(QStringView text, qsizetype &pos, int minDigits, int maxDigits)
{
    // Stops after maxDigits, so a longer run leaves digits that the caller's next check rejects:
    // "123/" read with two digits stops at the 3. The callers ask for four digits at most, so
    // value cannot overflow.
    int value = 0;
    int digits = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    if (digits < minDigits)
        return std::nullopt;
    return value;
}

// Steps over c only when it matches; otherwise pos stays where it was.
bool expect(QStringView text, qsizetype &pos, QChar c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

std::optional<QTime> readTime(QStringView text, qsizetype &pos)
{
    const auto hour = readNumber(text, pos, 1, 2);
    if (!hour || !expect(text, pos, u':'))
        return std::nullopt;
    const auto minute = readNumber(text, pos, 2, 2);
    if (!minute || !expect(text, pos, u':'))
        return std::nullopt;
    const auto second = readNumber(text, pos, 2, 2);
    // The marker must be the last two characters, so any text after it fails here.
    if (!second || !expect(text, pos, u' ') || pos + 2 != text.size())
        return std::nullopt;
    const QStringView marker = text.mid(pos, 2);
    const bool afternoon = marker.compare(u"PM", Qt::CaseInsensitive) == 0;
    if (!afternoon && marker.compare(u"AM", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (*hour < 1 || *hour > 12)
        return std::nullopt;
    // 12 counts as 0 before the half day is added: 12 AM gives 0, 12 PM gives 12 and 3 PM gives
    // 15.
    const int hour24 = *hour % 12 + (afternoon ? 12 : 0);
    // Two digits can still be 60 to 99, which the validity test turns down.
    QTime time(hour24, *minute, *second);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

int offsetAt(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc();
}

// True when the local wall-clock time (seconds since the epoch as if it were UTC) is read by
// two moments: the offsets a day before and a day after both give it back.
bool isRepeatedWallClock(int64_t wallClock)
{
    // Where clocks go back from +2 to +1 hours at 03:00, 02:30 gives before = 7200 and after =
    // 3600; 00:30 and 01:30 UTC each have the offset assumed for them, so the time repeats. In
    // spring the offsets differ too, but a skipped time does not give both back.
    const int before = offsetAt(wallClock - SecondsPerDay);
    const int after = offsetAt(wallClock + SecondsPerDay);
    return before != after && offsetAt(wallClock - before) == before && offsetAt(wallClock - after) == after;
}

} // namespace

GeneralDateText::Moment GeneralDateText::toMoment(const QDate &date, const QTime &time)
{
    const qint64 day = date.toJulianDay();
    auto found = m_offsetOfLocalDay.constFind(day);
    if (found == m_offsetOfLocalDay.cend()) {
        const QDateTime first(date, QTime(0, 0));
        const QDateTime last(date, QTime(23, 59, 59));
        // One stored offset cannot serve a day whose first or last second does not exist or whose
        // offset changes, so the time is converted by itself and nothing is stored.
        if (!first.isValid() || !last.isValid() || first.offsetFromUtc() != last.offsetFromUtc()) {
            const int64_t wallClock = (day - UnixEpochJulianDay) * SecondsPerDay + time.msecsSinceStartOfDay() / 1000;
            return {QDateTime(date, time).toSecsSinceEpoch(), isRepeatedWallClock(wallClock)};
        }
        found = m_offsetOfLocalDay.insert(day, first.offsetFromUtc());
    }
    // Local seconds less the offset give UTC: 1/2/1970 1:00:00 AM at +3600 is 86400 + 3600 - 3600
    // = 86400.
    return {(day - UnixEpochJulianDay) * SecondsPerDay + time.msecsSinceStartOfDay() / 1000 - *found, false};
}

std::pair<QDate, QTime> GeneralDateText::toLocal(int64_t seconds)
{
    const int64_t utcDay = floorDay(seconds);
    auto found = m_offsetOfUtcDay.constFind(utcDay);
    if (found == m_offsetOfUtcDay.cend()) {
        const int first = QDateTime::fromSecsSinceEpoch(utcDay * SecondsPerDay).offsetFromUtc();
        const int last = QDateTime::fromSecsSinceEpoch(utcDay * SecondsPerDay + SecondsPerDay - 1).offsetFromUtc();
        if (first != last) {
            const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds);
            return {moment.date(), moment.time()};
        }
        found = m_offsetOfUtcDay.insert(utcDay, first);
    }
    // The offset can move the time into a neighbouring day, so the day is worked out again: 82800
    // at +7200 is 90000, which is day 1 and 3600 seconds, or 01:00 on 2 January 1970.
    const int64_t local = seconds + *found;
    const int64_t localDay = floorDay(local);
    return {QDate::fromJulianDay(localDay + UnixEpochJulianDay),
            QTime::fromMSecsSinceStartOfDay(int(local - localDay * SecondsPerDay) * 1000)};
}

QString GeneralDateText::format(int64_t secondsSinceEpoch)
{
    const auto [date, time] = toLocal(secondsSinceEpoch);
    QString text;
    text.reserve(24);
    text += QString::number(date.month());
    text += u'/';
    text += QString::number(date.day());
    text += u'/';
    text += QString::number(date.year());
    // parse takes a missing time as midnight, so leaving it out loses nothing.
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return text;
    // Hours 0 and 12 both show as 12, and 15 shows as 3.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    text += u' ';
    text += QString::number(hour12);
    text += u':';
    appendTwoDigits(text, time.minute());
    text += u':';
    appendTwoDigits(text, time.second());
    text += time.hour() < 12 ? QLatin1String(" AM") : QLatin1String(" PM");
    return text;
}

std::optional<GeneralDateText::Moment> GeneralDateText::parse(QStringView text)
{
    qsizetype pos = 0;
    const auto month = readNumber(text, pos, 1, 2);
    if (!month || !expect(text, pos, u'/'))
        return std::nullopt;
    const auto day = readNumber(text, pos, 1, 2);
    if (!day || !expect(text, pos, u'/'))
        return std::nullopt;
    const auto year = readNumber(text, pos, 4, 4);
    if (!year)
        return std::nullopt;
    // Turns down dates such as 2/30/2002 that pass the digit checks.
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    // Anything after the year must be a space and a complete time; a lone trailing space fails
    // because readTime finds no hour.
    if (pos < text.size()) {
        if (!expect(text, pos, u' '))
            return std::nullopt;
        const auto read = readTime(text, pos);
        if (!read)
            return std::nullopt;
        time = *read;
    }
    return toMoment(date, time);
}
