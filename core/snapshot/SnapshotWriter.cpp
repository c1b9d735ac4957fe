/*
 * Builds the text of a snapshot in memory, streams it to a temporary file and renames it into
 * place, together with a companion zip on request. write() only rewords errors. writeFile()
 * refuses header values that cannot be saved, then emits header() and one appendRecord() line per
 * record. A record left out of the text is left out of the zip as well, and a cancel still commits
 * the lines gathered so far. The closing steps must keep their order: sync, stage the zip, mark
 * the pair, rename the text, rename the zip, clear the mark.
 */
#include "SnapshotWriter.h"

#include "CoreHelpers.h"
#include "DVError.h"
#include "FInfos.h"
#include "FileSystem.h"
#include "NativeName.h"
#include "SaveFile.h"
#include "SnapshotFormat.h"
#include "SnapshotPair.h"
#include "ZipArchive.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace {

// Lines gather in memory until they reach 1 << 20 = 1048576 bytes. The check follows a whole
// record, so the buffer may pass this size by part of a line.
constexpr qsizetype FlushSize = 1 << 20;
const QString SaveSource = QStringLiteral("SaveSnapshot");

// The value is not checked here; a line break inside it would split the line. writeFile() checks
// the header's free texts beforehand.
void appendLine(QByteArray &out, QLatin1StringView tag, const QString &value)
{
    out += tag.latin1();
    out += value.toUtf8();
    out += SnapshotFormat::LineEnd;
}

void flush(DV::Platform::SaveFile &file, QByteArray &out)
{
    file.write(out);
    out.clear();
}

} // namespace

SnapshotWriter::SnapshotWriter(const FInfos &records, std::function<bool()> progress,
                               std::function<void(const QString &)> warn)
    : m_records(records), m_progress(std::move(progress)), m_warn(std::move(warn))
{
}

// The cause keeps its number and source, so a caller can still tell a zip failure from a text
// failure; only the description gains a first line.
bool SnapshotWriter::write(const QString &path, bool zip, int16_t level)
{
    try {
        return writeFile(path, zip, level);
    } catch (const DV::Error &error) {
        throw DV::Error(error.number(), error.source(),
                        QStringLiteral("Unable to save snp File.\r\n") + error.description());
    }
}

QByteArray SnapshotWriter::header(int64_t fileCount)
{
    using namespace SnapshotFormat;
    const QByteArray separator = QByteArray(SeparatorLength, '=') + LineEnd;
    QByteArray out;
    appendLine(out, GuidTag, TagCurrent);
    appendLine(out, MajorTag, QString::number(MajorVersion));
    appendLine(out, MinorTag, QString::number(MinorVersion));
    appendLine(out, SavedOnTag, m_dates.format(QDateTime::currentSecsSinceEpoch()));
    out += separator;
    appendLine(out, RootTag, m_records.Root());
    appendLine(out, RecursTag, m_records.IncludeSub() ? QStringLiteral("True") : QStringLiteral("False"));
    appendLine(out, LevelsTag, QString::number(m_records.SubLevel()));
    appendLine(out, FilterTag, m_records.Filter());
    // This is the size of the collection, taken before the loop. Records left out, or a cancel,
    // make the file hold fewer lines than it says.
    appendLine(out, FileCountTag, QString::number(fileCount));
    appendLine(out, FileAttribsTag, m_records.FileAttribs());
    out += separator;
    return out;
}

// All text fields are checked before out is touched, so a refused record leaves no partial line.
// False tells the caller to skip the zip entry too.
bool SnapshotWriter::appendRecord(QByteArray &out, const FInfo &record)
{
    const QString relativePath = record.RelativePath();
    const QString fileName = record.FileName();
    const QString ext = record.Ext();
    const QString extType = record.ExtType();
    const QString version = record.Version();
    using DV::Platform::NativeName;
    if (!NativeName::fitsLine(relativePath) || !NativeName::fitsLine(fileName) || !NativeName::fitsLine(ext)
        || !NativeName::fitsLine(extType) || !NativeName::fitsLine(version)) {
        if (m_warn)
            m_warn(NativeName::leftOutWarning(u"the snapshot", record.RelativeName()));
        return false;
    }
    m_line.clear();
    m_line += relativePath;
    m_line += u'\t';
    m_line += fileName;
    m_line += u'\t';
    m_line += ext;
    m_line += u'\t';
    m_line += extType;
    m_line += u'\t';
    m_line += QString::number(record.Size());
    m_line += u'\t';
    int64_t modified = 0;
    if (!record.modifiedSeconds(modified))
        modified = record.Modified().toDateTime().toSecsSinceEpoch();
    m_line += m_dates.format(modified);
    m_line += u'\t';
    m_line += version;
    m_line += u'\t';
    m_line += QString::number(record.Attrib());
    out += m_line.toUtf8();
    out += SnapshotFormat::LineEnd;
    return true;
}

bool SnapshotWriter::writeFile(const QString &path, bool zip, int16_t level)
{
    // A header value with a line break would end its line early: the file would not load.
    for (const QString &value : {m_records.Root(), m_records.Filter(), m_records.FileAttribs()}) {
        if (value.contains(u'\r') || value.contains(u'\n'))
            throw DV::Error(DV::ErrBase, SaveSource, QStringLiteral("A line break cannot be saved in a snapshot: ") + value);
        if (!DV::Platform::NativeName::isUtf8(value))
            throw DV::Error(DV::ErrBase, SaveSource, QStringLiteral("A name that is not UTF-8 cannot be saved in a snapshot: ")
                                                         + DV::Platform::NativeName::escaped(value));
    }
    // What an earlier save left half done is finished first; a pair it cannot mend is
    // replaced by this one.
    SnapshotPair pair(path);
    pair.settle();
    std::optional<ZipArchive> archive;
    if (zip) {
        archive.emplace();
        archive->SetCompFactor(level);
        archive->SetZipName(path);
        archive->InitNewZip();
    }

    // The old snapshot is replaced also when it is read-only.
    CoreHelpers::ClearReadOnly(path);
    DV::Platform::SaveFile file(path);

    QByteArray out = header(m_records.Count());
    bool cancelled = false;
    // A copy: window events run inside the call-back.
    const FInfos::Records records = m_records.records();
    for (const DV::Ptr<FInfo> &record : records) {
        if (m_progress) {
            // Asked before the record is written: a cancel at step 3 leaves two records.
            cancelled = m_progress();
            if (cancelled)
                break;
        }
        if (!appendRecord(out, *record))
            continue;
        if (archive) {
            const QString fullPath = record->FullPath();
            // A file gone since the scan keeps its line but gets no zip entry.
            if (DV::Platform::FileSystem::fileExists(fullPath))
                archive->AddToZip(fullPath);
        }
        if (out.size() >= FlushSize)
            flush(file, out);
    }
    flush(file, out);
    // Both files are complete and on disk before either takes its name. Between the two
    // renames the marker tells the next run how to finish the pair.
    file.sync();
    QString stagedZip;
    if (archive) {
        archive->CloseAside();
        stagedZip = archive->StagedName();
    }
    // Without a staged zip there is a single rename, so no marker is needed.
    if (stagedZip.isEmpty()) {
        file.commit();
        return cancelled;
    }
    pair.begin(file.status(), stagedZip);
    file.commit();
    SnapshotPair::betweenRenamesForTests();
    try {
        archive->PutInPlace();
    } catch (const DV::Error &) {
        // The error counts only if the new zip did not reach its name; otherwise the pair is
        // complete.
        if (!pair.zipInPlace())
            throw;
    }
    pair.end();
    return cancelled;
}
