// Body entries of both bone forms, every primitive kind and the fifth game's texture data.
#include "data/data.h"
#include "data/bodyRecords.h"
#include "support/logCapture.h"

#include <gtest/gtest.h>

namespace {

// Collects an entry byte by byte, words low byte first. Each call returns the object, so a record
// can be written as one chain. Negative numbers are stored as two's complement: -6 becomes FA FF.
struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(int x) {
        v.push_back(uint8_t(x));
        return *this;
    }
    Bytes& u16(int x) { return u8(x & 0xFF).u8((x >> 8) & 0xFF); }
    Bytes& bytes(std::initializer_list<int> xs) {
        for (int x : xs)
            u8(x);
        return *this;
    }
};

// Header, box, work area and points shared by the test bodies.
Bytes bodyStart(int flags, const std::vector<uint8_t>& workArea, int pointCount) {
    Bytes b;
    b.u16(flags);
    for (int k = 0; k < 6; ++k)
        b.u16(-100 + 40 * k);
    b.u16(int(workArea.size()));
    for (uint8_t w : workArea)
        b.u8(w);
    b.u16(pointCount);
    // Point p is (p, -p, 10p), so its values tell its index. A point takes 6 bytes, and bones and
    // primitives refer to points by byte offset, which is 6 times the index.
    for (int p = 0; p < pointCount; ++p)
        b.u16(p).u16(-p).u16(10 * p);
    return b;
}

// Writes one bone record: 16 bytes in the short form, 24 with the four extra words of the long
// one. The offsets are in bytes, and the count is in points.
void bone(Bytes& b, int firstOffset, int count, int pivotOffset, int parent, int number, bool longForm) {
    b.u16(firstOffset).u16(count).u16(pivotOffset).u8(parent).u8(number).u16(1).u16(5).u16(-6).u16(7);
    if (longForm)
        b.u16(100).u16(200).u16(-300).u16(0xBEEF);
}

// The default game 0 reads no texture data; 4 stands for the fifth game. The log is captured and
// dropped, since most calls here expect a refusal.
std::unique_ptr<Body> parse(const Bytes& b, int game = 0) {
    std::unique_ptr<Body> body;
    captureLog([&] { body = parseBody(b.v.data(), b.v.size(), game); });
    return body;
}

Bytes shortFormBody() {
    Bytes b = bodyStart(2, {1, 2, 3, 4, 5, 6}, 6);
    // After the bone count come byte offsets into the bone records. Divided by the record size of
    // 16, the offsets 32, 0 and 16 give the order 2, 0, 1.
    b.u16(3).u16(32).u16(0).u16(16); // bone table: records 2, 0, 1
    // The pivot offset -6 divides to -1, a value that is no point index, and the reader has to
    // keep it.
    bone(b, 0, 2, -6, 0, 0, false);
    bone(b, 18, 3, 12, 0, 1, false); // point 3, pivot 2
    bone(b, 6, 1, 0, 1, 2, false);
    // Seven primitives follow, each with its kind in the first byte. Lines, points and spheres
    // then have material, colour and a third byte; polygons have the corner count before material
    // and colour, which leaves their third byte 0. Point offsets 6 and 30 become the points 1 and
    // 5.
    b.u16(7);
    b.bytes({0, 1, 2, 3}).u16(6).u16(30);                  // line
    b.bytes({1, 3, 9, 8}).u16(0).u16(6).u16(12);           // polygon of 3
    b.bytes({2, 4, 5, 6}).u16(18);                         // point
    b.bytes({3, 7, 8, 9}).u16(-25).u16(24);                // sphere of size -25
    b.u8(4);                                               // unknown kind: its byte alone
    b.bytes({9, 2, 11, 12}).u16(0).u16(6).u16(12).u16(18); // 2 corners with shading points
    b.bytes({7, 1, 1, 1}).u16(6);                          // perspective point
    return b;
}

} // namespace

TEST(BodyRecords, ReadsShortFormBonesAndEveryPrimitiveKind) {
    auto body = parse(shortFormBody());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->flags, 2);
    EXPECT_EQ(body->box[0], -100);
    EXPECT_EQ(body->box[5], 100);
    EXPECT_EQ(body->workArea, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(body->points.size(), 6u);
    EXPECT_EQ(body->points[5].y, -5);
    EXPECT_EQ(body->points[5].z, 50);
    EXPECT_EQ(body->boneOrder, (std::vector<int16_t>{2, 0, 1}));
    ASSERT_EQ(body->bones.size(), 3u);
    EXPECT_EQ(body->bones[0].pivotPoint, -1);
    EXPECT_EQ(body->bones[1].firstPoint, 3);
    EXPECT_EQ(body->bones[1].pivotPoint, 2);
    EXPECT_EQ(body->bones[1].pointCount, 3);
    EXPECT_EQ(body->bones[2].parentBone, 1);
    EXPECT_EQ(body->bones[2].boneNumber, 2);
    EXPECT_EQ(body->bones[2].transform[1], -6);
    EXPECT_EQ(body->bones[2].hasExtraRotation, 0);
    EXPECT_EQ(body->currentFrame, nullptr);

    struct Expected {
        int kind, material, colour, third, size;
        std::vector<int16_t> points, shading;
    };
    const Expected expected[] = {
        {0, 1, 2, 3, 0, {1, 5}, {}}, {1, 9, 8, 0, 0, {0, 1, 2}, {}},    {2, 4, 5, 6, 0, {3}, {}}, {3, 7, 8, 9, -25, {4}, {}},
        {4, 0, 0, 0, 0, {}, {}},     {9, 11, 12, 0, 0, {0, 1}, {2, 3}}, {7, 1, 1, 1, 0, {1}, {}},
    };
    ASSERT_EQ(body->primitives.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const BodyPrimitive& p = body->primitives[i];
        EXPECT_EQ(p.kind, expected[i].kind);
        EXPECT_EQ(p.material, expected[i].material);
        EXPECT_EQ(p.colour, expected[i].colour);
        EXPECT_EQ(p.thirdByte, expected[i].third);
        EXPECT_EQ(p.size, expected[i].size);
        EXPECT_EQ(p.points, expected[i].points);
        EXPECT_EQ(p.cornerShadingPoints, expected[i].shading);
        EXPECT_EQ(p.texture, -1);
        EXPECT_TRUE(p.textureCoordinates.empty());
    }
    // destroyBody empties the body but does not delete it. The unique_ptr still owns it, so it can
    // be looked at afterwards.
    destroyBody(body.get());
    EXPECT_TRUE(body->primitives.empty() && body->points.empty() && body->bones.empty());
}

TEST(BodyRecords, LongFormBonesCarryTheirExtraRotation) {
    // Flag 2 announces bones and flag 8 their long form.
    Bytes b = bodyStart(2 | 8, {}, 3);
    // The offsets now count in records of 24 bytes: 48, 0 and 24 give 2, 0, 1. Divided by 16, the
    // first would be 3, past the last bone.
    b.u16(3).u16(48).u16(0).u16(24);
    for (int k = 0; k < 3; ++k)
        bone(b, 6 * k, 1, 0, 0, k, true);
    b.u16(0);
    auto body = parse(b);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->boneOrder, (std::vector<int16_t>{2, 0, 1}));
    ASSERT_EQ(body->bones.size(), 3u);
    for (const BodyBone& bb : body->bones) {
        EXPECT_EQ(bb.hasExtraRotation, 1);
        EXPECT_EQ(bb.extraRotation[2], -300);
    }
    EXPECT_EQ(body->bones[2].firstPoint, 2);
}

TEST(BodyRecords, WithoutBonesWhatFollowsThePointsIsThePrimitiveCount) {
    Bytes b = bodyStart(0, {}, 2);
    b.u16(1).bytes({2, 1, 2, 3}).u16(6);
    auto body = parse(b);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->bones.empty());
    EXPECT_TRUE(body->boneOrder.empty());
    ASSERT_EQ(body->primitives.size(), 1u);
    EXPECT_EQ(body->primitives[0].points, std::vector<int16_t>{1});
}

TEST(BodyRecords, FifthGameTrianglesTakeTheirTextureRecord) {
    // work area: texture table offset at n-10, texture numbers at n-4 (T0) and n-2 (T1)
    const int workSize = 10;
    // The work area must hold the offset of the texture table, which depends on the length of all
    // that comes before it. An entry with a zeroed work area of the same size is built first to
    // measure that.
    Bytes probe = bodyStart(128, std::vector<uint8_t>(workSize), 3);
    const size_t primitivesAt = probe.v.size();
    // The primitive count takes 2 bytes, each triangle 4 + 3 * 2 and the four-cornered one 4 + 4 *
    // 2, 34 in all. The primitives start at byte 46, so the table starts at 80.
    const size_t primitivesSize = 2 + 2 * (4 + 6) + 4 + 8;
    const size_t table = primitivesAt + primitivesSize;
    std::vector<uint8_t> work = {uint8_t(table), uint8_t(table >> 8), 0, 0, 0, 0, 11, 0, 22, 0};
    Bytes b = bodyStart(128, work, 3);
    b.u16(3);
    // The last two head bytes form the key, low byte first: 64 + 1 * 256 = 320, which is 5 * 64 +
    // 0. The next triangle's key 1 is 0 * 64 + 1.
    b.bytes({8, 3, 64, 1}).u16(0).u16(6).u16(12);        // key 320: T0, record 5
    b.bytes({8, 3, 1, 0}).u16(0).u16(6).u16(12);         // key 1: T1, record 0
    b.bytes({8, 4, 64, 1}).u16(0).u16(6).u16(12).u16(0); // four corners: not textured
    // Catches a miscounted size above, which would make the stored table offset point to the wrong
    // place.
    ASSERT_EQ(b.v.size(), table);
    // Each record is six words, 12 bytes, and record r holds 100r to 100r + 5, so the coordinates
    // found tell which record was read.
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 6; ++k)
            b.u16(100 * r + k);

    auto fifth = parse(b, 4);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->primitives[0].texture, 11);
    EXPECT_EQ(fifth->primitives[0].textureCoordinates, (std::vector<int16_t>{500, 501, 502, 503, 504, 505}));
    EXPECT_EQ(fifth->primitives[1].texture, 22);
    EXPECT_EQ(fifth->primitives[1].textureCoordinates, (std::vector<int16_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(fifth->primitives[2].texture, -1);

    auto other = parse(b, 3);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->primitives[0].texture, -1);

    b.v.resize(b.v.size() - 1); // record 5 now ends past the entry
    EXPECT_EQ(parse(b, 4), nullptr);
    // The other games do not read the table, so the same cut entry still parses for them.
    EXPECT_NE(parse(b, 3), nullptr);
}

TEST(BodyRecords, EveryCutShortEntryIsRefused) {
    const Bytes whole = shortFormBody();
    // The whole entry has to parse first; otherwise the loop below would pass even if everything
    // were refused.
    ASSERT_NE(parse(whole), nullptr);
    for (size_t size = 0; size < whole.v.size(); ++size) {
        Bytes cut;
        cut.v.assign(whole.v.begin(), whole.v.begin() + long(size));
        EXPECT_EQ(parse(cut), nullptr) << size << " bytes";
    }
    // The parse helper drops the log, so the parser is called directly here to see its message.
    // The pointer is null although the size says 100.
    LogCapture capture;
    EXPECT_EQ(parseBody(nullptr, 100, 0), nullptr);
    EXPECT_NE(capture.text().find("[HQR] Body entry"), std::string::npos);
}
