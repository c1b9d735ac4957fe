#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace DV::Platform {

// The platform's path length limit, used as the buffer size of profile-string reads.
constexpr qsizetype IniBufferSize = 4096;

// An INI file read once into an index. Section and key names match without regard to
// letter case and the blanks around them; a key's value is the text after the first "="
// of its first line in the first section of that name, without surrounding blanks.
// Reads UTF-8 with or without a byte-order mark, lines ended by LF, CR LF or CR, a block at
// a time: only the first MaxLineBytes of a line are kept, so any file reads in bounded memory.
class IniFile {
public:
    // Far beyond what a delivery of IniBufferSize characters needs after a key and "=".
    static constexpr qsizetype MaxLineBytes = 16 * IniBufferSize;

    // A missing or unreadable file reads as a file without sections.
    explicit IniFile(const QString &filePath);

    // The key's value, or defaultValue when the section or the key does not exist;
    // at most bufferSize - 1 characters are delivered.
    QString value(const QString &section, const QString &key, const QString &defaultValue,
                  qsizetype bufferSize = IniBufferSize) const;

    // The section names as they match (folded), in file order.
    QStringList sectionNames() const;

private:
    using Section = QHash<QString, QString>; // folded key name -> value

    void parseLine(QStringView line, qsizetype &current);
    static QString folded(QStringView name);
    static QString delivered(const QString &text, qsizetype room);

    QList<Section> m_sections;           // in file order, first occurrence of each name
    QHash<QString, qsizetype> m_index;   // folded section name -> position in m_sections
};

} // namespace DV::Platform
