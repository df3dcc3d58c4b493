// The demo's bodies, built from boxes: the hero (a skeleton of eleven bones) and the lantern to
// find; and the hero's animations, which swing the limbs and carry the body forward.
#include "demoKit.h"
#include "support/bodyAnimationWriter.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

// Adds a box's eight corners to the body and its six faces, lit from above and in front.
void addBox(FixtureBody& body, int x1, int x2, int y1, int y2, int z1, int z2, int ramp) {
    // The body keeps the points of all its boxes in one list, so a face must name its corners by
    // their place in that list: the count before this box is added is what corners 0 to 7 are
    // offset by.
    const uint16_t first = uint16_t(body.points.size());
    // The bits of the corner number pick the sides: bit 0 gives x2, bit 1 y2, bit 2 z2. Corner 5
    // is (x2, y1, z2).
    for (int i = 0; i < 8; ++i)
        body.points.push_back({int16_t(i & 1 ? x2 : x1), int16_t(i & 2 ? y2 : y1), int16_t(i & 4 ? z2 : z1)});
    // Each row goes round one face, and all six go round the same way as seen from outside; a face
    // in the other order would turn its outward side in. The rows must stay in step with `light`.
    // Row 2 is the top because y grows downward, so y1 is the upper side.
    const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    const int light[6] = {16, 18, 26, 8, 14, 22}; // west, east, top, bottom, back, front
    for (int f = 0; f < 6; ++f) {
        FixturePrimitive quad;
        quad.kind = 1;
        // With rampSkin (160) the top face gets colour 186 and the bottom 168.
        quad.colour = uint8_t(ramp + light[f]);
        for (int corner : faces[f])
            quad.points.push_back(uint16_t(first + corner));
        body.primitives.push_back(quad);
    }
}

// The index returned serves as the pivot of a later bone. The point belongs to whichever bone is
// open, so a joint must be added before the bone that hangs from it is opened.
uint16_t addPoint(FixtureBody& body, int x, int y, int z) {
    body.points.push_back({int16_t(x), int16_t(y), int16_t(z)});
    return uint16_t(body.points.size() - 1);
}

// Opens a bone: its points are the ones added until the next bone opens.
void openBone(FixtureBody& body, int parent, uint16_t pivot) {
    // A bone's count is known only once the next one opens; the last bone has no next, which is
    // why closeBones must follow.
    if (!body.bones.empty())
        body.bones.back().pointCount = int16_t(body.points.size() - body.bones.back().firstPoint);
    FixtureBodyBone bone;
    bone.parent = uint8_t(parent);
    bone.pivot = pivot;
    bone.firstPoint = uint16_t(body.points.size());
    body.bones.push_back(bone);
}

// Counts the points of the last bone opened. It needs at least one open bone, and no points may be
// added after it.
void closeBones(FixtureBody& body) { body.bones.back().pointCount = int16_t(body.points.size() - body.bones.back().firstPoint); }

// These numbers are the bones' places in the body and in each animation frame, so heroBody must
// open its bones in exactly this order. The last name is the count, 11.
enum HeroBone {
    root,
    torso,
    head,
    leftArm,
    leftForearm,
    rightArm,
    rightForearm,
    leftThigh,
    leftShin,
    rightThigh,
    rightShin,
    kHeroBones
};

// A pose: the x-axis turn of each limb (the root's angles are the actor's).
struct Pose {
    // The poses below are filled by position, so the order of these members matters: arms before
    // legs, left before right, upper limb before lower, `turn` last.
    int16_t torso = 0, head = 0, leftArm = 0, leftForearm = 0, rightArm = 0, rightForearm = 0;
    int16_t leftThigh = 0, leftShin = 0, rightThigh = 0, rightShin = 0, turn = 0;
};

// Turns a pose into one frame. `step` is how far the frame carries the body along z, negative for
// backwards; `turn` goes to both torso and head as their second angle.
FixtureAnimFrame frame(const Pose& p, int duration, int step) {
    FixtureAnimFrame f;
    f.duration = uint16_t(duration);
    f.step = {0, 0, int16_t(step)};
    // There is an entry for each bone, the root included, though no pose sets the root's.
    f.bones.resize(kHeroBones);
    const auto set = [&](int bone, int16_t alpha, int16_t beta = 0) { f.bones[size_t(bone)].values = {alpha, beta, 0}; };
    set(torso, p.torso, p.turn);
    set(head, p.head, p.turn);
    set(leftArm, p.leftArm);
    set(leftForearm, p.leftForearm);
    set(rightArm, p.rightArm);
    set(rightForearm, p.rightForearm);
    set(leftThigh, p.leftThigh);
    set(leftShin, p.leftShin);
    set(rightThigh, p.rightThigh);
    set(rightShin, p.rightShin);
    return f;
}

FixtureAnimation animation(const std::vector<FixtureAnimFrame>& frames) {
    FixtureAnimation a;
    a.boneCount = kHeroBones;
    a.frames = frames;
    return a;
}

// The stride: legs and arms swinging by `swing`, knees bending by `bend`.
std::vector<FixtureAnimFrame> stride(int swing, int bend, int duration, int step) {
    // With swing 80 and bend 90, `reach` puts the left thigh at 80 and the right at -80 with its
    // shin at 90, while the arms go opposite to the legs: left -80, right 80. `reachOther` and
    // `passOther` are the same two poses with left and right exchanged.
    const int16_t s = int16_t(swing), b = int16_t(bend);
    const Pose reach{0, 0, int16_t(-s), int16_t(-s / 2), s, int16_t(-s / 3), s, 0, int16_t(-s), b};
    const Pose pass{0, 0, 0, int16_t(-20), 0, int16_t(-20), 0, int16_t(b / 2), 0, b};
    Pose reachOther{0, 0, s, int16_t(-s / 3), int16_t(-s), int16_t(-s / 2), int16_t(-s), b, s, 0};
    Pose passOther{0, 0, 0, int16_t(-20), 0, int16_t(-20), 0, b, 0, int16_t(b / 2)};
    // Each of the four frames carries the full step, so a walk cycle with step 170 covers 680.
    return {frame(reach, duration, step), frame(pass, duration, step), frame(reachOther, duration, step),
            frame(passOther, duration, step)};
}

} // namespace

// Builds the skeleton bone by bone, each bone's points measured from its pivot with up as negative
// y. The lengths have to add up: the hips are at -900, the thigh is 430 long and the shin with its
// boot 470, which puts the soles at y 0.
Bytes heroBody(int clothRamp, bool facingBack) {
    FixtureBody body;
    body.flags = 2;
    body.box = {-260, 260, -1820, 0, -160, 160};
    // The root is its own parent, and its pivot is named before it exists: the point added next
    // becomes index 0.
    openBone(body, root, 0);
    addPoint(body, 0, 0, 0);
    const uint16_t hips = addPoint(body, 0, -900, 0);
    const uint16_t leftHip = addPoint(body, -95, -900, 0), rightHip = addPoint(body, 95, -900, 0);
    addBox(body, -160, 160, -1010, -860, -95, 95, rampStone);

    // From here the coordinates count from the hips, so the neck at -650 stands 1550 above the
    // floor in the rest pose.
    openBone(body, root, hips);
    const uint16_t neck = addPoint(body, 0, -650, 0);
    const uint16_t leftShoulder = addPoint(body, -220, -600, 0), rightShoulder = addPoint(body, 220, -600, 0);
    addBox(body, -175, 175, -660, -80, -105, 105, clothRamp);
    addBox(body, -165, 165, -90, 0, -100, 100, rampFloor); // belt

    openBone(body, torso, neck);
    addBox(body, -95, 95, -270, -10, -110, 110, rampSkin);
    addBox(body, -100, 100, -290, -230, -120, 90, rampStone); // hair
    addBox(body, -25, 25, -140, -90, 110, 150, rampSkin);     // nose: the hero faces +z

    // Upper arm and forearm are opened together for each side, which yields the order leftArm,
    // leftForearm, rightArm, rightForearm that HeroBone expects.
    for (int side = 0; side < 2; ++side) {
        openBone(body, torso, side ? rightShoulder : leftShoulder);
        const uint16_t elbow = addPoint(body, 0, 340, 0);
        addBox(body, -45, 45, -20, 340, -45, 45, clothRamp);
        openBone(body, side ? rightArm : leftArm, elbow);
        addBox(body, -40, 40, 0, 300, -40, 40, rampSkin);
    }
    // The thighs hang from the root rather than the torso, so turning the torso leaves the legs
    // where they are.
    for (int side = 0; side < 2; ++side) {
        openBone(body, root, side ? rightHip : leftHip);
        const uint16_t knee = addPoint(body, 0, 430, 0);
        addBox(body, -65, 65, 0, 430, -65, 65, rampStone);
        openBone(body, side ? rightThigh : leftThigh, knee);
        addBox(body, -55, 55, 0, 400, -55, 55, rampStone);
        addBox(body, -58, 58, 400, 470, -60, 150, rampFloor); // boot
    }
    closeBones(body);
    if (facingBack) { // mirrored front to back, each face's corners reversed to keep its outward side
        // The joints are points too, so the pivots move to the mirrored side along with the boxes.
        for (std::array<int16_t, 3>& point : body.points)
            point[2] = int16_t(-point[2]);
        body.box[4] = int16_t(-body.box[5]), body.box[5] = int16_t(-body.box[4]);
        for (FixturePrimitive& primitive : body.primitives)
            std::reverse(primitive.points.begin(), primitive.points.end());
    }
    return bodyEntryBytes(body);
}

// A body without bones, its boxes stacked upward from y 0 with the flame inside the glass. The
// points are 16-bit: at a scale above 58 the height of 560 no longer fits.
Bytes lanternBody(int scale) {
    FixtureBody body;
    const auto s = [scale](int v) { return v * scale; };
    body.box = {int16_t(s(-130)), int16_t(s(130)), int16_t(s(-560)), 0, int16_t(s(-130)), int16_t(s(130))};
    addBox(body, s(-130), s(130), s(-60), 0, s(-130), s(130), rampGold);         // foot
    addBox(body, s(-95), s(95), s(-400), s(-60), s(-95), s(95), rampGold + 6);   // glass
    addBox(body, s(-40), s(40), s(-330), s(-130), s(-40), s(40), rampSkin + 4);  // flame
    addBox(body, s(-120), s(120), s(-470), s(-400), s(-120), s(120), rampGold);  // roof
    addBox(body, s(-25), s(25), s(-560), s(-470), s(-25), s(25), rampGold - 10); // ring
    return bodyEntryBytes(body);
}

// Built like the lantern, without bones and standing on y 0. The bit sticks out on the +x side
// only. The height of 420 fits the 16-bit points up to scale 78.
Bytes keyBody(int scale) {
    FixtureBody body;
    const auto s = [scale](int v) { return v * scale; };
    // Thick enough front to back to be seen while it turns, as well as face on.
    body.box = {int16_t(s(-70)), int16_t(s(70)), int16_t(s(-420)), 0, int16_t(s(-45)), int16_t(s(45))};
    addBox(body, s(-70), s(70), s(-420), s(-290), s(-45), s(45), rampGold + 4);  // bow
    addBox(body, s(-25), s(25), s(-290), s(-40), s(-35), s(35), rampGold);       // shank
    addBox(body, s(25), s(70), s(-120), s(-40), s(-35), s(35), rampGold - 4);    // bit
    addBox(body, s(-35), s(35), s(-40), 0, s(-40), s(40), rampGold + 8);          // tip
    return bodyEntryBytes(body);
}

// An animation's place in the result is the number it is asked for by, so new ones belong at the
// end.
std::vector<Bytes> heroAnimations() {
    const Pose stand{0, 0, 0, -10, 0, -10, 0, 0, 0, 0, 0};
    const Pose breathe{-6, 4, 6, -16, -6, -16, 0, 0, 0, 0, 0};
    // Both leans start as copies of `stand` and change only the thighs and the turn, so the frame
    // of `stand` that follows them in the turning animations brings just those back.
    Pose leanLeft = stand, leanRight = stand;
    leanLeft.leftThigh = 30, leanLeft.rightThigh = -30, leanLeft.turn = 30;
    leanRight.leftThigh = -30, leanRight.rightThigh = 30, leanRight.turn = -30;

    // Stepping back is the forward stride with its frames in reverse order and a negative step:
    // the legs run through the cycle backwards while the body moves toward -z, 440 over the four
    // frames.
    std::vector<FixtureAnimFrame> back = stride(60, 60, 10, -110);
    std::reverse(back.begin(), back.end());
    std::vector<FixtureAnimFrame> slowBack = stride(40, 40, 10, -60);
    std::reverse(slowBack.begin(), slowBack.end());
    const std::vector<FixtureAnimation> all = {
        animation({frame(stand, 40, 0), frame(breathe, 40, 0)}), // 0 idle
        animation(stride(80, 90, 9, 170)),                       // 1 walk
        animation(stride(130, 140, 6, 260)),                     // 2 run
        animation({frame(stand, 8, 20)}),                        // 3 stop
        animation(back),                                         // 4 walk back
        animation({frame(leanRight, 8, 0), frame(stand, 8, 0)}), // 5 turn right
        animation({frame(leanLeft, 8, 0), frame(stand, 8, 0)}),  // 6 turn left
        animation(slowBack),                                     // 7 walk back slowly
    };
    std::vector<Bytes> entries;
    for (const FixtureAnimation& a : all)
        entries.push_back(animationEntryBytes(a));
    return entries;
}

} // namespace demo
