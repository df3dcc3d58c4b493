// The camera's 2D animations: loaded with the camera, started one per animation zone list, advanced
// every frame and placed in the draw list just in front of the actor standing in their zones.
#include "render/cameraAnimations.h"
#include "render/render.h"

#include "data/data.h"
#include "data/entryReader.h"
#include "platform/platform.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

std::unique_ptr<SpriteAnimation> cameraSpriteAnimation;
std::unique_ptr<SpriteAnimation> cameraSpriteAnimation640;
int32_t cameraAnimationCount = 0;
int32_t placedCameraAnimations = 0;
// Slot k of both state arrays and animation zone list k of the current view belong together, so
// the order in which animations are started decides which zones each one is tested against.
CameraAnimationState cameraAnimationStates[maxCameraAnimations];
CameraAnimation640State cameraAnimation640States[maxCameraAnimations];

namespace {

// The draw list with room for every running animation: insertions never run past it, and what
// lies beyond the draw list's 50 entries is not drawn.
constexpr int workListSize = kActorSlots + maxCameraAnimations;
bool overflowReported = false;

// Null when the entry can't be loaded or its stated size is refused. The loaded bytes are freed
// before returning, so the parsed animation has to own whatever it keeps.
std::unique_ptr<SpriteAnimation> parseEntry(const char* archive, int entry, bool windowsEdition) {
    int size = 0;
    uint8_t* bytes = loadPak(archive, entry, &size);
    if (!bytes)
        return nullptr;
    std::unique_ptr<SpriteAnimation> animation;
    EntryReader in(bytes, size_t(size));
    // Reads bytes 20 to 23, which is why the check below also asks for at least 24 bytes. For the
    // other archives the value is read but has no say.
    const uint32_t ownSize = in.u32At(20);
    // The Windows edition's resources state their own size; one that disagrees is not used.
    if (!windowsEdition || (size >= 24 && !in.failed && ownSize == uint32_t(size))) {
        animation = std::make_unique<SpriteAnimation>();
        parseSpriteAnimation(animation.get(), bytes, size);
    }
    std::free(bytes);
    return animation;
}

// The animation zone lists of the current camera's view of the current room; null when none.
const std::vector<std::vector<Rect>>* currentAnimationZones() {
    if (currentCamera < 0 || currentCamera >= int(roomCameras.size()) || !roomCameras[size_t(currentCamera)])
        return nullptr;
    // The first view of the current room wins. The pointer handed out leads into the camera's own
    // data and holds only as long as that camera stays loaded.
    for (const RoomView& view : roomCameras[size_t(currentCamera)]->roomViews)
        if (view.room == currentRoom)
            return &view.animZones;
    return nullptr;
}

// Zones are ten times coarser than actor boxes, and the whole box must lie in a single zone: one
// that straddles two neighbouring zones stands in neither. The division drops the remainder, so a
// box from x 105 to 298 becomes 10 to 29 and fits a zone from 10 to 29.
bool standsInZones(const Actor& actor, const std::vector<Rect>& zones) {
    const int32_t x1 = actor.zv.x1 / 10, x2 = actor.zv.x2 / 10, z1 = actor.zv.z1 / 10, z2 = actor.zv.z2 / 10;
    for (const Rect& zone : zones)
        if (x1 >= zone.x1 && z1 >= zone.z1 && x2 <= zone.x2 && z2 <= zone.z2)
            return true;
    return false;
}

} // namespace

void clearCameraAnimations() {
    // Only the counts are reset. Old states keep their contents but are out of reach, since the
    // loops here stop at cameraAnimationCount.
    cameraAnimationCount = placedCameraAnimations = 0;
    overflowReported = false;
}

void loadCameraAnimations(int camera) {
    clearCameraAnimations(); // the running states point into the animations replaced here
    char name[32];
    std::snprintf(name, sizeof name, "ANIM%02d", int(currentFloor));
    cameraSpriteAnimation = parseEntry(name, camera, false);
    // Dropped before the early returns below, otherwise the previous camera's wide form would be
    // paired with this camera's sequences.
    cameraSpriteAnimation640.reset();
    if (gameId != ORVANE || options.customBackgrounds || !hasWindowsEditionCameras())
        return;
    char wide[32];
    std::snprintf(wide, sizeof wide, hasSecondCameraPicture(camera) ? "CYMERX%02d" : "CAMERX%02d", int(currentFloor));
    WindowsEditionCamera record;
    // A negative extra means the camera has no wide animations; otherwise it is their entry number
    // in this same archive.
    if (!dataFileExists((std::string(wide) + ".PAK").c_str()) || !findWindowsEditionCamera(wide, camera, record) ||
        record.extra < 0)
        return;
    cameraSpriteAnimation640 = parseEntry(wide, record.extra, true);
    if (cameraSpriteAnimation640)
        std::printf("[ANIM] Camera %d of floor %d: its 2D animations at 640 x 400 (%s, %d)\n", camera, int(currentFloor), wide,
                    int(cameraSpriteAnimation640->sequences.size()));
}

// Appends sequence n as the next running animation. Starting the same n twice gives two
// independent states, and a start beyond maxCameraAnimations is ignored without a message.
void startCameraAnimation(int n) {
    if (!cameraSpriteAnimation || cameraAnimationCount >= maxCameraAnimations)
        return;
    const auto& sequences = cameraSpriteAnimation->sequences;
    // Refusing a sequence without frames here is what lets the code below take frames[0] and the
    // update wrap to frame 0 unchecked.
    if (n < 0 || n >= int(sequences.size()) || sequences[size_t(n)].frames.empty()) {
        std::printf("[ANIM] 2D animation %d is not in this camera's ANIM file (%d), not shown\n", n, int(sequences.size()));
        return;
    }
    const int32_t now = gameTimer;
    CameraAnimationState& state = cameraAnimationStates[cameraAnimationCount];
    state.frameIndex = 0;
    state.startTick = now;
    state.sequence = &sequences[size_t(n)];
    state.currentFrame = &state.sequence->frames[0];
    CameraAnimation640State& wide = cameraAnimation640States[cameraAnimationCount];
    // The slot may still hold a sequence of an earlier camera. A null sequence makes drawing fall
    // back to the 320 x 200 form.
    wide = CameraAnimation640State{};
    if (cameraSpriteAnimation640 && n < int(cameraSpriteAnimation640->sequences.size()) &&
        !cameraSpriteAnimation640->sequences[size_t(n)].frames.empty()) {
        wide.sequence = &cameraSpriteAnimation640->sequences[size_t(n)];
        wide.startTick = now;
    }
    ++cameraAnimationCount;
}

void updateCameraAnimations() {
    const auto* zones = currentAnimationZones();
    // Animations without a zone list neither advance nor get placed: with 5 started and 3 lists,
    // only the first 3 run.
    const int running = std::min<int>(zones ? int(zones->size()) : 0, cameraAnimationCount);
    const int32_t now = gameTimer;
    for (int k = 0; k < running; ++k) {
        CameraAnimationState& state = cameraAnimationStates[k];
        // At most one frame is advanced per call, and the new frame counts from now: with duration
        // 5 and start 100, a call at 112 moves one frame on and restarts at 112, so late calls
        // slow the animation rather than skip frames. If the timer was set back, the unsigned
        // difference is huge and the frame advances at once.
        if (state.sequence && state.currentFrame && uint32_t(now - state.startTick) >= state.currentFrame->duration) {
            ++state.frameIndex;
            if (state.frameIndex >= int(state.sequence->frames.size()))
                state.frameIndex = 0;
            state.currentFrame = &state.sequence->frames[size_t(state.frameIndex)];
            state.startTick = now;
        }
        CameraAnimation640State& wide = cameraAnimation640States[k];
        // The wide form runs on its own durations, so after the shared start tick its frame index
        // may differ from the one above.
        if (wide.sequence) {
            const auto& frames = wide.sequence->frames;
            const int index = std::clamp<int>(wide.frameIndex, 0, int(frames.size()) - 1);
            if (uint32_t(now - wide.startTick) >= frames[size_t(index)].duration) {
                wide.startTick = now;
                wide.frameIndex = (index + 1) % int(frames.size());
            }
        }
    }
    placeCameraAnimations();
}

// On entry the draw list must hold just its visibleActorCount actors. The inserted entries are not
// added to that count, so placing twice without a rebuild would take old animation entries for
// actors and push real ones out.
void placeCameraAnimations() {
    int32_t work[workListSize];
    std::copy(visibleActors, visibleActors + kActorSlots, work);
    const auto* zones = currentAnimationZones();
    const int running = std::min<int>(zones ? int(zones->size()) : 0, cameraAnimationCount);
    const int actorsListed = std::clamp<int>(visibleActorCount, 0, kActorSlots);
    for (int k = 0; k < running; ++k) {
        // In front of the nearest actor (the last in the list) that stands in one of its zones.
        const int listed = actorsListed + k;
        // With no actor in the zones the animation goes to the front of the list, behind every
        // actor and behind animations placed earlier.
        int at = 0;
        for (int i = listed - 1; i >= 0; --i) {
            const int32_t entry = work[i];
            // Animations inserted by earlier rounds are in the list too and must not be used as
            // actor indices.
            if ((entry & cameraAnimationEntry) || entry < 0 || entry >= kActorSlots)
                continue;
            const Actor& actor = actors[entry];
            if (actor.room == currentRoom && standsInZones(actor, (*zones)[size_t(k)])) {
                at = i + 1;
                break;
            }
        }
        // Opens a gap at the insertion point, copying from the end because the ranges overlap.
        // With actors 4, 7, 9 and actor 7 in the zones of animation 0, the list becomes 4, 7,
        // 0x8000, 9.
        std::copy_backward(work + at, work + listed, work + listed + 1);
        work[at] = cameraAnimationEntry + k;
    }
    placedCameraAnimations = running;
    const int total = actorsListed + running;
    if (total > kActorSlots && !overflowReported) {
        // Reported once until the next clear, as placement is repeated and would flood the log.
        overflowReported = true;
        std::printf("[ANIM] The draw list holds 50 entries: %s and %s, the last %s not drawn\n",
                    countedWords(actorsListed, "actor", "actors").c_str(),
                    countedWords(running, "2D animation", "2D animations").c_str(),
                    countedWords(total - kActorSlots, "is", "are").c_str());
    }
    std::copy(work, work + kActorSlots, visibleActors);
}

// Steps the current actor's sprite animation: anim picks the animation in listHyb, body the
// sequence in it and frame the picture. Any index out of range leaves the frame alone.
void advanceHybridFrame() {
    Actor* actor = currentActor;
    if (!actor)
        return;
    // Cleared on each call, so endAnim is 1 only after the call in which the sequence ran out.
    actor->endAnim = 0;
    if (actor->anim == -1 || actor->body < 0 || !listHyb)
        return;
    const SpriteAnimation* animation = getSpriteAnimation(*listHyb, actor->anim);
    if (!animation || actor->body >= int(animation->sequences.size()))
        return;
    const auto& frames = animation->sequences[size_t(actor->body)].frames;
    if (frames.empty() || actor->frame < 0 || actor->frame >= int(frames.size()))
        return;
    const int32_t now = gameTimer;
    if (uint32_t(now - actor->hybridStartTick) < frames[size_t(actor->frame)].duration)
        return;
    ++actor->frame;
    actor->hybridStartTick = now;
    if (actor->frame >= int(frames.size())) {
        actor->frame = 0;
        actor->endAnim = 1;
        // Without bit 0 of animType the sequence plays once: anim becomes -1 and later calls stop
        // at the check above until another one is set.
        if (!(actor->animType & 1))
            actor->anim = -1;
    }
}
