// Bodies (LISTBODY entries) as records of standard containers that the animation engine, the
// collision code and the body renderer read and write in place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AnimFrame;

struct BodyPoint {
    int16_t x = 0, y = 0, z = 0;
};

struct BodyBone {
    int16_t firstPoint = 0; // point index
    int16_t pointCount = 0;
    int16_t pivotPoint = 0; // point index
    uint8_t parentBone = 0;
    uint8_t boneNumber = 0;
    int16_t transformKind = 0; // 0 rotation, 1 translation, 2 zoom
    int16_t transform[3] = {};
    uint8_t hasExtraRotation = 0; // long-form bones only
    int16_t extraRotation[3] = {};
};

struct BodyPrimitive {
    int32_t kind = 0; // 0 line, 1/8/9/10 polygons, 2/6/7 points, 3 sphere
    uint8_t material = 0;
    uint8_t colour = 0;
    uint8_t thirdByte = 0; // lines, points and spheres
    int16_t size = 0;      // spheres
    std::vector<int16_t> points;
    std::vector<int16_t> cornerShadingPoints; // kinds 9 and 10: one per corner
    int16_t texture = -1;                     // fifth game
    std::vector<int16_t> textureCoordinates;  // fifth game: u, v of three corners
};

struct Body {
    uint16_t flags = 0;                // 2 has bones, 8 long-form bones, 128 fifth-game texture data
    int16_t box[6] = {};               // x min, x max, y min, y max, z min, z max
    AnimFrame* currentFrame = nullptr; // the frame the animation engine applied last
    std::vector<uint8_t> workArea;     // bytes 4-5: start time of the current frame
    std::vector<BodyPoint> points;
    std::vector<int16_t> boneOrder; // per bone table slot, the index of a bone record
    std::vector<BodyBone> bones;
    // The bone records by the number of their parent bone, each number's in storage order: those of
    // number n are boneChildRecords[boneChildStart[n] .. boneChildStart[n + 1]); a record naming its
    // own number as its parent is in none. Made once by linkBoneChildren, so that a turning bone
    // finds the records below it without a pass over every record.
    std::vector<uint16_t> boneChildStart;
    std::vector<uint16_t> boneChildRecords;
    std::vector<BodyPrimitive> primitives;
};
