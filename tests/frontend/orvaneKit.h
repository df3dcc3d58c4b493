// The fifth game's screens under test: its resource archive built from pictures, 2D animations and
// a body, the calls beyond the screens replaced by recording fakes, and the python3 peer that writes
// and draws the same animations (tools/fixtures/spriteAnimation.py).
#pragma once
#include "frontend/input.h"
#include "frontend/orvaneScreens.h"
#include "menuKit.h"

#include "support/hex.h"
#include "support/spriteAnimationWriter.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orvaneKit {

using namespace menuKit;

// An animation as the python peer reads it.
inline std::string animationJson(const std::vector<spriteKit::Frame>& frames, const std::vector<spriteKit::Part>& parts) {
    std::ostringstream out;
    out << "{\"fifth\": true, \"frames\": [";
    for (size_t f = 0; f < frames.size(); ++f) {
        out << (f ? ", " : "") << "[";
        for (size_t i = 0; i < frames[f].size(); ++i) {
            const spriteKit::Item& item = frames[f][i];
            out << (i ? ", " : "") << "{\"kind\": " << int(item.kind) << ", \"part\": " << item.part << ", \"points\": [";
            for (size_t p = 0; p < item.points.size(); ++p)
                out << (p ? ", " : "") << "[" << item.points[p].first << ", " << item.points[p].second << "]";
            out << "]}";
        }
        out << "]";
    }
    out << "], \"parts\": [";
    for (size_t p = 0; p < parts.size(); ++p) {
        out << (p ? ", " : "") << "{\"declared\": " << parts[p].declaredRows << ", \"rows\": [";
        for (size_t r = 0; r < parts[p].rows.size(); ++r) {
            out << (r ? ", " : "") << "[";
            for (size_t s = 0; s < parts[p].rows[r].size(); ++s) {
                const spriteKit::Span& span = parts[p].rows[r][s];
                out << (s ? ", " : "") << "[" << int(span.skip) << ", [";
                for (size_t k = 0; k < span.pixels.size(); ++k)
                    out << (k ? ", " : "") << int(span.pixels[k]);
                out << "]]";
            }
            out << "]";
        }
        out << "]}";
    }
    out << "]}";
    return out.str();
}

// The peer's answers to a list of requests, one line each.
inline std::vector<std::string> peer(const ScratchFolder& scratch, const std::string& requests) {
    scratch.write("peer.txt", requests);
    std::istringstream lines(commandOutput("python3 " + shellQuoted(sourceDir() + "/tools/fixtures/spriteAnimation.py") + " < " +
                                           shellQuoted(scratch.file("peer.txt"))));
    std::vector<std::string> answers;
    for (std::string line; std::getline(lines, line);)
        answers.push_back(line);
    return answers;
}

// A solid rectangular part of w x h pixels in one colour.
inline spriteKit::Part solidPart(int w, int h, uint8_t colour) {
    spriteKit::Part part;
    for (int r = 0; r < h; ++r)
        part.rows.push_back({{0, std::vector<uint8_t>(size_t(w), colour)}});
    return part;
}
// An animation whose first frame draws one w x h part of a colour with its top-left corner at (0, 0).
inline std::vector<uint8_t> solidPicture(int w, int h, uint8_t colour) {
    return spriteKit::resource({{{1, 0, {{0, int16_t(h - 1)}}}}}, {solidPart(w, h, colour)}, true);
}

// A full-screen picture: pixels (x + 2y) % 7 + base, and a palette of grey levels 0..255.
inline std::vector<uint8_t> backgroundEntry(int base) {
    std::vector<uint8_t> bytes(static_cast<size_t>(kOrvaneBackgroundBytes));
    for (int i = 0; i < screenBytes; ++i)
        bytes[size_t(i)] = uint8_t(base + (i % 320 + 2 * (i / 320)) % 7);
    for (int c = 0; c < 256; ++c)
        bytes[size_t(screenBytes + 3 * c)] = bytes[size_t(screenBytes + 3 * c + 1)] = bytes[size_t(screenBytes + 3 * c + 2)] =
            uint8_t(c);
    return bytes;
}

// The mouse at a point in game units, its left button clicked in this frame and held or not.
inline Input mouseButton(float gameX, float gameY, bool clicked, bool held) {
    return [=] {
        key = 0, JoyD = 0, Click = 0;
        testMouse = {true, windowX(gameX), windowY(gameY), clicked, held, 0};
    };
}
// The wheel turned (positive up) in this frame, the mouse off the window.
inline Input wheel(float turn) {
    return [=] {
        key = 0, JoyD = 0, Click = 0;
        testMouse = {false, 0, 0, false, false, turn};
    };
}
// The frame's input while the options window is open over the screen and takes the input.
inline Input underOptionsWindow(const Input& input) {
    return [=] {
        input();
        gameInputBlocked = true;
    };
}
// The options window closed again; nothing held, the wheel still, the mouse off the window.
inline Input optionsWindowClosed() {
    return [] {
        key = 0, JoyD = 0, Click = 0;
        testMouse = {};
        gameInputBlocked = false;
    };
}
// A key, direction or action held with the mouse somewhere (moved or not).
inline Input holdWithMouse(uint8_t k, uint8_t joy, float gameX, float gameY) {
    return [=] {
        key = k, JoyD = joy, Click = 0;
        testMouse = {true, windowX(gameX), windowY(gameY), false, false, 0};
    };
}
// Frames of an input and their length in ticks.
using TimedInputs = std::vector<std::pair<Input, int>>;
inline TimedInputs timed(const Inputs& inputs, int ticks) {
    TimedInputs out;
    for (const Input& input : inputs)
        out.push_back({input, ticks});
    return out;
}
inline TimedInputs operator+(TimedInputs a, const TimedInputs& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the fakes saw.
struct Calls {
    std::vector<int> videos, samples, writes, loads;
    std::vector<std::pair<int, int32_t>> actions;
    std::vector<std::string> soundFonts;
    int optionSaves = 0;
    bool saveResult = true, loadResult = true, soundFontResult = true;
    std::map<int, std::vector<uint8_t>> saves; // slot -> thumbnail; the palette is the identity grey
    std::vector<std::tuple<int, int, int>> gamesStarted;
    int mainLoops = 0;
};
inline Calls calls;

inline OrvaneScreenCalls recordingCalls() {
    return {
        [](int video) { return calls.videos.push_back(video), true; },
        [](int32_t slot) { return calls.writes.push_back(slot), calls.saveResult; },
        [](int32_t slot) { return calls.loads.push_back(slot), calls.loadResult; },
        [](int32_t slot, uint8_t* thumbnail, uint8_t* palette) {
            const auto save = calls.saves.find(slot);
            if (save == calls.saves.end())
                return false;
            std::copy(save->second.begin(), save->second.end(), thumbnail);
            for (int c = 0; c < 768; ++c)
                palette[c] = uint8_t(c / 3);
            return true;
        },
        [](int entry) { calls.samples.push_back(entry); },
        [](int object, int32_t action) {
            calls.actions.push_back({object, action});
        },
        [](const std::string& name) { return calls.soundFonts.push_back(name), calls.soundFontResult; },
        [] { return ++calls.optionSaves, true; },
    };
}

class OrvaneTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        useGame(ORVANE);
        previousCalls = orvaneScreenCalls;
        previousStart = startRoutineCalls;
        calls = {};
        orvaneScreenCalls = recordingCalls();
        startRoutineCalls.startGameAt = [](int floor, int room, int mode) {
            calls.gamesStarted.push_back({floor, room, mode});
            return true;
        };
        startRoutineCalls.setupCamera = [] {};
        startRoutineCalls.mainLoop = [](int) {
            ++calls.mainLoops;
            return true;
        };
        entries.clear();
    }
    void TearDown() override {
        gameInputBlocked = false;
        orvaneScreenCalls = previousCalls;
        startRoutineCalls = previousStart;
        MenuTest::TearDown();
    }
    // As MenuTest::play, each frame as long as its ticks.
    template <class Body> auto playTimed(const TimedInputs& inputs, Body body) {
        size_t next = 0;
        return playAgainst(
            [&] {
                return std::make_unique<PlayerSide>([&] {
                    if (next >= inputs.size())
                        return 0;
                    inputs[next].first();
                    return inputs[next++].second;
                });
            },
            body);
    }
    // Plays a screen from no screen open, expecting it to count as covering the game's picture at
    // every upload of its own (at least one) and no longer once it is closed; what play returns.
    template <class Body> auto playCoveringTheGame(const Inputs& inputs, Body body) {
        static std::vector<bool> openAtUpload;
        openAtUpload.clear();
        backgroundCopyHook = [](const uint8_t*) { openAtUpload.push_back(menuScreenOpen); };
        menuScreenOpen = false;
        auto result = play(inputs, body);
        backgroundCopyHook = nullptr;
        EXPECT_FALSE(openAtUpload.empty());
        EXPECT_EQ(std::count(openAtUpload.begin(), openAtUpload.end(), false), 0);
        EXPECT_FALSE(menuScreenOpen);
        return result;
    }
    // The resource archive "OBR_RESS" with the entries set so far (others 16 bytes).
    void writeOrvaneResources(int count = 124) {
        PakWriter pak;
        for (int i = 0; i < count; ++i) {
            const auto entry = entries.find(i);
            pak.addStored(entry != entries.end() ? entry->second : std::vector<uint8_t>(16, uint8_t(i)));
        }
        scratch.writePak("OBR_RESS", pak);
    }
    std::map<int, std::vector<uint8_t>> entries;

private:
    OrvaneScreenCalls previousCalls{};
    StartRoutineCalls previousStart{};
};

} // namespace orvaneKit
