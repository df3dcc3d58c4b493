// The entry cache: hits without reloading, budgets, slots, clears, the memory blocks and the
// game clock's freeze around loads.
#include "data/data.h"
#include "data/animationRecords.h"
#include "data/bodyRecords.h"
#include "data/dataFile.h"
#include "platform/platform.h"
#include "support/dataFolder.h"
#include "support/logCapture.h"
#include "support/pakWriter.h"
#include "support/scratchFolder.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Drives caches from createHqrCache over small archives written to a temporary data folder, and
// caches from createHqrMemoryCache that hold plain blocks. Helpers build raw entry bytes, tests
// fetch or allocate through the cache, and the results are read back from bytesFree, usedMark,
// find and the captured log. Some state outlives a single cache: the game clock and its freeze
// depth, the process-wide handle counter, and the depth noted by the test converter, which a test
// resets before relying on it.
std::vector<uint8_t> bytesOf(size_t size, uint8_t seed) {
    std::vector<uint8_t> v(size);
    for (size_t i = 0; i < size; ++i)
        v[i] = uint8_t(seed + i * 7);
    return v;
}

std::vector<uint8_t> animationEntry(int frames, int bones, bool longForm) {
    std::vector<uint8_t> v = {uint8_t(frames), 0, uint8_t(bones), 0};
    // Four header bytes, then 8 bytes per frame plus 16 or 8 per bone: 2 frames of 3 bones take 4
    // + 2 * (8 + 48) = 116 bytes in the long form and 68 in the short. Only the low byte of a
    // count is stored, so counts must stay below 256.
    v.resize(4 + size_t(frames) * (8 + size_t(bones) * (longForm ? 16 : 8)), 1);
    return v;
}

// A body without bones: two points and one line between them.
std::vector<uint8_t> bodyEntry() {
    std::vector<uint8_t> v(2 + 12, 0);
    v.insert(v.end(), {0, 0, 2, 0});
    v.resize(v.size() + 12, 3);
    // The last four bytes are the 16-bit numbers 0 and 6, low byte first. They are byte offsets
    // into points of 6 bytes, which is why the loaded line is expected to join points 0 and 1.
    v.insert(v.end(), {1, 0, 0, 4, 5, 6, 0, 0, 6, 0});
    return v;
}

// -1 means the converter has not run, which a real depth of 0 could not be told apart from.
int depthSeenByConverter = -1;
// Hands the loaded buffer back as the converted object, so freeIt later releases that same buffer.
void* recordDepth(uint8_t* bytes, int) {
    depthSeenByConverter = getGameClockFreezeDepth();
    return bytes;
}
void freeIt(void* p) { std::free(p); }

} // namespace

TEST(HqrCache, ASecondGetReturnsTheHeldEntryWithoutTheArchive) {
    DataFolder data;
    PakWriter pak;
    pak.addStored(bytesOf(100, 1));
    pak.addStored(bytesOf(50, 2));
    data.writePak("LISTLIFE", pak);
    auto cache = createHqrCache("LISTLIFE", 65000);
    // A nonzero start value lets the check after the load show that loading took no game time.
    setGameClock(500);
    uint8_t* first = cache->get(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(first, first + 50), bytesOf(50, 2));
    EXPECT_EQ(cache->bytesFree, 65000 - 50);
    EXPECT_EQ(cache->usedMark, 1);
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
    EXPECT_EQ(getGameClock(), 500);

    // With the archive gone, a pointer returned for entry 1 can only come from memory.
    std::filesystem::remove(data.file("LISTLIFE.PAK"));
    EXPECT_EQ(cache->get(1), first);
    EXPECT_EQ(cache->find(1), first);
    EXPECT_EQ(cache->find(0), nullptr) << "find never loads";
    EXPECT_EQ(cache->get(0), nullptr) << "the archive is gone now";
    EXPECT_EQ(cache->get(-1), nullptr);
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
}

TEST(HqrCache, LoadsRunWithTheGameClockFrozen) {
    DataFolder data;
    PakWriter pak;
    pak.addStored(bytesOf(10, 3));
    data.writePak("LISTTRAK", pak);
    auto cache = createHqrCache("LISTTRAK", 20000);
    depthSeenByConverter = -1;
    ASSERT_NE(cache->getConverted(0, recordDepth, freeIt), nullptr);
    EXPECT_EQ(depthSeenByConverter, 1);
    // Reset so that a second conversion would show; the value has to stay -1.
    depthSeenByConverter = -1;
    cache->getConverted(0, recordDepth, freeIt);
    EXPECT_EQ(depthSeenByConverter, -1) << "a held entry is not loaded again";
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
}

TEST(HqrCache, EveryRefusalLeavesNothingHeldAndTheClockRunning) {
    DataFolder data;
    PakWriter pak;
    // An entry must be smaller than the budget, not equal to it: 1000 is refused, while 999 fits
    // and leaves 1 byte free.
    pak.addStored(bytesOf(1000, 4)); // 0: budget size
    pak.addStored(bytesOf(999, 5));  // 1: one byte less
    PakWriterEntry beyondFile;       // 2: a header stating more bytes than the file holds
    beyondFile.data = bytesOf(10, 6);
    beyondFile.packedSize = 0x100000;
    pak.add(beyondFile);
    // These bytes fill just the header that animationEntry writes, with no frame data behind it.
    pak.addStored({0xFF, 0xFF, 0xFF, 0xFF}); // 3: no animation
    PakWriterEntry unknown;                  // 4: unknown method
    unknown.data = bytesOf(10, 7);
    unknown.method = 3;
    pak.add(unknown);
    data.writePak("ARCH", pak);
    auto cache = createHqrCache("ARCH", 1000);
    auto missing = createHqrCache("NOSUCH", 1000);

    struct Case {
        const char* what;
        std::function<void*()> get;
        const char* log;
    };
    const Case cases[] = {
        {"budget size", [&] { return (void*)cache->get(0); }, "[HQR] ARCH entry 0 too large (1000 >= 1000), skipping"},
        {"size beyond the file", [&] { return (void*)cache->get(2); }, "[PAK] Error: entry 2 of 'ARCH' declares 1048576 bytes, more than the file holds"},
        {"damaged animation", [&] { return (void*)cache->getAnimation(3); }, "[HQR] ARCH entry 3 is damaged, skipping"},
        {"unknown method", [&] { return (void*)cache->get(4); }, ""},
        {"missing archive", [&] { return (void*)missing->get(0); }, "numFiles=0"},
        {"missing archive body", [&] { return (void*)missing->getBody(2); }, "numFiles=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a non-null value so that the null seen below must have come from the call.
        void* got = reinterpret_cast<void*>(1);
        const std::string log = captureLog([&] { got = c.get(); });
        EXPECT_EQ(got, nullptr);
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_EQ(getGameClockFreezeDepth(), 0);
    }
    // Refusals must cost neither a slot nor budget, otherwise the 999-byte entry would no longer
    // fit.
    EXPECT_EQ(cache->usedMark, 0);
    EXPECT_EQ(cache->bytesFree, 1000);
    EXPECT_NE(cache->get(1), nullptr);
    EXPECT_EQ(cache->bytesFree, 1);
    // A refused entry is not looked for again, nor logged again, until the cache is cleared.
    EXPECT_EQ(captureLog([&] { EXPECT_EQ(missing->get(0), nullptr); }), "");
    EXPECT_EQ(captureLog([&] { EXPECT_EQ(cache->get(2), nullptr); }), "");
    // The clear also forgets refusals, even in a cache that holds nothing, so the next get tries
    // the archive again.
    missing->clearAnimations();
    EXPECT_NE(captureLog([&] { missing->get(0); }).find("numFiles=0"), std::string::npos);
}

TEST(HqrCache, NoFreeSlotIsRefused) {
    DataFolder data;
    PakWriter pak;
    pak.addStored({1, 2, 3});
    data.writePak("FULL", pak);
    // The budget is large so that the one-byte blocks run out of slots long before they run out of
    // bytes.
    auto cache = createHqrCache("FULL", 1 << 20);
    // find takes handles and entry numbers alike, so a block with handle 0 could pass for entry 0
    // and get(0) would never reach the search for a slot.
    createHqrMemoryCache(100)->allocate(1); // handles (process-wide) now start above entry 0
    for (int k = 0; k < HqrCache::kNumSlots; ++k)
        ASSERT_GE(cache->allocate(1), 0);
    EXPECT_EQ(cache->allocate(1), -1);
    const std::string log = captureLog([&] { EXPECT_EQ(cache->get(0), nullptr); });
    EXPECT_NE(log.find("[HQR] FULL no free HQR entry for index 0, skipping"), std::string::npos) << log;
    EXPECT_EQ(getGameClockFreezeDepth(), 0);
}

TEST(HqrCache, ConvertsBodiesAndAnimationsAndLoadsThemAgainAfterAClear) {
    DataFolder data;
    PakWriter pak;
    pak.addStored(animationEntry(2, 3, true));
    pak.addStored(animationEntry(2, 3, false));
    pak.addStored(bodyEntry());
    data.writePak("LISTANIM", pak);
    auto anims = createHqrCache("LISTANIM", 30000);
    Animation* longForm = anims->getAnimation(0);
    Animation* shortForm = anims->getAnimation(1);
    ASSERT_NE(longForm, nullptr);
    ASSERT_NE(shortForm, nullptr);
    // The last bone of the last frame is checked because a wrong bone size would misplace it the
    // furthest.
    EXPECT_EQ(longForm->frames[1].bones[2].hasExtraRotation, 1);
    EXPECT_EQ(shortForm->frames[1].bones[2].hasExtraRotation, 0);
    // Both animation pointers count as gone from here on; only the cache's own state is looked at
    // afterwards.
    anims->clearAnimations();
    EXPECT_EQ(anims->usedMark, 0);
    EXPECT_EQ(anims->bytesFree, 30000);
    EXPECT_EQ(anims->find(0), nullptr);

    auto bodies = createHqrCache("LISTANIM", 37000);
    ASSERT_NE(bodies->getBody(2), nullptr);
    ASSERT_NE(bodies->getBody(2)->primitives.size(), 0u);
    bodies->clearBodies();
    Body* again = bodies->getBody(2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(bodies->usedMark, 1) << "loaded again into slot 0";
    EXPECT_EQ(bodies->find(2), again);
    EXPECT_EQ(again->primitives[0].points, (std::vector<int16_t>{0, 1}));
}

TEST(HqrCache, MemoryBlocksComeAndGoByHandle) {
    auto memory = createHqrMemoryCache(10000);
    EXPECT_EQ(memory->name, "_MEMORY_");
    const int32_t handle = memory->allocate(304);
    // Handle 0 is valid, so failure has to be tested as a negative number.
    ASSERT_GE(handle, 0);
    ASSERT_NE(memory->find(handle), nullptr);
    std::memset(memory->find(handle), 0x11, 304);
    EXPECT_EQ(memory->bytesFree, 10000 - 304);
    memory->release(handle);
    EXPECT_EQ(memory->bytesFree, 10000);
    EXPECT_EQ(memory->find(handle), nullptr);
    // Releasing a handle twice, or one never given out, must change nothing; a second refund of
    // 304 would raise bytesFree to 10304.
    memory->release(handle);
    memory->release(-5);
    EXPECT_EQ(memory->bytesFree, 10000);

    EXPECT_EQ(memory->allocate(10001), -1);
    EXPECT_EQ(memory->allocate(-1), -1);
    EXPECT_EQ(memory->bytesFree, 10000);
    // usedMark does not drop when a block is released, unlike after a clear, and the refused
    // requests did not raise it.
    EXPECT_EQ(memory->usedMark, 1);
}

TEST(HqrCache, FreedSlotsAreTakenAgainLowestFirst) {
    auto memory = createHqrMemoryCache(1 << 20);
    std::vector<int32_t> handles;
    for (int k = 0; k < 5; ++k)
        handles.push_back(memory->allocate(8 + k)); // slots 0 to 4
    // The order 3, 1, 4 sets lowest-first apart from reuse in order of release, which would start
    // with slot 3, or in reverse, which would start with slot 4.
    for (int slot : {3, 1, 4})
        memory->release(handles[size_t(slot)]);
    const int32_t first = memory->allocate(100), second = memory->allocate(200), third = memory->allocate(300);
    std::vector<void*> order;
    memory->forEachHeld([&](void* data) { order.push_back(data); });
    // forEachHeld goes by slot, so the new blocks show up in slots 1, 3 and 4 between the
    // untouched 0 and 2.
    EXPECT_EQ(order, (std::vector<void*>{memory->find(handles[0]), memory->find(first), memory->find(handles[2]),
                                         memory->find(second), memory->find(third)}));
    EXPECT_EQ(memory->usedMark, 5);
}

TEST(HqrCache, HandlesStayDistinctPast32768Blocks) {
    auto memory = createHqrMemoryCache(1 << 20);
    // Held throughout the loop, so that a handle given out twice would collide with it.
    const int32_t kept = memory->allocate(40000); // a block of more than 32 767 bytes
    int32_t last = -1;
    for (int k = 0; k < 40000; ++k) {
        last = memory->allocate(16);
        ASSERT_GE(last, 0);
        ASSERT_NE(last, kept);
        memory->release(last);
    }
    // Proves that the handles went past the signed 16-bit range instead of wrapping to negative
    // numbers.
    EXPECT_GT(last, 32767);
    EXPECT_NE(memory->find(kept), nullptr);
    memory->release(kept);
    // A size kept in a signed 16-bit field would turn 40000 into -25536 and leave the total wrong.
    EXPECT_EQ(memory->bytesFree, 1 << 20) << "every block's size given back whole";
}
