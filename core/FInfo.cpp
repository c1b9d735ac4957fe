/*
 * Keeps one file's fields and works out five of its texts on demand instead of storing them. A bit
 * in m_derived says that a text is built from the folder, the name or the extension; with the bit
 * clear, the value comes from m_stored, which is made at the first need. A setter that changes a
 * source first calls freeze, so dependent texts keep their values. A setter given just the text
 * that would be built turns the bit back on.
 */
#include "FInfo.h"

#include "ComponentServer.h"
#include "CoreHelpers.h"
#include "FileSystem.h"
#include "FileTypeDescriptions.h"
#include "KeyHash.h"

using namespace CoreHelpers;

namespace {

// One empty folder serves the records made without one, so their m_folder can be read without a
// null test.
const FInfo::FolderRef &noFolder()
{
    static const FInfo::FolderRef folder = std::make_shared<const FInfo::Folder>();
    return folder;
}

} // namespace

FInfo::FInfo() : m_folder(noFolder())
{
    DV::Platform::objectCreated();
}

FInfo::FInfo(FolderRef folder, const QString &fileName, const DV::Platform::FileStatus &status, int32_t attributes,
             QString version)
    : m_attrib(attributes), m_folder(std::move(folder)), m_fileName(fileName), m_keyName(LowerCase(fileName)),
      m_version(std::move(version)), m_size(status.size), m_modifiedSeconds(status.modified),
      m_derived(DerivedFullPath | DerivedRelativeName | DerivedExt | DerivedExtType | DerivedKey | ModifiedAsSeconds)
{
    DV::Platform::objectCreated();
}

FInfo::~FInfo()
{
    DV::Platform::objectDestroyed();
}

FInfo::Stored &FInfo::stored()
{
    if (!m_stored)
        m_stored = std::make_unique<Stored>();
    return *m_stored;
}

// Keeps the current values of fields worked out from others before those others change.
void FInfo::freeze(uint8_t fields)
{
    // Only fields still worked out are copied; one already stored keeps its value. The bits are
    // cleared last because the getters below must still build the texts.
    fields &= m_derived;
    if (fields & DerivedFullPath)
        stored().fullPath = FullPath();
    if (fields & DerivedRelativeName)
        stored().relativeName = RelativeName();
    if (fields & DerivedExt)
        stored().ext = Ext();
    if (fields & DerivedExtType)
        stored().extType = ExtType();
    if (fields & DerivedKey)
        stored().key = Key();
    m_derived &= ~fields;
}

QVariant FInfo::Modified() const
{
    if (m_derived & ModifiedAsSeconds)
        return DV::Platform::FileSystem::toDateTime(m_modifiedSeconds);
    return m_stored ? m_stored->modified : QVariant();
}

void FInfo::SetModified(const QVariant &value)
{
    // Cleared whatever the value is, so setModifiedAmbiguous has to be called after the time is
    // set.
    m_derived &= ~ModifiedAmbiguous;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime time = value.toDateTime();
        // Only a valid local time without milliseconds survives the trip through whole seconds. A
        // UTC time or one with 250 ms is kept as the given QVariant, so that it reads back
        // unchanged.
        if (time.isValid() && time.timeSpec() == Qt::LocalTime && time.time().msec() == 0) {
            m_modifiedSeconds = time.toSecsSinceEpoch();
            m_derived |= ModifiedAsSeconds;
            if (m_stored)
                m_stored->modified = QVariant();
            return;
        }
    }
    m_derived &= ~ModifiedAsSeconds;
    stored().modified = value;
}

bool FInfo::modifiedSeconds(int64_t &seconds) const
{
    // Written even when the result is false, and may then be an older time or 0; use it only after
    // a true result.
    seconds = m_modifiedSeconds;
    return m_derived & ModifiedAsSeconds;
}

QString FInfo::Ext() const
{
    if (m_derived & DerivedExt)
        return ExtensionOf(m_fileName).toString();
    return m_stored ? m_stored->ext : QString();
}

void FInfo::SetExt(const QString &value)
{
    // A derived ExtType follows Ext, so it must be fixed before Ext changes: after SetExt("doc")
    // on "a.txt" it still describes "txt".
    if (value != Ext())
        freeze(DerivedExtType);
    if (value == ExtensionOf(m_fileName)) {
        m_derived |= DerivedExt;
        if (m_stored)
            m_stored->ext.clear();
    } else {
        m_derived &= ~DerivedExt;
        stored().ext = value;
    }
}

QString FInfo::ExtType() const
{
    if (m_derived & DerivedExtType)
        return DV::Platform::FileTypeDescriptions::forExtension(Ext());
    return m_stored ? m_stored->extType : QString();
}

void FInfo::SetExtType(const QString &value)
{
    if (value == DV::Platform::FileTypeDescriptions::forExtension(Ext())) {
        m_derived |= DerivedExtType;
        if (m_stored)
            m_stored->extType.clear();
    } else {
        m_derived &= ~DerivedExtType;
        stored().extType = value;
    }
}

FInfo::Folder &FInfo::ownFolder()
{
    // The other records go on sharing the old folder. The new one is held as const but returned
    // writable, which works because no other record has it yet.
    auto own = std::make_shared<Folder>(*m_folder);
    m_folder = own;
    return *own;
}

void FInfo::SetPath(const QString &value)
{
    freeze(DerivedFullPath);
    Folder &folder = ownFolder();
    folder.path = value;
    folder.pathHidden = false;
}

void FInfo::SetRelativePath(const QString &value)
{
    freeze(DerivedRelativeName);
    ownFolder().relativePath = value;
}

QString FInfo::RelativeName() const
{
    if (m_derived & DerivedRelativeName)
        return JoinDirAndName(m_folder->relativePath, m_fileName);
    return m_stored ? m_stored->relativeName : QString();
}

void FInfo::SetRelativeName(const QString &value)
{
    if (value == JoinDirAndName(m_folder->relativePath, m_fileName)) {
        m_derived |= DerivedRelativeName;
        if (m_stored)
            m_stored->relativeName.clear();
    } else {
        m_derived &= ~DerivedRelativeName;
        stored().relativeName = value;
    }
}

QString FInfo::FullPath() const
{
    if (m_derived & DerivedFullPath)
        return JoinDirAndName(m_folder->path, m_fileName);
    return m_stored ? m_stored->fullPath : QString();
}

void FInfo::SetFullPath(const QString &value)
{
    if (value == JoinDirAndName(m_folder->path, m_fileName)) {
        m_derived |= DerivedFullPath;
        if (m_stored)
            m_stored->fullPath.clear();
    } else {
        m_derived &= ~DerivedFullPath;
        stored().fullPath = value;
    }
}

void FInfo::SetFileName(const QString &value)
{
    // ExtType depends on the name only through a derived Ext, so it is frozen just in that case.
    // Key is left alone, as it is built from m_keyName, which does not change here.
    freeze(DerivedFullPath | DerivedRelativeName | DerivedExt | ((m_derived & DerivedExt) ? DerivedExtType : 0));
    m_fileName = value;
}

QString FInfo::Key() const
{
    if (m_derived & DerivedKey)
        return MakeKey(m_folder->keyPath, m_keyName);
    return m_stored ? m_stored->key : QString();
}

void FInfo::SetKey(const QString &value)
{
    const QString lower = value.toLower();
    if (KeyHash::piecesEqual(lower, m_folder->keyPath, m_keyName)) {
        m_derived |= DerivedKey;
        if (m_stored)
            m_stored->key.clear();
    } else {
        m_derived &= ~DerivedKey;
        stored().key = lower;
    }
}

void FInfo::SetKeyPath(const QString &value)
{
    freeze(DerivedKey);
    ownFolder().keyPath = value.toLower();
}

void FInfo::SetKeyName(const QString &value)
{
    freeze(DerivedKey);
    m_keyName = value.toLower();
}

QString FInfo::AttribFmat() const
{
    return FormatAttribLetters(m_attrib);
}

QString FInfo::SizeFmat() const
{
    return FormatSizeKB(m_size);
}

QString FInfo::DateFmat() const
{
    return FormatModDate(Modified().toDateTime());
}

bool FInfo::keyEquals(QStringView key) const
{
    if (m_derived & DerivedKey)
        return KeyHash::piecesEqual(key, m_folder->keyPath, m_keyName);
    return m_stored && QStringView(m_stored->key) == key;
}

size_t FInfo::keyHash() const
{
    // Equal keys must hash alike whether kept whole or in pieces, so ofPieces has to agree with
    // KeyHash::of on the joined text.
    if (m_derived & DerivedKey)
        return KeyHash::ofPieces(m_folder->keyPath, m_keyName);
    return KeyHash::of(m_stored ? QStringView(m_stored->key) : QStringView());
}

bool FInfo::keyLess(const FInfo &a, const FInfo &b)
{
    // Records of one shared folder skip the path comparison. The order goes by pieces, not by the
    // joined key: "../a" comes before "../a b", though "../a/x" sorts after "../a b/x" as text.
    if (a.m_folder != b.m_folder) {
        const int byPath = QStringView(a.keyPathRef()).compare(QStringView(b.keyPathRef()));
        if (byPath != 0)
            return byPath < 0;
    }
    return QStringView(a.m_keyName).compare(QStringView(b.m_keyName)) < 0;
}

FInfo *FInfo::fromInterface(DV::IFileInfo *record)
{
    return dynamic_cast<FInfo *>(record);
}
