// The third game draws two objects turned onto the arc their pictures allow: a beta inside the arc
// from its start to its end maps linearly onto the arc from the start to the drawn end.
#include "data/data.h"
#include "world/world.h"

#include <cstdlib>

namespace {

struct DrawBetaRow {
    int32_t floor, object, arcStart, arcEnd, drawnArcEnd;
};

constexpr DrawBetaRow drawBetaTable[] = {
    {9, 404, 512, 1024, 74},
    {13, 408, 256, 576, 512},
};

int wrapTurn(int angle) { return ((angle % 1024) + 1024) % 1024; }

// The signed difference of two angles, the short way round (-512..512).
int arcBetween(int from, int to) {
    int d = wrapTurn(to) - wrapTurn(from);
    if (d > 512)
        d -= 1024;
    if (d < -512)
        d += 1024;
    return d;
}

} // namespace

int getDrawBeta(const Actor& actor) {
    if (gameId != VELD3)
        return actor.beta;
    for (const DrawBetaRow& row : drawBetaTable) {
        if (row.floor != currentFloor || row.object != actor.worldObjectIndex)
            continue;
        const int n = arcBetween(row.arcStart, row.arcEnd);
        if (n == 0)
            return actor.beta;
        int m = wrapTurn(actor.beta) - row.arcStart;
        if (n > 0 && m < 0)
            m += 1024;
        if (n < 0 && m > 0)
            m -= 1024;
        if (n * m < 0 || std::abs(m) > std::abs(n)) // outside the arc
            return actor.beta;
        const int c = arcBetween(row.arcStart, row.drawnArcEnd);
        return wrapTurn(row.arcStart + c * m / n);
    }
    return actor.beta;
}
