#include "FInfoCompares.h"

#include "ComponentServer.h"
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
    if (objLeft->IsBOF() && objLeft->IsEOF())
        return true;
    m_pairs.reserve(size_t(objLeft->Count()));
    for (objLeft->MoveFirst(); !objLeft->IsEOF(); objLeft->MoveNext()) {
        const DV::Ptr<DV::IFileInfo> record = objLeft->ItemViaIdx();
        if (reportProgress())
            return false;
        m_pairs.push_back(DV::make<FInfoCompare>(record.get(), FInfoCompare::Origin::Left));
    }
    return true;
}

// The left pairs are in key order, so each right record finds its pair, or the pair it goes
// before, by bisection; the right-only pairs are put in place together afterwards.
bool FInfoCompares::RightPass(DV::IFileInfos *objRight, std::vector<RightOnly> &rightOnly)
{
    if (objRight->IsBOF() && objRight->IsEOF())
        return true;
    const size_t leftCount = m_pairs.size();
    for (objRight->MoveFirst(); !objRight->IsEOF(); objRight->MoveNext()) {
        const DV::Ptr<DV::IFileInfo> record = objRight->ItemViaIdx();
        if (reportProgress())
            return false;
        const QString keyPath = record->KeyPath();
        const QString keyName = record->KeyName();
        const auto at = std::partition_point(m_pairs.begin(), m_pairs.begin() + ptrdiff_t(leftCount),
                                             [&](const DV::Ptr<FInfoCompare> &pair) {
                                                 return FInfoCompare::keyLess(*pair, keyPath, keyName);
                                             });
        if (at != m_pairs.begin() + ptrdiff_t(leftCount) && FInfoCompare::keyEqual(**at, keyPath, keyName)) {
            (*at)->SetFInfoRight(record.get());
            continue;
        }
        rightOnly.push_back(RightOnly{size_t(at - m_pairs.begin()),
                                      DV::make<FInfoCompare>(record.get(), FInfoCompare::Origin::Right)});
    }
    return true;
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
    bool isNumber = false;
    const qlonglong position = vntIndexKey.toLongLong(&isNumber);
    if (!isNumber || position < 1 || position > Count())
        return nullptr;
    return m_pairs[size_t(position - 1)].get();
}

DV::Ptr<DV::IFileInfoCompare> FInfoCompares::ItemViaIdx() const
{
    if (m_cursor < 1 || m_cursor > Count())
        return nullptr;
    return m_pairs[size_t(m_cursor - 1)].get();
}

void FInfoCompares::MoveFirst()
{
    m_cursor = m_pairs.empty() ? 0 : 1;
}

bool FInfoCompares::IsBOF() const
{
    return m_pairs.empty() || m_cursor < 1;
}

bool FInfoCompares::IsEOF() const
{
    return m_pairs.empty() || m_cursor > Count();
}
