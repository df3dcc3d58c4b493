// Writes the world's data files for tests: OBJETS.OBR, VARS.OBR, DEFINES.OBR and the floor
// archives (ETAGEnn.PAK, or SALnn.PAK with CAMSALnn.PAK, and the fifth game's light files).
// tools/fixtures/worldData.py writes the same files from the JSON that toJson gives.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

using FixtureRect = std::array<int16_t, 4>; // x1, z1, x2, z2
using FixtureBox = std::array<int, 8>;      // x1, x2, y1, y2, z1, z2, parameter, type

struct FixtureRoom {
    std::array<int16_t, 3> world{};
    std::vector<uint16_t> cameras;
    std::vector<FixtureBox> hard;
    std::vector<FixtureBox> zones;
};

// A mask of the first game: the screen polygons of a piece of the picture that covers actors
// standing in its zones (x, z in tens).
struct FixturePolygonMask {
    std::vector<FixtureRect> zones;
    std::vector<std::vector<std::array<int16_t, 2>>> polygons; // points x, y on the screen
};

struct FixtureView {
    int16_t room = 0;
    std::array<int16_t, 3> light{};
    std::vector<std::vector<FixtureRect>> masks;                 // games 1 to 4
    std::vector<std::vector<std::array<int16_t, 2>>> polygons;   // points x, z
    std::vector<std::vector<FixtureRect>> animZones;             // games 1 to 4
    std::vector<FixtureRect> visibility;                         // games 1 to 4
    std::optional<std::vector<FixturePolygonMask>> polygonMasks; // game 0: the mask block, when given
};

struct FixtureCamera {
    std::array<int16_t, 9> values{}; // alpha, beta, gamma, x, y, z, distance, focalX, focalY
    std::vector<FixtureView> views;
};

struct FixtureFloor {
    int number = 0;
    bool etage = true; // ETAGEnn.PAK, else SALnn.PAK and CAMSALnn.PAK
    std::vector<FixtureRoom> rooms;
    std::vector<FixtureCamera> cameras;
    std::map<int, std::vector<uint8_t>> lights; // camera -> LGHTnncc.GRD bytes
};

struct WorldDataSpec {
    int game = 0;
    bool hasObjects = false, hasVars = false, hasDefines = false;
    std::vector<std::vector<int16_t>> objects; // 26 words each (game 0), else 27
    std::vector<int16_t> vars;
    std::vector<int16_t> defines;
    std::vector<FixtureFloor> floors;
};

std::vector<uint8_t> roomRecordBytes(const FixtureRoom& room);
std::vector<uint8_t> cameraRecordBytes(const FixtureCamera& camera, int game);
// An ETAGE entry: a table of 32-bit offsets, then the records.
std::vector<uint8_t> offsetTableBytes(const std::vector<std::vector<uint8_t>>& records);
// Every file of the description by name.
std::map<std::string, std::vector<uint8_t>> worldDataFiles(const WorldDataSpec& spec);
// Writes them into a folder.
void writeWorldData(const WorldDataSpec& spec, const std::string& folder);
std::string toJson(const WorldDataSpec& spec);
// A world object's 26 or 27 words with the usual neutral values, placed at a floor and room.
std::vector<int16_t> objectWords(int game, int floor, int room, int x, int y, int z);
