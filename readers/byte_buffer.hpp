// Buffers that reads and writers fill: growing one leaves the new bytes as they are instead of zeroing
// them, which would touch every page of a fresh buffer before the read or the writer does.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace nerlo::readers {

template <typename T> struct UninitializedAllocator {
    using value_type = T;
    UninitializedAllocator() = default;
    template <typename U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T))); }
    void deallocate(T* place, std::size_t) noexcept { ::operator delete(place); }
    // Value-initialisation (zeroing, for char) left out: default-initialised.
    template <typename U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <typename U, typename... Arguments> void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(static_cast<Arguments&&>(arguments)...);
    }
    template <typename U> bool operator==(const UninitializedAllocator<U>&) const noexcept { return true; }
};

using ByteBuffer = std::vector<char, UninitializedAllocator<char>>;

} // namespace nerlo::readers
