#include "IniFile.h"

#include <QFile>

#include <algorithm>

namespace DV::Platform {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The result is a view into the caller's text and must not outlive it; text of blanks alone gives
// an empty view.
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

// Hands each line of the file to lineDone, cut at maxBytes. Lines end at LF, CR LF or CR.
template <typename LineDone>
void forEachLine(QFile &file, qsizetype maxBytes, LineDone lineDone)
{
    constexpr qint64 BlockBytes = 64 * 1024;
    QByteArray block(BlockBytes, Qt::Uninitialized);
    QByteArray line;
    bool afterCr = false; // a LF right after a CR ends no further line
    qint64 got = 0;
    while ((got = file.read(block.data(), BlockBytes)) > 0) {
        const char *data = block.constData();
        const char *const end = data + got;
        if (afterCr && *data == '\n')
            ++data;
        afterCr = false;
        while (data < end) {
            const char *const stop = std::find_if(data, end, [](char c) { return c == '\n' || c == '\r'; });
            // Bytes past maxBytes are dropped, but the search for the line end goes on, so an
            // overlong line stays one line. With a limit of 65536 and 65000 bytes held, a further
            // 1000 bytes add 536.
            line.append(data, std::min<qsizetype>(stop - data, qMax<qsizetype>(maxBytes - line.size(), 0)));
            if (stop == end)
                break;
            lineDone(line);
            line.resize(0); // keeps the buffer for the next line
            data = stop + 1;
            if (*stop == '\r') {
                // The LF of a CR LF may be the first byte of the next block, so the CR is
                // remembered across the read.
                if (data == end)
                    afterCr = true;
                else if (*data == '\n')
                    ++data;
            }
        }
    }
    // The last line may have no line end.
    if (!line.isEmpty())
        lineDone(line);
}

} // namespace

IniFile::IniFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    qsizetype current = -1; // the section being read; -1 before the first and inside a repeated one
    bool firstLine = true;
    forEachLine(file, MaxLineBytes, [&](QByteArray &line) {
        if (firstLine && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        firstLine = false;
        parseLine(QString::fromUtf8(line), current);
    });
}

QString IniFile::folded(QStringView name)
{
    return withoutBlanks(name).toString().toCaseFolded();
}

void IniFile::parseLine(QStringView line, qsizetype &current)
{
    const QStringView content = withoutBlanks(line);
    if (content.startsWith(QLatin1Char('['))) {
        // Without a "]" the rest of the line is the name: "[Mail" opens the section "Mail".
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
        return;
    }
    const qsizetype equals = content.indexOf(QLatin1Char('='));
    if (current < 0 || equals < 0)
        return;
    Section &keys = m_sections[current];
    const QString key = folded(content.first(equals));
    // The first line of a key wins; later ones are ignored.
    if (!keys.contains(key))
        keys.insert(key, withoutBlanks(content.sliced(equals + 1)).toString());
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue,
                       qsizetype bufferSize) const
{
    // One place of the buffer is set aside: 4096 leaves room for 4095 characters, and a size of 0
    // or less leaves none.
    const qsizetype room = qMax<qsizetype>(bufferSize - 1, 0);
    const auto sectionIt = m_index.constFind(folded(section));
    if (sectionIt == m_index.cend())
        return delivered(defaultValue, room);
    const Section &keys = m_sections[*sectionIt];
    const auto keyIt = keys.constFind(folded(key));
    return delivered(keyIt == keys.cend() ? defaultValue : *keyIt, room);
}

QStringList IniFile::sectionNames() const
{
    QStringList names(m_sections.size());
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it)
        names[*it] = it.key();
    return names;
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
