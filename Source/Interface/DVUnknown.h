#pragma once

#include "DVGuid.h"

namespace DV {

// Base of every interface: identity and an intrusive reference count (slots 0 to 2).
// The four dispatch slots of the original (3 to 6) have no counterpart here; the
// members of each interface follow in their fixed order from slot 7 on.
class IUnknownBase {
public:
    static constexpr Guid IID{"{00000000-0000-0000-C000-000000000046}"};

    // Answers an AddRef'd pointer to the requested interface, or nullptr.
    virtual void *QueryInterface(const Guid &iid) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknownBase() = default;
};

} // namespace DV
