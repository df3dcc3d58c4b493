// Blocks of memory handed to the library: our own copies and references to the caller's data.
#include "gpu/frameRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace gpu {

using detail::MemoryBlock;

const Memory* alloc(uint32_t size) {
    // One allocation holds the header and the bytes, aligned for any texel or vertex type.
    const size_t header = (sizeof(MemoryBlock) + 15) & ~size_t(15);
    void* raw = std::malloc(header + (size ? size : 1));
    if (!raw) {
        std::printf("[GPU] ERROR: out of memory for a block of %u bytes\n", size);
        return nullptr;
    }
    auto* block = new (raw) MemoryBlock{};
    block->memory.data = static_cast<uint8_t*>(raw) + header;
    block->memory.size = size;
    block->external = false;
    return &block->memory;
}

const Memory* copy(const void* data, uint32_t size) {
    const Memory* memory = alloc(size);
    if (memory && data && size)
        std::memcpy(memory->data, data, size);
    return memory;
}

const Memory* makeRef(const void* data, uint32_t size, ReleaseFn release, void* userData) {
    auto* block = new (std::nothrow) MemoryBlock{};
    if (!block)
        return nullptr;
    block->memory.data = static_cast<uint8_t*>(const_cast<void*>(data));
    block->memory.size = data ? size : 0;
    block->release = release;
    block->userData = userData;
    block->external = true;
    return &block->memory;
}

namespace detail {

void releaseMemory(const Memory* memory) {
    if (!memory)
        return;
    // memory is the first member of its block.
    auto* block = reinterpret_cast<MemoryBlock*>(const_cast<Memory*>(memory));
    if (block->external) {
        if (block->release)
            block->release(block->memory.data, block->userData);
        delete block;
    } else {
        block->~MemoryBlock();
        std::free(block);
    }
}

} // namespace detail
} // namespace gpu
