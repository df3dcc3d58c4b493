// Special objects on screen: smoke and sparks of particles, falling drops, flames, bodies and the
// first game's cigar smoke cloud, each advanced by the frame's ticks and drawn as discs.
#include "render/specialObjectDrawing.h"

#include "render/bodyTransform.h"
#include "render/cameras.h"
#include "render/render.h"
#include "render/renderBackend.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

uint32_t lastSmokeTouchTick = 0;
SpecialObjectDisc specialObjectDiscs[specialObjectDiscCapacity];
int specialObjectDiscCount = 0;

namespace {

// Game ticks that must pass after one touch before the smoke can report another.
constexpr uint32_t kSmokeTouchInterval = 120;

// A particle block: a first word, a particle count, then the particles' words. The count is bounded
// by the block's size, so a damaged block draws only the particles it holds.
struct ParticleBlock {
    uint8_t* bytes = nullptr;
    int count = 0;
    int words = 0; // words per particle

    // A negative size counts as 0. With 3 words per particle, 40 bytes have room for (40 - 4) / 6
    // = 6 particles, so a stated 10 becomes 6 and a negative count becomes 0. The failed flag is
    // tested before the subtraction, because an unsigned size below 4 would wrap.
    ParticleBlock(uint8_t* block, int32_t size, int particleWords) : bytes(block), words(particleWords) {
        EntryReader reader(block, size_t(std::max(0, size)));
        const int stated = reader.s16At(2);
        const int room = reader.failed ? 0 : int((reader.size - 4) / size_t(2 * particleWords));
        count = std::clamp(stated, 0, room);
    }
    // Words are stored low byte first after the 4-byte header: word 1 of particle 2, at 3 words
    // each, starts at byte 4 + 2 * 7 = 18. There is no range check, so callers keep the particle
    // below count.
    int16_t get(int particle, int word) const {
        const uint8_t* p = bytes + 4 + 2 * (particle * words + word);
        return int16_t(uint16_t(p[0] | (p[1] << 8)));
    }
    // Writes into the caller's block itself, so movement adds up from one frame to the next.
    void set(int particle, int word, int value) {
        uint8_t* p = bytes + 4 + 2 * (particle * words + word);
        putU16(p, uint32_t(value));
    }
    void add(int particle, int word, int delta) { set(particle, word, get(particle, word) + delta); }
};

// The minimum lies above the maximum, which marks a box with nothing in it.
void emptyBox() {
    lastDrawnBox[0] = lastDrawnBox[1] = 32000;
    lastDrawnBox[2] = lastDrawnBox[3] = -32000;
}

// Discs past the capacity are still queued for drawing; they are only missing from the recorded
// list.
void drawDisc(float x, float y, float depth, int colour, float radius) {
    if (specialObjectDiscCount < specialObjectDiscCapacity)
        specialObjectDiscs[specialObjectDiscCount++] = {x, y, depth, colour, radius};
    queueSphere(x, y, depth, colour, 0, radius);
}

// World y grows downwards, so -3 lifts the smoke. Steps are made per tick, not per frame: 4 ticks
// raise it by 12 at any frame rate. The sideways jitter is -1 to 1.
void moveSmoke(ParticleBlock& block, int ticks) {
    for (int t = 0; t < ticks; ++t)
        for (int i = 0; i < block.count; ++i) {
            block.add(i, 1, -3);
            block.add(i, 0, std::rand() % 3 - 1);
            block.add(i, 2, std::rand() % 3 - 1);
        }
}

// Sparks fall by 6 a tick and spread away from the object: a push of 3 to 10 follows the sign of
// the offset, with 0 counted as negative. With the jitter of -2 to 2, the net step is still 1 to
// 12 outwards.
void moveSparks(ParticleBlock& block, int ticks) {
    for (int t = 0; t < ticks; ++t)
        for (int i = 0; i < block.count; ++i) {
            const int gx = block.get(i, 0) > 0 ? std::rand() % 8 + 3 : -3 - std::rand() % 8;
            const int gz = block.get(i, 2) > 0 ? std::rand() % 8 + 3 : -3 - std::rand() % 8;
            block.add(i, 1, 6);
            block.add(i, 0, std::rand() % 5 - 2 + gx);
            block.add(i, 2, std::rand() % 5 - 2 + gz);
        }
}

// Discs at the particles' positions (offsets from the object's); a colour step of `colourCycle`
// adds i % colourCycle to the colour.
void drawParticles(const Actor& object, const ParticleBlock& block, int colour, int colourCycle, float size) {
    // The box grows by the disc centres alone, without their radius. A particle that does not
    // project adds neither box nor disc.
    emptyBox();
    for (int i = 0; i < block.count; ++i) {
        FloatPoint p;
        if (!projectPoint(float(block.get(i, 0) + object.worldX), float(block.get(i, 1) + object.worldY),
                          float(block.get(i, 2) + object.worldZ), p))
            continue;
        growDrawnBox(p.x, p.y);
        // Perspective size: with a focal length of 200, size 65 at depth 1300 gives a radius of 10
        // pixels. The cycle must be at least 1; 3 spreads the particles over three neighbouring
        // colours.
        drawDisc(p.x, p.y, p.z, colour + i % colourCycle, float(projectionParameters.focalX) * size / p.z);
    }
    flushPrimitiveBatches();
}

// The flame shrinks to nothing over its life: with half of it remaining, kind 2 has a world radius
// of 17.5 and kind 3 one of 32.5.
void drawFlame(const Actor& object, int kind, float remaining) {
    emptyBox();
    FloatPoint p;
    if (projectPoint(float(object.worldX), float(object.worldY), float(object.worldZ), p)) {
        const float radius = float(projectionParameters.focalX) * remaining * (kind == 3 ? 65.0f : 35.0f) / p.z;
        // The box stays empty: frame drawing then draws no mask over the flame, which shows whole
        // in front of the picture (a box of its centre alone would cut a mask's square out of it).
        if (radius > 0.1f)
            drawDisc(p.x, p.y, p.z, kind == 3 ? 255 : 144, radius);
    }
    flushPrimitiveBatches();
}

// Games without the variable read as 0, which testSmokeTouch takes as no smoke to report.
int cigarSmokeState() { return hasCVar(kCVarCigarSmoke) ? CVars[size_t(findCVarIndex(kCVarCigarSmoke))] : 0; }

// Whether the player's point `height` above the ground lies inside the smoke's drifting shape.
bool pointInSmoke(const Actor& target, int height, float centreX, float centreY, float halfWidth, float halfHeight,
                  double seconds) {
    float sx = 0, sy = 0;
    if (!projectToScreen(float(target.worldX + target.stepX), float(target.worldY + target.stepY - height),
                         float(target.worldZ + target.stepZ), &sx, &sy))
        return false;
    // Offsets from the centre in units of the half sizes, so 1 is the area's edge; both half sizes
    // must be above zero.
    const float a = (sy - centreY) / halfHeight, b = (sx - centreX) / halfWidth;
    const float s = float(seconds * 0.25);
    // The noise pattern turns by a quarter radian a second while it drifts.
    const float p = (std::sin(s) * b + std::cos(s) * a) * 2.2f - float(seconds * 0.04);
    const float q = (std::cos(s) * b - std::sin(s) * a) * 2.2f + float(seconds * 0.03);
    // The weights add up to 1, so the noise term lies within -0.35 to 0.35 around the distance
    // from the centre. A point nearer than 0.6 is therefore inside whatever the noise, and one at
    // 1.3 or beyond is outside.
    const float shape = (0.3f * valueNoise(q * 2.03f + 17.0f, p * 2.03f + 17.0f) + 0.5f * valueNoise(q, p) +
                         0.2f * valueNoise(q * 4.01f + 41.0f, p * 4.01f + 41.0f) - 0.5f) *
                            0.7f +
                        std::sqrt(a * a + b * b);
    return shape < 0.95f;
}

void testSmokeTouch(const Actor& smoke, float size, float centreX, float centreY, float halfWidth, float halfHeight) {
    const uint32_t tick = uint32_t(gameTimer);
    // Reports only while the variable is 1, and sets it to 2, so one touch is not repeated until
    // the variable is 1 again. The unsigned tick difference stays right when the timer wraps.
    if (cigarSmokeState() != 1 || cameraTargetActor < 0 || cameraTargetActor >= kActorSlots ||
        tick - lastSmokeTouchTick < kSmokeTouchInterval)
        return;
    const Actor& target = actors[cameraTargetActor];
    if (target.worldObjectIndex < 0 || target.room != smoke.room || !(target.animType & 1) ||
        !(target.nextAnim < 0 || (target.nextAnimType & 1)))
        return;
    // A cheap horizontal distance check comes before the projection and noise; the height plays no
    // part in it.
    const float dx = float(target.roomX + target.stepX - smoke.roomX), dz = float(target.roomZ + target.stepZ - smoke.roomZ);
    if (dx * dx + dz * dz >= size * size)
        return;
    // Wrapped at 10000 seconds so that the later conversions to float keep their fine steps.
    const double seconds = std::fmod(double(frameClockNs()) / 1e9, 10000.0);
    // Two heights on the body are tried, and the first one inside is enough.
    for (int height : {200, 1000})
        if (pointInSmoke(target, height, centreX, centreY, halfWidth, halfHeight, seconds)) {
            CVars[size_t(findCVarIndex(kCVarCigarSmoke))] = 2;
            lastSmokeTouchTick = tick;
            return;
        }
}

} // namespace

void drawSmokeCloud(int slot) {
    emptyBox();
    if (slot < 0 || slot >= kActorSlots)
        return;
    Actor& smoke = actors[slot];
    // The cloud has no end time of its own: it lasts as long as its world object is active.
    if (!isWorldObjectActive(smoke.trackNumber)) {
        removeActor(slot);
        return;
    }
    // Counted before the room test, so the cloud keeps pulsing while another room is shown.
    smoke.frameCount = int16_t(smoke.frameCount + frameTicks);
    if (smoke.room != currentRoom)
        return;
    // One pulse takes 480 ticks: the size is 300 at tick 0, 850 at 120 and 1400 at 240. When the
    // 16-bit count wraps, the remainder goes from 127 to -128; the cosine is even, so the size
    // does not jump.
    const float phase = float(smoke.frameCount % 480) / 480.0f * 6.2831853f;
    const float size = (0.5f - 0.5f * std::cos(phase)) * 1100.0f + 300.0f;
    float centreX = 0, centreY = 0;
    const float x = smoke.worldX, y = smoke.worldY, z = smoke.worldZ;
    if (!projectToScreen(x, y, z, &centreX, &centreY))
        return;
    float minX = 32000, minY = 32000, maxX = -32000, maxY = -32000;
    // The bits of k choose the corners of a box reaching `size` to each side and size / 2 upwards.
    // Corners that do not project are left out.
    for (int k = 0; k < 8; ++k) {
        float sx = 0, sy = 0;
        if (!projectToScreen((k & 1) ? x + size : x - size, (k & 2) ? y - size / 2 : y, (k & 4) ? z + size : z - size, &sx, &sy))
            continue;
        minX = std::min(minX, sx), minY = std::min(minY, sy);
        maxX = std::max(maxX, sx), maxY = std::max(maxY, sy);
    }
    // Rejects an empty extent, which also keeps the divisions in pointInSmoke away from zero.
    if (minX >= maxX || minY >= maxY)
        return;
    const float halfWidth = (maxX - minX) / 2, halfHeight = (maxY - minY) / 2;
    setSmokeArea(centreX, centreY, halfWidth, halfHeight);
    testSmokeTouch(smoke, size, centreX, centreY, halfWidth, halfHeight);
}

void drawDrops(Actor& object, uint8_t* bytes, int32_t size, int ticks) {
    ParticleBlock block(bytes, size, 6);
    for (int t = 0; t < ticks; ++t)
        for (int i = 0; i < block.count; ++i) {
            // Words 0 to 2 are the position, 3 to 5 the speed. The speed is applied before gravity
            // raises it, so a drop starting at rest has fallen 0, 1, 3 and 6 after 1, 2, 3 and 4
            // ticks.
            for (int axis = 0; axis < 3; ++axis)
                block.add(i, axis, block.get(i, 3 + axis));
            block.add(i, 4, 1);
        }
    // The caller must have ruled out an end frame of 0. The size goes from 10 down towards 3.
    const float remaining = 1.0f - float(object.frameCount) / float(object.endFrame);
    drawParticles(object, block, size >= 1 ? bytes[0] : 0, 3, remaining * 7.0f + 3.0f);
}

void drawSpecialObject(int slot) {
    if (slot < 0 || slot >= kActorSlots)
        return;
    specialObjectDiscCount = 0;
    // An object that ends here, or draws nothing, covers no pixel: the previous entry's box must not
    // be taken for its own (its masks would be drawn over that body).
    emptyBox();
    Actor& object = actors[slot];
    const int kind = object.anim, ticks = frameTicks;
    // Handled before the lifetime code: the cloud advances its own counter, and the end-frame test
    // below would otherwise apply to it.
    if (kind == 4) {
        drawSmokeCloud(slot);
        return;
    }
    object.frameCount = int16_t(object.frameCount + ticks);
    // Past this test endFrame is at least 1 and frameCount is below it, so the division is valid
    // and `remaining` stays above 0.
    if (object.endFrame <= 0 || object.frameCount >= object.endFrame) {
        removeActor(slot);
        return;
    }
    const float remaining = 1.0f - float(object.frameCount) / float(object.endFrame);
    const bool bodyKind = kind == 3 && gameId >= VELD2;
    if (bodyKind) {
        // Also an inverted box, but starting from the 320 x 200 picture's limits; it stays so when
        // the body is not found.
        lastDrawnBox[0] = 320, lastDrawnBox[1] = 200, lastDrawnBox[2] = lastDrawnBox[3] = -1;
        if (Body* body = findBody(object.body)) {
            setDrawnBodyNumber(object.body);
            drawBodyModel(object.worldX, object.worldY, object.worldZ, object.alpha, object.beta, object.gamma, body);
        }
        return;
    }
    if (kind == 2 || kind == 3) {
        drawFlame(object, kind, remaining);
        return;
    }
    if (kind != 0 && kind != 1 && kind != 5) {
        emptyBox();
        return;
    }
    // Without its particle data the object cannot be drawn and is removed at once.
    uint8_t* bytes = specialObjectCache ? static_cast<uint8_t*>(specialObjectCache->find(object.frame)) : nullptr;
    if (!bytes) {
        removeActor(slot);
        return;
    }
    const int32_t size = specialObjectCache->sizeOf(object.frame);
    if (kind == 5) {
        drawDrops(object, bytes, size, ticks);
        return;
    }
    ParticleBlock block(bytes, size, 3);
    if (kind == 0)
        moveSmoke(block, ticks);
    else
        moveSparks(block, ticks);
    // The size shrinks with age but not below 1, so the last particles keep a radius. A cycle of 1
    // gives them all the same colour.
    drawParticles(object, block, kind == 0 ? 90 : 40, 1, std::max(1.0f, remaining * (kind == 1 ? 55.0f : 65.0f)));
}
