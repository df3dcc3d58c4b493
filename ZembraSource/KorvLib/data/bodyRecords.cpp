/*
 * Decodes one body entry front to back: flags, box, work area, points, optional bones, then
 * primitives. A single EntryReader carries the position and the failure flag through all sections,
 * so a failure in one discards the whole body at the end. Byte offsets in the entry become indices
 * into the record vectors on the way. Texture lookup and bone linking come last because they work
 * on primitives and bones already filled.
 */
#include "data/data.h"
#include "data/bodyRecords.h"

#include "data/entryReader.h"
#include "data/gameDetection.h"
#include "platform/platform.h"

#include <cstdio>

namespace {

// The entry refers to a point by its byte offset in a table of six-byte points, so offset 18 is
// point 3. The largest quotient, 10922, fits int16_t.
int16_t pointIndex(uint16_t byteOffset) { return int16_t(byteOffset / 6); }

// Primitives have no stored length: the kind byte alone decides how many bytes follow, so one
// misread record would shift all later ones.
bool readPrimitive(EntryReader& in, BodyPrimitive& p) {
    p.kind = in.u8();
    switch (p.kind) {
    case 0: // line
    case 2: // point
    case 3: // sphere
    case 6: // big point
    case 7: // perspective point
        p.material = in.u8();
        p.colour = in.u8();
        p.thirdByte = in.u8();
        if (p.kind == 3)
            p.size = in.s16();
        // A line has two end points, the other kinds of this group one.
        for (int k = p.kind == 0 ? 2 : 1; k > 0; --k)
            p.points.push_back(pointIndex(in.u16()));
        break;
    case 1:
    case 8:
    case 9:
    case 10: { // polygons
        const uint8_t count = in.u8();
        p.material = in.u8();
        p.colour = in.u8();
        // Kinds 9 and 10 store a second offset per corner after all the point offsets, so four
        // corners take 16 bytes instead of 8. The check comes before the vectors are sized.
        if (!in.has(size_t(count) * (p.kind >= 9 ? 4 : 2))) {
            in.failed = true;
            return false;
        }
        p.points.resize(count);
        for (int16_t& point : p.points)
            point = pointIndex(in.u16());
        if (p.kind >= 9) {
            p.cornerShadingPoints.resize(count);
            for (int16_t& point : p.cornerShadingPoints)
                point = pointIndex(in.u16());
        }
        break;
    }
    default: // an unknown kind is its kind byte alone
        break;
    }
    return !in.failed;
}

// Fifth game: the work area ends with the offset of a texture-coordinate table and two texture
// numbers, and textured triangles pick their record by material and colour.
bool readTextures(const uint8_t* entry, size_t size, Body& body) {
    const size_t n = body.workArea.size();
    // A work area too short for the ten-byte tail is no failure: the primitives keep texture -1.
    if (n < 10)
        return true;
    EntryReader work(body.workArea.data(), n);
    // The tail is addressed from the end of the work area: the table offset at n - 10, the texture
    // numbers at n - 4 and n - 2. The table offset itself counts from the start of the entry.
    const size_t table = work.u16At(n - 10);
    const int16_t texture0 = work.s16At(n - 4);
    const int16_t texture1 = work.s16At(n - 2);
    EntryReader in(entry, size);
    for (BodyPrimitive& p : body.primitives) {
        if ((p.kind != 8 && p.kind != 10) || p.points.size() != 3)
            continue;
        // The low six bits of the key choose the texture, the bits above them the 12-byte record.
        // Material 65 with colour 1 gives 321: the low bits are 1, so texture1, and 321 >> 6 is 5,
        // so the record lies 60 bytes into the table.
        const int key = p.material + 256 * p.colour;
        p.texture = (key & 63) ? texture1 : texture0;
        p.textureCoordinates.resize(6);
        const size_t record = table + size_t(key >> 6) * 12;
        for (int k = 0; k < 6; ++k)
            p.textureCoordinates[k] = in.s16At(record + 2 * size_t(k));
        if (in.failed)
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<Body> parseBody(const uint8_t* entry, size_t size, int game) {
    EntryReader in(entry, size);
    auto body = std::make_unique<Body>();
    body->flags = in.u16();
    for (int16_t& v : body->box)
        v = in.s16();
    const uint16_t workSize = in.u16();
    // The copy is guarded so that the pointer range cannot run past the entry.
    if (in.has(workSize))
        body->workArea.assign(entry + in.position, entry + in.position + workSize);
    in.skip(workSize);

    const uint16_t pointCount = in.u16();
    // The count is tested against the bytes left before it sizes the vector; the same is done for
    // bones and primitives.
    if (in.has(size_t(pointCount) * 6)) {
        body->points.resize(pointCount);
        for (BodyPoint& p : body->points) {
            p.x = in.s16();
            p.y = in.s16();
            p.z = in.s16();
        }
    } else {
        in.failed = true;
    }

    if (body->flags & 2) {
        const bool longForm = body->flags & 8;
        const uint16_t boneCount = in.u16();
        // Each bone takes a 2-byte slot in the order table plus a record of 16 bytes, or 24 in the
        // long form. All slots come before the first record.
        if (in.has(size_t(boneCount) * (2 + (longForm ? 24 : 16)))) {
            body->boneOrder.resize(boneCount);
            // Slots hold byte offsets of bone records, so the divisor is the record size: 48 in
            // the long form and 32 in the short form both mean record 2.
            for (int16_t& b : body->boneOrder)
                b = longForm ? int16_t(in.u16() / 24) : int16_t(in.u16() >> 4);
            body->bones.resize(boneCount);
            for (BodyBone& b : body->bones) {
                b.firstPoint = int16_t(in.s16() / 6);
                b.pointCount = in.s16();
                b.pivotPoint = int16_t(in.s16() / 6);
                b.parentBone = in.u8();
                b.boneNumber = in.u8();
                b.transformKind = in.s16();
                for (int16_t& v : b.transform)
                    v = in.s16();
                if (longForm) {
                    for (int16_t& v : b.extraRotation)
                        v = in.s16();
                    b.hasExtraRotation = 1;
                    // Two unused bytes fill the long record up to 24.
                    in.skip(2);
                }
            }
        } else {
            in.failed = true;
        }
    }

    const uint16_t primitiveCount = in.u16();
    // every primitive takes at least its kind byte
    if (!in.failed && in.has(primitiveCount)) {
        body->primitives.resize(primitiveCount);
        for (BodyPrimitive& p : body->primitives)
            if (!readPrimitive(in, p))
                break;
    } else {
        in.failed = true;
    }

    // Runs after the primitives are read, since it needs their kind, material, colour and corner
    // count.
    if (!in.failed && game == ORVANE && (body->flags & 128) && !readTextures(entry, size, *body))
        in.failed = true;
    if (in.failed) {
        std::printf("[HQR] Body entry of %s ends before its data (stopped at byte %zu)\n",
                    countedWords(size, "byte", "bytes").c_str(), in.position);
        return nullptr;
    }
    linkBoneChildren(*body);
    return body;
}

// A counting sort by parent number. Children are counted one slot above their parent, and the
// running sum turns the counts into start positions. If record 0 is its own parent, records 1 and
// 2 have parent 0 and record 3 has parent 1, the starts become 0, 2, 3, 3 and so on, and the list
// is 1, 2, 3. It rebuilds both vectors from nothing, so it can be run again after the bones
// change.
void linkBoneChildren(Body& body) {
    // One entry for each possible 8-bit parent number, plus a last one that holds the total.
    body.boneChildStart.assign(257, 0);
    body.boneChildRecords.clear();
    for (const BodyBone& bone : body.bones)
        if (bone.parentBone != bone.boneNumber)
            ++body.boneChildStart[size_t(bone.parentBone) + 1];
    for (size_t number = 1; number < body.boneChildStart.size(); ++number)
        body.boneChildStart[number] = uint16_t(body.boneChildStart[number] + body.boneChildStart[number - 1]);
    body.boneChildRecords.resize(body.boneChildStart[256]);
    // A copy of the starts serves as write positions, so the real starts stay intact. Going
    // through the records in order keeps siblings in storage order.
    std::vector<uint16_t> filled(body.boneChildStart.begin(), body.boneChildStart.end() - 1);
    for (size_t record = 0; record < body.bones.size(); ++record) {
        const BodyBone& bone = body.bones[record];
        if (bone.parentBone != bone.boneNumber)
            body.boneChildRecords[filled[bone.parentBone]++] = uint16_t(record);
    }
}

// Swapping with an empty vector gives the memory back, which clear() need not do. The Body object
// itself is not deleted, and currentFrame is only reset because the frame is not owned here.
void destroyBody(Body* body) {
    if (!body)
        return;
    std::vector<BodyPrimitive>().swap(body->primitives);
    std::vector<BodyBone>().swap(body->bones);
    std::vector<uint16_t>().swap(body->boneChildStart);
    std::vector<uint16_t>().swap(body->boneChildRecords);
    std::vector<int16_t>().swap(body->boneOrder);
    std::vector<BodyPoint>().swap(body->points);
    std::vector<uint8_t>().swap(body->workArea);
    body->currentFrame = nullptr;
}
