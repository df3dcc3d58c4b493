// Stand-in until the options window with its pages (display, effects, controls, audio, cheats)
// replaces it: a small window that says the options are not built yet and closes again.
#include "options/options.h"

#include <imgui.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> windowOpen{false}; // flipped by the options action on the main thread
bool drawnOpen = false;              // game thread: the window was drawn open in the last frame

} // namespace

void drawOptionsWindow() {
    const bool open = windowOpen.load();
    if (open != drawnOpen)
        std::printf(open ? "[CFG] Options window shown\n" : "[CFG] Options window hidden\n");
    drawnOpen = open;
    if (!open)
        return;
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(size.x * 0.5f, size.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::Begin("Options", nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("The options are not built yet.");
    if (ImGui::Button("Close"))
        windowOpen.store(false);
    ImGui::End();
}

bool toggleOptionsWindow() {
    bool was = windowOpen.load();
    while (!windowOpen.compare_exchange_weak(was, !was)) {
    }
    return was;
}

bool isOptionsWindowOpen() { return windowOpen.load(); }

bool isOptionsLoopNeeded() { return windowOpen.load(); }

bool isCapturingBinding() { return false; }
