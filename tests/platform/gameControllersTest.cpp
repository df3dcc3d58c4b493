// The game-controller part as both programs start it: a Nintendo-style pad's buttons by their place.
#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The windowing library's mapping table holds two rows for each Nintendo pad (one by the printed
// letters, one by place) and keeps one of them when its game-controller part starts. Started as
// the programs start it, the kept row puts button A (the bindings' "bottom button") on the bottom
// button and B on the right one, as on every other pad.
TEST(GameControllers, NintendoPadsReportTheirButtonsByPlace) {
    while (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_ResetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS);
    ASSERT_TRUE(startGameControllers()) << SDL_GetError();
    const struct {
        const char* pad;
        const char* guid;
        const char* byPlace;  // bottom, right, left, top
    } cases[] = {
        {"Switch Pro Controller, USB", "030000007e0500000920000011810000", ",a:b0,b:b1,x:b3,y:b2,"},
        {"Switch Pro Controller, Bluetooth", "050000007e0500000920000001000000", ",a:b1,b:b0,x:b3,y:b2,"},
        {"GameCube Controller adapter", "03000000790000004318000010010000", ",a:b1,b:b0,x:b2,y:b3,"},
    };
    for (const auto& c : cases) {
        char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(c.guid));
        ASSERT_NE(mapping, nullptr) << c.pad;
        const std::string row = mapping;
        SDL_free(mapping);
        std::string buttons; // the four face buttons in the order a, b, x, y
        for (const char* name : {"a", "b", "x", "y"}) {
            const size_t at = row.find(std::string(",") + name + ":");
            ASSERT_NE(at, std::string::npos) << c.pad << ": " << row;
            buttons += row.substr(at, row.find(',', at + 1) - at);
        }
        EXPECT_EQ(buttons + ",", c.byPlace) << c.pad << ": " << row;
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
