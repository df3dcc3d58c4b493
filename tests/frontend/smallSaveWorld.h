// The small world the save tests load: six objects on floor 0, two rooms with a camera each,
// eight vars and the game's constants at 0.
#pragma once
#include "data/data.h"
#include "support/worldDataWriter.h"

#include <cstdint>
#include <vector>

inline WorldDataSpec smallSaveWorld(int game) {
    WorldDataSpec spec;
    spec.game = game;
    spec.hasObjects = spec.hasVars = spec.hasDefines = true;
    for (int i = 0; i < 6; ++i)
        spec.objects.push_back(objectWords(game, 0, i % 2, 100 * i, 0, 0));
    spec.vars = std::vector<int16_t>(8, 0);
    spec.defines = std::vector<int16_t>(size_t(cvarCountForGame(game)), 0);
    FixtureFloor floor;
    FixtureRoom first, second;
    first.cameras = {0};
    second.world = {300, 0, 0};
    second.cameras = {1};
    floor.rooms = {first, second};
    for (int room = 0; room < 2; ++room) {
        FixtureCamera camera;
        camera.values = {0, 0, 0, 0, 0, 0, 1000, 300, 300};
        FixtureView view;
        view.room = int16_t(room);
        camera.views = {view};
        floor.cameras.push_back(camera);
    }
    spec.floors = {floor};
    return spec;
}
