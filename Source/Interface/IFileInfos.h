#pragma once

#include "DVPtr.h"
#include "ICallBack.h"
#include "IFileInfo.h"

#include <QStringList>

namespace DV {

// The files of one side: a folder scan or a snapshot, ordered by matching key.
// Positions and counts are 64-bit.
class IFileInfos : public IUnknownBase {
public:
    static constexpr Guid IID{"{259FF919-0A98-4B42-9025-5FFDB9F1918E}"};

    // Adds the record of the file at filePath (no attribute, filter or depth test).
    virtual void AddFile(const QString &filePath) = 0;
    virtual void SaveSnapshot(const QString &strPath, bool bZip, int16_t iFactor) = 0;
    virtual void GetInfo(const QString &sRoot = QString()) = 0;
    virtual void GetSnapshotHdr(const QString &sRoot) = 0;
    virtual bool IsSnapshot() const = 0;
    virtual QString ZipPath() const = 0;
    virtual bool ItemExists(const QString &sKey, bool bSnapRequiresZip) = 0;
    virtual QString ExtractZipFile(const QString &sKey, int32_t lSide) = 0;
    virtual QString Root() const = 0;
    virtual void SetRoot(const QString &sRoot) = 0;
    virtual bool IncludeSub() const = 0;
    virtual void SetIncludeSub(bool value) = 0;
    virtual bool Cancel() const = 0;
    virtual void SetCancel(bool value) = 0;
    virtual bool Complete() const = 0;
    virtual void SetComplete(bool value) = 0;
    virtual int16_t SubLevel() const = 0;
    virtual void SetSubLevel(int16_t value) = 0;
    virtual QString Filter() const = 0;
    virtual void SetFilter(const QString &value) = 0;
    virtual void SetFileAttribs(const QString &value) = 0;
    virtual QString FileAttribs() const = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrev() = 0;
    virtual void MoveLast() = 0;
    virtual bool IsBOF() const = 0;
    virtual bool IsEOF() const = 0;
    // A key text (letter case ignored) or a 1-based position; empty when absent.
    virtual Ptr<IFileInfo> Item(const QVariant &vntIndexKey) const = 0;
    virtual Ptr<IFileInfo> ItemViaIdx() const = 0;
    virtual int64_t Count() const = 0;
    virtual void SetObjRef(ICallBack *objCB) = 0;
    virtual void ReleaseObjRef() = 0;
    virtual QString VerExts() const = 0;
    virtual void SetVerExts(const QString &value) = 0;
    virtual bool Unzip(const QString &sSrc, const QString &sDest) = 0;
    // The relative names of the files the last scan left out, in key order: each shares its
    // key with a file found later whose relative name differs only in letter case.
    virtual QStringList LeftOutNames() const = 0;
};

} // namespace DV
