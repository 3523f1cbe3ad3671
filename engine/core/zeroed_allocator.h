#pragma once
// Memory that comes zeroed from the system, for large buffers that must start out black: calloc
// hands fresh pages over untouched, so a page costs nothing until it is first written, where a
// vector's own zero fill would touch every page at once. Elements made without a value are left
// as the allocation made them, zero; a buffer is made anew (never shrunk and grown) to be zero.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const {
        return true;
    }
};

template <class T>
using ZeroedVector = std::vector<T, ZeroedAllocator<T>>;
