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
    if (runCommand("gzip -n -9 " + folder.file("in.bin")) != 0)
        return {};
    std::vector<uint8_t> gz = folder.read("in.bin.gz");
    if (gz.size() < 18 || gz[3] != 0)
        return {};
    return {gz.begin() + 10, gz.end() - 8};
}

bool inflate(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) {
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
        EXPECT_TRUE(inflate(packed, out));
        EXPECT_EQ(out, data);
        // a shorter output takes the first bytes and drops the rest
        std::vector<uint8_t> part(size / 2 + 1);
        EXPECT_TRUE(inflate(packed, part));
        EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin()));
    }
}

TEST(DeflateDecoder, RefusesWhatIsNotAWholeRawDeflateStream) {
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
    };
    const std::vector<Case> cases = {
        {"zlib header in front", wrapped, data.size()},
        {"cut in half", cut, data.size()},
        {"ends before the output is full", raw, data.size() + 1},
        {"empty", {}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out(c.size);
        EXPECT_FALSE(inflate(c.stream, out));
    }
    std::vector<uint8_t> out(data.size());
    EXPECT_TRUE(inflate(raw, out));
    EXPECT_EQ(out, data);
}
