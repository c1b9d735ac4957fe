#pragma once

#include "DVPtr.h"

#include <atomic>

namespace DV {

// Implementation base: reference count and QueryInterface for the listed interfaces.
// Objects start with a count of 0; the first Ptr takes the first reference.
template <typename... Interfaces>
class Object : public Interfaces... {
public:
    void *QueryInterface(const Guid &iid) override
    {
        void *result = nullptr;
        if (iid == IUnknownBase::IID)
            result = static_cast<IUnknownBase *>(static_cast<FirstInterface *>(this));
        else
            ((iid == Interfaces::IID ? (void)(result = static_cast<Interfaces *>(this)) : (void)0), ...);
        if (result)
            AddRef();
        return result;
    }

    uint32_t AddRef() override { return ++m_refs; }

    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    Object() = default;
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

private:
    template <typename First, typename...>
    struct Head { using type = First; };
    using FirstInterface = typename Head<Interfaces...>::type;

    std::atomic<uint32_t> m_refs{0};
};

// Makes a new implementation object held by an interface pointer.
template <typename Impl, typename... Args>
Ptr<Impl> make(Args &&...args)
{
    return Ptr<Impl>(new Impl(std::forward<Args>(args)...));
}

} // namespace DV
