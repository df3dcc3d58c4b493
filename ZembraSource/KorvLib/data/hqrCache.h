// The entry cache: each archive's entries, loaded once and kept for later requests, as raw bytes
// or converted records; and the memory cache that hands out plain blocks by handle.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct Animation;
struct Body;

struct HqrSlot {
    int32_t index = 0;                // entry index, or block handle in the memory cache
    int32_t size = 0;                 // bytes counted against the budget
    void* data = nullptr;             // null: the slot is free
    void (*destroy)(void*) = nullptr; // frees data: the slot is its one owner
};

struct HqrCache {
    static constexpr int kNumSlots = 2000;

    std::string name;      // archive name without extension, or "_MEMORY_"
    int32_t budget = 0;    // no single entry may reach it
    int32_t bytesFree = 0; // budget minus what is held; may go below 0
    uint16_t numSlots = kNumSlots;
    uint16_t usedMark = 0; // one past the highest slot used since the last clear
    std::vector<HqrSlot> slots;

    HqrCache(const std::string& archive, int32_t byteBudget);
    ~HqrCache();
    HqrCache(const HqrCache&) = delete;
    HqrCache& operator=(const HqrCache&) = delete;

    // Getters: the entry's data, loading it with the game clock frozen when it is not held yet;
    // null for a negative index, a missing or damaged entry, one of budget size or more, or when
    // every slot is taken. What they return stays owned by the cache. An entry refused for what it
    // is (missing, damaged, too large) is not looked for again until the next clear.
    uint8_t* get(int index);
    Animation* getAnimation(int index);
    Body* getBody(int index);
    // A getter for records of other subsystems (each brings its converter): convert takes the malloc'd bytes (and frees them),
    // returns the record or null; destroy frees a record.
    using Converter = void* (*)(uint8_t* bytes, int size);
    void* getConverted(int index, Converter convert, void (*destroy)(void*));

    // What is held for an index or handle; never loads.
    void* find(int indexOrHandle) const;
    // Bytes of what is held for an index or handle (the entry's size); 0 when nothing is held.
    int32_t sizeOf(int indexOrHandle) const;
    // Memory cache: a new uninitialised block of size bytes and its handle, or -1 when the budget
    // or the slots are used up.
    int32_t allocate(int32_t size);
    // Memory cache: gives a block back; unknown handles are ignored.
    void release(int32_t handle);
    // Empty the cache (at a floor change): every record handed out before is destroyed.
    void clearAnimations();
    void clearBodies();

private:
    std::unordered_map<int32_t, uint16_t> slotOfIndex; // held indices and handles
    std::set<uint16_t> freeSlots;                      // lowest first
    std::set<int32_t> refused;                         // indices that could not be had
    int takeSlot(int32_t index, int32_t size, void* data, void (*destroy)(void*));
    void clearAll();
};
