// The games' choices of special and second camera pictures, as data.
#pragma once
#include <cstdint>

// Third game: a resource picture replaces camera `camera` of `floor` seen from `room` while the
// constant at CVars position `cvarIndex` is not 0.
struct SpecialPictureRow {
    int16_t cvarIndex, floor, room, camera, entry;
};
extern const SpecialPictureRow thirdGameSpecialPictures[15];

// Fifth game: camera `camera` of `floor` shows its second picture while the constant at CVars
// position `cvarIndex` is not 0.
struct SecondPictureRow {
    int16_t cvarIndex, floor, camera;
};
extern const SecondPictureRow fifthGameSecondPictures[20];

// Second game and Pimbleroth: the first 16 palette entries of every camera picture (6-bit).
extern const uint8_t fixedCameraColours[16][3];
