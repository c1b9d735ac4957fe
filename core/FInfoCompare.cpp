#include "FInfoCompare.h"

#include "ComponentServer.h"
#include "CoreHelpers.h"
#include "FInfo.h"
#include "KeyHash.h"

#include <cstdlib>

using namespace CoreHelpers;

FInfoCompare::FInfoCompare()
    : m_key(std::make_unique<QString>()), m_relativeName(std::make_unique<QString>())
{
    DV::Platform::objectCreated();
}

FInfoCompare::FInfoCompare(DV::IFileInfo *record, Origin origin)
    : m_keyPath(record->KeyPath()), m_keyName(record->KeyName()), m_origin(origin)
{
    const FInfo *own = FInfo::fromInterface(record);
    if (!own || !own->keyFromPieces()) {
        const QString key = record->Key();
        if (!KeyHash::piecesEqual(key, m_keyPath, m_keyName))
            m_key = std::make_unique<QString>(key);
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

void FInfoCompare::freezeKey()
{
    if (!m_key)
        m_key = std::make_unique<QString>(MakeKey(m_keyPath, m_keyName));
}

void FInfoCompare::freezeRelativeName()
{
    if (!m_relativeName)
        m_relativeName = std::make_unique<QString>(RelativeName());
}

void FInfoCompare::SetFInfoRight(DV::IFileInfo *value)
{
    if (m_origin == Origin::Right)
        freezeRelativeName();
    m_right = value;
}

void FInfoCompare::SetFInfoLeft(DV::IFileInfo *value)
{
    if (m_origin == Origin::Left)
        freezeRelativeName();
    m_left = value;
}

void FInfoCompare::SetRelativeName(const QString &value)
{
    m_relativeName = std::make_unique<QString>(value);
}

QString FInfoCompare::RelativeName() const
{
    if (m_relativeName)
        return *m_relativeName;
    const DV::IFileInfo *record = origin();
    return record ? record->RelativeName() : QString();
}

void FInfoCompare::SetKey(const QString &value)
{
    m_key = std::make_unique<QString>(value);
}

QString FInfoCompare::Key() const
{
    return m_key ? *m_key : MakeKey(m_keyPath, m_keyName);
}

void FInfoCompare::SetKeyPath(const QString &value)
{
    freezeKey();
    m_keyPath = value.toLower();
}

void FInfoCompare::SetKeyName(const QString &value)
{
    freezeKey();
    m_keyName = value.toLower();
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
    return m_key ? QStringView(*m_key) == key : KeyHash::piecesEqual(key, m_keyPath, m_keyName);
}

bool FInfoCompare::keyEqualsPieces(QStringView keyPath, QStringView keyName) const
{
    return m_key ? KeyHash::piecesEqual(*m_key, keyPath, keyName)
                 : QStringView(m_keyPath) == keyPath && QStringView(m_keyName) == keyName;
}

size_t FInfoCompare::keyHash() const
{
    return m_key ? KeyHash::of(*m_key) : KeyHash::ofPieces(m_keyPath, m_keyName);
}

bool FInfoCompare::keyLess(const FInfoCompare &a, const FInfoCompare &b)
{
    return keyLess(a, b.m_keyPath, b.m_keyName);
}

bool FInfoCompare::keyLess(const FInfoCompare &pair, QStringView keyPath, QStringView keyName)
{
    const int byPath = QStringView(pair.m_keyPath).compare(keyPath);
    if (byPath != 0)
        return byPath < 0;
    return QStringView(pair.m_keyName).compare(keyName) < 0;
}
