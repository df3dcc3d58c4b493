// The method-1 decoder against the test encoder, with Info-ZIP unzip as the independent judge of
// the encoder's streams.
#include "data/data.h"
#include "data/implodeDecoder.h"
#include "support/implodeEncoder.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

std::vector<uint8_t> textLike(size_t size, uint32_t seed) {
    static const char* words[] = {"room ", "camera ", "actor ", "the ", "floor ", "life ", "track ", "body\n"};
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    while (out.size() < size) {
        const char* w = words[rng() % 8];
        while (*w && out.size() < size)
            out.push_back(uint8_t(*w++));
    }
    return out;
}

std::vector<uint8_t> noise(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(size);
    for (auto& b : out)
        b = uint8_t(rng());
    return out;
}

// Runs of one byte (long matches) between stretches of noise, and repeats far back in the window.
std::vector<uint8_t> runsAndRepeats(size_t size) {
    std::vector<uint8_t> out = noise(3000, 7);
    while (out.size() < size) {
        out.insert(out.end(), 700, uint8_t(out.size()));
        std::vector<uint8_t> back(out.end() - 2500, out.end() - 1800);
        out.insert(out.end(), back.begin(), back.end());
        std::vector<uint8_t> n = noise(500, uint32_t(out.size()));
        out.insert(out.end(), n.begin(), n.end());
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> explode(const std::vector<uint8_t>& packed, size_t size, uint8_t info, bool* ok = nullptr) {
    std::vector<uint8_t> out(size, 0xAA);
    const bool result = explodePakEntry(packed.data(), out.data(), uint32_t(packed.size()), uint32_t(size), info);
    if (ok)
        *ok = result;
    return out;
}

// What Info-ZIP unzip makes of the stream wrapped as a ZIP method-6 entry.
std::vector<uint8_t> unzipDecodes(const std::vector<uint8_t>& packed, const std::vector<uint8_t>& original, uint8_t info) {
    ScratchFolder folder;
    folder.write("t.zip", zipWithImplodedEntry("entry.bin", packed, original, info));
    const std::string out = commandOutput("unzip -p " + folder.file("t.zip") + " entry.bin 2>/dev/null");
    return {out.begin(), out.end()};
}

// Our decoder, and unzip when it is installed, both give back `expected` from the packed stream.
void expectBothDecode(const std::vector<uint8_t>& packed, const std::vector<uint8_t>& expected, uint8_t info) {
    static const bool haveUnzip = haveTool("unzip");
    bool ok = false;
    EXPECT_EQ(explode(packed, expected.size(), info, &ok), expected);
    EXPECT_TRUE(ok);
    if (haveUnzip)
        EXPECT_EQ(unzipDecodes(packed, expected, info), expected);
    else
        EXPECT_FALSE(toolsRequired()) << "unzip missing";
}

ImplodeToken literal(uint8_t b) {
    ImplodeToken t;
    t.byte = b;
    return t;
}
ImplodeToken match(int distance, int length) {
    ImplodeToken t;
    t.literal = false;
    t.distance = distance;
    t.length = length;
    return t;
}

struct StreamCase {
    const char* what;
    std::vector<uint8_t> data;
};

} // namespace

TEST(ImplodeDecoder, DecodesWhatUnzipDecodesForEveryDictionaryAndTreeChoice) {
    const std::vector<StreamCase> cases = {
        {"text", textLike(40000, 1)},
        {"noise", noise(5000, 2)},
        {"runs and far repeats", runsAndRepeats(30000)},
        {"one byte", {42}},
    };
    for (uint8_t info : {0, 2, 4, 6}) {
        for (const StreamCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " info " + std::to_string(info));
            expectBothDecode(implode(c.data, info), c.data, info);
        }
    }
}

TEST(ImplodeDecoder, LongestMatchesAndDistancesBeforeTheStart) {
    for (uint8_t info : {0, 2, 4, 6}) {
        SCOPED_TRACE("info " + std::to_string(info));
        const int minMatch = (info & 4) ? 3 : 2;
        const int longest = minMatch + 63 + 255; // 320 or 321
        const int farthest = (info & 2) ? 8192 : 4096;
        const std::vector<ImplodeToken> tokens = {
            match(100, 10), // all before the start: zeros
            literal('A'),
            literal('B'),
            match(1, longest),
            match(2, minMatch),
            match(300, 50), // partly before the start
            match(longest, longest),
            literal('z'),
            match(farthest, 40),
            match(3, minMatch + 62),
            match(1, minMatch + 63), // length code 63 with extra bits 0
        };
        const std::vector<uint8_t> expected = expandTokens(tokens);
        ASSERT_EQ(expected.size(), size_t(10 + 2 + longest + minMatch + 50 + longest + 1 + 40 + minMatch + 62 + minMatch + 63));
        EXPECT_EQ(std::count(expected.begin(), expected.begin() + 10, 0), 10);
        expectBothDecode(implodeTokens(tokens, info), expected, info);
    }
}

TEST(ImplodeDecoder, CopiesEveryNearDistanceAndLengthUpToTheLastByte) {
    // Matches from 1 to 40 bytes back, of lengths around the word sizes that the decoder copies in
    // one go, the last of them ending on the output's last byte.
    for (uint8_t info : {0, 6}) {
        SCOPED_TRACE("info " + std::to_string(info));
        const int minMatch = (info & 4) ? 3 : 2;
        std::vector<ImplodeToken> tokens;
        for (int i = 0; i < 40; ++i)
            tokens.push_back(literal(uint8_t('a' + i % 26)));
        for (int distance = 1; distance <= 40; ++distance)
            for (int length : {minMatch, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, minMatch + 63 + 255}) {
                tokens.push_back(match(distance, length));
                tokens.push_back(literal(uint8_t(distance * 7 + length)));
            }
        tokens.push_back(match(13, 20));
        const std::vector<uint8_t> expected = expandTokens(tokens);
        expectBothDecode(implodeTokens(tokens, info), expected, info);
    }
}

TEST(ImplodeDecoder, FillsTheOutputExactlyWhenTheStreamHoldsMore) {
    const std::vector<uint8_t> data = textLike(5000, 3);
    const std::vector<uint8_t> packed = implode(data, 6);
    for (size_t size : {size_t(1), size_t(777), size_t(4999)}) {
        bool ok = false;
        std::vector<uint8_t> out(size + 16, 0xAA);
        ok = explodePakEntry(packed.data(), out.data(), uint32_t(packed.size()), uint32_t(size), 6);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + long(size), data.begin()));
        EXPECT_EQ(std::count(out.begin() + long(size), out.end(), 0xAA), 16) << "nothing written past the output";
    }
}

TEST(ImplodeDecoder, RefusesDamagedStreams) {
    const std::vector<uint8_t> data = textLike(20000, 4);
    const std::vector<uint8_t> packed = implode(data, 4);
    struct Damage {
        const char* what;
        std::vector<uint8_t> stream;
        size_t size;
    };
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + long(packed.size() / 2));
    std::vector<uint8_t> overfull = packed;
    overfull[1] = 0x00; // first literal lengths become 1 bit each: more codes than a prefix code can hold
    std::vector<uint8_t> pastTheTree = {0x00, 0xF0, 0x00}; // 16 codes repeated 16 times: past 64
    const std::vector<Damage> cases = {
        {"empty", {}, 10},
        {"cut in half", cut, data.size()},
        {"wants one byte more than the stream holds", packed, data.size() * 2},
        {"over-subscribed tree", overfull, data.size()},
        {"description past the tree", pastTheTree, 10},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        bool ok = true;
        explode(d.stream, d.size, 4, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST(ImplodeDecoder, DecodesOnSeveralThreadsAtOnce) {
    const std::vector<uint8_t> a = textLike(60000, 5), b = runsAndRepeats(60000);
    const std::vector<uint8_t> pa = implode(a, 6), pb = implode(b, 0);
    bool same[4] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            bool all = true;
            for (int k = 0; k < 5; ++k)
                all = all && (t % 2 ? explode(pa, a.size(), 6) == a : explode(pb, b.size(), 0) == b);
            same[t] = all;
        });
    for (auto& th : threads)
        th.join();
    for (bool s : same)
        EXPECT_TRUE(s);
}
