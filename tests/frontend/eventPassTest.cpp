// The event pass with events pushed into SDL's queue: which key presses reach the options
// window's key hook, window changes, touch-made mouse presses on the controls, and what the UI
// frames after a pass see of its presses.
#include "frontend/frontend.h"
#include "frontend/input.h"
#include "frontend/menuInput.h"
#include "frontend/touchControls.h"

#include "platform/frameHandOver.h"
#include "platform/platform.h"
#include "support/missingTools.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <functional>
#include <vector>

namespace {

std::vector<int> hookedKeys;

class EventPass : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        hookedKeys.clear();
        keyDownHook = [](int scancode) { hookedKeys.push_back(scancode); };
        resetActionBindings();
        resetTouchControlsForTests();
        for (TouchPartPlacement& p : options.touchParts)
            p = {false, 0, 0, 100};
        windowChanged = false;
    }
    void TearDown() override {
        keyDownHook = nullptr;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        resetTouchControlsForTests();
    }
    static void pushKey(SDL_Scancode code, uint16_t mod = 0, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
};

TEST_F(EventPass, KeysTheProgramDoesNotTakeReachTheKeyHook) {
    pushKey(SDL_SCANCODE_F9);
    pushKey(SDL_SCANCODE_F10);
    pushKey(SDL_SCANCODE_F9, 0, true);             // a repeat: nothing
    pushKey(SDL_SCANCODE_RETURN);                  // Return alone: ignored, not handed on
    pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);       // full screen
    pushKey(SDL_SCANCODE_RETURN, KMOD_RALT, true); // a repeat of it
    pushKey(SDL_SCANCODE_F11);                     // full screen
    pushKey(SDL_SCANCODE_AC_BACK);                 // the system's Back key goes to the touch controls and on
    pumpMainThreadEvents();
    EXPECT_EQ(hookedKeys, (std::vector<int>{SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_AC_BACK}));
}

int optionsActions = 0;

// A press and its release inside one pass, as a remote desktop or a tool sends them: the game sees
// the key down in that pass and up in the next, so the press acts once.
TEST_F(EventPass, AKeyPressedAndLetGoWithinOnePassActsOnce) {
    optionsActions = 0;
    optionsActionHook = [] {
        ++optionsActions;
        return true;
    };
    uiInputCaptureHook = nullptr;
    waitForInputRelease = false;
    optionsActionWasDown = false;
    const auto tap = [](SDL_Scancode code) {
        pushKey(code);
        SDL_Event up{};
        up.type = SDL_KEYUP;
        up.key.keysym.scancode = code;
        SDL_PushEvent(&up);
    };
    tap(SDL_SCANCODE_F1);
    pumpMainThreadEvents();
    EXPECT_EQ(optionsActions, 1) << "an instant F1 opens the options window";
    pumpMainThreadEvents();
    EXPECT_EQ(optionsActions, 1) << "and only once";

    struct Case {
        SDL_Scancode code;
        uint8_t key, click;
    };
    for (const Case& c : {Case{SDL_SCANCODE_RETURN, kKeyConfirm, 0}, Case{SDL_SCANCODE_ESCAPE, kKeyCancel, 0},
                          Case{SDL_SCANCODE_SPACE, 0, 1}}) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        tap(c.code);
        pumpMainThreadEvents();
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(Click, c.click);
        pumpMainThreadEvents();
        EXPECT_EQ(key, 0);
        EXPECT_EQ(Click, 0);
    }
    optionsActionHook = nullptr;
}

// Return pressed with Alt switches full screen only: the game never reads it as its confirm key,
// neither a quick press nor one held down (with its repeats, after Alt is let go); a Return
// pressed again without Alt is the game's.
TEST_F(EventPass, AltReturnIsNeverTheGamesConfirmKey) {
    uiInputCaptureHook = nullptr;
    waitForInputRelease = false;
    // What the keyboard holds, as the windowing library reports it after its events: pushed
    // events do not change it, so the test sets it as a real key would.
    const auto hold = [](SDL_Scancode code, bool down) { const_cast<uint8_t*>(SDL_GetKeyboardState(nullptr))[code] = down; };
    const auto release = [&](SDL_Scancode code) {
        hold(code, false);
        SDL_Event up{};
        up.type = SDL_KEYUP;
        up.key.keysym.scancode = code;
        SDL_PushEvent(&up);
    };
    struct Pass {
        std::function<void()> input;
        uint8_t key; // the game's key byte after the pass
    };
    struct Case {
        const char* what;
        std::vector<Pass> passes;
    };
    const Case cases[] = {
        {"a quick Alt+Return",
         {{[&] {
               pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
               release(SDL_SCANCODE_RETURN);
           },
           0},
          {[] {}, 0}}},
        {"Alt+Return held, Alt let go, then Return let go",
         {{[&] {
               pushKey(SDL_SCANCODE_RETURN, KMOD_RALT);
               hold(SDL_SCANCODE_RETURN, true);
           },
           0},
          {[] { pushKey(SDL_SCANCODE_RETURN, KMOD_RALT, true); }, 0},
          {[] { pushKey(SDL_SCANCODE_RETURN, 0, true); }, 0},
          {[&] { release(SDL_SCANCODE_RETURN); }, 0}}},
        {"Return alone, held then let go",
         {{[&] {
               pushKey(SDL_SCANCODE_RETURN);
               hold(SDL_SCANCODE_RETURN, true);
           },
           kKeyConfirm},
          {[] {}, kKeyConfirm},
          {[&] { release(SDL_SCANCODE_RETURN); }, 0}}},
        {"Return again after an Alt+Return",
         {{[&] {
               pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
               release(SDL_SCANCODE_RETURN);
               pushKey(SDL_SCANCODE_RETURN);
               release(SDL_SCANCODE_RETURN);
           },
           kKeyConfirm}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t pass = 0; pass < c.passes.size(); ++pass) {
            c.passes[pass].input();
            pumpMainThreadEvents();
            EXPECT_EQ(key, c.passes[pass].key) << "pass " << pass;
        }
        hold(SDL_SCANCODE_RETURN, false);
        pumpMainThreadEvents();
    }
}

TEST_F(EventPass, WindowChangesAreFlagged) {
    struct Case {
        uint8_t event;
        bool changed;
    };
    const Case cases[] = {{SDL_WINDOWEVENT_MOVED, false},
                          {SDL_WINDOWEVENT_RESIZED, true},
                          {SDL_WINDOWEVENT_MAXIMIZED, true},
                          {SDL_WINDOWEVENT_RESTORED, true}};
    for (const Case& c : cases) {
        clearWindowChangedFlag();
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.event;
        SDL_PushEvent(&e);
        pumpMainThreadEvents();
        EXPECT_EQ(windowChanged, c.changed) << int(c.event);
    }
}

TEST_F(EventPass, AKeyPressHidesTheTouchControlsButTheBackKeyDoesNot) {
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    {
        std::lock_guard<std::mutex> hold(touchMutex);
        layoutTouchControls(1280, 720, 1280, 720, 1.0f, 160, 960);
    }
    handleTouchEvent(finger);
    auto visible = [] {
        std::lock_guard<std::mutex> hold(touchMutex);
        return touchLayout.visible;
    };
    ASSERT_TRUE(visible());
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    back.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    handleInputEvent(back);
    EXPECT_TRUE(visible());
    SDL_Event space = back;
    space.key.keysym.scancode = SDL_SCANCODE_SPACE;
    handleInputEvent(space);
    EXPECT_FALSE(visible());
}

TEST_F(EventPass, ATouchMadePressOnTheControlsIsCapturedUntilItsRelease) {
    updateTouchControls(false); // the first pass hides the controls until a touch
    {
        std::lock_guard<std::mutex> hold(touchMutex);
        layoutTouchControls(1280, 720, 1280, 720, 1.0f, 160, 960);
        touchLayout.visible = true;
    }
    auto push = [](uint32_t type, uint32_t which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };
    push(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 1184, 678); // on the A button
    pumpMainThreadEvents();
    EXPECT_TRUE(touchMouseCaptured);
    push(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 600, 300);
    pumpMainThreadEvents();
    EXPECT_FALSE(touchMouseCaptured);
    push(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 600, 300); // elsewhere: a click for the UI
    pumpMainThreadEvents();
    EXPECT_FALSE(touchMouseCaptured);
    push(SDL_MOUSEBUTTONDOWN, 0, 1184, 678); // a real mouse is never held back
    pumpMainThreadEvents();
    EXPECT_FALSE(touchMouseCaptured);
}

// The UI's frames as the game runs them: the main thread's event pass and its copy of the window,
// then the game thread's UI frame.
class UiEventPass : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            SKIP_WITHOUT_TOOL() << "no video driver: " << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        mainWindow = SDL_CreateWindow("KORV", 0, 0, 640, 400, 0);
        ASSERT_NE(mainWindow, nullptr) << SDL_GetError();
        ImGui::SetCurrentContext(ImGui::CreateContext());
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
        startImGuiPlatform();
        frame(); // a pass with nothing held back from another test
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext() != previousUi) {
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
            ImGui::SetCurrentContext(previousUi);
        }
        if (mainWindow)
            SDL_DestroyWindow(mainWindow);
        mainWindow = nullptr;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // One main-thread pass, then the UI frame that it lets start, running `draw`.
    static void frame(const std::function<void()>& draw = {}) {
        pumpMainThreadEvents();
        copyWindowView();
        newImGuiPlatformFrame(false);
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        if (draw)
            draw();
        ImGui::Render();
    }
    static void pushKey(uint32_t type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        SDL_PushEvent(&e);
    }
    static void pushButton(uint32_t type, uint8_t button) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        SDL_PushEvent(&e);
    }
    ImGuiContext* previousUi = ImGui::GetCurrentContext();
};

// The mouse button the menus read (a click in one frame, held in it, let go in the next), pressed
// and let go between two frames, once or twice.
TEST_F(UiEventPass, AClickBetweenTwoFramesIsDownForOneFrameThenUp) {
    struct Case {
        const char* name;
        std::vector<std::vector<uint32_t>> passes; // the events of each pass, in order
        std::vector<bool> held;                    // the menus' mouse in the frame after each pass
        std::vector<bool> clicked;
    };
    const uint32_t down = SDL_MOUSEBUTTONDOWN, up = SDL_MOUSEBUTTONUP;
    const Case cases[] = {
        {"instant click", {{down, up}, {}, {}}, {true, false, false}, {true, false, false}},
        {"two instant clicks", {{down, up, down, up}, {}}, {true, false}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t pass = 0; pass < c.passes.size(); ++pass) {
            for (uint32_t type : c.passes[pass])
                pushButton(type, SDL_BUTTON_LEFT);
            frame();
            const MenuMouse mouse = readMenuMouse();
            EXPECT_EQ(mouse.held, c.held[pass]) << "frame " << pass;
            EXPECT_EQ(mouse.clicked, c.clicked[pass]) << "frame " << pass;
        }
    }
    // The right button reaches the UI the same way.
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    frame();
    EXPECT_TRUE(ImGui::GetIO().MouseClicked[ImGuiMouseButton_Right]);
    frame();
    EXPECT_FALSE(ImGui::GetIO().MouseDown[ImGuiMouseButton_Right]);
}

// A key read by the UI, pressed and let go between two frames: Escape closes an open list as a held
// Escape does, and is up in the frame after.
TEST_F(UiEventPass, AnEscapeBetweenTwoFramesClosesAnOpenList) {
    bool listShown = false;
    auto window = [&] {
        ImGui::Begin("Options");
        if (ImGui::BeginPopup("##list")) {
            listShown = true;
            ImGui::TextUnformatted("an entry");
            ImGui::EndPopup();
        }
        ImGui::End();
    };
    frame([&] {
        ImGui::Begin("Options");
        ImGui::OpenPopup("##list");
        ImGui::End();
        window();
    });
    listShown = false;
    frame(window);
    ASSERT_TRUE(listShown);

    pushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    pushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    listShown = false;
    frame(window);
    EXPECT_FALSE(listShown);
    EXPECT_TRUE(ImGui::IsKeyDown(SDL_SCANCODE_ESCAPE)); // down for this one frame
    frame(window);
    EXPECT_FALSE(ImGui::IsKeyDown(SDL_SCANCODE_ESCAPE));

    // A key held over several passes is let go in the pass of its release, not one later.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_TAB);
    frame();
    frame();
    EXPECT_TRUE(ImGui::IsKeyDown(SDL_SCANCODE_TAB));
    pushKey(SDL_KEYUP, SDL_SCANCODE_TAB);
    frame();
    EXPECT_FALSE(ImGui::IsKeyDown(SDL_SCANCODE_TAB));
}

// Alt+Return is the full-screen key's alone: an open window does not take it as its Return.
TEST_F(UiEventPass, AltReturnDoesNotReachTheUi) {
    SDL_Event altReturn{};
    altReturn.type = SDL_KEYDOWN;
    altReturn.key.keysym.scancode = SDL_SCANCODE_RETURN;
    altReturn.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&altReturn);
    frame();
    EXPECT_FALSE(ImGui::IsKeyDown(SDL_SCANCODE_RETURN));
    pushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN); // without Alt it is the UI's
    frame();
    EXPECT_TRUE(ImGui::IsKeyDown(SDL_SCANCODE_RETURN));
    pushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
    frame();
    if (isWindowFullscreen()) // the first press switched the window: back as the other tests find it
        toggleFullscreen();
    displayOptions.fullscreen = false;
}

} // namespace
