// Small per-game rules: the difficulty levels scale the hero's life points and the force of hits,
// and the third game hides one object in one view.
#include "data/data.h"
#include "frontend/frontend.h"
#include "world/gameState.h"
#include "world/world.h"

#include <cstdio>

namespace {

struct HiddenViewRow {
    int32_t floor, camera, object, beta;
};

// The third game's statue seen from its back in one camera: its picture already holds it.
constexpr HiddenViewRow hiddenViewTable[] = {{13, 8, 235, 256}};

} // namespace

void adjustHeroLifeForDifficulty() {
    if (gameId != VELD3 || CVars.size() < 3)
        return;
    const int i = CVars[2];
    if (i < 0 || !vars || i >= varsSize / 2)
        return;
    if (difficultySettings.lifeLevel == 2)
        vars[i] = int16_t(vars[i] * 2);
    else if (difficultySettings.lifeLevel == 0)
        vars[i] = int16_t(vars[i] / 2);
    std::printf("[LIFE] Difficulty: hero life points (vars[%d]) %d\n", i, int(vars[i]));
}

int adjustHitForceForDifficulty(Actor& target, int force) {
    if ((gameId != VELD3 && gameId != ORVANE) || force <= 0)
        return force;
    const int level =
        target.worldObjectIndex == cameraTargetObject ? difficultySettings.villainHitsLevel : difficultySettings.heroHitsLevel;
    if (level == 0)
        force -= 2;
    else if (level == 2)
        force += 3;
    return force < 1 ? 1 : force;
}

int scaleHitForce(int force) { return gameId == ORVANE ? force * (difficultySettings.lifeLevel + 1) : force; }

bool isActorHiddenInView(const Actor& actor) {
    if (gameId != VELD3 || currentCamera < 0 || currentRoom < 0 || currentRoom >= int(rooms.size()) ||
        currentCamera >= int(rooms[size_t(currentRoom)].cameras.size()))
        return false;
    const int camera = rooms[size_t(currentRoom)].cameras[size_t(currentCamera)];
    for (const HiddenViewRow& row : hiddenViewTable)
        if (row.floor == currentFloor && row.camera == camera && row.object == actor.worldObjectIndex &&
            ((actor.beta % 1024) + 1024) % 1024 == row.beta)
            return true;
    return false;
}
