// Camera angles, the room list and the camera placed around a target.
#include "render/render.h"
#include "render/cameras.h"
#include "world/world.h"

#include <gtest/gtest.h>

namespace {

TEST(Cameras, AnglesKeepTheirSinesAndSwitchOffAtWholeTurns) {
    orientCamera(256, 1024, -256);
    EXPECT_EQ(cameraAngles.alpha, 256);
    EXPECT_TRUE(cameraAngles.on[0]);
    EXPECT_EQ(cameraAngles.sine[0], 32767);
    EXPECT_EQ(cameraAngles.cosine[0], 0);
    EXPECT_FALSE(cameraAngles.on[1]);
    EXPECT_EQ(cameraAngles.beta, 0);
    EXPECT_EQ(cameraAngles.gamma, 768);
    EXPECT_EQ(cameraAngles.sine[2], -32767);
    EXPECT_EQ(cameraSine(0), 4);
    EXPECT_EQ(cameraSine(128), 23169); // 32767 x sin(45 degrees), truncated
}

TEST(Cameras, RoomListHoldsEachRoomOnceUpToTwentyNine) {
    const int links[] = {3, 5, 3};
    const int views[] = {5, 7};
    buildCameraRoomListFrom(links, 3, views, 2);
    EXPECT_EQ(cameraRoomList[0], 3);
    EXPECT_EQ(cameraRoomList[1], 5);
    EXPECT_EQ(cameraRoomList[2], 7);
    EXPECT_EQ(cameraRoomList[3], 255);
    EXPECT_EQ(isRoomInCameraView(7), 1);
    EXPECT_EQ(isRoomInCameraView(8), 0);

    int many[40];
    for (int i = 0; i < 40; ++i)
        many[i] = i;
    buildCameraRoomListFrom(many, 40, nullptr, 0);
    EXPECT_EQ(cameraRoomList[28], 28);
    EXPECT_EQ(cameraRoomList[29], 255);
    EXPECT_EQ(isRoomInCameraView(29), 0);

    // Rooms of 128 and more read back negative: never found, and listed again.
    const int high[] = {200, 200};
    buildCameraRoomListFrom(high, 2, nullptr, 0);
    EXPECT_EQ(cameraRoomList[0], 200);
    EXPECT_EQ(cameraRoomList[1], 200);
    EXPECT_EQ(isRoomInCameraView(200), 0);
}

TEST(Cameras, RoomListOfTheCurrentRoomsLinksAndTheCurrentCamerasViews) {
    rooms.assign(4, Room{});
    RoomBox link, material;
    link.type = kZoneRoomLink;
    link.parameter = 3;
    material.type = kZoneMaterial;
    material.parameter = 2;
    rooms[1].sceneZones = {material, link, link};
    FloorCamera camera;
    RoomView seen0, seen1;
    seen0.room = 0;
    seen1.room = 1;
    camera.roomViews = {seen1, seen0};
    floorCameras = {camera};
    roomCameras = {&floorCameras[0]};
    currentRoom = 1;
    currentCamera = 0;
    buildCameraRoomList();
    EXPECT_EQ(cameraRoomList[0], 3); // the linked rooms first, each once
    EXPECT_EQ(cameraRoomList[1], 1); // then the rooms the camera sees
    EXPECT_EQ(cameraRoomList[2], 0);
    EXPECT_EQ(cameraRoomList[3], 255);
    EXPECT_EQ(isRoomInCameraView(2), 0); // a material zone links nothing

    currentCamera = -1; // before the first camera set-up: the links only
    buildCameraRoomList();
    EXPECT_EQ(cameraRoomList[0], 3);
    EXPECT_EQ(cameraRoomList[1], 255);
    currentRoom = 9; // not a room of the floor: nothing
    buildCameraRoomList();
    EXPECT_EQ(cameraRoomList[0], 255);

    rooms.clear();
    floorCameras.clear();
    roomCameras.clear();
    currentRoom = 0;
}

TEST(Cameras, PlacedAroundATarget) {
    // alpha -512 and beta -512 skip both turns: the camera stands distance units behind in z.
    placeCameraAroundTarget(100, 200, 300, -512, -512, 0, 1000);
    EXPECT_EQ(cameraPosition.x, 100);
    EXPECT_EQ(cameraPosition.y, 200);
    EXPECT_EQ(cameraPosition.z, 300 - 1000);
    EXPECT_EQ(cameraAngles.alpha, 512);
    // alpha 0, beta 0: a = b = 512, sin 0 and cos -32767.
    placeCameraAroundTarget(0, 0, 0, 0, 0, 0, 1000);
    const int g = int((int64_t(-32767) * -1000 * 2) >> 16);
    const int g2 = int((int64_t(-32767) * g * 2) >> 16);
    EXPECT_EQ(cameraPosition.y, 0);
    EXPECT_EQ(cameraPosition.z, g2);
    EXPECT_EQ(cameraPosition.x, 0);
    setProjectionParameters(160, 100, 1000, 300, 250);
    EXPECT_EQ(projectionParameters.focalY, 250);
}

} // namespace
