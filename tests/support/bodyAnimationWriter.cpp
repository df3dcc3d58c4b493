/*
 * Turns in-memory fixtures of bodies and animations into two parallel forms: 16-bit-word binary
 * entries for a reader to parse, and JSON text with the same fields. The binary side appends
 * strictly in order to one vector, so sizes and offsets written early must agree with what later
 * code appends. The JSON side writes the fixture's fields as they stand, leaving derived values
 * such as byte offsets out. Two builders at the end make simple fixtures to feed into either form.
 */
#include "support/bodyAnimationWriter.h"
#include "support/littleEndian.h"

#include <sstream>

namespace {

// Short form is 8 bytes (kind and three values), long form 16. bodyEntryBytes bases its record
// sizes on these lengths.
void putBoneValues(std::vector<uint8_t>& out, const FixtureAnimBone& bone, bool longForm) {
    put16(out, uint16_t(bone.kind));
    for (int16_t v : bone.values)
        put16(out, uint16_t(v));
    if (longForm) {
        for (int16_t v : bone.extra)
            put16(out, uint16_t(v));
        // A closing zero word brings the long form to 16 bytes; without it the bone offsets would
        // drift by 2 bytes per bone.
        put16(out, 0);
    }
}

std::string numbers(const int16_t* values, int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += (i ? ", " : "") + std::to_string(values[i]);
    return text + "]";
}

std::string boneJson(const FixtureAnimBone& bone) {
    return "{\"kind\": " + std::to_string(bone.kind) + ", \"values\": " + numbers(bone.values.data(), 3) +
           ", \"extra\": " + numbers(bone.extra.data(), 3) + "}";
}

} // namespace

std::vector<uint8_t> animationEntryBytes(const FixtureAnimation& animation) {
    std::vector<uint8_t> out;
    put16(out, uint16_t(animation.frames.size()));
    put16(out, animation.boneCount);
    for (const FixtureAnimFrame& frame : animation.frames) {
        put16(out, frame.duration);
        for (int16_t s : frame.step)
            put16(out, uint16_t(s));
        // boneCount decides how many bones are written: a frame with fewer is filled up with
        // default bones, and extra ones are dropped, so every frame has the same length.
        for (uint16_t b = 0; b < animation.boneCount; ++b)
            putBoneValues(out, b < frame.bones.size() ? frame.bones[b] : FixtureAnimBone{}, animation.longForm);
    }
    return out;
}

std::vector<uint8_t> bodyEntryBytes(const FixtureBody& body) {
    std::vector<uint8_t> out;
    const bool longForm = body.flags & 8;
    put16(out, body.flags);
    for (int16_t b : body.box)
        put16(out, uint16_t(b));
    if (body.textures.records.empty()) {
        put16(out, body.workAreaSize);
        out.resize(out.size() + body.workAreaSize, 0);
    } else {
        // The 10 bytes past the records are the table offset (2), the zero (4) and two texture
        // numbers (2 each): 2 records give 2 * 12 + 10 = 34.
        put16(out, uint16_t(body.textures.records.size() * 12 + 10));
        // Taken before the first record goes in, so it counts from the start of the entry: flags
        // 2, box 12 and size word 2 make it 16.
        const size_t table = out.size();
        for (const auto& record : body.textures.records)
            for (int16_t v : record)
                put16(out, uint16_t(v));
        put16(out, uint16_t(table));
        put32(out, 0);
        put16(out, uint16_t(body.textures.texture0));
        put16(out, uint16_t(body.textures.texture1));
    }
    put16(out, uint16_t(body.points.size()));
    for (const auto& p : body.points)
        for (int16_t c : p)
            put16(out, uint16_t(c));
    // Without flag 2 no bone section is written, not even a count, whatever body.bones holds.
    if (body.flags & 2) {
        // 8 bytes of bone header plus the 8 or 16 that putBoneValues adds.
        const int recordSize = longForm ? 24 : 16;
        put16(out, uint16_t(body.bones.size()));
        // Offsets count from the first record, not from the entry's start: 0, 16, 32 in short
        // form.
        for (size_t i = 0; i < body.bones.size(); ++i)
            put16(out, uint16_t(i * recordSize));
        for (size_t i = 0; i < body.bones.size(); ++i) {
            const FixtureBodyBone& bone = body.bones[i];
            // A point takes 6 bytes, so index 3 becomes offset 18. Indices above 10922 no longer
            // fit in 16 bits.
            put16(out, uint16_t(bone.firstPoint * 6u));
            put16(out, uint16_t(bone.pointCount < 0 ? int(body.points.size()) : bone.pointCount));
            put16(out, uint16_t(bone.pivot * 6u));
            out.push_back(body.bones[i].parent);
            out.push_back(uint8_t(i));
            putBoneValues(out, body.bones[i].pose, longForm);
        }
    }
    put16(out, uint16_t(body.primitives.size()));
    for (const FixturePrimitive& p : body.primitives) {
        out.push_back(p.kind);
        const bool polygon = p.kind == 1 || (p.kind >= 8 && p.kind <= 10);
        const bool single = p.kind == 0 || p.kind == 2 || p.kind == 3 || p.kind == 6 || p.kind == 7;
        // Only polygons carry their point count, in one byte, so at most 255 points; the other
        // kinds rely on the reader knowing how many follow.
        if (polygon)
            out.insert(out.end(), {uint8_t(p.points.size()), p.material, p.colour});
        else if (single)
            out.insert(out.end(), {p.material, p.colour, 0});
        if (p.kind == 3)
            put16(out, uint16_t(p.size));
        if (polygon || single)
            for (uint16_t point : p.points)
                put16(out, point * 6u);
        // Shading points follow all the corner points, with no count of their own.
        if (p.kind == 9 || p.kind == 10)
            for (uint16_t point : p.shadingPoints)
                put16(out, point * 6u);
    }
    return out;
}

std::string toJson(const FixtureAnimation& animation) {
    std::ostringstream s;
    s << "{\"longForm\": " << (animation.longForm ? "true" : "false") << ", \"boneCount\": " << animation.boneCount
      << ", \"frames\": [";
    for (size_t f = 0; f < animation.frames.size(); ++f) {
        const FixtureAnimFrame& frame = animation.frames[f];
        s << (f ? ", " : "") << "{\"duration\": " << frame.duration << ", \"step\": " << numbers(frame.step.data(), 3)
          << ", \"bones\": [";
        // Lists the bones the frame really holds, without the filling up to boneCount done in
        // animationEntryBytes.
        for (size_t b = 0; b < frame.bones.size(); ++b)
            s << (b ? ", " : "") << boneJson(frame.bones[b]);
        s << "]}";
    }
    s << "]}";
    return s.str();
}

std::string toJson(const FixtureBody& body) {
    std::ostringstream s;
    s << "{\"flags\": " << body.flags << ", \"box\": " << numbers(body.box.data(), 6)
      << ", \"workAreaSize\": " << body.workAreaSize << ", \"points\": [";
    for (size_t p = 0; p < body.points.size(); ++p)
        s << (p ? ", " : "") << numbers(body.points[p].data(), 3);
    s << "], \"bones\": [";
    // The cast makes the byte print as a number, not a character. A pointCount of -1 goes out
    // unresolved.
    for (size_t b = 0; b < body.bones.size(); ++b)
        s << (b ? ", " : "") << "{\"parent\": " << int(body.bones[b].parent) << ", \"pose\": " << boneJson(body.bones[b].pose)
          << ", \"firstPoint\": " << body.bones[b].firstPoint << ", \"pointCount\": " << body.bones[b].pointCount
          << ", \"pivot\": " << body.bones[b].pivot << "}";
    s << "], \"primitives\": [";
    const auto list = [](const std::vector<uint16_t>& values) {
        std::string text = "[";
        for (size_t i = 0; i < values.size(); ++i)
            text += (i ? ", " : "") + std::to_string(values[i]);
        return text + "]";
    };
    for (size_t i = 0; i < body.primitives.size(); ++i) {
        const FixturePrimitive& p = body.primitives[i];
        s << (i ? ", " : "") << "{\"kind\": " << int(p.kind) << ", \"material\": " << int(p.material)
          << ", \"colour\": " << int(p.colour) << ", \"size\": " << p.size << ", \"points\": " << list(p.points)
          << ", \"shadingPoints\": " << list(p.shadingPoints) << "}";
    }
    s << "], \"textures\": {\"t0\": " << body.textures.texture0 << ", \"t1\": " << body.textures.texture1 << ", \"records\": [";
    for (size_t i = 0; i < body.textures.records.size(); ++i)
        s << (i ? ", " : "") << numbers(body.textures.records[i].data(), 6);
    s << "]}}";
    return s.str();
}

FixtureAnimation walkingAnimation(int frames, int duration, int stepZ, int bones) {
    FixtureAnimation animation;
    animation.boneCount = uint16_t(bones);
    for (int f = 0; f < frames; ++f) {
        FixtureAnimFrame frame;
        frame.duration = uint16_t(duration);
        frame.step = {0, 0, int16_t(stepZ)};
        frame.bones.resize(size_t(bones));
        animation.frames.push_back(frame);
    }
    return animation;
}

// Flag 2 without 8 selects short-form bones. With 2 bones and the other defaults, bodyEntryBytes
// gives 72 bytes: 24 up to the work area's end, 8 for points, 38 for bones, 2 for primitives.
FixtureBody bonedBody(int bones, std::array<int16_t, 6> box) {
    FixtureBody body;
    body.flags = 2;
    body.box = box;
    body.bones.resize(size_t(bones));
    return body;
}
