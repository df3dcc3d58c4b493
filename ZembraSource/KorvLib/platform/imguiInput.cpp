#include "platform/imguiInput.h"

#include "platform/frameHandOver.h"
#include "platform/mainThread.h"
#include "platform/platform.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <bitset>
#include <cfloat>
#include <chrono>

StickNavState stickNavState;

namespace {

// What the UI has not yet seen in a frame. This version of the UI library keeps no queue of
// input: it reads the keys and buttons as they stand when its frame starts, so a press let go
// before then would be lost (a touchpad tap, a remote desktop's click, a quick key).
constexpr int uiKeyCount = 512; // the UI's key table
std::bitset<uiKeyCount> uiKeysPressedInPass;
std::bitset<uiKeyCount> keyReleasesHeldBack;
uint32_t mousePressesInPass = 0;

} // namespace

static float axis(SDL_GameController* pad, SDL_GameControllerAxis which) {
    return float(SDL_GameControllerGetAxis(pad, which)) / 32767.0f;
}

GamepadSnapshot readGamepad(_SDL_GameController* gamepad) {
    GamepadSnapshot s;
    SDL_GameController* pad = gamepad;
    if (!pad)
        return s;
    auto button = [pad](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(pad, b) != 0; };
    s.dpadLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    s.dpadRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    s.dpadUp = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    s.dpadDown = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    s.start = button(SDL_CONTROLLER_BUTTON_START);
    s.back = button(SDL_CONTROLLER_BUTTON_BACK);
    s.south = button(SDL_CONTROLLER_BUTTON_A);
    s.east = button(SDL_CONTROLLER_BUTTON_B);
    s.leftShoulder = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    s.rightShoulder = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    s.leftStick = button(SDL_CONTROLLER_BUTTON_LEFTSTICK);
    s.rightStick = button(SDL_CONTROLLER_BUTTON_RIGHTSTICK);
    s.leftX = axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    s.leftY = axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    s.rightX = axis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    s.rightY = axis(pad, SDL_CONTROLLER_AXIS_RIGHTY);
    s.leftTrigger = axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    s.rightTrigger = axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    return s;
}

// On above 0.55, held while above 0.35; left alone while the matching d-pad button is down.
static void stickDirection(bool& on, float value, bool dpadDown) {
    if (dpadDown)
        return;
    on = on ? value > 0.35f : value > 0.55f;
}

static float deadZoned(float s) { return s > 0.25f ? (s - 0.25f) / 0.75f : 0.0f; }

void gamepadToNavInputs(const GamepadSnapshot& pad, StickNavState& state, float* nav) {
    stickDirection(state.left, -pad.leftX, pad.dpadLeft);
    stickDirection(state.right, pad.leftX, pad.dpadRight);
    stickDirection(state.up, -pad.leftY, pad.dpadUp);
    stickDirection(state.down, pad.leftY, pad.dpadDown);
    auto down = [](bool b) { return b ? 1.0f : 0.0f; };
    // This version of the UI library navigates by these inputs; start, back, the triggers and
    // the stick presses have no navigation meaning in it, so they are not passed.
    nav[ImGuiNavInput_DpadLeft] = down(pad.dpadLeft || state.left);
    nav[ImGuiNavInput_DpadRight] = down(pad.dpadRight || state.right);
    nav[ImGuiNavInput_DpadUp] = down(pad.dpadUp || state.up);
    nav[ImGuiNavInput_DpadDown] = down(pad.dpadDown || state.down);
    nav[ImGuiNavInput_Activate] = down(pad.south);
    nav[ImGuiNavInput_Cancel] = down(pad.east);
    nav[ImGuiNavInput_FocusPrev] = nav[ImGuiNavInput_TweakSlow] = down(pad.leftShoulder);
    nav[ImGuiNavInput_FocusNext] = nav[ImGuiNavInput_TweakFast] = down(pad.rightShoulder);
    // The right stick scrolls (the left one moves the focus).
    nav[ImGuiNavInput_LStickLeft] = deadZoned(-pad.rightX);
    nav[ImGuiNavInput_LStickRight] = deadZoned(pad.rightX);
    nav[ImGuiNavInput_LStickUp] = deadZoned(-pad.rightY);
    nav[ImGuiNavInput_LStickDown] = deadZoned(pad.rightY);
}

void feedGamepadToImGui(_SDL_GameController* gamepad) {
    if (!gamepad || !ImGui::GetCurrentContext())
        return;
    ImGuiIO& io = ImGui::GetIO();
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    gamepadToNavInputs(readGamepad(gamepad), stickNavState, io.NavInputs);
}

void startImGuiPlatform() {
    // Once, while the main thread renders the first frames and pumps no events.
    if (!ImGui::GetCurrentContext())
        return; // no UI renderer in this build
    stopImGuiPlatform(); // started for an earlier window: that one is let go
    ImGui_ImplSDL2_InitForOpenGL(mainWindow, SDL_GL_GetCurrentContext());
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
}

void stopImGuiPlatform() {
    if (ImGui::GetCurrentContext() && ImGui::GetIO().BackendPlatformUserData)
        ImGui_ImplSDL2_Shutdown();
}

void newImGuiPlatformFrame(bool gamepadActive) {
    if (!ImGui::GetCurrentContext())
        return;
    ImGuiIO& io = ImGui::GetIO();
    const WindowView& v = windowView;
    bool minimised = v.pixelWidth <= 0 || v.pixelHeight <= 0;
    io.DisplaySize = minimised ? ImVec2(0, 0) : ImVec2(float(v.width), float(v.height));
    if (!minimised)
        io.DisplayFramebufferScale = ImVec2(v.pixelScale, v.pixelScale);

    using clock = std::chrono::steady_clock;
    static clock::time_point last;
    clock::time_point now = clock::now();
    float step = last.time_since_epoch().count() ? std::chrono::duration<float>(now - last).count() : 1.0f / 60.0f;
    io.DeltaTime = step > 0.0f ? step : 1.0f / 60.0f / 16.0f;
    last = now;

    io.MousePos = v.focused ? ImVec2(float(v.mouseX), float(v.mouseY)) : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = (v.mouseButtons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
    io.MouseDown[1] = (v.mouseButtons & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0;
    io.MouseDown[2] = (v.mouseButtons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) != 0;
    if (gamepadActive)
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    else
        io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
}

static bool isUiReady() { return ImGui::GetCurrentContext() && ImGui::GetIO().BackendPlatformUserData; }

void beginUiEventPass() {
    // The releases held back in the last pass reach the UI first: the frame since then saw those
    // keys down, the next one sees them up.
    if (isUiReady())
        for (int scancode = 0; scancode < uiKeyCount; ++scancode)
            if (keyReleasesHeldBack[size_t(scancode)]) {
                SDL_Event release{};
                release.type = SDL_KEYUP;
                release.key.keysym.scancode = SDL_Scancode(scancode);
                ImGui_ImplSDL2_ProcessEvent(&release);
            }
    keyReleasesHeldBack.reset();
    uiKeysPressedInPass.reset();
    mousePressesInPass = 0;
}

uint32_t uiMousePressesOfPass() { return mousePressesInPass; }

void passEventToImGui(const SDL_Event* event) {
    if (!isUiReady())
        return;
    if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) {
        const int scancode = event->key.keysym.scancode;
        if (scancode < 0 || scancode >= uiKeyCount)
            return; // beyond the UI's key table
        const size_t k = size_t(scancode);
        if (event->type == SDL_KEYDOWN) {
            uiKeysPressedInPass[k] = true;
            keyReleasesHeldBack[k] = false;
        } else if (uiKeysPressedInPass[k]) { // pressed since the last frame: up after the next one
            keyReleasesHeldBack[k] = true;
            return;
        }
    } else if (event->type == SDL_MOUSEBUTTONDOWN && event->button.button >= 1 && event->button.button <= 32) {
        mousePressesInPass |= SDL_BUTTON(event->button.button);
    }
    ImGui_ImplSDL2_ProcessEvent(event);
}
