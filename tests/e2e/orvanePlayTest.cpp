// The second demo data set, in the fifth game's formats, played in-process as a player would (see
// orvanePlayer.h); two of its frames are compared with pictures kept beside the test and with what
// python3 draws from the demo's archives.
#include "orvanePictures.h"
#include "orvanePlayer.h"

#include "data/data.h"
#include "frontend/frontend.h"
#include "platform/engineHooks.h"
#include "render/render.h"
#include "world/world.h"

#include "../render/goldenPicture.h"
#include "support/dataFolder.h"
#include "support/missingTools.h"
#include "support/paletteColours.h"
#include "support/soundAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace orvaneDemo;

// The Windows edition's camera table of an archive as python reads it: picture entry and mask count.
std::vector<std::array<int, 2>> cameraTable(DataFolder& data, const char* archive) {
    const std::string table = std::string(archive) + ".cameras.txt";
    EXPECT_TRUE(pythonRan("orvaneScreenPicture.py", {"--table", data.file(archive)}, data.file(table)));
    std::istringstream lines(data.readText(table));
    std::vector<std::array<int, 2>> rows;
    int picture = 0, masks = 0, animations = 0;
    while (lines >> picture >> masks >> animations)
        rows.push_back({picture, masks});
    return rows;
}

// The menu as the Windows edition draws it: the background, the seven other rows' normal pictures,
// then the first row's highlighted one; at 640 x 400 from 640/OBR_RESS at twice the places.
std::vector<std::string> menuPictures(const std::string& archive, int scale) {
    struct Row {
        int x, y, highlighted, normal;
    };
    const Row rows[8] = {{39, 1, 102, 103},   {28, 52, 111, 110},  {43, 109, 93, 92},  {96, 143, 113, 112},
                         {175, 143, 115, 114}, {227, 109, 109, 108}, {239, 52, 95, 94}, {230, 1, 107, 106}};
    std::vector<std::string> arguments = {archive, "1"};
    for (int row = 1; row <= 8; ++row) {
        const Row& r = rows[row % 8];
        arguments.insert(arguments.end(), {archive, std::to_string(row == 8 ? r.highlighted : r.normal),
                                           std::to_string(r.x * scale), std::to_string(r.y * scale)});
    }
    return arguments;
}

// Pixels of two RGBA pictures further apart than `tolerance` in a channel, outside the boxes given
// (each widened by a pixel).
int farPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance,
              const std::vector<std::array<int, 4>>& leftOut = {}) {
    // A picture of another size (one that python did not draw) differs everywhere, and says why.
    if (a.size() != 320u * 200 * 4 || b.size() != 320u * 200 * 4) {
        ADD_FAILURE() << "pictures of " << a.size() << " and " << b.size() << " bytes compared, not two of 320 x 200 RGBA";
        return 320 * 200;
    }
    int far = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool out = std::any_of(leftOut.begin(), leftOut.end(), [&](const std::array<int, 4>& box) {
                return x >= box[0] - 1 && x <= box[2] + 1 && y >= box[1] - 1 && y <= box[3] + 1;
            });
            const size_t at = size_t(y * 320 + x) * 4;
            bool apart = false;
            for (size_t k = 0; k < 3; ++k)
                apart = apart || std::abs(a[at + k] - b[at + k]) > tolerance;
            far += !out && apart ? 1 : 0;
        }
    return far;
}

// The song, heard through the audio engine from its start (with the bell rung at the same time),
// beside FluidSynth playing the same song (the music archive's, made MIDI by python) with the same
// soundfont: the flute's tune in the same notes at the same times, the whole as loud as
// FluidSynth plays it, and nothing after the song's end.
void expectTheSongHeard(const std::vector<float>& heard, DataFolder& data) {
#ifndef ZEMBRA_DEFAULT_SOUNDFONT
    std::printf("[TEST] No General MIDI soundfont: the song is not compared\n");
    EXPECT_FALSE(toolsRequired()) << "no General MIDI soundfont (timgm6mb-soundfont)";
#else
    if (!haveTool("fluidsynth") || !haveTool("sox")) {
        std::printf("[TEST] fluidsynth or sox is missing: the song is not compared\n");
        EXPECT_FALSE(toolsRequired()) << "fluidsynth or sox missing";
        return;
    }
    ASSERT_EQ(heard.size(), OrvanePlay::kHeardFrames * 2) << "the song was not heard";
    commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/hmpSong.py") + " MUSIC.PAK 0 " +
                  shellQuoted(data.file("song.mid")));
    ASSERT_EQ(runCommand("fluidsynth -ni -g 1 -R 0 -C 0 -r 44100 -F " + shellQuoted(data.file("reference.wav")) + " " +
                         shellQuoted(ZEMBRA_DEFAULT_SOUNDFONT) + " " + shellQuoted(data.file("song.mid")) + " >/dev/null 2>&1"),
              0);
    data.write("heard.wav", wavBytes(heard));
    const std::vector<float> reference = readWavSamples(data.read("reference.wav"));
    ASSERT_GE(reference.size(), size_t(44100 * 8 * 2));

    // A note of the tune every 4/9 s, from the third (the bell rings under the first two).
    for (int note = 2; note < 16; ++note) {
        SCOPED_TRACE("note " + std::to_string(note));
        const double at = note * 4.0 / 9 + 0.1;
        const double pitch = peakFrequency(data.file("reference.wav"), at, 0.2, "highpass 300");
        EXPECT_GT(pitch, 300);
        EXPECT_NEAR(peakFrequency(data.file("heard.wav"), at, 0.2, "highpass 300"), pitch, pitch * 0.01);
    }
    // The strings' drone under it, a note every 16/9 s (keys 45, 45, 41, 45): the fundamental of each,
    // as python finds it near the key's frequency. Not the strongest partial: the strings layer a
    // sampled string with a detuned ensemble, whose balance (fundamental or octave above) follows the
    // synthesiser's attenuation and velocity laws, which are not FluidSynth's.
    const std::string drone = " 1.7778 0.5 1.2 110 110 87.307 110";
    const std::string measure = "python3 " + shellQuoted(sourceDir() + "/tools/fixtures/singleNotes.py") + " measure ";
    std::istringstream heardDrone(commandOutput(measure + shellQuoted(data.file("heard.wav")) + drone));
    std::istringstream referenceDrone(commandOutput(measure + shellQuoted(data.file("reference.wav")) + drone));
    double heardPitch = 0, referencePitch = 0, rmsOfBar = 0;
    for (int bar = 0; bar < 4; ++bar) {
        SCOPED_TRACE("drone note " + std::to_string(bar));
        ASSERT_TRUE(heardDrone >> heardPitch >> rmsOfBar && referenceDrone >> referencePitch >> rmsOfBar);
        EXPECT_NEAR(referencePitch, bar == 2 ? 87.307 : 110, 3);
        EXPECT_NEAR(heardPitch, referencePitch, referencePitch * 0.01);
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
    const std::string startVideo = "[MAIN] Orvane video cd/ORVANE/AN0.MUX: 72 frames, ";
    const size_t startVideoAt = text.find(startVideo);
    ASSERT_NE(startVideoAt, std::string::npos) << text;
    EXPECT_GE(std::atof(text.c_str() + startVideoAt + startVideo.size()), 2.5) << "seconds: too short to be skipped";
    EXPECT_NE(text.find("[MAIN] Orvane video cd/ORVANE/AN0.MUX skipped\n"), std::string::npos) << text;
    // The second video, which the menu's intro plays again, follows it.
    EXPECT_NE(text.find("[MAIN] Orvane video cd/ORVANE/AN1.MUX: 48 frames"), std::string::npos) << text;
    EXPECT_EQ(text.find("[MAIN] Orvane video AN1 not found"), std::string::npos) << text;
    // The menu's new game, in the first room of play.
    const size_t newGame = text.find("[MAIN] Orvane menu: new game\n");
    const size_t started = text.find("[MAIN] Start routine: floor 0 room 5, play\n");
    ASSERT_NE(newGame, std::string::npos) << text;
    ASSERT_NE(started, std::string::npos) << text;
    EXPECT_LT(newGame, started);
    // The key, seen on the floor from the start, found on the way to the door, taken from its found
    // screen, then the door.
    EXPECT_TRUE(play.keyDrawnOnTheFloor);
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
    // It came to the hero by the door and again wherever he went in the room after, drawn each time.
    ASSERT_EQ(play.heroWhenReached.size(), 3u) << text;
    EXPECT_EQ(play.chaserDrawnWhenReached, std::vector<bool>(3, true)) << "the chaser came unseen";
    for (size_t i = 1; i < play.heroWhenReached.size(); ++i)
        EXPECT_GT(std::hypot(play.heroWhenReached[i][0] - play.heroWhenReached[i - 1][0],
                             play.heroWhenReached[i][1] - play.heroWhenReached[i - 1][1]),
                  1000)
            << "the hero did not move before time " << i;
    // The key used in the second room: the script's video, the knock and the lamp lit.
    EXPECT_NE(text.find("[MAIN] Orvane inventory: action chosen\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Orvane video ANIM2D/AN2.SMK: 8 frames"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Orvane video ANIM2D/AN2.SMK ended\n"), std::string::npos) << text;
    EXPECT_EQ(play.whenSaved.vars.size() > 1 ? play.whenSaved.vars[1] : -1, 1);
    // The bell at the start and the song through the soundfont synthesiser (heard in the next test), the
    // knock with the video.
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

    // The Windows edition: the camera table read, the menu made at 640 x 400 too.
    EXPECT_TRUE(detectWindowsEdition(data.path()));
    EXPECT_NE(text.find("[MAIN] CAMERA00: Windows edition, 4 cameras with their light and masks\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Orvane menu: Windows edition, made at 640 x 400 too\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Picture COINS 0 at its own size (640x400) shown over the screen\n"), std::string::npos) << text;

    // What python draws of the menu, the rooms, the first room's masks and the load screen, in one run.
    const std::vector<std::array<int, 2>> cameras = cameraTable(data, "CAMERA00.PAK");
    ASSERT_EQ(cameras.size(), 4u);
    const std::vector<std::array<int, 2>> high = cameraTable(data, "CAMERX00.PAK");
    ASSERT_EQ(high.size(), 4u);
    const std::vector<std::string> highMenu = menuPictures("640/OBR_RESS.PAK", 2);
    std::vector<Drawing> drawings = {{"", highMenu},
                                     {"--halved", highMenu},
                                     {"", menuPictures("OBR_RESS.PAK", 1)},
                                     {"", {"CAMERA00.PAK", std::to_string(cameras[0][0])}},
                                     {"--halved", {"CAMERX00.PAK", std::to_string(high[2][0])}},
                                     {"", {"CAMERA00.PAK", std::to_string(cameras[2][0])}},
                                     {"", {"OBR_RESS.PAK", "3"}}};
    for (int m = 0; m < cameras[0][1]; ++m)
        drawings.push_back({"--mask", {"CAMERA00.PAK", std::to_string(cameras[0][0] + 2 + m)}});
    const std::vector<std::vector<uint8_t>> drawn = drawnByPython(data, drawings);
    for (size_t i = 0; i < drawn.size(); ++i)
        ASSERT_FALSE(drawn[i].empty()) << "python drew nothing of drawing " << i << " (" << drawings[i].arguments[0] << ")";
    const std::vector<uint8_t>& highMenuDrawn = drawn[0];
    const std::vector<uint8_t>& menuHalved = drawn[1];
    const std::vector<uint8_t>& lowMenu = drawn[2];
    const std::vector<uint8_t>& camera = drawn[3];
    const std::vector<uint8_t>& highPicture = drawn[4];
    const std::vector<uint8_t>& lowSecondRoom = drawn[5];
    const std::vector<uint8_t>& loadScreen = drawn[6];

    // The menu: its 640 x 400 picture, the background with the eight buttons over it, as python draws
    // them, shown over the screen at half its size (each pixel the mean of four, within rounding); not
    // the 320 x 200 menu.
    EXPECT_TRUE(highMenuPicture == highMenuDrawn) << "the 640 x 400 menu differs from python's";
    const std::vector<uint8_t>& menu = run.pictures[0];
    ASSERT_EQ(menu.size(), 320u * 200 * 4) << "the menu was not read back";
    EXPECT_EQ(farPixels(menu, menuHalved, 2), 0) << "the menu differs from python's";
    EXPECT_GT(farPixels(menu, lowMenu, 8), 500) << "the 320 x 200 menu is shown";
    expectGolden(menu, "orvaneMenu", "e2e");

    // The first room: its camera's picture wherever the hero is not drawn, and the hero in view, his feet
    // behind the post, which its mask draws again over him.
    const std::vector<uint8_t>& room = run.pictures[1];
    ASSERT_EQ(room.size(), 320u * 200 * 4) << "the first room was not read back";
    ASSERT_EQ(camera.size(), room.size());
    const auto [x1, y1, x2, y2] = play.heroBox;
    EXPECT_GT(x2 - x1, 8);
    EXPECT_GT(y2 - y1, 30);
    EXPECT_EQ(farPixels(room, camera, 0, play.drawnBoxes[1]), 0);
    std::vector<uint8_t> masked(64000, 0);
    int maskedBottom = -1;
    for (int m = 0; m < cameras[0][1]; ++m) {
        const std::vector<uint8_t>& mask = drawn[7 + size_t(m)];
        ASSERT_EQ(mask.size(), masked.size());
        const auto last = std::find_if(mask.rbegin(), mask.rend(), [](uint8_t m) { return m != 0; });
        const int bottom = last == mask.rend() ? -1 : int(mask.rend() - last - 1) / 320;
        if (bottom > maskedBottom) { // the post, nearest the camera, reaches lowest (the box far behind the hero does not)
            masked = mask;
            maskedBottom = bottom;
        }
    }
    int heroPixels = 0, covered = 0, coveredShown = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const size_t at = size_t(y * 320 + x) * 4;
            const bool same = std::equal(&room[at], &room[at + 3], &camera[at]);
            if (masked[size_t(y * 320 + x)] != 0) {
                ++covered;
                coveredShown += same ? 1 : 0;
            } else {
                heroPixels += same ? 0 : 1;
            }
        }
    EXPECT_GT(covered, 100) << "the post's mask does not cover the hero's box";
    EXPECT_EQ(coveredShown, covered) << "the hero is drawn over the post";
    EXPECT_GT(heroPixels, 200);
    expectGolden(room, "orvaneFirstRoom", "e2e");

    // The second room's first camera has a 640 x 400 picture in CAMERX00: shown, at half its size,
    // wherever the hero and the chaser are not; not the 320 x 200 picture.
    EXPECT_NE(text.find("[MAIN] Custom background CAMERA00_002 (640x400 of the game) (640x400, "), std::string::npos) << text;
    EXPECT_NE(text.find("[MAIN] Custom mask CAMERA00_002_mask_0_1.png (640x400, part "), std::string::npos) << text;
    const std::vector<uint8_t>& second = run.pictures[2];
    ASSERT_EQ(second.size(), 320u * 200 * 4) << "the second room was not read back";
    const std::vector<std::array<int, 4>>& actors = play.drawnBoxes[2];
    EXPECT_EQ(farPixels(second, highPicture, 2, actors), 0);
    EXPECT_GT(farPixels(second, lowSecondRoom, 8, actors), 1000)
        << "the 320 x 200 picture is shown";
    // The chaser beside the hero: the room's picture everywhere but where the actors stand, and within
    // its box the chaser's body over much of the picture.
    const std::vector<uint8_t>& reached = run.pictures[4];
    ASSERT_EQ(reached.size(), 320u * 200 * 4) << "the chaser's arrival was not read back";
    EXPECT_EQ(farPixels(reached, highPicture, 2, play.drawnBoxes[4]), 0) << "elsewhere than the second room";
    const auto [cx1, cy1, cx2, cy2] = play.chaserBoxReached;
    const auto [hx1, hy1, hx2, hy2] = play.heroBoxReached;
    EXPECT_GT(cy2 - cy1, 30) << "the chaser's box";
    int chaserBoxPixels = 0, chaserDrawn = 0;
    for (int y = std::max(cy1, 0); y <= std::min(cy2, 199); ++y)
        for (int x = std::max(cx1, 0); x <= std::min(cx2, 319); ++x) {
            if (x >= hx1 && x <= hx2 && y >= hy1 && y <= hy2)
                continue; // the hero's, when the two boxes meet
            const size_t at = size_t(y * 320 + x) * 4;
            ++chaserBoxPixels;
            for (size_t k = 0; k < 3; ++k)
                if (std::abs(reached[at + k] - highPicture[at + k]) > 8) {
                    ++chaserDrawn;
                    break;
                }
        }
    EXPECT_GT(chaserDrawn, chaserBoxPixels / 4) << "of " << chaserBoxPixels << " pixels of the chaser's box, beside the hero";

    // The load drum after the save: its front face shows slot 0's band of the slot strip, with the
    // slot's number and the save's preview, as python draws it from the drum body, the strip and the
    // save file.
    const std::vector<uint8_t>& drum = run.pictures[3];
    ASSERT_EQ(drum.size(), 320u * 200 * 4) << "the load drum was not read back";
    const std::vector<uint8_t> save = data.read(play.savePath);
    ASSERT_GE(save.size(), 16804u) << play.savePath;
    EXPECT_GT(std::set<uint8_t>(save.begin() + 36, save.begin() + 16036).size(), 8u) << "a preview of the room";
    const std::string face = data.file("face.rgba");
    ASSERT_TRUE(pythonRan("orvaneDrumFace.py", {face, "OBR_RESS.PAK", "0", play.savePath}));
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
    // Beside the drum, its background's top rows as python draws them from the archive.
    ASSERT_EQ(loadScreen.size(), drum.size());
    int topDiffering = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 320; x += x == 59 ? 201 : 1) {
            const size_t at = size_t(y * 320 + x) * 4;
            topDiffering += std::equal(&drum[at], &drum[at + 3], &loadScreen[at]) ? 0 : 1;
        }
    EXPECT_EQ(topDiffering, 0) << "of the load drum's top rows beside the drum";
}

// The song from its start, with the bell the first room's script rings, heard as the hero stands in
// the first room: what FluidSynth plays of it (a play of its own beside the walk's, so that neither
// test takes the time of both).
TEST(OrvaneDemoPlay, TheSongIsHeardAsFluidSynthPlaysIt) {
    DataFolder data;
    copyOrvaneDemo(data.path());
    CurrentDirectory here(data.path());
    OrvanePlay play;
    play.onlyHear = true;
    const DemoRun run = orvaneDemo::play(play);
    EXPECT_EQ(play.timedOut, "") << run.log;
    EXPECT_EQ(play.phase, OrvanePlay::done);
    EXPECT_NE(run.log.find("[MAIN] [SOUND] Sample (channel 0) 0 by object 0 (life 0), floor 0 room 5"), std::string::npos)
        << run.log;
    expectTheSongHeard(play.heard, data);
}

// The start menu's settings, each opened by its button and left as a player would: the soundfont list
// (left with Esc), the volumes (music one step up, then cancelled with Esc) and the difficulty (one
// choice right, taken with Enter); then quit. One frame of each screen is kept.
struct MenuVisit {
    int row, screen;                      // the menu's row chosen, the resource picture it shows
    std::vector<std::array<int, 3>> keys; // frame of the screen, key, JoyD: each held two frames
    int keepAt;                           // the frame of the screen kept (as picture `row` % 3)
};
const MenuVisit kMenuVisits[] = {{3, 123, {{12, kEsc, 0}}, 8},
                                 {4, 117, {{6, 0, kRight}, {14, kEsc, 0}}, 10},
                                 {6, 116, {{6, 0, kRight}, {14, kEnter, 0}}, 10},
                                 {7, -1, {}, -1}};
constexpr int kSoundFontPicture = 0, kVolumePicture = 1, kDifficultyPicture = 2;

struct MenuPlayer {
    enum Phase { video, menu, screen, quitting, done } phase = video;
    size_t visit = 0;
    int inPhase = 0, waited = 0, captureAt = -1, seen = 1;
    std::vector<int> keptScreens; // the screen each kept picture shows, by its index
    std::string timedOut;

    bool at(int frame) const { return inPhase >= frame && inPhase < frame + 2; }
    // The next phase, which waits for a screen to open once more than it had when the key that opens
    // it was pressed (`seenAfter`).
    int seenAfter = 0;
    void expect(int entry) { seenAfter = entry >= 0 ? screensShown[size_t(entry)].load() + 1 : 0; }
    void next(Phase p) {
        phase = p;
        inPhase = 0;
        seen = seenAfter;
    }
    bool opened(int entry) {
        if (screensShown[size_t(entry)].load() >= seen)
            return true;
        inPhase = 0;
        if (++waited > 1500) {
            timedOut = "screen " + std::to_string(entry) + " after visit " + std::to_string(visit);
            phase = done;
        }
        return false;
    }
    int step() {
        ++inPhase;
        captureAt = -1;
        key = JoyD = Click = 0;
        const MenuVisit& v = kMenuVisits[visit];
        switch (phase) {
        case video: // Esc skips the start video once it shows; the intro follows, then the menu
            if (startVideoFrames.load() < 3) {
                inPhase = 0;
                return kMenuTicks;
            }
            key = at(4) ? kEsc : 0;
            if (inPhase == 8)
                phase = menu;
            return kMenuTicks;
        case menu: { // from the first row, down (or up, round past the first) to the row, then Enter
            if (!opened(kMenuScreen))
                return kMenuTicks;
            const int steps = v.row <= 4 ? v.row : 8 - v.row;
            for (int s = 0; s < steps; ++s)
                JoyD = at(6 + 4 * s) ? (v.row <= 4 ? kDown : kUp) : JoyD;
            key = at(6 + 4 * steps) ? kEnter : 0;
            if (inPhase == 6 + 4 * steps)
                expect(v.screen);
            if (inPhase == 10 + 4 * steps)
                next(v.screen < 0 ? quitting : screen);
            return kMenuTicks;
        }
        case screen: {
            if (!opened(v.screen))
                return kMenuTicks;
            for (const auto& [frame, k, joy] : v.keys)
                if (at(frame))
                    key = uint8_t(k), JoyD = uint8_t(joy);
            if (inPhase == v.keepAt) {
                captureAt = int(keptScreens.size());
                keptScreens.push_back(v.screen);
            }
            if (inPhase == v.keys.back()[0])
                expect(kMenuScreen);
            if (inPhase == v.keys.back()[0] + 6) {
                ++visit;
                next(menu);
            }
            return kMenuTicks;
        }
        case quitting: // the quit ends the play
            if (inPhase > 200) {
                timedOut = "the quit";
                phase = done;
            }
            return kMenuTicks;
        case done: return 0;
        }
        return 0;
    }
};

// Pixels of an RGBA picture of a palette colour inside a box.
int pixelsOf(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& palette, int colour, int x1, int y1, int x2, int y2) {
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            count += std::equal(&rgba[size_t(y * 320 + x) * 4], &rgba[size_t(y * 320 + x) * 4 + 3], &palette[size_t(colour * 3)]);
    return count;
}

// Each setting the start menu offers opens its screen, drawn from the demo's own pictures as python
// draws them from its archive, and reads nothing the demo lacks.
TEST(OrvaneDemoMenus, EachSettingOfTheStartMenuOpensItsScreen) {
    DataFolder data;
    copyOrvaneDemo(data.path());
    CurrentDirectory here(data.path());
    MenuPlayer player;
    const DemoRun run = playSteps([&player] { return player.step(); }, &player.captureAt);
    const std::string& text = run.log;

    EXPECT_EQ(player.timedOut, "") << text;
    EXPECT_EQ(player.phase, MenuPlayer::quitting) << text;
    EXPECT_EQ(text.find("[MAIN] Orvane screen: entry"), std::string::npos) << text; // no background missing
    EXPECT_EQ(text.find("has no song"), std::string::npos) << text;
    EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
    for (const char* line : {"[MAIN] Orvane menu: sound setup\n", "[MUSIC] Music 2: MUSIC.PAK song, repeated\n",
                             "[MAIN] Orvane soundfont: VeskGM6mb\n", "[MAIN] Orvane menu: volume\n",
                             "[MAIN] Orvane volumes: left unchanged\n", "[MAIN] Orvane menu: difficulty\n",
                             "[MAIN] Orvane difficulty: hard\n", "[MAIN] Orvane menu: quit\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    ASSERT_EQ(player.keptScreens, (std::vector<int>{123, 117, 116}));

    // The soundfont menu: its background round the panel the program draws, and in the panel the title
    // (a message of the demo's texts) and the one soundfont, the active one, in the title's colour.
    const std::vector<uint8_t>& soundFonts = run.pictures[kSoundFontPicture];
    ASSERT_EQ(soundFonts.size(), 320u * 200 * 4) << "the soundfont menu was not read back";
    EXPECT_EQ(farPixels(soundFonts, pictureDrawnByPython(data, {"OBR_RESS.PAK", "123"}), 0, {{36, 12, 283, 187}}), 0);
    int size = 0;
    uint8_t* bytes = loadPak("OBR_RESS", 123, &size);
    ASSERT_TRUE(bytes && size == 64768);
    const std::vector<uint8_t> palette(bytes + 64000, bytes + size);
    std::free(bytes);
    const int title = nearestColour(palette, 245, 205, 95); // as the menu chooses its colours
    EXPECT_GT(pixelsOf(soundFonts, palette, title, 37, 17, 282, 26), 40) << "no title";
    EXPECT_GT(pixelsOf(soundFonts, palette, title, 37, 40, 282, 49), 20) << "no active soundfont";

    // The volumes: the background as python draws it but for the two bars, each cleared to black but
    // for its indicator.
    const std::vector<uint8_t>& volumes = run.pictures[kVolumePicture];
    ASSERT_EQ(volumes.size(), 320u * 200 * 4) << "the volume menu was not read back";
    EXPECT_EQ(farPixels(volumes, pictureDrawnByPython(data, {"OBR_RESS.PAK", "117"}), 0, {{81, 64, 238, 71}, {81, 118, 238, 125}}), 0);
    for (int row : {64, 118}) {
        int lit = 0;
        for (int y = row; y < row + 8; ++y)
            for (int x = 81; x <= 238; ++x)
                lit += volumes[size_t(y * 320 + x) * 4] + volumes[size_t(y * 320 + x) * 4 + 1] > 0 ? 1 : 0;
        EXPECT_EQ(lit, 24) << "the bar at " << row;
    }

    // The difficulty: the three plates on their background, the hard one highlighted.
    const std::vector<uint8_t>& difficulty = run.pictures[kDifficultyPicture];
    ASSERT_EQ(difficulty.size(), 320u * 200 * 4) << "the difficulty menu was not read back";
    std::vector<std::string> plates = {"OBR_RESS.PAK", "116"};
    const int placed[4][2] = {{96, 41}, {98, 122}, {100, 206}, {101, 206}}; // each entry and its x, at y 37
    for (const auto& [entry, x] : placed)
        plates.insert(plates.end(), {"OBR_RESS.PAK", std::to_string(entry), std::to_string(x), "37"});
    EXPECT_EQ(farPixels(difficulty, pictureDrawnByPython(data, plates), 0), 0);
}

} // namespace
