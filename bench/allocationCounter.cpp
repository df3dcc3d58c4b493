// Every allocation of a benchmark program that links this file is counted (allocationCount in
// benchKit.h), so that a benchmark can check its passes for none. In a file of its own: the
// replaced operators are never inlined next to the code whose allocations they count.
#include "benchKit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> allocations{0};
} // namespace

uint64_t bench::allocationCount() { return allocations.load(std::memory_order_relaxed); }

void* operator new(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
