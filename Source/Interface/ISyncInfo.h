#pragma once

#include "DVUnknown.h"
#include "ICallBack.h"
#include "IFileInfos.h"

namespace DV {

// One synchronisation of a side onto a target folder.
class ISyncInfo : public IUnknownBase {
public:
    static constexpr Guid IID{"{B3A02C9F-C5F3-451F-B2CC-FC5D21DC9AC4}"};

    // True when the run was not cancelled.
    virtual bool Sync(IFileInfos *objInfos) = 0;
    virtual bool Canceled() const = 0;
    virtual void SetCanceled(bool value) = 0;
    virtual int32_t SourceSide() const = 0;
    virtual void SetSourceSide(int32_t value) = 0;
    virtual bool AddFolders() const = 0;
    virtual void SetAddFolders(bool value) = 0;
    virtual bool AddFiles() const = 0;
    virtual void SetAddFiles(bool value) = 0;
    virtual bool OverrideNewer() const = 0;
    virtual void SetOverrideNewer(bool value) = 0;
    virtual bool Backup() const = 0;
    virtual void SetBackup(bool value) = 0;
    virtual QString TargetRoot() const = 0;
    virtual void SetTargetRoot(const QString &value) = 0;
    // A QStringList of the log lines, or an empty value before the first line.
    virtual QVariant LogInfo() const = 0;
    virtual QString BackupRoot() const = 0;
    virtual QString SourceRoot() const = 0;
    virtual void SetObjRef(ICallBack *objCB) = 0;
    virtual void ReleaseObjRef() = 0;
};

} // namespace DV
