// The launcher's run: start-up, one window with a 2D renderer and the UI, the frame loop, and the
// orderly end that saves the settings. Everything here runs on the one interface thread.
#include "launcher/fileCheck.h"
#include "launcher/folderChooser.h"
#include "launcher/launcher.h"
#include "launcher/launcherFiles.h"
#include "launcher/gameFolders.h"
#include "launcher/launcherFonts.h"
#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"
#include "launcher/texturePack.h"

#include "options/options.h"
#include "platform/platform.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <string>

_SDL_GameController* activeGamepad = nullptr;
std::mutex folderHandoverMutex;
bool chosenFolderPending = false;
std::string chosenFolderText;

namespace {

constexpr int defaultWidth = 940, defaultHeight = 600;
constexpr int smallestWidth = 400, smallestHeight = 520;
constexpr Uint8 backgroundRed = 14, backgroundGreen = 10, backgroundBlue = 16;
constexpr ImU32 backgroundColour = IM_COL32(backgroundRed, backgroundGreen, backgroundBlue, 255);

std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
LauncherFrameProbe frameProbe = nullptr;

// Ctrl-C and SIGTERM end the run through its normal end; the handler only records the signal.
void onStopSignal(int signal) { stopSignal.store(signal); }

void watchLauncherStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A terminal that has gone is no reason to end (the game it starts gets the default back).
    std::signal(SIGPIPE, SIG_IGN);
}

// A start that cannot go on, after its log line: on the terminal what went wrong and what to do, as
// the game says it. The exit code.
int endLauncherStart(const char* what, const std::string& error) {
    tellTerminal(formatEndText("ZembraLauncher", std::string(what) + ": " + error,
                               "The launcher needs a display: start it in a desktop session.", getLauncherLogPath())
                     .c_str());
    return 1;
}

// Whether the event may change what the window shows outside the UI's own picture: the window's
// events (shown, exposed, resized, moved to another display) and a renderer's lost targets.
bool handleEvent(const SDL_Event& event, LauncherState& state, SDL_Window* window) {
    passEventToImGui(&event);
    noteLauncherPointerEvent(event);
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (!activeGamepad) {
            activeGamepad = SDL_GameControllerOpen(event.cdevice.which); // a device index
            if (activeGamepad) {
                const char* name = SDL_GameControllerName(activeGamepad);
                launcherLog("Controller connected: %s", name ? name : "");
            }
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (activeGamepad &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(activeGamepad)) == event.cdevice.which) {
            SDL_GameControllerClose(activeGamepad);
            activeGamepad = nullptr;
            launcherLog("Controller disconnected");
        }
        break;
    case SDL_QUIT:
        state.quitRequested = true;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID != SDL_GetWindowID(window))
            break;
        if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            state.quitRequested = true;
        return true;
    case SDL_DISPLAYEVENT:
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        return true;
    default:
        break;
    }
    return false;
}

void drawRootWindow(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout,
                    LauncherActions& actions) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##launcher", nullptr, flags);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(ImVec2(0, 0), io.DisplaySize, backgroundColour);
    drawLauncherBackdrop(state, drawList, io.DisplaySize.x, io.DisplaySize.y);
    drawLauncherContent(state, fonts, layout, actions);
    ImGui::End();
}

// The window, frame included, whole on the display after its manager's changes: a frame told late,
// a place it gave. A maximized or minimized window is the manager's.
void keepOnDisplay(LauncherWindow& w) {
    if (SDL_GetWindowFlags(w.window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN))
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(w.window, &width, &height);
    keepWindowOnDisplay(w.window, width, height, knownWindowFrame(), &w.kept);
}

} // namespace

void drawLauncherContent(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout,
                         LauncherActions& actions) {
    ImGui::BeginChild("##launcherContent", ImVec2(0, 0), false, ImGuiWindowFlags_NavFlattened);
    ImGui::PushFont(fonts[0]);
    drawMainScreen(state, fonts, layout, actions);
    ImGui::PopFont();
    dragScrollWindow();
    ImGui::EndChild();
}

const char* getLauncherVersion() { return "1.0.4"; }

void setLauncherFrameProbe(LauncherFrameProbe probe) { frameProbe = probe; }

void computeLauncherWindowSize(const LauncherSettings& settings, int usableWidth, int usableHeight, float contentScale,
                               int& width, int& height) {
    const float scale = contentScale > 0.0f ? contentScale : 1.0f;
    width = settings.windowWidth > 0 ? settings.windowWidth : int(defaultWidth * scale);
    height = settings.windowHeight > 0 ? settings.windowHeight : int(defaultHeight * scale);
    const int maxWidth = int(int64_t(usableWidth) * 95 / 100), maxHeight = int(int64_t(usableHeight) * 95 / 100);
    width = std::min(std::max(width, smallestWidth), std::max(maxWidth, smallestWidth));
    height = std::min(std::max(height, smallestHeight), std::max(maxHeight, smallestHeight));
}

bool readLauncherPixels(SDL_Renderer* renderer, int& width, int& height, std::vector<uint8_t>& rgba) {
    width = height = 0;
    rgba.clear();
    if (!renderer || SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0 || height <= 0)
        return false;
    rgba.resize(size_t(width) * size_t(height) * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), width * 4) != 0) {
        rgba.clear();
        width = height = 0;
        return false;
    }
    return true;
}

bool openLauncherWindow(LauncherState& state, LauncherWindow& out) {
    out = LauncherWindow{};
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        usable = SDL_Rect{0, 0, 0, 0};
    // With no display server the windowing library falls back on its offscreen driver without a
    // word: the launcher would run unseen, for ever.
    if (choseOffscreenUnasked(SDL_GetCurrentVideoDriver(), SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
        SDL_SetError("%s", describeNoDisplayFound().c_str());
        return false;
    }
    int width = 0, height = 0;
    computeLauncherWindowSize(state.settings, usable.w, usable.h, getDisplayScale(nullptr), width, height);
    // Made hidden: the window manager's frame round it is known before it is placed and shown.
    Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (state.settings.windowMaximized)
        windowFlags |= SDL_WINDOW_MAXIMIZED;
    SDL_Window* window =
        SDL_CreateWindow(launcherText(0), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, windowFlags);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (window && !renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (!window || !renderer) {
        const std::string error = SDL_GetError();
        if (window)
            SDL_DestroyWindow(window);
        SDL_SetError("%s", error.c_str());
        return false;
    }
    SDL_SetWindowMinimumSize(window, smallestWidth, smallestHeight);
    // As the game's window: the window with its frame fits the display's usable area. Placed once
    // the renderer is made, which may make the window anew.
    WindowFrame frame;
    if (!state.settings.windowMaximized) {
        frame = placeNewWindowOnDisplay(window, width, height);
        SDL_GetWindowSize(window, &width, &height);
        noteWindowPlaced(window, frame, &out.kept);
    }
    followWindowFrame(window, frame); // a frame told later fits the window again (runLauncherFrame)
    SDL_ShowWindow(window);
    SDL_RendererInfo rendererInfo{};
    SDL_GetRendererInfo(renderer, &rendererInfo);
    out.window = window;
    out.renderer = renderer;
    launcherLog("Window %d x %d, renderer %s", width, height, rendererInfo.name ? rendererInfo.name : "?");

    IMGUI_CHECKVERSION();
    // Its own UI context, current from here on: another one may be current (tests open windows
    // beside their own contexts).
    out.ui = ImGui::CreateContext();
    ImGui::SetCurrentContext(out.ui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);
    loadLauncherPictures(renderer);
    forgetLauncherFontBuild();
    return true;
}

bool runLauncherFrame(LauncherState& state, LauncherWindow& w) {
    ImGui::SetCurrentContext(w.ui);
    beginUiEventPass();
    SDL_Event event;
    bool windowTouched = false;
    while (SDL_PollEvent(&event))
        windowTouched |= handleEvent(event, state, w.window);
    if (stopSignal.load() != 0)
        state.quitRequested = true; // this frame still runs to its end
    takeHandedOverFolder(state);
    keepOnDisplay(w);

    const LauncherLayout layout = computeWindowLayout(w.window);
    const bool fontsBuilt = updateLauncherFonts(layout, w.fonts); // a new texture, maybe at the old one's address

    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplSDLRenderer_NewFrame();
    // The controller reaches the UI through feedGamepadToImGui alone: the back end reads none.
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
    ImGui_ImplSDL2_NewFrame();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    feedGamepadToImGui(activeGamepad);
    ImGui::NewFrame();
    watchCancelButton();

    LauncherActions actions;
    drawRootWindow(state, w.fonts, layout, actions);
    applyLauncherActions(state, actions, w.window);
    logFileCheckResult(state);
    if (w.firstUpdateCheckPending && getUpdateState() != 1) {
        if (getUpdateState() == 3 && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
            ImGui::OpenPopup("##updatePopup");
        w.firstUpdateCheckPending = false;
    }
    ImGui::PushFont(w.fonts[0]);
    drawLauncherPopups(state, w.fonts, layout);
    ImGui::PopFont();

    ImGui::Render();
    // The picture first: it notes every frame's.
    const bool draw = isNewPicture(w.picture, ImGui::GetDrawData()) || windowTouched || fontsBuilt;
    if (draw) {
        SDL_SetRenderDrawColor(w.renderer, backgroundRed, backgroundGreen, backgroundBlue, 255);
        SDL_RenderClear(w.renderer);
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    }
    if (frameProbe)
        frameProbe(w.renderer, state, draw);
    if (draw)
        SDL_RenderPresent(w.renderer);
    return draw;
}

void runPacedLauncherFrame(LauncherState& state, LauncherWindow& w) {
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    const bool drawn = runLauncherFrame(state, w);
    const double frameMs = double(SDL_GetPerformanceCounter() - frameStart) * 1000.0 / double(SDL_GetPerformanceFrequency());
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(w.window);
    const int refreshHz = display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
    const double waitMs = drawn ? framePacingWaitMs(w.pacing, frameMs, refreshHz) : undrawnFrameWaitMs(frameMs, refreshHz);
    if (waitMs >= 1 && !state.quitRequested)
        SDL_Delay(Uint32(waitMs));
}

void closeLauncherWindow(LauncherWindow& w) {
    if (!w.window)
        return;
    ImGui::SetCurrentContext(w.ui); // the back ends shut down are this window's
    SDL_HideWindow(w.window);
    freeLauncherPictures();
    if (activeGamepad) {
        SDL_GameControllerClose(activeGamepad);
        activeGamepad = nullptr;
    }
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(w.ui);
    SDL_DestroyRenderer(w.renderer);
    SDL_DestroyWindow(w.window);
    w = LauncherWindow{};
}

int launcherMain(int /*argc*/, char** /*argv*/) {
    stopSignal.store(0);
    watchLauncherStopSignals();
    openLauncherLog();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    watchXServer({"ZembraLauncher", "the launcher", getLauncherLogDescriptor(), getLauncherLogPath()});
    endFaultsOfALostXServer(); // the GL driver may fault on the answer of a server that has gone
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !startGameControllers()) {
        launcherLog("ERROR: SDL_Init failed: %s", SDL_GetError());
        return endLauncherStart("SDL_Init failed", SDL_GetError());
    }
    watchXServerConnection();

    LauncherState state;
    loadLauncherConfig(state.settings);
    setInterfaceLanguageFromSettings(state.settings);
    setDetectionDebugMode(state.settings.debugMode);
    createUserDataFolders();
    launcherLog("Version %s", getLauncherVersion());
    removeUpdateLeftovers();
    startUpdateCheck();
    recheckDataFolders(state.settings);
    std::string& chosenFolder = state.settings.dataFolders[state.chosenGame];
    if (chosenFolder.empty() && getFolderGameKind(getLauncherFolder()) == launcherGameKind)
        chosenFolder = getLauncherFolder(); // a launcher inside the game's folder finds it by itself
    validateDataFolder(state);

    LauncherWindow w;
    if (!openLauncherWindow(state, w)) {
        const std::string error = SDL_GetError();
        // The checks begun above end first, with what they have to say: the error is the last line.
        stopFileCheck();
        waitWhileReplacingFiles(); // also ends the update check begun above
        launcherLog("ERROR: could not create the window: %s", error);
        SDL_Quit();
        return endLauncherStart("could not create the window", error);
    }
    while (!state.quitRequested)
        runPacedLauncherFrame(state, w);
    if (const int signal = stopSignal.load())
        launcherLog("Stopped by signal %d", signal);

    state.settings.windowMaximized = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_MAXIMIZED) != 0;
    if (!state.settings.windowMaximized)
        SDL_GetWindowSize(w.window, &state.settings.windowWidth, &state.settings.windowHeight);
    saveLauncherConfig(state.settings);
    if (!state.gameStarted && state.dataFolderValid)
        saveGameOptions(state.settings.dataFolders[state.chosenGame], state.settings);
    stopFileCheck();
    stopTexturePackDownload();
    waitWhileReplacingFiles();
    launcherLog("Launcher closed");

    // The renderer's GL driver unloads itself with the renderer, and what it keeps would be
    // reported without names: the leak check runs while it is loaded.
    checkLeaksNow();
    closeLauncherWindow(w);
    SDL_Quit();
    return 0;
}
