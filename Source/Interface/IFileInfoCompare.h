#pragma once

#include "DVPtr.h"
#include "IFileInfo.h"

namespace DV {

// Difference bits of a compared pair.
enum DiffBits : int32_t {
    DiffMissingLeft = 1,
    DiffMissingRight = 2,
    DiffModDate = 4,
    DiffSize = 8,
    DiffVersion = 16,
    DiffAttrib = 32,
    DiffRecompute = 0x400,
};

// The left and right record of one key; either may be absent.
class IFileInfoCompare : public IUnknownBase {
public:
    static constexpr Guid IID{"{12A3B3C8-3A85-4835-AFF7-5E447526BF24}"};

    virtual void SetFInfoRight(IFileInfo *value) = 0;
    virtual Ptr<IFileInfo> FInfoRight() const = 0;
    virtual void SetFInfoLeft(IFileInfo *value) = 0;
    virtual Ptr<IFileInfo> FInfoLeft() const = 0;
    virtual void SetRelativeName(const QString &value) = 0;
    virtual QString RelativeName() const = 0;
    virtual void SetKey(const QString &value) = 0;
    virtual QString Key() const = 0;
    virtual QString KeyPath() const = 0;
    virtual void SetKeyPath(const QString &value) = 0;
    virtual QString KeyName() const = 0;
    virtual void SetKeyName(const QString &value) = 0;
    // A value with DiffRecompute set makes the pair recompute its bits instead.
    virtual void SetDifferent(int32_t value) = 0;
    virtual int32_t Different() const = 0;
};

} // namespace DV
