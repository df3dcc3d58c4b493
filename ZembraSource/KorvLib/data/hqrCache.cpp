#include "data/data.h"

#include "data/animationRecords.h"
#include "data/bodyRecords.h"
#include "data/gameDetection.h"
#include "data/pakArchive.h"
#include "platform/platform.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Handles of memory blocks come from one counter for the whole process.
std::atomic<int32_t> nextBlockHandle{0};

void freeBytes(void* data) { std::free(data); }
void deleteAnimation(void* data) { delete static_cast<Animation*>(data); }
void deleteBody(void* data) {
    Body* body = static_cast<Body*>(data);
    destroyBody(body);
    delete body;
}

void* toAnimation(uint8_t* bytes, int size) {
    std::unique_ptr<Animation> animation = parseAnimation(bytes, size_t(size));
    std::free(bytes);
    return animation.release();
}

void* toBody(uint8_t* bytes, int size) {
    std::unique_ptr<Body> body = parseBody(bytes, size_t(size), gameId);
    std::free(bytes);
    return body.release();
}

struct FrozenClock {
    FrozenClock() { freezeGameClock(); }
    ~FrozenClock() { unfreezeGameClock(); }
};

} // namespace

HqrCache::HqrCache(const std::string& archive, int32_t byteBudget)
    : name(archive), budget(byteBudget), bytesFree(byteBudget), slots(kNumSlots) {
    freeEverySlot();
}

HqrCache::~HqrCache() { clearAll(); }

std::unique_ptr<HqrCache> createHqrCache(const char* name, int32_t budget) {
    return std::make_unique<HqrCache>(name ? name : "", budget);
}

std::unique_ptr<HqrCache> createHqrMemoryCache(int32_t budget) { return std::make_unique<HqrCache>("_MEMORY_", budget); }

int HqrCache::takeSlot(int32_t index, int32_t size, void* data, void (*destroy)(void*)) {
    std::pop_heap(freeSlots.begin(), freeSlots.end(), std::greater<>());
    const uint16_t s = freeSlots.back();
    freeSlots.pop_back();
    slots[s] = {index, size, data, destroy};
    slotOfIndex[index] = s;
    usedMark = std::max<uint16_t>(usedMark, uint16_t(s + 1));
    bytesFree -= size;
    return s;
}

void* HqrCache::find(int indexOrHandle) const {
    if (indexOrHandle < 0)
        return nullptr;
    auto it = slotOfIndex.find(indexOrHandle);
    return it == slotOfIndex.end() ? nullptr : slots[it->second].data;
}

int32_t HqrCache::sizeOf(int indexOrHandle) const {
    if (indexOrHandle < 0)
        return 0;
    auto it = slotOfIndex.find(indexOrHandle);
    return it == slotOfIndex.end() ? 0 : slots[it->second].size;
}

void* HqrCache::getConverted(int index, Converter convert, void (*destroy)(void*)) {
    if (index < 0)
        return nullptr;
    if (void* held = find(index))
        return held;
    // A damaged archive would otherwise be opened, and its failure logged, on every frame that
    // asks for the entry.
    if (refused.count(index))
        return nullptr;
    FrozenClock frozen; // reading from disk is not game time
    // One open of the archive: the size, and the bytes only when the cache can take them.
    const PakEntry entry = loadPakEntry(name.c_str(), index, freeSlots.empty() ? 0 : uint32_t(budget));
    const int size = entry.size;
    auto refuse = [&] {
        refused.insert(index);
        return nullptr;
    };
    if (size <= 0)
        return refuse();
    if (uint32_t(size) >= uint32_t(budget)) {
        std::printf("[HQR] %s entry %d too large (%d >= %d), skipping\n", name.c_str(), index, size, budget);
        return refuse();
    }
    if (freeSlots.empty()) {
        std::printf("[HQR] %s no free HQR entry for index %d, skipping\n", name.c_str(), index);
        return nullptr;
    }
    uint8_t* bytes = entry.bytes;
    if (!bytes) {
        std::printf("[HQR] %s entry %d could not be loaded, skipping\n", name.c_str(), index);
        return refuse();
    }
    void* data = convert ? convert(bytes, size) : bytes;
    if (!data) {
        std::printf("[HQR] %s entry %d is damaged, skipping\n", name.c_str(), index);
        return refuse();
    }
    takeSlot(index, size, data, destroy);
    return data;
}

uint8_t* HqrCache::get(int index) { return static_cast<uint8_t*>(getConverted(index, nullptr, freeBytes)); }

Animation* HqrCache::getAnimation(int index) {
    return static_cast<Animation*>(getConverted(index, toAnimation, deleteAnimation));
}

Body* HqrCache::getBody(int index) { return static_cast<Body*>(getConverted(index, toBody, deleteBody)); }

int32_t HqrCache::allocate(int32_t size) {
    if (size < 0 || int64_t(bytesFree) < int64_t(size) || freeSlots.empty())
        return -1;
    void* block = std::malloc(size_t(size) + (size == 0));
    if (!block)
        return -1;
    int32_t handle;
    do { // never hand out a handle that is still held, even after the counter wraps
        handle = nextBlockHandle.fetch_add(1) & 0x7FFFFFFF;
    } while (slotOfIndex.count(handle));
    takeSlot(handle, size, block, freeBytes);
    return handle;
}

void HqrCache::release(int32_t handle) {
    if (handle < 0)
        return;
    auto it = slotOfIndex.find(handle);
    if (it == slotOfIndex.end())
        return;
    Slot& slot = slots[it->second];
    slot.destroy(slot.data);
    bytesFree += slot.size;
    slot = {};
    freeSlots.push_back(it->second);
    std::push_heap(freeSlots.begin(), freeSlots.end(), std::greater<>());
    slotOfIndex.erase(it);
}

// Every slot free, in rising order (which is a heap with the lowest on top). A cache is made and
// emptied at every floor change and every load: one block for the list, not a node per slot.
void HqrCache::freeEverySlot() {
    freeSlots.resize(kNumSlots);
    for (int s = 0; s < kNumSlots; ++s)
        freeSlots[size_t(s)] = uint16_t(s);
}

void HqrCache::clearAll() {
    for (Slot& slot : slots) {
        if (slot.data)
            slot.destroy(slot.data);
        slot = {};
    }
    slotOfIndex.clear();
    refused.clear();
    freeEverySlot();
    usedMark = 0;
    bytesFree = budget;
}

void HqrCache::clearAnimations() { clearAll(); }

void HqrCache::clearBodies() { clearAll(); }
