#pragma once

#include "DVUnknown.h"

namespace DV {

// Status codes of the entry points.
using Status = int32_t;
constexpr Status StatusOk = 0;
constexpr Status StatusFalse = 1;
constexpr Status StatusClassNotAvailable = int32_t(0x80040111u);
constexpr Status StatusNoInterface = int32_t(0x80004002u);
constexpr Status StatusFail = int32_t(0x80004005u);

// Makes objects of one class.
class IClassFactory : public IUnknownBase {
public:
    static constexpr Guid IID{"{00000001-0000-0000-C000-000000000046}"};

    // Answers an AddRef'd pointer to a new object's interface iid, or nullptr.
    virtual void *CreateInstance(const Guid &iid) = 0;
    virtual void LockServer(bool lock) = 0;
};

// The four entry points every component library exports (extern "C").
using DllRegisterServerFn = Status (*)();
using DllUnregisterServerFn = Status (*)();
using DllGetClassObjectFn = Status (*)(const Guid &clsid, const Guid &iid, void **object);
using DllCanUnloadNowFn = Status (*)();

} // namespace DV
