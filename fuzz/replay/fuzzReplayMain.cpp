// Runs one fuzz target without libFuzzer: `fuzzReplay <target> <folders or files...>` feeds the
// named target every file of the given folders or files, then a fixed, seeded set of mutations of
// them, so that the test build keeps each reader honest under the sanitizers. ZEMBRA_FUZZ_RUNS sets
// the number of mutated inputs (default 3000). `--part K/N` (before the target's name) feeds only the
// seeds and mutations whose numbers leave K modulo N: the N parts of a slow target, run apart, feed
// together exactly what one whole run feeds, since every part draws the same sequence of mutations.
// An input still running after ZEMBRA_FUZZ_INPUT_SECONDS of processor time (default 10: far beyond
// any seed or mutation under the sanitizers, which take well under a second) fails the run and is kept in a file
// hung-<target>-... in the current folder; an input that crashes (a trap, an abort, a sanitizer's
// report) is named and kept in crash-<target>-... there. The targets replayWatchdogProbe (never
// ends), replayCrashProbe (traps) and replayOverreadProbe (reads past its buffer) are for the
// watchdog's own tests.
#include "fuzzTargets.h"
#include "inputWatchdog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

static std::vector<uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An input that never ends.
static int spinForever(const uint8_t*, size_t) {
    volatile unsigned long turns = 0;
    for (;;)
        turns = turns + 1;
}

static const FuzzTarget watchdogProbe{"replayWatchdogProbe", spinForever};

// An input that crashes, as a reader's trap does.
static int trapAtOnce(const uint8_t*, size_t) { __builtin_trap(); }

// An input that reads past the end of its buffer, which a sanitizer reports.
static int readPastTheEnd(const uint8_t*, size_t) {
    std::vector<uint8_t> buffer(1);
    const uint8_t* volatile at = buffer.data() + 1;
    return *at;
}

static const FuzzTarget crashProbe{"replayCrashProbe", trapAtOnce};
static const FuzzTarget overreadProbe{"replayOverreadProbe", readPastTheEnd};

int main(int argc, char** argv) {
    long part = 0, parts = 1;
    if (argc > 2 && std::string_view(argv[1]) == "--part") {
        char* slash = nullptr;
        part = std::strtol(argv[2], &slash, 10);
        parts = slash && *slash == '/' ? std::strtol(slash + 1, nullptr, 10) : 0;
        if (parts < 1 || part < 0 || part >= parts) {
            std::fprintf(stderr, "fuzzReplay: \"--part %s\" is not K/N with 0 <= K < N\n", argv[2]);
            return 2;
        }
        argv += 2;
        argc -= 2;
    }
    const FuzzTarget* target = nullptr;
    for (size_t t = 0; argc > 1 && t < fuzzTargetCount; ++t)
        if (std::string_view(argv[1]) == fuzzTargets[t].name)
            target = &fuzzTargets[t];
    for (const FuzzTarget* probe : {&watchdogProbe, &crashProbe, &overreadProbe})
        if (!target && argc > 1 && std::string_view(argv[1]) == probe->name)
            target = probe;
    if (!target) {
        std::fprintf(stderr, "fuzzReplay: no fuzz target named \"%s\"\n", argc > 1 ? argv[1] : "");
        return 2;
    }
    const auto testOneInput = target->testOneInput;
    std::vector<std::vector<uint8_t>> seeds;
    std::vector<std::string> seedNames;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
                seeds.push_back(readFile(f));
                seedNames.push_back(f.filename().string());
            }
        } else if (fs::is_regular_file(argv[i], ec)) {
            seeds.push_back(readFile(argv[i]));
            seedNames.push_back(fs::path(argv[i]).filename().string());
        }
    }
    seeds.push_back({});
    seedNames.push_back("empty");

    double limit = 10;
    if (const char* env = std::getenv("ZEMBRA_FUZZ_INPUT_SECONDS"))
        limit = std::strtod(env, nullptr);
    startInputWatchdog(limit);
    double slowest = 0;
    const std::string name = target->name;
    auto feed = [&](const std::string& label, const std::vector<uint8_t>& input) {
        inputStarts(label, input.data(), input.size());
        testOneInput(input.data(), input.size());
        slowest = std::max(slowest, inputDone());
    };
    for (size_t i = 0; i < seeds.size(); ++i)
        if (long(i % size_t(parts)) == part)
            feed(name + " seed " + seedNames[i], seeds[i]);

    long runs = 3000;
    if (const char* env = std::getenv("ZEMBRA_FUZZ_RUNS"))
        runs = std::strtol(env, nullptr, 10);
    std::mt19937 rng(12345);
    for (long r = 0; r < runs; ++r) {
        const size_t from = rng() % seeds.size();
        std::vector<uint8_t> input = seeds[from];
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 5) {
            case 0: // flip a byte
                if (!input.empty())
                    input[rng() % input.size()] ^= uint8_t(1u << (rng() % 8));
                break;
            case 1: // set a byte to an edge value
                if (!input.empty()) {
                    static const uint8_t edge[] = {0, 1, 0x7F, 0x80, 0xFF};
                    input[rng() % input.size()] = edge[rng() % 5];
                }
                break;
            case 2: // cut the tail
                if (!input.empty())
                    input.resize(rng() % input.size());
                break;
            case 3: // append random bytes
                for (int k = int(rng() % 16); k > 0; --k)
                    input.push_back(uint8_t(rng()));
                break;
            default: // random 32-bit word
                if (input.size() >= 4) {
                    size_t at = rng() % (input.size() - 3);
                    uint32_t v = rng();
                    for (int k = 0; k < 4; ++k)
                        input[at + k] = uint8_t(v >> (8 * k));
                }
                break;
            }
        }
        if (r % parts == part)
            feed(name + " mutation " + std::to_string(r) + " of seed " + seedNames[from], input);
    }
    stopInputWatchdog();
    if (parts > 1)
        std::printf("replayed part %ld of %ld of %zu seeds and %ld mutations", part + 1, parts, seeds.size(), runs);
    else
        std::printf("replayed %zu seeds and %ld mutations", seeds.size(), runs);
    std::printf(", the slowest input in %.2f s of processor time\n", slowest);
    return 0;
}
