// The options window's edits against the main thread's readers: the volumes that the main pass
// applies and the options file that a full-screen switch saves there, while the touch editor's
// drags write the touch options. Run under ThreadSanitizer too.
#include "options/options.h"
#include "options/optionsPage.h"

#include "data/data.h"

#include "support/logCapture.h"
#include "support/scratchFolder.h"
#include "uiHarness.h"

#include <gtest/gtest.h>

#include <atomic>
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
    ImGui::FocusWindow(page);
    ImGui::SetFocusID(ImHashStr(optionsText(84, getUiLanguage()), 0, page->ID), page); // AUDIO
    GImGui->NavDisableHighlight = false;
    ImGuiIO& io = ImGui::GetIO();
    io.NavInputs[ImGuiNavInput_Activate] = 1;
    frame();
    io.NavInputs[ImGuiNavInput_Activate] = 0;
    frame();
    frame();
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
