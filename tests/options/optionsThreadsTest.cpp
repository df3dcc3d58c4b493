// The options window's edits against the main thread's readers: the volumes that the main pass
// applies and the options file that a full-screen switch saves there, while the touch editor's
// drags write the touch options, and the graphics engine's name written while a save reads it.
// Run under ThreadSanitizer too.
#include "options/options.h"
#include "options/optionsPage.h"

#include "data/data.h"

#include "support/logCapture.h"
#include "support/scratchFolder.h"
#include "uiHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

// What the main thread does meanwhile: applies the volumes, saves the file (as after a full-screen
// switch), drags a part of the touch controls.
void mainThreadReaders(std::atomic<bool>& stop, std::atomic<int>& passes) {
    while (!stop.load()) {
        const int32_t music = loadSharedOption(options.musicVolume);
        EXPECT_TRUE(music >= 0 && music <= 100) << music;
        EXPECT_TRUE(saveOptionsFile());
        {
            std::lock_guard<std::mutex> hold(touchOptionsMutex);
            options.touchParts[TOUCH_STICK].placed = true;
            options.touchParts[TOUCH_STICK].x = float(passes.load() % 100) / 100.0f;
        }
        passes.fetch_add(1);
    }
}

} // namespace

TEST(OptionsThreads, TheMusicSliderMovesWhileTheMainThreadReadsAndSaves) {
    ScratchFolder scratch;
    CurrentDirectory here(scratch.path());
    captureLog(loadOptionsFile); // no file here: the defaults
    UiHarness ui(1280, 720);
    auto frame = [&ui] { ui.frame(drawOptionsWindow); };
    toggleOptionsWindow();
    frame();
    frame();
    ImGuiWindow* page = ImGui::FindWindowByName("##advancedOptions");
    ASSERT_NE(page, nullptr);
    UiHarness::focusItem(page, optionsText(84, getUiLanguage())); // AUDIO
    ui.pressNav(ImGuiNavInput_Activate, drawOptionsWindow);
    frame();
    ImGuiIO& io = ImGui::GetIO();
    ImGuiWindow* audio = ImGui::FindWindowByName("##audioWindow");
    ASSERT_TRUE(audio && audio->Active);

    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::thread mainSide(mainThreadReaders, std::ref(stop), std::ref(passes));
    // Find the music slider by clicking down the right part of the window, then drag it.
    const float x = audio->Pos.x + audio->Size.x * 0.8f;
    float sliderY = -1;
    for (float y = audio->Pos.y; y < audio->Pos.y + audio->Size.y && sliderY < 0; y += 4) {
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
        if (loadSharedOption(options.musicVolume) != 100)
            sliderY = y;
    }
    ASSERT_GE(sliderY, 0) << "no slider took the click";
    io.MousePos = ImVec2(x, sliderY);
    io.MouseDown[0] = true;
    for (int step = 0; step < 40; ++step) {
        io.MousePos.x = x - float(step) * 4;
        frame();
    }
    io.MouseDown[0] = false;
    frame();
    while (passes.load() < 20) // the readers overlapped the edits
        std::this_thread::yield();
    stop.store(true);
    mainSide.join();
    const int32_t music = loadSharedOption(options.musicVolume);
    EXPECT_GE(music, 0);
    EXPECT_LT(music, 100);
    EXPECT_EQ(loadSharedOption(options.soundVolume), 100);

    toggleOptionsWindow();
    const std::string log = captureLog(frame);
    EXPECT_EQ(countOf(log, "[CFG] Settings saved\n"), 1) << log;
}

// The graphics engine's value as the options file holds it; empty when the line is missing.
std::string savedRenderer(const std::string& path) {
    std::ifstream in(path);
    const std::string key = "graphics.renderer = ";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size(), line.find_last_not_of('\r') + 1 - key.size()); // the file's lines end in CR LF
    return "";
}

TEST(OptionsThreads, TheGraphicsEngineIsChosenWhileTheMainThreadSaves) {
    ScratchFolder scratch;
    CurrentDirectory here(scratch.path());
    captureLog(loadOptionsFile); // no file here: the defaults ("auto")
    UiHarness ui(1920, 1080);
    auto frame = [&ui] { ui.frame(drawOptionsWindow); };
    auto pressActivate = [&ui] { ui.pressNav(ImGuiNavInput_Activate, drawOptionsWindow); };
    LogCapture log;
    toggleOptionsWindow();
    frame();
    frame();
    ImGuiWindow* page = ImGui::FindWindowByName("##advancedOptions");
    ASSERT_NE(page, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<int> passes{0}, torn{0};
    std::thread mainSide([&] {
        while (!stop.load()) {
            EXPECT_TRUE(saveOptionsFile());
            const std::string saved = savedRenderer(scratch.file("veld_remaster.cfg"));
            if (saved != "auto" && saved != "opengl")
                torn.fetch_add(1);
            passes.fetch_add(1);
        }
    });
    constexpr int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        storeSharedOption(options.renderer, sizeof options.renderer, "auto");
        // Open the engine's list from the controller and take its entry.
        UiHarness::focusItem(page, "##renderer");
        pressActivate();
        frame();
        pressActivate();
        ASSERT_STREQ(options.renderer, "opengl") << "round " << round;
    }
    while (passes.load() < 20) // the saves overlapped the choices
        std::this_thread::yield();
    stop.store(true);
    mainSide.join();
    toggleOptionsWindow();
    frame();
    const std::string text = log.text();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(countOf(text, "[CFG] Advanced option (F1): renderer=opengl (from the next start)\n"), rounds);
    EXPECT_EQ(savedRenderer(scratch.file("veld_remaster.cfg")), "opengl");
}
