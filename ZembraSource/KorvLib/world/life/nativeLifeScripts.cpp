// The registry of native scripts: a flat table by life number, as it is asked once per script run,
// and its rebuild after every game-data load.
#include "world/life/nativeLifeScripts.h"
#include "world/world.h"

#include "data/data.h"
#include "platform/platform.h"
#include "data/optionsRecord.h"
#include "world/gameData.h"
#include "world/life/lifeScriptDump.h"
#include "world/life/nativeLifeRuntime.h"
#include "world/life/nativeLifeTranslator.h"

#include <cstdio>
#include <vector>

namespace {
// Keeps a table of native functions indexed by life number, each beside the stamp of the bytecode
// it was translated from. Initialization empties the table, lets the generated code fill it
// through the safety check, then compares each entry with the loaded game data and drops those
// that differ. Additions and removals go through registerNativeLifeScript, which keeps the table
// and its count in step.
struct Registered {
    NativeLifeScript function = nullptr;
    LifeBytecodeStamp source;
};
// Grows to the highest life number registered plus one; numbers in between hold a null function,
// so a slot's presence does not mean a script is registered.
std::vector<Registered> registry;
int registeredCount = 0;
} // namespace

NativeLifeScript findNativeLifeScript(int32_t lifeNumber) {
    if (lifeNumber < 0 || size_t(lifeNumber) >= registry.size())
        return nullptr;
    return registry[size_t(lifeNumber)].function;
}

void registerNativeLifeScript(int32_t lifeNumber, NativeLifeScript function, LifeBytecodeStamp source) {
    if (lifeNumber < 0)
        return;
    if (size_t(lifeNumber) >= registry.size()) {
        // Removing a number past the end has nothing to undo, so the table does not grow for it.
        if (!function)
            return;
        registry.resize(size_t(lifeNumber) + 1);
    }
    Registered& slot = registry[size_t(lifeNumber)];
    // Must run before the slot is overwritten, since it compares old and new: filling an empty
    // slot gives 1 - 0 = +1, replacing a function 1 - 1 = 0, removing one 0 - 1 = -1.
    registeredCount += (function != nullptr) - (slot.function != nullptr);
    slot.function = function;
    slot.source = function ? source : LifeBytecodeStamp{};
}

void clearNativeLifeScripts() {
    registry.clear();
    registeredCount = 0;
}

int getNativeLifeScriptCount() { return registeredCount; }

void registerNativeLifeScriptIfSafe(int32_t lifeNumber, NativeLifeScript function, LifeBytecodeStamp source) {
    if (!function || !isLifeScriptSafe(lifeNumber))
        return;
    registerNativeLifeScript(lifeNumber, function, source);
}

LifeBytecodeStamp stampLifeScript(int32_t lifeNumber) {
    const uint8_t* entry = listLife ? listLife->get(lifeNumber) : nullptr;
    if (!entry)
        return {};
    const int32_t size = listLife->sizeOf(lifeNumber);
    if (size <= 0)
        return {};
    return {size, crc32Update(0, entry, size_t(size))};
}

// The registered scripts whose entry still matches the stamp they were translated from.
void validateNativeLifeScripts(const char* path) {
    // When the dump cannot be opened, the stamp comparison below still decides; only the block
    // comparison is skipped.
    const LifeDumpBlocks blocks = readLifeDumpBlocks(path);
    if (!blocks.opened)
        std::printf("[LIFE] Cannot open '%s' - native scripts not validated against bytecode\n", path);
    int verified = 0;
    int disabled = 0;
    for (size_t n = 0; n < registry.size(); ++n) {
        if (!registry[n].function)
            continue;
        const int32_t lifeNumber = int32_t(n);
        const LifeBytecodeStamp want = registry[n].source;
        const LifeBytecodeStamp have = stampLifeScript(lifeNumber);
        bool keep = true;
        // An entry that is gone stamps as size 0 and so fails against any real stamp. A script
        // registered with the default stamp fails as soon as its entry exists.
        if (have.byteSize != want.byteSize || have.crc != want.crc) {
            std::printf("[LIFE] Life %d: bytecode (%s, CRC %08X) is not the one translated (%s, CRC %08X), "
                        "disabling native script\n",
                        lifeNumber, countedWords(have.byteSize, "byte", "bytes").c_str(), have.crc,
                        countedWords(want.byteSize, "byte", "bytes").c_str(), want.crc);
            keep = false;
        } else if (blocks.opened) {
            auto block = blocks.byLife.find(lifeNumber);
            if (block == blocks.byLife.end()) {
                std::printf("[LIFE] Life %d: not found in '%s', disabling native script\n", lifeNumber, path);
                keep = false;
            } else if (captureLifeScriptBlock(lifeNumber) != block->second) {
                std::printf("[LIFE] Life %d: bytecode differs from dump, disabling native script\n", lifeNumber);
                keep = false;
            }
        }
        if (keep) {
            ++verified;
        } else {
            ++disabled;
            // A null function clears the slot without resizing the table, so the loop's index and
            // bound stay valid.
            registerNativeLifeScript(lifeNumber, nullptr);
        }
    }
    std::printf("[LIFE] Native script validation: %d verified, %d disabled (bytecode mismatch)\n", verified, disabled);
}

void loadNativeLifeScripts() {
    registerGeneratedNativeLifeScripts();
    validateNativeLifeScripts("LISTLIFE_dump.txt");
    std::printf("Native Life scripts loaded: %d - native code execution and bug fixes applied \xE2\x9D\xA4\xEF\xB8\x8F\n",
                getNativeLifeScriptCount());
}

void initNativeLifeScripts() {
    // Comes before the option and game tests, so a load that registers nothing leaves no functions
    // from the previous data.
    clearNativeLifeScripts();
    if (options.enableNativeLifeScripts && gameId == 0)
        loadNativeLifeScripts();
    std::printf("[LIFE] Native life scripts initialized: %s registered\n",
                countedWords(getNativeLifeScriptCount(), "override", "overrides").c_str());
    if (options.dumpLifeScripts)
        dumpAllLifeScripts();
    // Writes source text only; the registry filled above is unchanged until that source is
    // compiled in.
    if (options.generateNativeLifeScripts)
        generateNativeLifeScripts();
}
