// The demo data set played in-process as a player would, from the title to the quit: the frames
// are drawn on offscreen OpenGL and two of them are compared with pictures kept beside the test;
// the game is saved in a slot through the pause menu and loaded again after a walk elsewhere.
#include "demoPlayer.h"

#include "data/data.h"
#include "render/render.h"
#include "world/world.h"

#include "../render/goldenPicture.h"
#include "support/dataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The picture kept of a frame against tests/e2e/golden/<name>.png.
void expectPicture(const std::vector<uint8_t>& pixels, const std::string& name) {
    ASSERT_EQ(pixels.size(), 320u * 200 * 4) << name << " was not read back";
    expectGolden(pixels, name, "e2e");
}

// The frames a screen draws, drawn again by python3 (tools/fixtures/spriteBank.py) from the demo's
// frame pieces over an unused colour: every pixel of a piece that is not black must show its colour
// in the screen's picture, and the windows inside are black where nothing is drawn over them.
struct FramedScreen {
    const char* name;
    const std::vector<uint8_t>& picture; // RGBA read back, or palette indices sent to the background
    std::string frames;                  // spriteBank.py's requests, in the order the screen draws its frames
    std::vector<int> window;             // points x, y that must be black
};

void expectFramesShown(const std::vector<FramedScreen>& screens, DataFolder& data) {
    int size = 0;
    uint8_t* bank = loadPak("OBR_RESS", 4, &size);
    ASSERT_TRUE(bank);
    data.write("frames.bank", std::string(reinterpret_cast<const char*>(bank), size_t(size)));
    std::free(bank);
    std::string requests;
    for (const FramedScreen& s : screens)
        requests += "readbank " + data.file("frames.bank") + "\ngame 0\nclear 255\n" + s.frames + "dump\n";
    data.write("frames.txt", requests);
    std::istringstream dumps(commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/spriteBank.py") + " < " +
                                           shellQuoted(data.file("frames.txt"))));
    for (const FramedScreen& s : screens) {
        SCOPED_TRACE(s.name);
        std::string line, aux;
        for (int i = 0; i < 4 && std::getline(dumps, line); ++i)
            if (line.rfind("aux ", 0) == 0)
                aux = line.substr(4);
        ASSERT_EQ(aux.size(), size_t(screenBytes) * 2);
        const bool rgba = s.picture.size() == size_t(screenBytes) * 4;
        ASSERT_TRUE(rgba || s.picture.size() == size_t(screenBytes));
        const auto shows = [&](int at, int index) {
            return rgba ? std::equal(&currentPalette[index * 3], &currentPalette[index * 3 + 3], &s.picture[size_t(at) * 4])
                        : s.picture[size_t(at)] == index;
        };
        int checked = 0, wrong = 0, firstWrong = -1;
        for (int at = 0; at < screenBytes; ++at) {
            const int index = std::stoi(aux.substr(size_t(at) * 2, 2), nullptr, 16);
            if (index == 255 || index == 0)
                continue;
            ++checked;
            if (!shows(at, index) && wrong++ == 0)
                firstWrong = at;
        }
        EXPECT_GT(checked, 3000);
        EXPECT_EQ(wrong, 0) << "the first at " << firstWrong % 320 << ", " << firstWrong / 320;
        for (size_t i = 0; i + 1 < s.window.size(); i += 2)
            EXPECT_TRUE(shows(s.window[i + 1] * 320 + s.window[i], 0)) << "black at " << s.window[i] << ", " << s.window[i + 1];
    }
}

TEST(DemoPlay, TheHeroWalksIntoTheSecondRoomTakesTheLanternSavesAndLoads) {
    DataFolder data; // a copy, also the current folder: the program writes its options and saves there
    copyDemoData(data.path());
    CurrentDirectory here(data.path());
    DemoScript play;
    const DemoRun run = playDemo(play);
    const std::string& text = run.log;

    EXPECT_EQ(play.timedOut, "") << text;
    EXPECT_EQ(play.phase, DemoScript::done);
    ASSERT_EQ(gameId, VELD1);
    // The start routine: the menu's new game, the left hero, the opening, then play.
    EXPECT_NE(text.find("[MENU] Hero chosen: left\n"), std::string::npos) << text;
    const size_t opening = text.find("[MAIN] Start routine: floor 7 room 1, not interactive\n");
    const size_t playing = text.find("[MAIN] Start routine: floor 0 room 0, play\n");
    ASSERT_NE(opening, std::string::npos) << text;
    ASSERT_NE(playing, std::string::npos) << text;
    EXPECT_LT(opening, playing);
    EXPECT_EQ(text.find("Warning"), std::string::npos) << text; // masks, bodies and pictures read whole
    // The opening's chime, and the tune once play begins.
    EXPECT_NE(text.find("[MAIN] [SOUND] Sample 0 by object 0 (life 2), floor 7 room 1"), std::string::npos) << text;
    EXPECT_NE(text.find("[MUSIC] Music 4: AdLib (LISTMUS 0)"), std::string::npos) << text;
    // The hero turned both ways, ran and walked, and came back to its first heading.
    EXPECT_TRUE(play.sawTurnAnimation);
    EXPECT_TRUE(play.sawRunAnimation);
    EXPECT_TRUE(play.sawWalkAnimation);
    EXPECT_EQ(play.betaAfterTurns, 768);
    // Through the door: the first room's second camera, then the second room's first.
    const size_t nearDoor = text.find("[MLOOP] Camera 1 of room 0 (floor camera 1)\n");
    const size_t through = text.find("[MLOOP] Camera 0 of room 1 (floor camera 2)\n");
    ASSERT_NE(nearDoor, std::string::npos) << text;
    ASSERT_NE(through, std::string::npos) << text;
    EXPECT_LT(nearDoor, through);
    EXPECT_EQ(play.heroRoomAtDoor, 1);
    // The cameras keep the hero in view all the way from the first steps to the lantern.
    EXPECT_EQ(play.heroUnseenFrames, 0) << "first unseen in " << play.heroFirstUnseen;
    EXPECT_GT(play.heroSeenFrames, 60);
    // The lantern: offered when the hero walked into it, taken, and in the inventory when it opened.
    EXPECT_NE(text.find("[INV] Object 1 offered (mode 0): taken\n"), std::string::npos) << text;
    EXPECT_TRUE(play.lanternHeldSeen);
    EXPECT_NE(text.find("[MLOOP] Inventory opened by key 0x17"), std::string::npos) << text;
    EXPECT_NE(text.find("[INV] Inventory closed: no action (object 1, action 0x0)\n"), std::string::npos) << text;
    // Looked at from the inventory, the lantern's own script says what it is; nothing else runs for it.
    EXPECT_NE(text.find("[INV] Inventory closed: action chosen (object 1, action 0x1)\n"), std::string::npos) << text;
    EXPECT_TRUE(play.lookedAt);
    EXPECT_EQ(text.find("[LIFE] Movement mode"), std::string::npos) << text;
    EXPECT_EQ(text.find("[MAIN] Start routine: quit"), std::string::npos) << "the menu's quit was chosen";

    // Saved in the third slot from the pause menu, the game changed by the walk back into the first
    // room, then the slot loaded: the saved game is back as it was.
    const size_t saved = text.find("[MENU] Slot screen (save): slot 2\n[MAIN] Saved slot 2 (");
    const size_t loaded = text.find("[MENU] Slot screen (load): slot 2\n");
    ASSERT_NE(saved, std::string::npos) << text;
    ASSERT_NE(loaded, std::string::npos) << text;
    EXPECT_LT(saved, loaded);
    EXPECT_NE(text.find("[SAVE] Game saved in slot 2 (Saves/SAVE2.OBR)\n", saved), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Loaded slot 2: floor 0, room 1\n[SAVE] Game loaded from slot 2 (Saves/SAVE2.OBR)\n"
                        "[MENU] Pause menu: a saved game was loaded\n",
                        loaded),
              std::string::npos)
        << text;
    EXPECT_EQ(play.whenSaved.room, 1);
    EXPECT_EQ(play.whenSaved.heroRoom, 1);
    EXPECT_NE(play.whenSaved.lanternFlags & 0x8000, 0);
    EXPECT_EQ(play.whenSaved.inventory, std::vector<int16_t>{1});
    EXPECT_EQ(play.afterWalkingBack.room, 0);
    EXPECT_EQ(play.afterWalkingBack.heroRoom, 0);
    EXPECT_EQ(play.whenLoaded, play.whenSaved);
    // The pause menu covers the game: its fades, its close's above all, fade the menu, not the
    // game's frame from before Esc.
    int menusFaded = 0;
    for (size_t at = text.find("[MLOOP] Pause menu opened\n"); at != std::string::npos;
         at = text.find("[MLOOP] Pause menu opened\n", at + 1)) {
        const size_t closed = text.find("[MLOOP] Pause menu closed", at);
        ASSERT_NE(closed, std::string::npos) << text;
        const std::string menu = text.substr(at, closed - at);
        menusFaded += menu.find("[FADE] out: ") != std::string::npos;
        EXPECT_EQ(menu.find("over the 3D scene"), std::string::npos) << menu;
    }
    EXPECT_GE(menusFaded, 1) << text;
    // The save and its preview, a 320 x 200 PNG, in the saves folder.
    EXPECT_GT(std::filesystem::file_size(data.path() / "Saves" / "SAVE2.OBR"), 0u);
    const std::vector<uint8_t> preview = data.read("Saves/SAVE2.png");
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(preview.data(), int(preview.size()), &width, &height, &channels, 3);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    // The paused scene, not an empty picture: the snapshot was taken from a drawn frame.
    EXPECT_FALSE(std::all_of(pixels, pixels + width * height * 3, [&](stbi_uc c) { return c == pixels[0]; }));
    stbi_image_free(pixels);

    expectPicture(run.pictures[0], "firstRoom");
    expectPicture(run.pictures[1], "lanternFound");
    // The found screen's frame, the inventory's three and the slot screen's two with their windows.
    expectFramesShown(
        {{"found", run.pictures[1], "bigframe 160 100 240 120\n", {49, 49, 270, 150}},
         {"inventory",
          run.pictures[2],
          "bigframe 80 150 160 100\nbigframe 160 50 320 100\nbigframe 240 150 160 100\n",
          {9, 109, 150, 190}},
         {"slot screen", run.slotScreen, "bigframe 160 100 280 180\nbigframe 235 80 120 90\n", {29, 180, 290, 180}}},
        data);
}

} // namespace
