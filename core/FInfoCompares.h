/*
 * Merges two record lists into one list of pairs and serves it by position, key or cursor. Compare
 * drops the old pairs, makes a pair for each left record, gives right records to matching pairs,
 * puts the right-only pairs in place and then has the differences worked out. A cancel from the
 * call-back skips that last step.
 */
#pragma once

#include "DVObject.h"
#include "FInfoCompare.h"
#include "IFileInfoCompares.h"
#include "KeyIndex.h"
#include "ListCursor.h"

#include <vector>

// The pairs of a comparison of a left and a right side, in ascending (KeyPath, KeyName) order.
class FInfoCompares : public DV::Object<DV::IFileInfoCompares> {
public:
    FInfoCompares();
    ~FInfoCompares() override;

    void Compare(DV::IFileInfos *objLeft, DV::IFileInfos *objRight) override;
    void SetRootLeft(const QString &value) override { m_rootLeft = value; }
    QString RootLeft() const override { return m_rootLeft; }
    void SetRootRight(const QString &value) override { m_rootRight = value; }
    QString RootRight() const override { return m_rootRight; }
    void MoveFirst() override { m_cursor.moveFirst(Count()); }
    void MoveNext() override { m_cursor.moveNext(); }
    void MovePrev() override { m_cursor.movePrev(); }
    void MoveLast() override { m_cursor.moveLast(Count()); }
    bool IsBOF() const override { return m_cursor.bof(Count()); }
    bool IsEOF() const override { return m_cursor.eof(Count()); }
    DV::Ptr<DV::IFileInfoCompare> Item(const QVariant &vntIndexKey) const override;
    DV::Ptr<DV::IFileInfoCompare> ItemViaIdx() const override;
    int64_t Count() const override { return int64_t(m_pairs.size()); }
    void SetObjRef(DV::ICallBack *objCB) override { m_callBack = objCB; }
    void ReleaseObjRef() override { m_callBack.reset(); }

private:
    using Pairs = std::vector<DV::Ptr<FInfoCompare>>;
    // A pair of the right pass that has no left record, and the left pair it goes before.
    struct RightOnly {
        // Counts left pairs only, so it stays valid until InsertRightOnly runs. With three left
        // pairs, 0 means before the first and 3 after the last.
        size_t before;
        DV::Ptr<FInfoCompare> pair;
    };

    // False when the call-back asked to cancel.
    bool MergeSides(DV::IFileInfos *objLeft, DV::IFileInfos *objRight);
    bool LeftPass(DV::IFileInfos *objLeft);
    bool RightPass(DV::IFileInfos *objRight, std::vector<RightOnly> &rightOnly);
    FInfoCompare *findPair(DV::IFileInfo &record, const QString &keyPath, const QString &keyName) const;
    // Returns leftCount when every left pair comes before the key.
    size_t LeftPosition(const QString &keyPath, const QString &keyName, size_t hint, size_t leftCount) const;
    void InsertRightOnly(std::vector<RightOnly> &rightOnly);
    bool reportProgress();
    const KeyIndex<FInfoCompare> &index() const;

    Pairs m_pairs;
    // Mutable because a const lookup by key builds it on demand.
    mutable KeyIndex<FInfoCompare> m_index;
    DV::Ptr<DV::ICallBack> m_callBack;
    bool m_cancel = false;
    QString m_rootLeft;
    QString m_rootRight;
    ListCursor m_cursor;
    // Cleared as soon as a left pair is not strictly after the one before it, so two equal
    // neighbours also send RightPass to the index.
    bool m_leftInKeyOrder = true;
};
