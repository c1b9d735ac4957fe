#include "GeneralDateText.h"

namespace GeneralDateText {

namespace {

void appendTwoDigits(QString &text, int value)
{
    text += QChar(u'0' + value / 10);
    text += QChar(u'0' + value % 10);
}

// Reads an unsigned decimal number of 1 to maxDigits digits at pos.
std::optional<int> readNumber(QStringView text, qsizetype &pos, int maxDigits)
{
    int value = 0;
    int digits = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

bool expect(QStringView text, qsizetype &pos, QChar c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

std::optional<QTime> readTime(QStringView text, qsizetype &pos)
{
    const auto hour = readNumber(text, pos, 2);
    if (!hour || !expect(text, pos, u':'))
        return std::nullopt;
    const auto minute = readNumber(text, pos, 2);
    if (!minute || !expect(text, pos, u':'))
        return std::nullopt;
    const auto second = readNumber(text, pos, 2);
    if (!second || !expect(text, pos, u' ') || pos + 2 != text.size())
        return std::nullopt;
    const QStringView marker = text.mid(pos, 2);
    const bool afternoon = marker.compare(u"PM", Qt::CaseInsensitive) == 0;
    if (!afternoon && marker.compare(u"AM", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (*hour < 1 || *hour > 12)
        return std::nullopt;
    const int hour24 = *hour % 12 + (afternoon ? 12 : 0);
    QTime time(hour24, *minute, *second);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

QString format(const QDateTime &moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    QString text;
    text.reserve(24);
    text += QString::number(date.month());
    text += u'/';
    text += QString::number(date.day());
    text += u'/';
    text += QString::number(date.year());
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return text;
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

std::optional<QDateTime> parse(QStringView text)
{
    qsizetype pos = 0;
    const auto month = readNumber(text, pos, 2);
    if (!month || !expect(text, pos, u'/'))
        return std::nullopt;
    const auto day = readNumber(text, pos, 2);
    if (!day || !expect(text, pos, u'/'))
        return std::nullopt;
    const auto year = readNumber(text, pos, 4);
    if (!year)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (pos < text.size()) {
        if (!expect(text, pos, u' '))
            return std::nullopt;
        const auto read = readTime(text, pos);
        if (!read)
            return std::nullopt;
        time = *read;
    }
    return QDateTime(date, time);
}

} // namespace GeneralDateText
