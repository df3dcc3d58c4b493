// The second demo data set, in the fifth game's formats, played in-process as a player would (see
// orvanePlayer.h); two of its frames are compared with pictures kept beside the test and with what
// python3 draws from the demo's archives.
#include "orvanePlayer.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/engineHooks.h"
#include "render/render.h"
#include "world/world.h"

#include "../render/goldenPicture.h"
#include "support/dataFolder.h"
#include "support/soundAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

namespace {

using namespace orvaneDemo;

// What python3 draws from the demo's archives (tools/fixtures/orvaneScreenPicture.py): a picture
// entry with 2D animations over it.
std::vector<uint8_t> drawnByPython(DataFolder& data, const std::string& arguments) {
    const std::string out = data.file("drawn.rgba");
    commandOutput("python3 " + sourceDir() + "/tools/fixtures/orvaneScreenPicture.py " + out + " " + arguments);
    return data.read("drawn.rgba");
}

// The song, heard through the audio engine from its start (with the bell rung at the same time),
// beside FluidSynth playing the same song (the music archive's, made MIDI by python) with the same
// soundfont: the flute's tune in the same notes at the same times, the whole as loud as
// FluidSynth plays it, and nothing after the song's end.
void expectTheSongHeard(const std::vector<float>& heard, DataFolder& data) {
#ifndef ZEMBRA_DEFAULT_SOUNDFONT
    std::printf("[TEST] No General MIDI soundfont: the song is not compared\n");
#else
    if (!haveTool("fluidsynth") || !haveTool("sox")) {
        std::printf("[TEST] fluidsynth or sox is missing: the song is not compared\n");
        return;
    }
    ASSERT_EQ(heard.size(), OrvanePlay::kHeardFrames * 2) << "the song was not heard";
    commandOutput("python3 " + sourceDir() + "/tools/fixtures/hmpSong.py MUSIC.PAK 0 " + data.file("song.mid"));
    ASSERT_EQ(runCommand("fluidsynth -ni -g 1 -R 0 -C 0 -r 44100 -F '" + data.file("reference.wav") + "' '" +
                         ZEMBRA_DEFAULT_SOUNDFONT + "' '" + data.file("song.mid") + "' >/dev/null 2>&1"),
              0);
    data.write("heard.wav", wavBytes(heard));
    const std::vector<float> reference = readWavSamples(data.read("reference.wav"));
    ASSERT_GE(reference.size(), size_t(44100 * 8 * 2));

    // A note of the tune every 4/9 s, from the third (the bell rings under the first two). (The drone's
    // low notes are left out: the strongest of their partials is not the same in both.)
    for (int note = 2; note < 16; ++note) {
        SCOPED_TRACE("note " + std::to_string(note));
        const double at = note * 4.0 / 9 + 0.1;
        const double pitch = peakFrequency(data.file("reference.wav"), at, 0.2, "highpass 300");
        EXPECT_GT(pitch, 300);
        EXPECT_NEAR(peakFrequency(data.file("heard.wav"), at, 0.2, "highpass 300"), pitch, pitch * 0.01);
    }
    const auto rms = [](const std::vector<float>& stereo, double from, double to) {
        double total = 0;
        const size_t first = size_t(from * 44100) * 2, last = size_t(to * 44100) * 2;
        for (size_t i = first; i < last; ++i)
            total += double(stereo[i]) * stereo[i];
        return std::sqrt(total / double(last - first));
    };
    const double level = rms(heard, 1, 7);
    EXPECT_GT(level, 0.01) << "silence";
    EXPECT_NEAR(level / rms(reference, 1, 7), 1.0, 0.5);
    EXPECT_LT(rms(heard, 8, 9), level * 0.1) << "the song goes on after its end";
#endif
}

TEST(OrvaneDemoPlay, StartVideoMenuNewGameWalkAndQuit) {
    DataFolder data;
    copyOrvaneDemo(data.path());
    CurrentDirectory here(data.path());
    OrvanePlay play;
    const DemoRun run = orvaneDemo::play(play);
    const std::string& text = run.log;

    EXPECT_EQ(play.timedOut, "") << text;
    EXPECT_EQ(play.phase, OrvanePlay::quitChoose); // ended by the quit
    ASSERT_EQ(gameId, ORVANE);
    EXPECT_EQ(text.find("Warning"), std::string::npos) << text; // every archive read whole
    // The start video: held keys do not skip it, a key pressed after they were let go does.
    EXPECT_GT(play.framesHeldAtStart, 2);
    EXPECT_NE(text.find("[MAIN] Orvane video cd/ORVANE/AN0.MUX: 12 frames"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Orvane video cd/ORVANE/AN0.MUX skipped\n"), std::string::npos) << text;
    // The menu's new game, in the first room of play.
    const size_t newGame = text.find("[MAIN] Orvane menu: new game\n");
    const size_t started = text.find("[MAIN] Start routine: floor 0 room 5, play\n");
    ASSERT_NE(newGame, std::string::npos) << text;
    ASSERT_NE(started, std::string::npos) << text;
    EXPECT_LT(newGame, started);
    // The key found on the way to the door, taken from its found screen, then the door.
    EXPECT_TRUE(play.keyFound);
    const size_t keyTaken = text.find("[INV] Object 2 offered (mode 0): taken\n");
    EXPECT_NE(keyTaken, std::string::npos) << text;
    // Through the door: the first room's second camera, then the second room's first.
    const size_t nearDoor = text.find("[MLOOP] Camera 1 of room 5 (floor camera 1)\n");
    const size_t through = text.find("[MLOOP] Camera 0 of room 6 (floor camera 2)\n");
    ASSERT_NE(nearDoor, std::string::npos) << text;
    ASSERT_NE(through, std::string::npos) << text;
    EXPECT_LT(nearDoor, through);
    EXPECT_LT(keyTaken, through);
    EXPECT_EQ(play.heroRoomAtDoor, kFirstRoom + 1);
    // The chaser's way from the first room round the wall to the door, then to the hero.
    EXPECT_NE(text.find("[MAIN] Way of object 3 (room 5) to object 0: 2 legs"), std::string::npos) << text;
    EXPECT_GE(play.chaserDistance, 0);
    // The key used in the second room: the script's video, the knock and the lamp lit.
    EXPECT_NE(text.find("[MAIN] Orvane inventory: action chosen\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Orvane video ANIM2D/AN2.SMK: 8 frames"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Orvane video ANIM2D/AN2.SMK ended\n"), std::string::npos) << text;
    EXPECT_EQ(play.whenSaved.vars.size() > 1 ? play.whenSaved.vars[1] : -1, 1);
    // The bell at the start and the song through the soundfont synthesiser (heard below), the knock with
    // the video.
    EXPECT_NE(text.find("[MAIN] [SOUND] Sample (channel 0) 0 by object 0 (life 0), floor 0 room 5"), std::string::npos) << text;
    EXPECT_NE(text.find("[MUSIC] Music 0 requested\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MUSIC] MIDI music with the soundfont "), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] [SOUND] Sample (channel 0) 1 by object"), std::string::npos) << text;
    // Saved on the drum, the game changed by the walk back, then loaded: the saved game is back.
    const size_t saved = text.find("[MAIN] Orvane: writing save 0\n");
    const size_t loaded = text.find("[MAIN] Orvane: loading save 0\n");
    ASSERT_NE(saved, std::string::npos) << text;
    ASSERT_NE(loaded, std::string::npos) << text;
    EXPECT_LT(saved, loaded);
    EXPECT_EQ(play.whenSaved.room, kFirstRoom + 1);
    EXPECT_GT(std::abs(play.afterWalking.heroX - play.whenSaved.heroX) + std::abs(play.afterWalking.heroZ - play.whenSaved.heroZ),
              300);
    EXPECT_NE(play.afterWalking.heroBeta, play.whenSaved.heroBeta);
    EXPECT_EQ(play.whenSaved.inventory, (std::vector<int16_t>{2, 1}));
    EXPECT_EQ(play.whenLoaded, play.whenSaved) << "saved: " << play.whenSaved << "\nloaded: " << play.whenLoaded;
    // The game menu's quit ends the start routine.
    EXPECT_NE(text.find("[MLOOP] Pause menu opened\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Orvane menu: quit\n"), std::string::npos) << text;

    // The menu: its background with the first button, highlighted, over it, as python draws them.
    const std::vector<uint8_t>& menu = run.pictures[0];
    ASSERT_EQ(menu.size(), 320u * 200 * 4) << "the menu was not read back";
    EXPECT_TRUE(menu == drawnByPython(data, "OBR_RESS.PAK 1 OBR_RESS.PAK 102 39 1")) << "the menu differs from python's";
    expectGolden(menu, "orvaneMenu", "e2e");
    // The first room: its camera's picture wherever the hero is not drawn, and the hero in view.
    const std::vector<uint8_t>& room = run.pictures[1];
    ASSERT_EQ(room.size(), 320u * 200 * 4) << "the first room was not read back";
    const std::vector<uint8_t> camera = drawnByPython(data, "CAMERA00.PAK 0");
    ASSERT_EQ(camera.size(), room.size());
    const auto [x1, y1, x2, y2] = play.heroBox;
    EXPECT_GT(x2 - x1, 8);
    EXPECT_GT(y2 - y1, 30);
    int outside = 0, differing = 0, heroPixels = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const size_t at = size_t(y * 320 + x) * 4;
            const bool same = std::equal(&room[at], &room[at + 3], &camera[at]);
            if (x >= x1 - 1 && x <= x2 + 1 && y >= y1 - 1 && y <= y2 + 1) {
                heroPixels += same ? 0 : 1;
            } else {
                ++outside;
                differing += same ? 0 : 1;
            }
        }
    EXPECT_EQ(differing, 0) << "of " << outside << " pixels beside the hero";
    EXPECT_GT(heroPixels, 200);
    expectGolden(room, "orvaneFirstRoom", "e2e");

    // The load drum after the save: its front face shows slot 0's band of the slot strip, with the
    // slot's number and the save's preview, as python draws it from the drum body, the strip and the
    // save file.
    const std::vector<uint8_t>& drum = run.pictures[2];
    ASSERT_EQ(drum.size(), 320u * 200 * 4) << "the load drum was not read back";
    const std::vector<uint8_t> save = data.read(play.savePath);
    ASSERT_GE(save.size(), 16804u) << play.savePath;
    EXPECT_GT(std::set<uint8_t>(save.begin() + 36, save.begin() + 16036).size(), 8u) << "a preview of the room";
    const std::string face = data.file("face.rgba");
    commandOutput("python3 " + sourceDir() + "/tools/fixtures/orvaneDrumFace.py " + face + " OBR_RESS.PAK 0 " + play.savePath);
    const std::vector<uint8_t> expected = data.read("face.rgba");
    ASSERT_EQ(expected.size(), drum.size());
    int predicted = 0, faceDiffering = 0;
    for (size_t at = 0; at < drum.size(); at += 4)
        if (expected[at + 3] == 255) {
            ++predicted;
            faceDiffering += std::equal(&drum[at], &drum[at + 3], &expected[at]) ? 0 : 1;
        }
    EXPECT_GT(predicted, 15000); // nearly all of the face's 200 x 92 pixels
    EXPECT_EQ(faceDiffering, 0) << "of " << predicted << " pixels of the drum's front face";

    expectTheSongHeard(play.heard, data);
}

} // namespace
