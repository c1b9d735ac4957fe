#include "IniFile.h"

#include <QFile>
#include <QStringDecoder>

namespace DV::Platform {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView withoutBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

IniFile::IniFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(file.readAll()); // drops a leading byte-order mark
    parse(text);
}

QString IniFile::folded(QStringView name)
{
    return withoutBlanks(name).toString().toCaseFolded();
}

void IniFile::parse(QStringView text)
{
    qsizetype current = -1; // -1 before the first section and inside a repeated one
    qsizetype begin = 0;
    while (begin < text.size()) {
        qsizetype end = begin;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        const QStringView content = withoutBlanks(text.sliced(begin, end - begin));
        begin = end + (text.sliced(end).startsWith(QLatin1String("\r\n")) ? 2 : 1);
        if (content.startsWith(QLatin1Char('['))) {
            qsizetype close = content.indexOf(QLatin1Char(']'));
            if (close < 0)
                close = content.size();
            const QString name = folded(content.sliced(1, close - 1));
            current = -1;
            if (!m_index.contains(name)) {
                current = m_sections.size();
                m_index.insert(name, current);
                m_sections.emplaceBack();
            }
            continue;
        }
        const qsizetype equals = content.indexOf(QLatin1Char('='));
        if (current < 0 || equals < 0)
            continue;
        Section &keys = m_sections[current];
        const QString key = folded(content.first(equals));
        if (!keys.contains(key))
            keys.insert(key, withoutBlanks(content.sliced(equals + 1)).toString());
    }
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue,
                       qsizetype bufferSize) const
{
    const qsizetype room = qMax<qsizetype>(bufferSize - 1, 0);
    const auto sectionIt = m_index.constFind(folded(section));
    if (sectionIt == m_index.cend())
        return delivered(defaultValue, room);
    const Section &keys = m_sections[*sectionIt];
    const auto keyIt = keys.constFind(folded(key));
    return delivered(keyIt == keys.cend() ? defaultValue : *keyIt, room);
}

QString IniFile::delivered(const QString &text, qsizetype room)
{
    if (text.size() <= room)
        return text;
    qsizetype cut = room;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut; // never deliver half a character
    return text.first(cut);
}

} // namespace DV::Platform
