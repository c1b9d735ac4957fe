/*
 * Keeps a snapshot and its zip together although their two renames cannot happen as one step. A
 * marker file records both new files by device and inode, which a rename leaves unchanged, so a
 * later run can tell which of them already has its final name. A save calls begin() before the
 * renames and end() after them; settle() compares the marker with the disk and finishes, accepts
 * or refuses the pair.
 */
#include "SnapshotPair.h"

#include "BoundedLineReader.h"
#include "CoreHelpers.h"
#include "DVError.h"
#include "NativeName.h"
#include "SaveFile.h"
#include "ZipArchive.h"

#include <chrono>
#include <csignal>
#include <thread>

using DV::Platform::FileStatus;
using DV::Platform::FileSystem;

namespace {

// A longer marker line is not read, which makes the marker unreadable and settle() return false.
constexpr qsizetype MaxMarkerLine = 8192;

QByteArray identityLine(const char *what, const FileStatus &status)
{
    return QByteArray(what) + ' ' + QByteArray::number(status.device) + ' ' + QByteArray::number(status.inode);
}

// A missing file has no status and so matches nothing.
bool sameFile(const std::optional<FileStatus> &status, const FileStatus &recorded)
{
    return status && status->device == recorded.device && status->inode == recorded.inode;
}

// "what device inode [name]"; the name is percent-encoded bytes.
bool parseIdentity(QByteArrayView line, const char *what, FileStatus &status, QByteArray *name = nullptr)
{
    // Percent-encoding leaves no space or line end in the name, so a plain split gives exactly
    // three fields, or four with a name: "zip 5 77 a%20b.tmp".
    const QList<QByteArray> fields = line.toByteArray().split(' ');
    if (fields.size() != (name ? 4 : 3) || fields[0] != what)
        return false;
    bool deviceOk = false;
    bool inodeOk = false;
    status.device = fields[1].toULongLong(&deviceOk);
    status.inode = fields[2].toULongLong(&inodeOk);
    if (name)
        *name = QByteArray::fromPercentEncoding(fields[3]);
    return deviceOk && inodeOk && (!name || !name->isEmpty());
}

} // namespace

SnapshotPair::SnapshotPair(const QString &snapshotPath)
    : m_snapshot(snapshotPath), m_zip(CoreHelpers::ZipNameFor(snapshotPath)), m_marker(snapshotPath + QStringLiteral(".pair"))
{
}

// Only the staged zip's file name is recorded, and readMarker() looks for it in the snapshot's
// folder, so it must lie there. m_newZip is kept for zipInPlace(), which therefore needs begin()
// first.
void SnapshotPair::begin(const FileStatus &newSnapshot, const QString &stagedZip)
{
    m_newZip = FileSystem::requireFile(stagedZip);
    const QByteArray name = DV::Platform::NativeName::encode(FileSystem::fileName(stagedZip)).toPercentEncoding();
    DV::Platform::SaveFile marker(m_marker);
    marker.write(identityLine("snp", newSnapshot) + '\n' + identityLine("zip", m_newZip) + ' ' + name + '\n');
    marker.commit();
}

bool SnapshotPair::zipInPlace() const
{
    return sameFile(FileSystem::fileStatus(m_zip), m_newZip);
}

void SnapshotPair::end()
{
    // Another run that met the pair half made may have finished it and dropped the marker.
    if (FileSystem::fileExists(m_marker))
        FileSystem::deleteFile(m_marker);
}

std::optional<SnapshotPair::Marker> SnapshotPair::readMarker() const
{
    BoundedLineReader reader(MaxMarkerLine);
    if (!reader.open(m_marker))
        return std::nullopt;
    Marker marker;
    QByteArrayView line;
    QByteArray stagedName;
    // The order matters: each line is parsed before next() makes its view invalid. A decoded name
    // with a slash would point to another folder and is refused.
    if (reader.next(line) != BoundedLineReader::Status::Line || !parseIdentity(line, "snp", marker.snapshot)
        || reader.next(line) != BoundedLineReader::Status::Line || !parseIdentity(line, "zip", marker.zip, &stagedName)
        || stagedName.contains('/'))
        return std::nullopt;
    marker.stagedZip = FileSystem::parentFolder(m_snapshot) + QLatin1Char('/') + DV::Platform::NativeName::decode(stagedName);
    return marker;
}

// True without a marker, or when both or neither of the new files are in place; neither means the
// save stopped before the first rename and the old pair still stands. An unreadable marker or a
// single new file that cannot be completed gives false and keeps the marker.
bool SnapshotPair::settle()
{
    if (!FileSystem::fileExists(m_marker))
        return true;
    const std::optional<Marker> marker = readMarker();
    if (!marker)
        return false;
    const bool newSnapshot = sameFile(FileSystem::fileStatus(m_snapshot), marker->snapshot);
    bool newZip = sameFile(FileSystem::fileStatus(m_zip), marker->zip);
    const bool staged = sameFile(FileSystem::fileStatus(marker->stagedZip), marker->zip);
    try {
        // A new zip that never took its name is left to the sweep of temporaries: the save
        // that wrote it may still be running.
        if (newSnapshot && !newZip && staged) {
            ZipArchive::PutStagedInPlace(marker->stagedZip, m_zip);
            // Set only after the rename succeeded: if that throws, the result is false, while a
            // marker that cannot be deleted afterwards still gives true.
            newZip = true;
        }
        if (newSnapshot == newZip)
            FileSystem::deleteFile(m_marker);
    } catch (const DV::Error &) {
        // A marker or zip left over on a folder that cannot be written changes nothing read.
    }
    return newSnapshot == newZip;
}

void SnapshotPair::requireMatching()
{
    if (!settle())
        throw DV::Error(DV::ErrBase, QStringLiteral("ProcessSnp"),
                        QStringLiteral("The snapshot %1 and its zip %2 do not belong together: saving them was "
                                       "interrupted (see %3). Save the snapshot again.")
                            .arg(DV::Platform::NativeName::escaped(m_snapshot), DV::Platform::NativeName::escaped(m_zip),
                                 DV::Platform::NativeName::escaped(m_marker)));
}

void SnapshotPair::betweenRenamesForTests()
{
    // SIGKILL cannot be caught, so no destructor tidies up, as in a real kill. The variable counts
    // as set even when empty.
    if (qEnvironmentVariableIsSet("DV_SNAPSHOT_KILL_BETWEEN_RENAMES"))
        std::raise(SIGKILL);
    if (const int pause = qEnvironmentVariableIntValue("DV_SNAPSHOT_PAUSE_BETWEEN_RENAMES"); pause > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}
