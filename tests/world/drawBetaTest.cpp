// The beta the third game draws two of its objects with: a turn inside the arc from its start to
// its end maps linearly onto the arc from the start to the drawn end; elsewhere it is the actor's.
#include "worldFixture.h"

namespace {

TEST(DrawBeta, TheThirdGameMapsTwoObjectsTurnsOntoTheirDrawnArcs) {
    struct Case {
        int game, floor, object, beta, drawn;
    };
    const Case cases[] = {
        {3, 9, 404, 256, 293},  // 512 down to 0 drawn from 512 down to 74: halfway is 293
        {3, 9, 404, 0, 74},     // the arc's end
        {3, 9, 404, 1024, 74},  // the same turn once more round
        {3, 9, 404, 512, 512},  // the arc's start
        {3, 9, 404, 600, 600},  // outside the arc
        {3, 13, 408, 416, 384}, // 256 up to 576 drawn from 256 up to 512
        {3, 13, 408, 576, 512}, {3, 13, 408, 200, 200}, {3, 13, 404, 256, 256}, // the row of another floor
        {3, 9, 405, 256, 256},                                                  // another object
        {2, 9, 404, 256, 256},                                                  // another game
        {4, 13, 408, 416, 416},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.game << " floor " << c.floor << " object " << c.object << " beta "
                                        << c.beta);
        WorldFolder world(c.game);
        currentFloor = int16_t(c.floor);
        Actor actor;
        actor.worldObjectIndex = int16_t(c.object);
        actor.beta = int16_t(c.beta);
        EXPECT_EQ(getDrawBeta(actor), c.drawn);
    }
}

} // namespace
