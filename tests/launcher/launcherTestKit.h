// What the launcher's tests share: a scratch folder that holds the launcher's files for one test,
// and the text of its log.
#pragma once
#include "launcher/launcher.h"
#include "launcher/launcherFiles.h"
#include "support/scratchFolder.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <map>
#include <string>
#include <vector>

// An SDL hint set while this lives; its earlier value (or none) comes back after.
class HintWhileAlive {
public:
    HintWhileAlive(const char* name, const char* value) : name(name) {
        const char* earlier = SDL_GetHint(name);
        wasSet = earlier != nullptr;
        previous = earlier ? earlier : "";
        SDL_SetHint(name, value);
    }
    ~HintWhileAlive() {
        if (wasSet)
            SDL_SetHint(name, previous.c_str());
        else
            SDL_ResetHint(name);
    }
    HintWhileAlive(const HintWhileAlive&) = delete;
    HintWhileAlive& operator=(const HintWhileAlive&) = delete;

private:
    const char* name;
    std::string previous;
    bool wasSet = false;
};

// The launcher's files (log, launcher.cfg, UserData) go to a scratch folder while this lives.
class LauncherFilesHere {
public:
    LauncherFilesHere() { setLauncherFilesFolderForTests(scratch.path().string()); }
    ~LauncherFilesHere() { setLauncherFilesFolderForTests(""); }
    std::string log() const { return scratch.readText("launcher.log"); }
    ScratchFolder scratch;
};

// A UI context of its own while this lives (another test's may be current: it comes back after),
// with the default font built and standing for every launcher font.
class LauncherUiContext {
public:
    LauncherUiContext() {
        ImGui::SetCurrentContext(context);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        ImFont* font = io.Fonts->AddFontDefault();
        for (ImFont*& f : fonts.fonts)
            f = font;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~LauncherUiContext() {
        ImGui::DestroyContext(context);
        ImGui::SetCurrentContext(previous);
    }
    LauncherUiContext(const LauncherUiContext&) = delete;
    LauncherUiContext& operator=(const LauncherUiContext&) = delete;
    LauncherFonts fonts;

private:
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* context = ImGui::CreateContext();
};

// Whether a popup opened at the top level of the current UI context (where the frame loop opens
// and draws the popups) is open.
inline bool isLauncherPopupOpen(const char* popup) {
    ImGuiWindow* top = ImGui::FindWindowByName("Debug##Default");
    const ImGuiID id = ImHashStr(popup, 0, top->IDStack.back());
    for (const ImGuiPopupData& data : GImGui->OpenPopupStack)
        if (data.PopupId == id)
            return true;
    return false;
}

// The texts one UI frame of `draw` shows, as the UI's log takes them (it hands them over as a
// popup or window ends).
template <typename Draw> std::string textsShownInFrame(Draw draw) {
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::LogToClipboard();
    draw();
    ImGui::Render();
    return std::string(ImGui::GetClipboardText());
}

// A glyph the last frame drew: its character, its quad on the screen and the top of its line.
struct DrawnGlyph {
    unsigned code;
    ImVec2 min, max;
    float lineTop;
};
// Every glyph of the last frame's draw data, each found by its place in the font atlas.
inline std::vector<DrawnGlyph> drawnGlyphs() {
    struct Glyph {
        unsigned code;
        float top; // from the line's top to the glyph's
    };
    std::map<std::array<float, 4>, Glyph> glyphs;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& g : font->Glyphs)
            glyphs.emplace(std::array<float, 4>{g.U0, g.V0, g.U1, g.V1}, Glyph{g.Codepoint, g.Y0});
    std::vector<DrawnGlyph> drawn;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data && l < data->CmdListsCount; ++l) {
        const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
        for (int i = 0; i + 3 < v.Size; ++i) {
            const auto found = glyphs.find({v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
            if (found == glyphs.end() || v[i + 1].uv.x != v[i + 2].uv.x || v[i + 3].uv.y != v[i + 2].uv.y)
                continue;
            drawn.push_back({found->second.code, v[i].pos, v[i + 2].pos, v[i].pos.y - found->second.top});
            i += 3;
        }
    }
    return drawn;
}

// A key (the key table's entry of the same number) held for one frame of `frame`, then let go for
// another.
template <typename Frame> void pressKey(ImGuiKey key, Frame frame) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[key] = true;
    frame();
    io.KeysDown[key] = false;
    frame();
}
