#pragma once

#include <QLatin1StringView>
#include <QString>

#include <cstdint>

// The layout of a snapshot file: tags of the header lines, format tags and separator.
namespace SnapshotFormat {

inline constexpr QLatin1StringView TagCurrent{"{979E01D4-9469-11d6-84CD-0020358F9E47}"};
inline constexpr QLatin1StringView TagLegacy{"{EDE35BC0-EEFB-11d5-84CC-0020358F9E47}"};

inline constexpr QLatin1StringView GuidTag{"[Snp.GUID]"};
inline constexpr QLatin1StringView MajorTag{"[App.Major]"};
inline constexpr QLatin1StringView MinorTag{"[App.Minor]"};
inline constexpr QLatin1StringView SavedOnTag{"[SavedOn]"};
inline constexpr QLatin1StringView RootTag{"[Snp.Root]"};
inline constexpr QLatin1StringView RecursTag{"[Snp.Recurs]"};
inline constexpr QLatin1StringView LevelsTag{"[Snp.Levels]"};
inline constexpr QLatin1StringView FilterTag{"[Snp.Filter]"};
inline constexpr QLatin1StringView FileCountTag{"[Snp.FileCount]"};
inline constexpr QLatin1StringView FileAttribsTag{"[Snp.FileAttribs]"};

inline constexpr int SeparatorLength = 75;
inline constexpr int16_t MajorVersion = 2;
inline constexpr int16_t MinorVersion = 0;
inline constexpr int FieldCount = 8;
inline constexpr char LineEnd[] = "\r\n";

// Longest line a reader accepts; a longer one makes the file broken.
inline constexpr qsizetype MaxLineLength = 1 << 20;

// The scan header of a snapshot: where and how the side was scanned.
struct Header {
    QString tag;
    int16_t major = 0;
    int16_t minor = 0;
    int64_t savedOn = 0; // seconds since the epoch
    QString root;
    bool includeSub = false;
    int16_t subLevel = 0;
    QString filter;
    int32_t fileCount = 0;
    QString fileAttribs;
};

// The eight fields of one record line.
struct Record {
    QString relativePath;
    QString fileName;
    QString ext;
    QString extType;
    int64_t size = 0;
    int64_t modified = 0; // seconds since the epoch
    bool modifiedAmbiguous = false; // the text is read by this moment and one an hour apart
    QString version;
    int32_t attrib = 0;
};

} // namespace SnapshotFormat
