// The buffer that whole files are read into: a byte vector whose growth leaves the new bytes unset,
// so that reading a large file does not first write zeros over all of it.
#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <class T> struct UnsetGrowthAllocator : std::allocator<T> {
    UnsetGrowthAllocator() = default;
    template <class U> UnsetGrowthAllocator(const UnsetGrowthAllocator<U>&) noexcept {}
    template <class U> struct rebind { using other = UnsetGrowthAllocator<U>; };
    // resize() and the size constructor default-initialise: nothing is written.
    template <class U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <class U, class... Arguments> void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

using ByteBuffer = std::vector<uint8_t, UnsetGrowthAllocator<uint8_t>>;
