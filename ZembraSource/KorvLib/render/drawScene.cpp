// One game frame: the camera picture, the draw list far to near with each body's masks right
// after it, the darkness of a dark room, the messages and the zoomed view's rows.
#include "render/cameraAnimations.h"
#include "render/render.h"
#include "render/renderBackend.h"
#include "render/spriteAnimation.h"

#include "data/bodyRecords.h"
#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/engineHooks.h"
#include "platform/platform.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Draws a frame by walking visibleActors from first to last, each entry being either a camera
// animation or an actor. An actor goes to the special, hybrid or body path, after which
// finishDrawnActor turns the shared lastDrawnBox into a screen rectangle and masks. The list must
// be complete before the walk starts, and the lit circle and the zoomed view's rows are handled
// after it because they use what the actors left behind. redrawMode is cleared once the frame is
// done.
int32_t redrawMode = 0;
// A request to upload cameraPictureBuffer; drawScene clears it after the upload, so a picture is
// sent once.
bool newCameraPicture = false;
// Put back off the picture at each frame's start, so a lamp carrier that is not drawn leaves no
// circle at its old place.
int32_t litCircleCentre[2] = {4000, -2000};
// The object last reported as lamp carrier, -1 for none; kept so that the log prints only changes.
int32_t litCircleObject = -1;
uint32_t lastDrawLogTick = 0;

namespace {

constexpr int maxDrawnEntries = kActorSlots;
constexpr int32_t kCVarLampCarrier = 13; // the world object that carries the lamp
constexpr uint16_t kActorSpecial = 0x20, kActorNotCut = 0x400, kActorRedrawn = 0x4;
constexpr int32_t offPicture[2] = {4000, -2000};

// The existence test comes first, so the index is looked up only for a variable the game has.
int32_t cvarOr(int32_t id, int32_t absent) { return hasCVar(id) ? CVars[size_t(findCVarIndex(id))] : absent; }

// -1 on all four sides means no rectangle; reportZoomedRows skips such actors by their negative
// screenY2.
void setNoScreenRect(Actor& actor) { actor.screenX1 = actor.screenY1 = actor.screenX2 = actor.screenY2 = -1; }

void drawCameraAnimation(int i, int k) {
    if (drawLogActive)
        std::printf("[DRAW]   #%d 2D animation %d\n", i, k);
    setScreenClip(0, 0, screenWidth - 1, screenHeight - 1);
    if (k >= cameraAnimationCount)
        return;
    const CameraAnimation640State& wide = cameraAnimation640States[k];
    // The 640 version wins when it has frames; otherwise the 320 state below is used.
    if (wide.sequence && cameraSpriteAnimation640 && !wide.sequence->frames.empty()) {
        // The stored frame index is held within the sequence, so one past the end shows the last
        // frame.
        const int index = std::clamp<int>(wide.frameIndex, 0, int(wide.sequence->frames.size()) - 1);
        drawSpriteFrame640(wide.sequence->frames[size_t(index)].frame, cameraSpriteAnimation640.get());
        return;
    }
    const CameraAnimationState& state = cameraAnimationStates[k];
    if (!state.currentFrame || !cameraSpriteAnimation)
        return;
    // The fifth game's frames are drawn against the sequence's first frame (custom backgrounds).
    const int reference =
        gameId == ORVANE && state.sequence && !state.sequence->frames.empty() ? state.sequence->frames[0].frame : -1;
    drawSpriteFrame320(state.currentFrame->frame, 0, 0, cameraSpriteAnimation.get(), reference);
}

// Here anim picks the sprite animation, body the sequence in it and frame the picture. The box
// left at the end starts beyond the right edge and ends at -1, which sends finishDrawnActor down
// its no-rectangle branch.
void drawHybrid(const Actor& actor) {
    const SpriteAnimation* animation = listHyb && actor.anim >= 0 ? getSpriteAnimation(*listHyb, actor.anim) : nullptr;
    if (animation && actor.body >= 0 && actor.body < int(animation->sequences.size())) {
        const auto& frames = animation->sequences[size_t(actor.body)].frames;
        if (actor.frame >= 0 && actor.frame < int(frames.size()))
            drawSpriteFrame320(frames[size_t(actor.frame)].frame, 0, 0, animation, -1);
    }
    // A hybrid never gets a screen rectangle or masks.
    lastDrawnBox[0] = screenWidth, lastDrawnBox[1] = screenHeight, lastDrawnBox[2] = -1, lastDrawnBox[3] = -1;
}

// The point of the bone the running action follows, as an offset from the object's position.
void takeActionPoint(Actor& actor, const Body& body) {
    if (actor.animActionType == 0 || actor.actionParam == -1)
        return;
    // Zeroed before the checks, so a body without that bone gives a zero offset and not the
    // previous one.
    actor.actionX = actor.actionY = actor.actionZ = 0;
    const int group = actor.actionParam;
    if (!(body.flags & 2) || group < 0 || group >= int(body.bones.size()))
        return;
    const int pivot = body.bones[size_t(group)].pivotPoint;
    if (pivot < 0 || pivot >= transformedPointCount)
        return;
    actor.actionX = transformedPoints[pivot].x;
    actor.actionY = transformedPoints[pivot].y;
    actor.actionZ = transformedPoints[pivot].z;
}

// A 3D body; false when it is not drawn (no body, refused by the hook, hidden).
bool drawBodyEntry(int i, int slot) {
    Actor& actor = actors[slot];
    Body* body = findBody(actor.body);
    if (!body)
        return false;
    // The hook receives these local copies, so it can move or turn the drawn body without changing
    // the actor.
    int x = actor.worldX + actor.stepX, y = actor.worldY + actor.stepY, z = actor.worldZ + actor.stepZ;
    int alpha = actor.alpha, beta = getDrawBeta(actor), gamma = actor.gamma;
    ObjectScale scale{{1, 1, 1}, {0, 0, 0}};
    if (objectDrawHook && !objectDrawHook(slot, &x, &y, &z, &alpha, &beta, &gamma, &scale))
        return false;
    // Tested with the position and angles the hook may have changed, so hiding follows what would
    // be drawn.
    if (isActorHiddenInView(actor) || isHiddenBehindRoomWall(actor, x, y, z, alpha, beta, gamma, body)) {
        if (drawLogActive)
            std::printf("[DRAW]   #%d actor %d world %d room %d hidden behind a wall of its room\n", i, slot,
                        actor.worldObjectIndex, actor.room);
        setNoScreenRect(actor);
        return false;
    }
    // Values run from 16 to 255 and then repeat: entry 0 gets 16, 239 gets 255, 240 gets 16 again.
    // None is 0, the value finishDrawnActor restores.
    setStencilRef(16 + i % 240);
    if (gameId >= VELD2)
        setCutLevel(!(actor.flags & kActorNotCut), actor.worldY - actor.roomY + groundLevel);
    setDrawnBodyNumber(actor.body);
    const float scaled[6] = {scale.scale[0], scale.scale[1], scale.scale[2], scale.anchor[0], scale.anchor[1], scale.anchor[2]};
    setBodyScale(scaled);
    if (gameId == ORVANE)
        setObjectLight(actor.room, actor.worldX - actor.roomX, actor.worldY - actor.roomY, actor.worldZ - actor.roomZ);
    drawBodyModel(x, y, z, alpha, beta, gamma, body);
    // The scale is shared state, so it is set back to one before another body is drawn.
    const float unchanged[6] = {1, 1, 1, 0, 0, 0};
    setBodyScale(unchanged);
    takeActionPoint(actor, *body);
    return true;
}

// The drawn box, clamped to the picture, becomes the actor's screen rectangle and cuts its masks.
void finishDrawnActor(int i, int slot) {
    Actor& actor = actors[slot];
    // This points at the shared array, so the clamping below changes lastDrawnBox itself.
    int32_t* box = lastDrawnBox;
    box[0] = std::max(box[0], 0);
    box[2] = std::min(box[2], screenWidth - 1);
    box[1] = std::max(box[1], 0);
    box[3] = std::min(box[3], screenHeight - 1);
    if (drawLogActive)
        std::printf("[DRAW]   #%d actor %d world %d body %d room %d type %#x anim %d box %d,%d-%d,%d\n", i, slot,
                    actor.worldObjectIndex, actor.body, actor.room, unsigned(actor.flags), actor.anim, box[0], box[1], box[2],
                    box[3]);
    // Clamping moves only one side of a box lying outside, so the other still shows it: a box from
    // -50 to -10 becomes 0 to -10 and is rejected by its negative right side.
    if (box[0] > screenWidth - 1 || box[1] > screenHeight - 1 || box[2] < 0 || box[3] < 0) {
        setNoScreenRect(actor);
    } else {
        // The carrier's box centre becomes the circle's centre: a box 100,60-140,120 gives 120,90.
        // drawDarkness reads it after the whole list is drawn.
        if (gameId == VELD1 && actor.worldObjectIndex == cvarOr(kCVarLampCarrier, -1))
            litCircleCentre[0] = (box[0] + box[2]) / 2, litCircleCentre[1] = (box[1] + box[3]) / 2;
        drawObjectMasks(actor);
    }
    // Also for a box off the picture: no later special object's masks may test an earlier body's value.
    setStencilRef(0);
}

void drawActorEntry(int i, int slot) {
    Actor& actor = actors[slot];
    // Cleared before any path is chosen, so it also goes for actors that end up not drawn.
    actor.flags = uint16_t(actor.flags & ~kActorRedrawn);
    if (actor.flags & kActorSpecial) {
        drawSpecialObject(slot);
    } else if (actor.flags & kActorHybrid) {
        drawHybrid(actor);
    } else if (!drawBodyEntry(i, slot)) {
        // Nothing was drawn, so lastDrawnBox may still belong to an earlier entry and must not
        // become this actor's rectangle.
        return;
    }
    finishDrawnActor(i, slot);
}

// Decides anew for each frame, so the log covers one whole frame and then rests for at least 60
// ticks.
void startDrawLog(int entries) {
    const uint32_t tick = uint32_t(gameTimer);
    drawLogActive = options.logDrawOrder && tick - lastDrawLogTick >= 60;
    if (!drawLogActive)
        return;
    lastDrawLogTick = tick;
    std::printf("[DRAW] frame: floor %d, camera %d, room %d, %s (far to near)\n", int(currentFloor), int(currentCamera),
                int(currentRoom), countedWords(entries, "object", "objects").c_str());
}

void drawDarkness() {
    const bool dark = roomDarkness != 0 || isNewRoomDark();
    // A carrier counts only in a dark room of this one game; otherwise -1 leaves the overlay
    // without a circle.
    const int32_t lamp = gameId == VELD1 && dark ? cvarOr(kCVarLampCarrier, -1) : -1;
    if (lamp != litCircleObject) {
        if (lamp != -1)
            std::printf("[LIGHT] Lit circle around object %d (floor %d room %d)\n", lamp, int(currentFloor), int(currentRoom));
        else
            std::printf("[LIGHT] Lit circle ended (floor %d room %d)\n", int(currentFloor), int(currentRoom));
        litCircleObject = lamp;
    }
    if (dark)
        drawDarkRoomOverlay(lamp != -1, float(litCircleCentre[0]), float(litCircleCentre[1]));
}

// The rows of the followed actor and of every actor on the picture, for the zoomed wide view.
void reportZoomedRows() {
    // -1 means no rows, which stays so when the target slot is invalid, empty or without a
    // rectangle.
    int followTop = -1, followBottom = -1;
    if (cameraTargetActor >= 0 && cameraTargetActor < kActorSlots) {
        const Actor& target = actors[cameraTargetActor];
        if (target.worldObjectIndex != -1 && target.screenY2 >= 0)
            followTop = target.screenY1, followBottom = target.screenY2;
    }
    int allTop = followTop, allBottom = followBottom;
    for (const Actor& a : actors) {
        if (a.worldObjectIndex == -1 || a.anim < 0)
            continue;
        // Rectangles covering the full height are left out, since they would stretch the extent to
        // the whole picture: with 200 rows, 0 to 199 differ by 199 and fail the test.
        if (a.screenY2 >= a.screenY1 && a.screenY2 >= 0 && a.screenY1 <= screenHeight - 1 && a.screenX2 >= 0 &&
            a.screenX1 <= screenWidth - 1 && a.screenY2 - a.screenY1 < screenHeight - 1) {
            // The top needs its own test for -1, which a plain minimum would keep for good; the
            // maximum for the bottom replaces -1 by itself.
            allTop = allTop == -1 ? a.screenY1 : std::min<int>(allTop, a.screenY1);
            allBottom = std::max<int>(allBottom, a.screenY2);
        }
    }
    setZoomedViewExtents(followTop, followBottom, allTop, allBottom, currentFloor * 1000 + currentCamera);
}

} // namespace

void drawScene(int mode) {
    std::memset(screenBuffer, 0, screenBytes);
    if (gameId == VELD1 && cvarOr(kCVarCigarSmoke, 0) == 2)
        CVars[size_t(findCVarIndex(kCVarCigarSmoke))] = 1; // the scripts saw 2 for one pass
    if (newCameraPicture) {
        uploadBackgroundRect(cameraPictureBuffer, 0, 0, screenWidth, screenHeight);
        submitBackgroundLayer();
        newCameraPicture = false;
    }
    if (mode != 0)
        copyScreen(backgroundBuffer, auxScreenBuffer);
    setScreenClip(0, 0, screenWidth - 1, screenHeight - 1);
    // An empty list in a lit room is rebuilt here, so the frame does not miss actors that are
    // present.
    if (visibleActorCount == 0 && roomDarkness == 0) {
        updateActorsInRoom();
        buildVisibleActorList();
        // The rebuilt list overwrote the animations placed in it this pass.
        placeCameraAnimations();
    }
    litCircleCentre[0] = offPicture[0], litCircleCentre[1] = offPicture[1];
    // Only the animations placed after the actors are in the list (the rest of it is stale).
    const auto listed = [] { return std::clamp<int>(visibleActorCount, 0, maxDrawnEntries) + placedCameraAnimations; };
    // The count at the start fixes the log and the depth slices, while the drawing loop asks
    // listed() again at each step and so follows a list that changes during drawing.
    const int n = std::min(listed(), maxDrawnEntries);
    startDrawLog(n);
    if (LM_WATER != 0 && cameraTargetActor >= 0 && cameraTargetActor < kActorSlots)
        setCutLevel(true, actors[cameraTargetActor].worldY - actors[cameraTargetActor].roomY - 1000);
    else
        setCutLevel(false, 0);
    // The reverse of the list, from actor slot to position. Slots not listed keep -1, so no
    // position from an earlier frame survives.
    std::fill(drawPositions, drawPositions + kActorSlots, -1);
    for (int i = 0; i < n; ++i)
        if (const int32_t e = visibleActors[i]; !(e & cameraAnimationEntry) && e >= 0 && e < kActorSlots)
            drawPositions[e] = i;

    for (int i = 0; i < maxDrawnEntries && i < listed(); ++i) {
        // The farthest entry gets the highest slice and the nearest 0: with three entries, 2, 1,
        // 0. Entries added during the loop stay at 0.
        setDepthSlice(std::max(n - 1 - i, 0));
        const int32_t e = visibleActors[i];
        // The sign is tested first because a negative value such as -1 has the flag bit set too.
        // The low 15 bits are the animation's number.
        if (e >= 0 && (e & cameraAnimationEntry))
            drawCameraAnimation(i, e & 0x7FFF);
        else if (e >= 0 && e < kActorSlots)
            drawActorEntry(i, e);
    }
    // Depth slice and cut level are reset so that the last entry's settings do not carry over to
    // the darkness and messages.
    setDepthSlice(-1);
    setCutLevel(false, 0);

    // The messages come after the darkness, so the overlay does not cover them.
    drawDarkness();
    drawGameMessages();
    reportZoomedRows();
    if (mode != 0 && (mode == 2 || lightChanged)) {
        // Primitives still waiting in batches go out before the fade starts. In mode 0 this block
        // is skipped and lightChanged stays set for a later frame.
        flushPrimitiveBatches();
        fadeInScreen(16, 0);
        lightChanged = 0;
    }
    redrawMode = 0;
}
