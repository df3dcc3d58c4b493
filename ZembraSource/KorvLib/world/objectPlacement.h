// World objects put down, dropped, thrown, taken and deleted.
#pragma once
#include <cstdint>

struct Actor;

void PutAt(int object, int target);
void placeActor(Actor& actor, int room, int floor, int x, int y, int z, int worldX, int worldY, int worldZ, int alpha, int beta,
                int gamma);
void Drop(int object, int holder);
bool findDropPlace(const Actor& holder, int body, int& x, int& y, int& z);
int32_t traceThrow(int slot, int x, int y, int z, int angle, int room, int halfSize, int verticalAngle);
// Lands the current actor, a thrown object, near the point where its flight stopped.
void Throw(int x, int z);
void takeObject(int object);
void deleteObject(int object);
