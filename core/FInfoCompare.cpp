/*
 * Holds the left and right record of one key and works out how the two differ. Where the record
 * the pair was made from can lend its key texts, they are copied into m_own only once that record
 * is replaced or a piece is written, so the setters freeze first and assign afterwards. Either
 * m_keys or m_own is set at any time, and the key accessors count on that.
 */
#include "FInfoCompare.h"

#include "ComponentServer.h"
#include "CoreHelpers.h"
#include "FInfo.h"
#include "KeyHash.h"

#include <cstdlib>

using namespace CoreHelpers;

// Key and RelativeName start out as written, empty values, so Key() returns an empty string
// instead of calling MakeKey on two empty pieces.
FInfoCompare::FInfoCompare() : m_own(std::make_unique<Own>(Own{{}, {}, QString(), QString()}))
{
    DV::Platform::objectCreated();
}

FInfoCompare::FInfoCompare(DV::IFileInfo *record, Origin origin) : m_origin(origin)
{
    const FInfo *own = FInfo::fromInterface(record);
    if (own && own->keyFromPieces()) {
        m_keys = own;
    } else {
        m_own = std::make_unique<Own>(Own{record->KeyPath(), record->KeyName(), {}, {}});
        const QString key = record->Key();
        // Key is stored only when it differs from what the pieces give; otherwise ownKey() stays
        // null and Key() builds the text on demand.
        if (!KeyHash::piecesEqual(key, m_own->keyPath, m_own->keyName))
            m_own->key = key;
    }
    (origin == Origin::Left ? m_left : m_right) = record;
    DV::Platform::objectCreated();
}

FInfoCompare::~FInfoCompare()
{
    DV::Platform::objectDestroyed();
}

DV::IFileInfo *FInfoCompare::origin() const
{
    return (m_origin == Origin::Left ? m_left : m_right).get();
}

FInfoCompare::Own &FInfoCompare::own()
{
    if (!m_own)
        m_own = std::make_unique<Own>();
    return *m_own;
}

void FInfoCompare::freezeKey()
{
    if (!ownKey())
        own().key = MakeKey(keyPathRef(), keyNameRef());
}

// Copies the key texts the origin record lends before it leaves the pair or they change.
void FInfoCompare::freezeKeyTexts()
{
    if (!m_keys)
        return;
    // Both texts are copied while m_keys still points at the record; clearing it then switches
    // keyPathRef and keyNameRef to the copies.
    own().keyPath = m_keys->keyPathRef();
    m_own->keyName = m_keys->keyNameRef();
    m_keys = nullptr;
}

void FInfoCompare::freezeRelativeName()
{
    if (!m_own || !m_own->relativeName)
        own().relativeName = RelativeName();
}

void FInfoCompare::SetFInfoRight(DV::IFileInfo *value)
{
    if (m_origin == Origin::Right) {
        // This has to run before the assignment: origin() must still return the old record, and
        // m_keys would otherwise point at a record the pair no longer holds.
        freezeRelativeName();
        freezeKeyTexts();
    }
    m_right = value;
}

void FInfoCompare::SetFInfoLeft(DV::IFileInfo *value)
{
    if (m_origin == Origin::Left) {
        freezeRelativeName();
        freezeKeyTexts();
    }
    m_left = value;
}

void FInfoCompare::SetRelativeName(const QString &value)
{
    own().relativeName = value;
}

QString FInfoCompare::RelativeName() const
{
    if (m_own && m_own->relativeName)
        return *m_own->relativeName;
    const DV::IFileInfo *record = origin();
    return record ? record->RelativeName() : QString();
}

void FInfoCompare::SetKey(const QString &value)
{
    own().key = value;
}

QString FInfoCompare::Key() const
{
    const QString *key = ownKey();
    return key ? *key : MakeKey(keyPathRef(), keyNameRef());
}

void FInfoCompare::SetKeyPath(const QString &value)
{
    // Key keeps its present value when a piece changes, so it is fixed before the new path is
    // stored. This call also leaves m_own allocated, which the last line needs.
    freezeKey();
    freezeKeyTexts();
    m_own->keyPath = value.toLower();
}

void FInfoCompare::SetKeyName(const QString &value)
{
    freezeKey();
    freezeKeyTexts();
    m_own->keyName = value.toLower();
}

void FInfoCompare::SetDifferent(int32_t value)
{
    if (value & DV::DiffRecompute)
        ComputeDifferent();
    else
        m_different = value;
}

void FInfoCompare::ComputeDifferent()
{
    // With both records missing the result is DiffMissingLeft, because the left is tested first.
    // The other bits are worked out only when both records are there.
    if (!m_left) {
        m_different = DV::DiffMissingLeft;
        return;
    }
    if (!m_right) {
        m_different = DV::DiffMissingRight;
        return;
    }
    int32_t bits = 0;
    const FInfo *left = FInfo::fromInterface(m_left.get());
    const FInfo *right = FInfo::fromInterface(m_right.get());
    int64_t leftSeconds = 0, rightSeconds = 0;
    if (left && right && left->modifiedSeconds(leftSeconds) && right->modifiedSeconds(rightSeconds)) {
        const bool ambiguous = left->modifiedAmbiguous() || right->modifiedAmbiguous();
        // A gap of 4 seconds in either direction still counts as equal; 5 sets the bit.
        if (std::abs(ModifiedSecondsBetween(leftSeconds, rightSeconds, ambiguous)) > 4)
            bits |= DV::DiffModDate;
    } else if (!SameTimeWithin4s(m_left->Modified().toDateTime(), m_right->Modified().toDateTime())) {
        bits |= DV::DiffModDate;
    }
    if (m_left->Size() != m_right->Size())
        bits |= DV::DiffSize;
    if (m_left->Version() != m_right->Version())
        bits |= DV::DiffVersion;
    if (m_left->Attrib() != m_right->Attrib())
        bits |= DV::DiffAttrib;
    m_different = bits;
}

bool FInfoCompare::keyEquals(QStringView key) const
{
    const QString *own = ownKey();
    return own ? QStringView(*own) == key : KeyHash::piecesEqual(key, keyPathRef(), keyNameRef());
}

bool FInfoCompare::keyEqualsPieces(QStringView keyPath, QStringView keyName) const
{
    const QString *own = ownKey();
    return own ? KeyHash::piecesEqual(*own, keyPath, keyName)
               : QStringView(keyPathRef()) == keyPath && QStringView(keyNameRef()) == keyName;
}

size_t FInfoCompare::keyHash() const
{
    const QString *own = ownKey();
    return own ? KeyHash::of(*own) : KeyHash::ofPieces(keyPathRef(), keyNameRef());
}

bool FInfoCompare::keyLess(const FInfoCompare &a, const FInfoCompare &b)
{
    return keyLess(a, b.keyPathRef(), b.keyNameRef());
}

// Names decide only when the paths are equal: path "a" with name "z" comes before path "b" with
// name "a". A Key written through SetKey plays no part.
bool FInfoCompare::keyLess(const FInfoCompare &pair, QStringView keyPath, QStringView keyName)
{
    const int byPath = QStringView(pair.keyPathRef()).compare(keyPath);
    if (byPath != 0)
        return byPath < 0;
    return QStringView(pair.keyNameRef()).compare(keyName) < 0;
}
