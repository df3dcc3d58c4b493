// Vertex layouts: attribute offsets and stride, and the table of layouts in use.
#include "gpu/frameRecord.h"

#include <atomic>
#include <cstdio>

namespace gpu {

namespace {

uint32_t attribBytes(AttribType type) {
    switch (type) {
    case AttribType::Uint8: return 1;
    case AttribType::Int16: return 2;
    case AttribType::Float: return 4;
    }
    return 4;
}

// FNV-1a over the described elements, so equal layouts share one entry of the table.
uint32_t hashLayout(const VertexLayout& layout) {
    uint32_t hash = 2166136261u;
    auto mix = [&hash](uint32_t value) {
        // The bytes go in from lowest to highest by shifting, so the hash does not depend on the
        // machine's byte order.
        for (int i = 0; i < 4; ++i) {
            hash ^= (value >> (i * 8)) & 0xFF;
            hash *= 16777619u;
        }
    };
    for (const auto& element : layout.attribs)
        mix(element.num | uint32_t(element.type) << 8 | uint32_t(element.normalized) << 16 | uint32_t(element.asInt) << 17 |
            uint32_t(element.offset) << 18);
    // Bytes skipped after the last attribute show only in the stride, so without this two such
    // layouts would hash alike.
    mix(layout.stride);
    return hash;
}

VertexLayout layoutTable[detail::MaxVertexLayouts];
std::atomic<uint16_t> layoutCount{0};

} // namespace

VertexLayout& VertexLayout::begin() {
    *this = VertexLayout{};
    return *this;
}

VertexLayout& VertexLayout::add(Attrib attrib, uint8_t num, AttribType type, bool normalized, bool asInt) {
    // A rejected attribute leaves the stride alone too, so the ones added after it close up.
    if (attrib >= Attrib::Count || num < 1 || num > 4)
        return *this;
    Element& element = attribs[int(attrib)];
    element.num = num;
    element.type = type;
    element.normalized = normalized;
    element.asInt = asInt;
    // The attribute starts where the vertex ends so far. Three floats and then four Uint8 get
    // offsets 0 and 12, and the stride ends at 16.
    element.offset = stride;
    stride = uint16_t(stride + num * attribBytes(type));
    return *this;
}

VertexLayout& VertexLayout::skip(uint8_t bytes) {
    stride = uint16_t(stride + bytes);
    return *this;
}

// Call this last: add and skip do not refresh the hash, and registerLayout takes a nonzero one as
// it is.
VertexLayout& VertexLayout::end() {
    hash = hashLayout(*this);
    return *this;
}

namespace detail {

uint16_t registerLayout(const VertexLayout& layout) {
    if (layout.stride == 0)
        return InvalidHandle;
    const uint32_t hash = layout.hash ? layout.hash : hashLayout(layout);
    // Pairs with the release store below: whoever reads a count also sees the finished entries
    // beneath it.
    const uint16_t count = layoutCount.load(std::memory_order_acquire);
    for (uint16_t i = 0; i < count; ++i)
        if (layoutTable[i].hash == hash && layoutTable[i].stride == layout.stride)
            return i;
    if (count >= MaxVertexLayouts) {
        std::printf("[GPU] ERROR: more than %u vertex layouts\n", unsigned(MaxVertexLayouts));
        return InvalidHandle;
    }
    // The entry must be complete before the count rises, since findLayout may hand it out from
    // then on.
    layoutTable[count] = layout;
    layoutTable[count].hash = hash;
    layoutCount.store(uint16_t(count + 1), std::memory_order_release);
    return count;
}

// Entries are neither moved nor removed, so the pointer stays good. An id not yet handed out gives
// null.
const VertexLayout* findLayout(uint16_t id) {
    return id < layoutCount.load(std::memory_order_acquire) ? &layoutTable[id] : nullptr;
}

uint32_t texelBytes(TextureFormat format) {
    switch (format) {
    case TextureFormat::R8U: return 1;
    case TextureFormat::RG8U: return 2;
    case TextureFormat::R8: return 1;
    case TextureFormat::RGBA8: return 4;
    case TextureFormat::D24S8: return 4;
    case TextureFormat::Count: break;
    }
    return 0;
}

bool isIntegerFormat(TextureFormat format) { return format == TextureFormat::R8U || format == TextureFormat::RG8U; }
bool isDepthFormat(TextureFormat format) { return format == TextureFormat::D24S8; }

const char* formatName(TextureFormat format) {
    // Indexed by the format's value, so the order must follow the enum.
    static const char* const names[] = {"R8U", "RG8U", "R8", "RGBA8", "D24S8"};
    return format < TextureFormat::Count ? names[int(format)] : "?";
}

} // namespace detail
} // namespace gpu
