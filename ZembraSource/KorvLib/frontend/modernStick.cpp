// The modern stick: the left stick walks the player's character toward where it points on screen,
// seen through the current camera, in place of the games' tank controls.
#include "frontend/assists.h"
#include "frontend/frontend.h"
#include "frontend/input.h"

#include "platform/platform.h"
#include "render/render.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ModernStick modernStick;

namespace {

constexpr float kStickPi = 3.14159265358979f;
// In radians, about 45 degrees to either side.
constexpr float kHoldAngle = 0.785f; // after a camera cut the walk keeps its world direction within this

// A direction difference as a signed angle, -512..511.
int32_t signedAngle(int32_t difference) { return ((difference + 512) & 1023) - 512; }

// Perspective projection of a world point: moved relative to the camera, rotated, then divided by
// depth. Points with a depth of 1 or less are refused, which also prevents a division by zero; sx
// and sy are then not written.
bool projectPoint(const CameraView& camera, float x, float y, float z, float* sx, float* sy) {
    x -= float(camera.x);
    y -= float(camera.y);
    z -= float(camera.z);
    rotateByCamera(&x, &y, &z);
    const float depth = float(camera.distance) + z;
    if (depth <= 1.0f)
        return false;
    *sx = float(camera.focalX) * x / depth + float(camera.centreX);
    *sy = float(camera.focalY) * y / depth + float(camera.centreY);
    return true;
}

} // namespace

// Scores a direction by how well a 200-unit step that way, as seen on screen, lines up with the
// stick. The score is the cosine of the angle between them: 1 for the same way, 0 for a right
// angle, -1 for opposite.
bool projectDirectionToScreen(const Actor& actor, int32_t direction, float stickX, float stickY, float* score) {
    const CameraView camera = getCameraView();
    const float px = float(actor.roomX + actor.stepX), py = float(actor.roomY + actor.stepY),
                pz = float(actor.roomZ + actor.stepZ);
    int32_t aheadZ = 0, aheadX = 0;
    rotatePoint(direction & 1023, 0, 200, &aheadZ, &aheadX);
    float x0, y0, x1, y1;
    if (!projectPoint(camera, px, py, pz, &x0, &y0) ||
        !projectPoint(camera, px + float(aheadX), py, pz + float(aheadZ), &x1, &y1))
        return false;
    const float wx = x1 - x0, wy = y1 - y0;
    const float lengths = std::sqrt(wx * wx + wy * wy) * std::sqrt(stickX * stickX + stickY * stickY);
    // A step seen end-on, or a centred stick, has no usable direction and would divide by almost
    // zero.
    if (lengths < 0.0001f)
        return false;
    *score = (wx * stickX + wy * stickY) / lengths;
    return true;
}

// Searches in two passes: 64 directions 16 units apart, then single units around the best.
// Starting at -2, below any cosine, lets the first direction that can be projected win.
bool pickStickDirection(const Actor& actor, float stickX, float stickY, int32_t* direction) {
    int32_t best = -1;
    float bestScore = -2.0f;
    for (int32_t b = 0; b < 1024; b += 16) {
        float score;
        if (projectDirectionToScreen(actor, b, stickX, stickY, &score) && score > bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (best < 0)
        return false;
    const int32_t coarse = best;
    // 15 units either way cover everything up to the neighbouring coarse steps. The mask wraps the
    // ends: around 0, b = -15 becomes 1009.
    for (int32_t b = coarse - 15; b <= coarse + 15; ++b) {
        float score;
        if (projectDirectionToScreen(actor, b & 1023, stickX, stickY, &score) && score > bestScore) {
            bestScore = score;
            best = b & 1023;
        }
    }
    // A heading walks toward the ahead point of the angle half a turn away.
    *direction = (best - 512) & 1023;
    return true;
}

// Chooses the heading to walk toward and replaces the frame's direction bits with a single one:
// forward, left or right. It must run before turnPlayerTowardStick, which uses the target, actor
// and applied flag left here.
void updateModernStick() {
    ModernStick& m = modernStick;
    m.applied = false;
    const int32_t previousKey = m.cameraKey;
    // Packs floor, room and camera into one number to detect a cut: floor 1, room 2, camera 3
    // gives (256 + 2) * 64 + 3 = 16515.
    m.cameraKey = ((int32_t(currentFloor) * 256 + currentRoom) * 64) + currentCamera;
    const AnalogStick& stick = getAnalogStick();
    const int player = cameraTargetActor;
    const bool steers = stick.active && stick.directionBits == 0 && frameClick == 0 && player >= 0 && player < kActorSlots &&
                        isActorInUse(player) && actors[player].trackMode == 1;
    if (!steers) {
        // Kept up to date while not steering, so the first turn does not count the idle time.
        m.turnTick = uint32_t(gameTimer);
        m.walking = m.hasTarget = m.hold = false;
        return;
    }
    Actor& actor = actors[player];
    const float a = std::atan2(stick.y, stick.x);
    // After a cut the same stick angle would mean another world direction, so the current target
    // is held until the stick leaves the angle it had at the cut.
    if (m.cameraKey != previousKey && m.hasTarget) {
        m.heldAngle = a;
        m.hold = true;
    }
    bool pick = true;
    if (m.hold) {
        // Brings the difference into half a turn either way. A stick at 3.0 held from -3.0 differs
        // by 6.0, which becomes about -0.28 and still holds.
        float d = std::fmod(a - m.heldAngle, 2 * kStickPi);
        if (d > kStickPi)
            d -= 2 * kStickPi;
        else if (d <= -kStickPi)
            d += 2 * kStickPi;
        if (std::fabs(d) <= kHoldAngle)
            pick = false;
        else
            m.hold = false;
    }
    if (pick) {
        // When no direction can be projected, the old target stays in use; without one, the
        // frame's input is left as it was.
        int32_t direction;
        if (pickStickDirection(actor, stick.x, stick.y, &direction))
            m.target = direction;
        else if (!m.hasTarget)
            return;
    }
    m.hasTarget = true;
    // The short way round: from 1000 to 10 is +34, not -990.
    const int32_t d = signedAngle(m.target - actor.beta);
    // 1024 units are a full turn. A standing character starts walking within 45 degrees of the
    // target, but a walking one stops to turn only beyond 135, so it does not flicker between the
    // two near one limit.
    const int32_t limit = m.walking ? 384 : 128;
    uint8_t bits;
    if (std::abs(d) > limit) {
        m.walking = false;
        bits = d > 0 ? kJoyLeft : kJoyRight;
    } else {
        m.walking = true;
        bits = kJoyUp;
    }
    frameJoyD = uint8_t((frameJoyD & ~(kJoyUp | kJoyDown | kJoySideways)) | bits);
    m.applied = true;
    m.actor = player;
}

// Turns the player at 24 units a tick toward the target. Returns false, changing nothing, for any
// other actor or when the stick did not steer this frame.
bool turnPlayerTowardStick() {
    ModernStick& m = modernStick;
    if (!m.applied || currentActorIndex != m.actor || m.actor < 0 || m.actor >= kActorSlots)
        return false;
    Actor& actor = actors[m.actor];
    const uint32_t now = uint32_t(gameTimer);
    // The unsigned difference survives a wrap of the timer. The cap of 6 ticks limits one call to
    // 144 units, so a long frame does not spin the character round.
    const uint32_t t = std::min<uint32_t>(now - m.turnTick, 6);
    m.turnTick = now;
    const int32_t d = signedAngle(m.target - actor.beta);
    const int32_t step = int32_t(24 * t);
    // Snapping to the target once it is within one step avoids overshooting and swinging back and
    // forth.
    if (std::abs(d) <= step) {
        actor.beta = int16_t(m.target);
        actor.turnState = 0;
    } else {
        const int32_t sign = d > 0 ? 1 : -1;
        actor.beta = int16_t((actor.beta + step * sign) & 1023);
        actor.turnState = int16_t(sign);
    }
    actor.betaInterp.duration = 0;
    return true;
}
