// Replaced by the body renderer's drawing of bodies (drawBodyModel and its primitives).
#include "render/render.h"

void setDrawnBodyNumber(int) {}

int drawBodyModel(int x, int y, int z, int alpha, int beta, int gamma, Body* body) {
    computeBodyScreenBox(x, y, z, alpha, beta, gamma, body);
    return body ? 0 : 2;
}
