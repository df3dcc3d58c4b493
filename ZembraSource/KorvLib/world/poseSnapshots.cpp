// The ring of poses that a body switching animation blends from.
#include "world/animation.h"
#include "world/world.h"

#include "data/data.h"
#include "platform/platform.h"
#include "world/gameData.h"

std::vector<AnimFrame> poseSnapshots;
int32_t poseSnapshotIndex = 0;

void resizePoseSnapshots(int count) {
    const size_t wanted = size_t(count < 0 ? 0 : count);
    if (wanted == poseSnapshots.size())
        return;
    // The list moves: no cached body may keep pointing into it.
    if (listBody && !poseSnapshots.empty()) {
        const AnimFrame* first = poseSnapshots.data();
        const AnimFrame* end = first + poseSnapshots.size();
        listBody->forEachHeld([first, end](void* data) {
            Body* body = static_cast<Body*>(data);
            if (body->currentFrame >= first && body->currentFrame < end)
                body->currentFrame = nullptr;
        });
    }
    poseSnapshots.resize(wanted);
    if (poseSnapshotIndex >= int32_t(poseSnapshots.size()))
        poseSnapshotIndex = 0;
}

void takePoseSnapshot(Body* body) {
    // Made at the start of a game; a world without it (tools, tests) gets the ring on first use.
    if (poseSnapshots.empty())
        resizePoseSnapshots(kPoseSnapshotCount);
    if (poseSnapshotIndex < 0 || poseSnapshotIndex >= int32_t(poseSnapshots.size()))
        poseSnapshotIndex = 0;
    if (body && (body->flags & 0x2)) {
        AnimFrame& snapshot = poseSnapshots[size_t(poseSnapshotIndex)];
        snapshot.duration = 0;
        snapshot.stepX = snapshot.stepY = snapshot.stepZ = 0;
        snapshot.bones.resize(body->bones.size()); // grows only past the largest body seen
        for (size_t i = 0; i < body->bones.size(); ++i) {
            const BodyBone& from = body->bones[i];
            AnimBone& to = snapshot.bones[i];
            to.transformKind = from.transformKind;
            to.hasExtraRotation = from.hasExtraRotation;
            for (int c = 0; c < 3; ++c) {
                to.transform[c] = from.transform[c];
                to.extraRotation[c] = from.extraRotation[c];
            }
        }
        body->currentFrame = &snapshot;
        setFrameStartTick(*body, uint16_t(gameTimer));
    }
    poseSnapshotIndex = (poseSnapshotIndex + 1) % int32_t(poseSnapshots.size());
}
