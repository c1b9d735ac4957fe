#include "FInfoCompares.h"

#include "ComponentServer.h"
#include "FInfo.h"
#include "KeyHash.h"

#include <algorithm>

FInfoCompares::FInfoCompares()
{
    DV::Platform::objectCreated();
}

FInfoCompares::~FInfoCompares()
{
    ReleaseObjRef();
    DV::Platform::objectDestroyed();
}

void FInfoCompares::Compare(DV::IFileInfos *objLeft, DV::IFileInfos *objRight)
{
    const DV::Ptr<FInfoCompares> keepAlive(this); // the call-back may drop the caller's reference
    m_pairs.clear();
    m_index.invalidate();
    m_cancel = false;
    if (!MergeSides(objLeft, objRight))
        return;
    for (const DV::Ptr<FInfoCompare> &pair : m_pairs)
        pair->SetDifferent(DV::DiffRecompute);
}

bool FInfoCompares::MergeSides(DV::IFileInfos *objLeft, DV::IFileInfos *objRight)
{
    if (!LeftPass(objLeft))
        return false;
    std::vector<RightOnly> rightOnly;
    const bool complete = RightPass(objRight, rightOnly);
    InsertRightOnly(rightOnly);
    return complete;
}

bool FInfoCompares::LeftPass(DV::IFileInfos *objLeft)
{
    m_leftInKeyOrder = true;
    if (objLeft->IsBOF() && objLeft->IsEOF())
        return true;
    m_pairs.reserve(size_t(objLeft->Count()));
    for (objLeft->MoveFirst(); !objLeft->IsEOF(); objLeft->MoveNext()) {
        const DV::Ptr<DV::IFileInfo> record = objLeft->ItemViaIdx();
        if (reportProgress())
            return false;
        m_pairs.push_back(DV::make<FInfoCompare>(record.get(), FInfoCompare::Origin::Left));
        if (m_pairs.size() > 1 && m_leftInKeyOrder)
            m_leftInKeyOrder = FInfoCompare::keyLess(*m_pairs[m_pairs.size() - 2], *m_pairs.back());
    }
    return true;
}

// Left pairs in key order: each right record finds its pair, or the pair it goes before, by a
// search that starts where the previous record's search ended (a right side in key order is
// merged in one sweep). Otherwise (a snapshot keeps the order of its lines) each right record
// looks its key up in the key index, and only a right-only record searches for its place. The
// right-only pairs are put in place together afterwards.
bool FInfoCompares::RightPass(DV::IFileInfos *objRight, std::vector<RightOnly> &rightOnly)
{
    if (objRight->IsBOF() && objRight->IsEOF())
        return true;
    const size_t leftCount = m_pairs.size();
    if (!m_leftInKeyOrder)
        m_index.build(m_pairs);
    size_t hint = 0;
    for (objRight->MoveFirst(); !objRight->IsEOF(); objRight->MoveNext()) {
        const DV::Ptr<DV::IFileInfo> record = objRight->ItemViaIdx();
        if (reportProgress())
            return false;
        const QString keyPath = record->KeyPath();
        const QString keyName = record->KeyName();
        FInfoCompare *pair = nullptr;
        if (m_leftInKeyOrder) {
            hint = LeftPosition(keyPath, keyName, hint, leftCount);
            if (hint < leftCount && m_pairs[hint]->keyEqualsPieces(keyPath, keyName))
                pair = m_pairs[hint].get();
        } else if (!(pair = findPair(*record, keyPath, keyName))) {
            hint = LeftPosition(keyPath, keyName, hint, leftCount);
        }
        if (pair) {
            pair->SetFInfoRight(record.get());
            continue;
        }
        DV::Ptr<FInfoCompare> made = DV::make<FInfoCompare>(record.get(), FInfoCompare::Origin::Right);
        if (m_index.isBuilt())
            m_index.insert(made.get());
        rightOnly.push_back(RightOnly{hint, std::move(made)});
    }
    return true;
}

// The pair of the record's key, letter case ignored; nullptr when there is none.
FInfoCompare *FInfoCompares::findPair(DV::IFileInfo &record, const QString &keyPath, const QString &keyName) const
{
    const FInfo *own = FInfo::fromInterface(&record);
    if (own && own->keyFromPieces())
        return m_index.findIf(KeyHash::ofPieces(keyPath, keyName),
                              [&](const FInfoCompare &pair) { return pair.keyEqualsPieces(keyPath, keyName); });
    const QString key = record.Key().toLower();
    return m_index.find(key, KeyHash::of(key));
}

// The first of the left pairs that is not before (keyPath, keyName): galloping forward from
// the hint, or bisecting the whole list when the key lies before the hint.
size_t FInfoCompares::LeftPosition(const QString &keyPath, const QString &keyName, size_t hint, size_t leftCount) const
{
    auto before = [&](size_t i) { return FInfoCompare::keyLess(*m_pairs[i], keyPath, keyName); };
    size_t low = 0, high = leftCount;
    if (hint > 0 && hint <= leftCount && before(hint - 1)) {
        low = hint;
        for (size_t step = 1; low + step <= leftCount; step *= 2) {
            if (!before(low + step - 1)) {
                high = low + step - 1;
                break;
            }
            low += step;
        }
    }
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (before(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void FInfoCompares::InsertRightOnly(std::vector<RightOnly> &rightOnly)
{
    if (rightOnly.empty())
        return;
    std::stable_sort(rightOnly.begin(), rightOnly.end(), [](const RightOnly &a, const RightOnly &b) {
        return a.before != b.before ? a.before < b.before : FInfoCompare::keyLess(*a.pair, *b.pair);
    });
    Pairs merged;
    merged.reserve(m_pairs.size() + rightOnly.size());
    auto next = rightOnly.begin();
    for (size_t i = 0; i <= m_pairs.size(); ++i) {
        for (; next != rightOnly.end() && next->before == i; ++next)
            merged.push_back(std::move(next->pair));
        if (i < m_pairs.size())
            merged.push_back(std::move(m_pairs[i]));
    }
    m_pairs = std::move(merged);
}

bool FInfoCompares::reportProgress()
{
    if (const DV::Ptr<DV::ICallBack> callBack = m_callBack)
        m_cancel = callBack->SendMsg(DV::MsgProgress, QVariant()).toBool();
    return m_cancel;
}

const KeyIndex<FInfoCompare> &FInfoCompares::index() const
{
    if (!m_index.isBuilt())
        m_index.build(m_pairs);
    return m_index;
}

DV::Ptr<DV::IFileInfoCompare> FInfoCompares::Item(const QVariant &vntIndexKey) const
{
    if (vntIndexKey.typeId() == QMetaType::QString) {
        const QString lower = vntIndexKey.toString().toLower();
        return index().find(lower, KeyHash::of(lower));
    }
    const int64_t index = ListCursor::indexOf(vntIndexKey, Count());
    return index < 0 ? nullptr : m_pairs[size_t(index)].get();
}

DV::Ptr<DV::IFileInfoCompare> FInfoCompares::ItemViaIdx() const
{
    const int64_t index = m_cursor.index(Count());
    return index < 0 ? nullptr : m_pairs[size_t(index)].get();
}

