#pragma once

#include "DVUnknown.h"

#include <utility>

namespace DV {

// Reference-counted holder of an interface pointer.
template <typename T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) { }
    Ptr(T *p) : m_p(p) { if (m_p) m_p->AddRef(); }
    Ptr(const Ptr &other) : Ptr(other.m_p) { }
    Ptr(Ptr &&other) noexcept : m_p(std::exchange(other.m_p, nullptr)) { }
    template <typename U>
    Ptr(const Ptr<U> &other) : Ptr(static_cast<T *>(other.get())) { }
    ~Ptr() { reset(); }

    Ptr &operator=(Ptr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }

    // Takes over a pointer whose reference the caller already owns.
    static Ptr adopt(T *p)
    {
        Ptr result;
        result.m_p = p;
        return result;
    }

    // Asks any interface for T; an empty pointer when the object does not have it.
    template <typename U>
    static Ptr query(const Ptr<U> &from)
    {
        if (!from)
            return {};
        return adopt(static_cast<T *>(from->QueryInterface(T::IID)));
    }

    void reset()
    {
        if (T *p = std::exchange(m_p, nullptr))
            p->Release();
    }

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    T &operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    friend bool operator==(const Ptr &a, const Ptr &b) { return a.m_p == b.m_p; }

private:
    T *m_p = nullptr;
};

} // namespace DV
