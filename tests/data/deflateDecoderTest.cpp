// The method-4 decoder against gzip's own deflate output.
#include "data/data.h"
#include "data/deflateDecoder.h"
#include "support/missingTools.h"
#include "support/scratchFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

std::vector<uint8_t> sample(size_t size) {
    std::vector<uint8_t> out;
    uint32_t x = 1;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        out.push_back((x >> 16) % 5 == 0 ? uint8_t(x >> 8) : uint8_t("camera room floor "[out.size() % 18]));
    }
    return out;
}

// gzip -n: a 10-byte header without name or time, the raw deflate data, and an 8-byte trailer.
std::vector<uint8_t> gzipRawDeflate(const std::vector<uint8_t>& data) {
    ScratchFolder folder;
    folder.write("in.bin", data);
    if (runCommand("gzip -n -9 " + shellQuoted(folder.file("in.bin"))) != 0)
        return {};
    std::vector<uint8_t> gz = folder.read("in.bin.gz");
    if (gz.size() < 18 || gz[3] != 0)
        return {};
    return {gz.begin() + 10, gz.end() - 8};
}

// The bytes the decoder produced into `out`.
uint32_t inflate(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) {
    return inflatePakEntry(packed.data(), out.data(), uint32_t(packed.size()), uint32_t(out.size()));
}

} // namespace

TEST(DeflateDecoder, DecodesGzipsRawDeflate) {
    if (!haveTool("gzip"))
        SKIP_WITHOUT_TOOL() << "gzip missing";
    for (size_t size : {size_t(1), size_t(1000), size_t(200000)}) {
        const std::vector<uint8_t> data = sample(size);
        const std::vector<uint8_t> packed = gzipRawDeflate(data);
        ASSERT_FALSE(packed.empty());
        std::vector<uint8_t> out(size);
        EXPECT_EQ(inflate(packed, out), size);
        EXPECT_EQ(out, data);
        // a shorter output takes the first bytes and drops the rest
        std::vector<uint8_t> part(size / 2 + 1);
        EXPECT_EQ(inflate(packed, part), part.size());
        EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin()));
    }
}

// What is not a whole raw deflate stream decodes as far as zlib goes and says how far that was.
TEST(DeflateDecoder, StreamsThatAreNotWholeGiveWhatTheyDecode) {
    const std::vector<uint8_t> data = sample(5000);
    std::vector<uint8_t> wrapped(compressBound(uLong(data.size())));
    uLongf wrappedSize = uLongf(wrapped.size());
    ASSERT_EQ(compress(wrapped.data(), &wrappedSize, data.data(), uLong(data.size())), Z_OK);
    wrapped.resize(wrappedSize);
    const std::vector<uint8_t> raw(wrapped.begin() + 2, wrapped.end() - 4);
    const std::vector<uint8_t> cut(raw.begin(), raw.begin() + long(raw.size() / 2));
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        size_t size;
        bool someButNotAll; // decodes a part of the data, else nothing
    };
    const std::vector<Case> cases = {
        {"zlib header in front", wrapped, data.size(), false},
        {"cut in half", cut, data.size(), true},
        {"ends before the output is full", raw, data.size() + 1, true},
        {"empty", {}, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out(c.size, 0xEE);
        const uint32_t produced = inflate(c.stream, out);
        if (c.someButNotAll) {
            EXPECT_GT(produced, 0u);
            EXPECT_LT(produced, c.size);
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + produced, data.begin()));
        } else {
            EXPECT_EQ(produced, 0u);
        }
        EXPECT_EQ(std::count(out.begin() + produced, out.end(), 0xEE), long(c.size - produced)) << "the rest left as it was";
    }
    std::vector<uint8_t> out(data.size());
    EXPECT_EQ(inflate(raw, out), data.size());
    EXPECT_EQ(out, data);
}
