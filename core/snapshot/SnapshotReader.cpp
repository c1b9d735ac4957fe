/*
 * Parses a snapshot file from top to bottom: five lines of application header, then the scan
 * header, then one tab-separated record per line. The line reader is shared by these steps and
 * only moves forward, so each step must consume exactly its own lines, separators included. A
 * record is checked in full before the selection decides whether it is passed on. Errors are
 * thrown where they are found and get their common heading in load().
 */
#include "SnapshotReader.h"

#include "BoundedLineReader.h"
#include "ContainedPath.h"
#include "CoreHelpers.h"
#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <optional>

using namespace SnapshotFormat;

namespace {

// The error source tells the stage: the first for the file and its application header, the second
// for the scan header and the records.
const QString ProcessSnpSource = QStringLiteral("ProcessSnp");
const QString ProcessSnpVer2Source = QStringLiteral("ProcessSnpVer2_0");
const QString IncorrectFormat = QStringLiteral("Unable to load snp File. Incorrect File format.");
const QString ReaderUpdate = QStringLiteral("Unable to load snp File.  Reader update required!");

DV::Error incorrectFormat()
{
    return DV::Error(DV::ErrBase, ProcessSnpSource, IncorrectFormat);
}

DV::Error recordError(qsizetype lineNumber, const QString &what)
{
    // The description goes in last, so a "%1" in text quoted from the file is not taken for a
    // place marker.
    return DV::Error(DV::ErrBase, ProcessSnpVer2Source,
                     QStringLiteral("Line %1: %2").arg(lineNumber).arg(what));
}

// The next header line with its tag removed; nothing at the end or for a broken line.
std::optional<QString> headerValue(BoundedLineReader &reader, QLatin1StringView tag)
{
    QByteArrayView line;
    if (reader.next(line) != BoundedLineReader::Status::Line)
        return std::nullopt;
    // "[App.Major]2" gives "2". A line without the tag is returned whole, not refused. With an
    // empty tag the line is only consumed, whatever it holds, which is how separators are skipped.
    QString value = QString::fromUtf8(line);
    if (!tag.isEmpty())
        value.remove(tag);
    return value;
}

std::optional<int16_t> toInt16(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Text that is no number or lies outside -32768 to 32767, such as "40000", gives nothing.
    const short value = text->trimmed().toShort(&ok);
    return ok ? std::optional<int16_t>(value) : std::nullopt;
}

std::optional<bool> toBoolean(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString value = text->trimmed();
    if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers count as well: "-1" is true and "0" is false, while "yes" gives nothing.
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<bool>(number != 0) : std::nullopt;
}

// Field 1 of a record: empty, or "../" and a path that stays below the root.
bool isRelativePathInside(const QString &relativePath)
{
    if (relativePath.isEmpty())
        return true;
    // The leading "../" stands for the root itself, so "../a/b" is tested as "a/b".
    return relativePath.startsWith(QLatin1String("../"))
        && ContainedPath::isContained(QStringView(relativePath).mid(3));
}

} // namespace

SnapshotReader::SnapshotReader(QString path) : m_path(std::move(path)) { }

void SnapshotReader::load(bool headerOnly, Selection &selection,
                          const std::function<void(const Header &)> &onHeader,
                          const std::function<void(Record &&)> &onRecord)
{
    try {
        process(headerOnly, selection, onHeader, onRecord);
    } catch (const DV::Error &error) {
        // Number and source of the error are kept. Exceptions of other types pass through
        // unchanged.
        throw DV::Error(error.number(), error.source(), IncorrectFormat + QStringLiteral("\r\n") + error.description());
    }
}

void SnapshotReader::process(bool headerOnly, Selection &selection,
                             const std::function<void(const Header &)> &onHeader,
                             const std::function<void(Record &&)> &onRecord)
{
    if (!DV::Platform::FileSystem::fileExists(m_path))
        throw DV::Error(DV::ErrBase, ProcessSnpSource, QStringLiteral("Specified Dorvanel Snapshot File does not exist."));
    BoundedLineReader reader(MaxLineLength);
    if (!reader.open(m_path))
        throw DV::Error(DV::ErrBase, ProcessSnpSource,
                        QStringLiteral("Cannot open %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));

    Header header = readAppHeader(reader);
    // Checked before the scan header is read, since the lines that follow are laid out for this
    // version only.
    if (header.major != MajorVersion || header.minor != MinorVersion)
        throw DV::Error(DV::ErrBase, ProcessSnpSource,
                        QStringLiteral("Unable to load snp File.  File requires reader capable of processing version %1.%2!")
                            .arg(header.major).arg(header.minor));
    readScanHeader(reader, header);
    // Must come before the first record: the call-back sets the root from which the record
    // call-back builds full paths.
    onHeader(header);
    if (headerOnly)
        return;

    QByteArrayView line;
    for (;;) {
        switch (reader.next(line)) {
        case BoundedLineReader::Status::End:
            return;
        case BoundedLineReader::Status::TooLong:
            // The line that is too long was not returned, so lineNumber() still names the one
            // before it.
            throw recordError(reader.lineNumber() + 1,
                              QStringLiteral("the line is longer than %1 bytes.").arg(MaxLineLength));
        case BoundedLineReader::Status::ReadError:
            throw DV::Error(DV::ErrBase, ProcessSnpVer2Source,
                            QStringLiteral("Read error in %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno))));
        case BoundedLineReader::Status::Line:
            break;
        }
        // The text is copied out of the view, which ends with the next call. The end of the file,
        // not the header's file count, ends the loop.
        Record record = parseRecord(QString::fromUtf8(line), reader.lineNumber());
        if (admits(record, header, selection))
            onRecord(std::move(record));
    }
}

Header SnapshotReader::readAppHeader(BoundedLineReader &reader)
{
    Header header;
    const std::optional<QString> tag = headerValue(reader, GuidTag);
    // The tag must match exactly; a trailing space is enough to refuse the file.
    if (!tag || (*tag != TagCurrent && *tag != TagLegacy))
        throw incorrectFormat();
    header.tag = *tag;
    const std::optional<int16_t> major = toInt16(headerValue(reader, MajorTag));
    const std::optional<int16_t> minor = toInt16(headerValue(reader, MinorTag));
    const std::optional<QString> savedOn = headerValue(reader, SavedOnTag);
    const std::optional<GeneralDateText::Moment> savedOnDate = savedOn ? m_dates.parse(savedOn->trimmed()) : std::nullopt;
    // The separator is read last in this chain, after the values have been checked, so that the
    // reader then stands at the root line.
    if (!major || !minor || !savedOnDate || !headerValue(reader, {}))
        throw incorrectFormat();
    header.major = *major;
    header.minor = *minor;
    header.savedOn = savedOnDate->seconds;
    return header;
}

void SnapshotReader::readScanHeader(BoundedLineReader &reader, Header &header)
{
    const auto fail = [] { return DV::Error(DV::ErrBase, ProcessSnpVer2Source, ReaderUpdate); };
    const std::optional<QString> root = headerValue(reader, RootTag);
    const std::optional<bool> includeSub = toBoolean(headerValue(reader, RecursTag));
    const std::optional<int16_t> subLevel = toInt16(headerValue(reader, LevelsTag));
    const std::optional<QString> filter = headerValue(reader, FilterTag);
    const std::optional<QString> fileCount = headerValue(reader, FileCountTag);
    if (!root || !includeSub || !subLevel || !filter || !fileCount)
        throw fail();
    bool countOk = false;
    header.fileCount = fileCount->trimmed().toInt(&countOk);
    if (!countOk)
        throw fail();
    // A legacy file has no attributes line. Reading one there would swallow the separator and then
    // take the first record for it.
    if (header.tag == TagCurrent) {
        const std::optional<QString> attribs = headerValue(reader, FileAttribsTag);
        if (!attribs)
            throw fail();
        // Upper case matters because admits() compares this text with the selection's as it
        // stands. An empty value means "ARH".
        header.fileAttribs = attribs->isEmpty() ? QStringLiteral("ARH") : attribs->toUpper();
    } else {
        header.fileAttribs = QStringLiteral("ARHS");
    }
    if (!headerValue(reader, {}))
        throw fail();
    header.root = *root;
    header.includeSub = *includeSub;
    header.subLevel = *subLevel;
    header.filter = *filter;
}

Record SnapshotReader::parseRecord(const QString &line, qsizetype lineNumber)
{
    // The fields are views into the line, so they are copied with toString() before they leave
    // this method.
    QStringView fields[FieldCount];
    qsizetype start = 0;
    for (int i = 0; i < FieldCount; ++i) {
        // After the last field start is one past the line's length. "a\tb" has length 3: its
        // fields end at 1 and 3, start becomes 4, and the third round throws. A line ending in a
        // tab leaves start equal to the length and yields an empty last field. Text after an
        // eighth tab is ignored, and an empty line is an error.
        if (start > line.size())
            throw recordError(lineNumber, QStringLiteral("the line has fewer than eight fields."));
        qsizetype tab = line.indexOf(u'\t', start);
        if (tab < 0)
            tab = line.size();
        fields[i] = QStringView(line).mid(start, tab - start);
        start = tab + 1;
    }

    Record record;
    record.relativePath = fields[0].toString();
    record.fileName = fields[1].toString();
    // Full paths on disk are later built from these two fields, so they are checked before the
    // rest of the line.
    if (!isRelativePathInside(record.relativePath) || !ContainedPath::isPlainName(record.fileName))
        throw recordError(lineNumber, QStringLiteral("the record '%1' leads outside the snapshot's root.")
                                          .arg(record.relativePath + QLatin1Char('\t') + record.fileName));
    record.ext = fields[2].toString();
    record.extType = fields[3].toString();
    bool ok = false;
    record.size = fields[4].trimmed().toLongLong(&ok);
    // "-1" parses as a number, so negative sizes need their own test.
    if (!ok || record.size < 0)
        throw recordError(lineNumber, QStringLiteral("the size '%1' is not a number of bytes.").arg(fields[4]));
    const std::optional<GeneralDateText::Moment> modified = m_dates.parse(fields[5].trimmed());
    if (!modified)
        throw recordError(lineNumber, QStringLiteral("the date '%1' is not a date.").arg(fields[5]));
    record.modified = modified->seconds;
    // Kept with the time, because the text alone cannot tell which of the two repeated hours was
    // meant.
    record.modifiedAmbiguous = modified->ambiguous;
    record.version = fields[6].toString();
    record.attrib = fields[7].trimmed().toInt(&ok);
    if (!ok)
        throw recordError(lineNumber, QStringLiteral("the attributes '%1' are not a number.").arg(fields[7]));
    return record;
}

bool SnapshotReader::admits(const Record &record, const Header &header, Selection &selection)
{
    if (!selection.levelOk(record.relativePath))
        return false;
    // Records saved under the same filter text have passed it already, so names are matched only
    // when the texts differ and the collection has a pattern.
    if (selection.filter != header.filter && selection.inFilter && !selection.inFilter(record.fileName))
        return false;
    // The test may upper-case the selection's text, hence the non-const parameter. With "arh"
    // against a header's "ARH" the first record to get here is tested; after that the texts are
    // equal and the test is skipped.
    if (selection.fileAttribs != header.fileAttribs && !CoreHelpers::AttribPassesFilter(record.attrib, selection.fileAttribs))
        return false;
    return true;
}
