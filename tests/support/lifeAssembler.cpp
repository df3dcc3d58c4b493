/*
 * Builds a script as a list of 16-bit words, each appended through word(). jump() leaves a zero
 * and notes its place, label() notes a position, and words() patches a copy, so a label may come
 * after its jumps. bytes() splits the patched words low byte first, and writeLifeArchive stores
 * such byte lists as archive entries.
 */
#include "support/lifeAssembler.h"

#include "support/pakWriter.h"

#include <cstdio>
#include <stdexcept>

namespace {

// The later games' raw numbering as runs: raw first..last hold canonical from on.
struct RemapRun {
    int rawFirst, rawLast, canonicalFirst;
};
constexpr RemapRun laterGameRuns[] = {
    {0, 17, 0},   {18, 25, 19},  {26, 54, 28},    {55, 56, 58},    {57, 63, 61},    {64, 66, 70},
    {67, 76, 74}, {77, 103, 85}, {105, 105, 112}, {108, 118, 113}, {121, 122, 124},
};

} // namespace

int LifeAssembler::rawOpcode(int canonical) const {
    if (game == 0)
        return canonical >= 0 && canonical <= 86 ? canonical : -1;
    // Canonical 30 falls in the run of raw 26..54 that starts at 28, so it is raw 28; canonical 18
    // lies between two runs and gives -1.
    for (const RemapRun& run : laterGameRuns) {
        const int raw = run.rawFirst + canonical - run.canonicalFirst;
        if (raw >= run.rawFirst && raw <= run.rawLast)
            return raw;
    }
    return -1;
}

LifeAssembler& LifeAssembler::op(int canonical) {
    const int raw = rawOpcode(canonical);
    if (raw < 0)
        throw std::invalid_argument("game " + std::to_string(game) + " has no opcode " + std::to_string(canonical));
    return rawOp(raw);
}

LifeAssembler& LifeAssembler::opOn(int targetObject, int canonical) {
    op(canonical);
    // The flag goes on the word op() has just pushed, so this must come before the target is
    // added.
    code.back() = int16_t(uint16_t(code.back()) | 0x8000);
    return word(targetObject);
}

LifeAssembler& LifeAssembler::rawOp(int raw) { return word(raw); }

LifeAssembler& LifeAssembler::word(int value) {
    code.push_back(int16_t(value));
    return *this;
}

LifeAssembler& LifeAssembler::lit(int value) { return word(-1).word(value); }
LifeAssembler& LifeAssembler::var(int index) { return word(0).word(index); }

LifeAssembler& LifeAssembler::test(int type, const std::vector<int>& operandWords) {
    word(type);
    for (int w : operandWords)
        word(w);
    return *this;
}

LifeAssembler& LifeAssembler::testOn(int object, int type, const std::vector<int>& operandWords) {
    word(type | 0x8000).word(object);
    for (int w : operandWords)
        word(w);
    return *this;
}

LifeAssembler& LifeAssembler::jump(const std::string& label) {
    // Noted before word() pushes, while the size is still the offset word's own index.
    fixups.emplace_back(int(code.size()), label);
    return word(0);
}

LifeAssembler& LifeAssembler::label(const std::string& name) {
    // A name set twice keeps the later position, for earlier jumps as well.
    labels[name] = int(code.size());
    return *this;
}

std::vector<int16_t> LifeAssembler::words() const {
    std::vector<int16_t> out = code;
    for (const auto& [position, name] : fixups) {
        auto it = labels.find(name);
        if (it == labels.end())
            throw std::invalid_argument("no label " + name);
        // Counted from the word after the offset: offset word 3 and label 10 give 6, label 0 gives
        // -4.
        out[size_t(position)] = int16_t(it->second - (position + 1));
    }
    return out;
}

std::vector<uint8_t> LifeAssembler::bytes() const {
    std::vector<uint8_t> out;
    for (int16_t w : words()) {
        out.push_back(uint8_t(uint16_t(w) & 0xFF));
        out.push_back(uint8_t(uint16_t(w) >> 8));
    }
    return out;
}

bool writeLifeArchive(const std::string& path, const std::vector<std::vector<uint8_t>>& scripts) {
    PakWriter writer;
    for (const std::vector<uint8_t>& script : scripts)
        writer.addStored(script);
    return writer.writeTo(path);
}
