// A UI context for the options window's tests: a built font atlas and no GPU; input goes through
// the UI's input record and each frame advances the UI clock by the step the test gives.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

class UiHarness {
public:
    explicit UiHarness(float width = 1280, float height = 720) {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(width, height);
        io.DisplayFramebufferScale = ImVec2(1, 1);
        io.IniFilename = nullptr;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
        io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
        for (int key = 0; key < ImGuiKey_COUNT; ++key)
            io.KeyMap[key] = key; // the test presses the UI's own key numbers
        io.Fonts->AddFontDefault();
        buildAtlas();
    }
    ~UiHarness() { ImGui::DestroyContext(context); }
    UiHarness(const UiHarness&) = delete;
    UiHarness& operator=(const UiHarness&) = delete;

    static void buildAtlas() {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    }
    // One UI frame of `seconds` running `draw`.
    void frame(const std::function<void()>& draw, float seconds = 1.0f / 60.0f) {
        ImGui::GetIO().DeltaTime = seconds;
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }
    // A frame of `draw` with a navigation input held (Activate: the controller's A), then one with
    // it released.
    void pressNav(ImGuiNavInput input, const std::function<void()>& draw) {
        ImGui::GetIO().NavInputs[input] = 1.0f;
        frame(draw);
        ImGui::GetIO().NavInputs[input] = 0.0f;
        frame(draw);
    }
    // Puts the navigation on a labelled item drawn at the top level of a window, with its highlight
    // shown, as after a navigation move.
    static void focusItem(ImGuiWindow* window, const char* label) {
        ImGui::FocusWindow(window);
        ImGui::SetFocusID(ImHashStr(label, 0, window->ID), window);
        GImGui->NavDisableHighlight = false;
    }
    // Whether a window of that name was drawn in the last frame.
    static bool shown(const char* name) {
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        return window && window->Active;
    }
    static bool tooltipShown() { return shown("##Tooltip_00"); }

private:
    ImGuiContext* context = nullptr;
};
