/*
 * Declares how two file lists are compared and how the resulting pairs are walked or looked up.
 * Compare takes both sides, after which the Move members, IsBOF and IsEOF steer one current
 * position that ItemViaIdx reads. That position belongs to the object, so everyone holding it
 * shares the same cursor.
 */
#pragma once

#include "DVPtr.h"
#include "ICallBack.h"
#include "IFileInfoCompare.h"
#include "IFileInfos.h"

namespace DV {

// The pairs of a comparison of two sides, ordered by matching key.
class IFileInfoCompares : public IUnknownBase {
public:
    static constexpr Guid IID{"{28094463-D4B1-4573-9F3D-0219EFFF106F}"};

    virtual void Compare(IFileInfos *objLeft, IFileInfos *objRight) = 0;
    virtual void SetRootLeft(const QString &value) = 0;
    virtual QString RootLeft() const = 0;
    virtual void SetRootRight(const QString &value) = 0;
    virtual QString RootRight() const = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrev() = 0;
    virtual void MoveLast() = 0;
    virtual bool IsBOF() const = 0;
    virtual bool IsEOF() const = 0;
    // The returned Ptr holds its own reference, so the pair outlives the list if the caller keeps
    // it.
    virtual Ptr<IFileInfoCompare> Item(const QVariant &vntIndexKey) const = 0;
    virtual Ptr<IFileInfoCompare> ItemViaIdx() const = 0;
    virtual int64_t Count() const = 0;
    virtual void SetObjRef(ICallBack *objCB) = 0;
    virtual void ReleaseObjRef() = 0;
};

} // namespace DV
