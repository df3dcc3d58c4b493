// The advanced options popup of the first option card: picture, graphics engine, integer scaling,
// effects and the improved backgrounds. It edits the run's settings, logs every change and writes
// the game's options file when it closes.
#include "launcher/optionsWindows.h"

#include "launcher/gameFolders.h"
#include "launcher/integerPicture.h"
#include "launcher/launcherColours.h"
#include "launcher/launcherFiles.h"
#include "launcher/launcherPopups.h"
#include "launcher/launcherTexts.h"
#include "launcher/launcherWidgets.h"
#include "launcher/texturePack.h"

#include <imgui.h>

#include <cfloat>
#include <cstdio>

namespace {

constexpr float labelColumn = 200; // times the UI scale, from the popup's left edge
// drawFrameLimitRow builds its list in this order and uses the picked index straight into this
// array. The 0 entry stands for every stored limit of 0 or less.
const int frameLimitChoices[] = {30, 60, 120, 144, 0};

// Set on every draw from what beginLauncherPopup returns and cleared again in the frame that
// closes the popup, so isAdvancedPopupOpen answers for the latest draw.
bool advancedPopupOpen = false;
// The pack state at the last draw of the pack row. It stands still while the popup is closed, so a
// 1 seen before closing and a 2 at the next opening still count as a finished install.
int32_t previousPackState = 0;

const char* text(int row) { return optionsText(row, uiLanguageIndex); }

void logOption(const char* key, bool value) { launcherLog("Advanced option: %s=%s", key, value ? "true" : "false"); }

// A row's label and help marker, then the cursor at the control column on the same line.
void beginRow(int labelRow, int helpRow, float labelX) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(text(labelRow));
    helpMarker(text(helpRow));
    ImGui::SameLine();
    // The control column is a minimum: with labelX at 200, a label ending at 150 moves the cursor
    // to 200, while one ending at 230 leaves it there, so the control never covers the label.
    if (ImGui::GetCursorPosX() < labelX)
        ImGui::SetCursorPosX(labelX);
}

// A combo box filling the rest of the row; the picked index, or -1.
int rowCombo(const char* id, const std::string& preview, const std::vector<std::string>& items, int current) {
    return drawLauncherCombo(id, ImGui::GetCursorScreenPos(), ImGui::GetContentRegionAvail().x, preview.c_str(), items, current,
                             true);
}

// ImGui has already flipped the field when Checkbox returns true, so the log gets the new value,
// and only in the frame of the click. The key serves the log alone.
void checkboxRow(const char* key, int labelRow, int helpRow, bool& field) {
    if (ImGui::Checkbox(text(labelRow), &field))
        logOption(key, field);
    helpMarker(text(helpRow));
}

// Spacing, a heading in the accent colour and a separator.
void heading(int row) {
    ImGui::Spacing();
    ImGui::TextColored(colourOf(colAccent), "%s", text(row));
    ImGui::Separator();
}

std::string numberText(int value) { return std::to_string(value); }

void drawFrameLimitRow(LauncherSettings& settings, float labelX) {
    beginRow(1, 3, labelX);
    std::vector<std::string> items;
    int current = -1;
    for (int choice : frameLimitChoices) {
        // A stored 0 or -1 marks the last entry. A limit outside the list, say 75, leaves current
        // at -1: no entry is marked, but the preview still shows 75.
        if (choice == settings.frameLimit || (choice == 0 && settings.frameLimit <= 0))
            current = int(items.size());
        items.push_back(choice > 0 ? numberText(choice) : text(2));
    }
    const std::string preview = settings.frameLimit > 0 ? numberText(settings.frameLimit) : text(2);
    const int picked = rowCombo("##framelimit", preview, items, current);
    if (picked >= 0) {
        settings.frameLimit = frameLimitChoices[picked];
        launcherLog("Advanced option: frameLimit=%d", int(settings.frameLimit));
    }
    helpTooltipForFocusedItem(text(3));
}

void drawAspectRow(LauncherSettings& settings, float labelX) {
    // Bringing the value into 0 to 4 comes first because it picks texts 8 to 12 below and is
    // handed on to the resolution and integer scale rows. The full screen box is drawn after this
    // row, so unticking it with aspect 2 chosen resets the aspect at the next draw.
    if (settings.aspect < 0 || settings.aspect > 4 || (settings.aspect == 2 && !settings.fullscreen))
        settings.aspect = 0; // stretching needs the full screen
    beginRow(6, 7, labelX);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    if (ImGui::BeginCombo("##aspect", text(8 + settings.aspect))) {
        for (int choice = 0; choice <= 4; ++choice) {
            // Choice 2 stays in the list but can't be picked in a window. The combo is built by
            // hand here because rowCombo takes no flags for a single entry.
            const ImGuiSelectableFlags flags = choice == 2 && !settings.fullscreen ? ImGuiSelectableFlags_Disabled : 0;
            if (ImGui::Selectable(text(8 + choice), choice == settings.aspect, flags)) {
                settings.aspect = choice;
                launcherLog("Advanced option: aspect=%d", choice);
            }
            // Opens the list with keyboard or gamepad focus on the current choice.
            if (choice == settings.aspect)
                ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    helpTooltipForFocusedItem(text(7));
}

void drawResolutionRow(LauncherSettings& settings, float labelX) {
    // Any integer scale other than 0 greys this row out; the stored resolution is kept and can be
    // edited again once the scale is back at 0.
    ImGui::BeginDisabled(settings.integerScale != 0);
    beginRow(15, 16, labelX);
    // The widths depend on the aspect, so this row has to follow drawAspectRow, which has just put
    // the aspect in range. A stored width missing from the list is still shown by the preview,
    // with no entry marked.
    const std::vector<int> widths = resolutionChoices(settings.aspect);
    std::vector<std::string> items;
    int current = -1;
    for (int width : widths) {
        if (width == settings.resolution)
            current = int(items.size());
        items.push_back(formatResolution(width, uiLanguageIndex, settings.aspect));
    }
    const int picked =
        rowCombo("##resolution", formatResolution(settings.resolution, uiLanguageIndex, settings.aspect), items, current);
    if (picked >= 0) {
        settings.resolution = widths[size_t(picked)];
        launcherLog("Advanced option: resolution=%d", int(settings.resolution));
    }
    helpTooltipForFocusedItem(text(16));
    ImGui::EndDisabled();
}

void drawIntegerRows(LauncherSettings& settings, float labelX) {
    int32_t desktopWidth = 0, desktopHeight = 0;
    getLauncherDesktopSize(desktopWidth, desktopHeight);
    // Aspects 3 and 4 grey out both rows. ImGui's disabled blocks nest, so the inner one below can
    // only disable more: its condition being false doesn't bring the size row back. Each
    // BeginDisabled needs its own EndDisabled at the end.
    ImGui::BeginDisabled(settings.aspect == 3 || settings.aspect == 4);

    beginRow(23, 20, labelX);
    const std::vector<int> scales = integerScaleChoices(settings.aspect, desktopWidth, desktopHeight);
    std::vector<std::string> items;
    int current = -1;
    for (int scale : scales) {
        if (scale == settings.integerScale)
            current = int(items.size());
        items.push_back(formatIntegerScale(scale, settings.aspect, uiLanguageIndex));
    }
    int picked =
        rowCombo("##integerScale", formatIntegerScale(settings.integerScale, settings.aspect, uiLanguageIndex), items, current);
    if (picked >= 0) {
        settings.integerScale = scales[size_t(picked)];
        launcherLog("Advanced option: integerScale=%d", int(settings.integerScale));
    }
    helpTooltipForFocusedItem(text(20));

    // Worked out after the scale combo, so a scale picked in this frame already decides the sizes
    // that the second row offers and shows.
    const IntegerPicture picture =
        computeIntegerPicture(settings.integerScale, settings.integerResolution, settings.aspect, desktopWidth, desktopHeight);
    ImGui::BeginDisabled(settings.integerScale == 0);
    beginRow(24, 25, labelX);
    const std::vector<IntegerResolutionChoice> sizes = integerResolutionChoices(picture.fullWidth, picture.fullHeight);
    items.clear();
    current = -1;
    for (const IntegerResolutionChoice& size : sizes) {
        // The current entry is found by the size the picture really gets, not by the stored
        // integerResolution, while a pick stores the entry's value. Both lists must therefore come
        // from the same computed picture.
        if (size.width == picture.width && size.height == picture.height)
            current = int(items.size());
        items.push_back(formatIntegerResolution(size.width, size.height, uiLanguageIndex));
    }
    picked =
        rowCombo("##integerResolution", formatIntegerResolution(picture.width, picture.height, uiLanguageIndex), items, current);
    if (picked >= 0) {
        settings.integerResolution = sizes[size_t(picked)].value;
        launcherLog("Advanced option: integerResolution=%d", int(settings.integerResolution));
    }
    helpTooltipForFocusedItem(text(25));
    ImGui::EndDisabled();
    ImGui::EndDisabled();
}

void drawScanlineLevelRow(LauncherSettings& settings, float labelX) {
    ImGui::BeginDisabled(!settings.scanlines);
    // Only the label moves in: beginRow sets the control's position from the window's edge, so the
    // slider stays in line with the other controls as long as the label is short enough.
    ImGui::Indent();
    beginRow(46, 47, labelX);
    // A tiny negative width makes ImGui stretch the slider to the right edge; 0 would mean its
    // default width.
    ImGui::SetNextItemWidth(-FLT_MIN);
    int level = settings.scanlineLevel;
    // The clamp also covers numbers typed in with Ctrl+click, so an edit here stores 1 to 4.
    // Dragging logs each new level it passes.
    if (ImGui::SliderInt("##scanlineLevel", &level, 1, 4, "%d", ImGuiSliderFlags_AlwaysClamp)) {
        settings.scanlineLevel = level;
        launcherLog("Advanced option: scanlineLevel=%d", level);
    }
    helpTooltipForFocusedItem(text(47));
    ImGui::Unindent();
    ImGui::EndDisabled();
}

// The folder whose options file the popup writes: the chosen game's, once it was found valid.
const std::string* chosenDataFolder(const LauncherState& state) {
    // The range test must come before chosenGame is used as an index. Null means that there is
    // nowhere to save; otherwise the pointer leads into state.settings and is good only as long as
    // that string.
    if (!state.dataFolderValid || state.chosenGame < 0 || state.chosenGame > 3)
        return nullptr;
    const std::string& folder = state.settings.dataFolders[state.chosenGame];
    return folder.empty() ? nullptr : &folder;
}

} // namespace

bool isAdvancedPopupOpen() { return advancedPopupOpen; }

void drawRendererRow(std::string& renderer, float labelX) {
    beginRow(55, 56, labelX);
    std::vector<std::string> items;
    for (int i = 0; i < graphicsEngineCount; ++i)
        items.push_back(graphicsEngines[i].name);
    const int current = findGraphicsEngine(renderer.c_str()); // an unknown key shows as the first engine
    const int picked = rowCombo("##renderer", graphicsEngines[current].name, items, current);
    if (picked >= 0) {
        // The engine's option key is stored, not its place in the list, so reordering
        // graphicsEngines doesn't change what a saved setting means.
        renderer = graphicsEngines[picked].option;
        launcherLog("Advanced option: renderer=%s", renderer);
    }
    helpTooltipForFocusedItem(text(56));
}

void drawAntialiasingRow(int32_t& antialiasing, float labelX) {
    // The value doubles as the index of the two entries, 0 for text(54) and 1 for FXAA, so
    // anything else, such as 2, is set to 0 before it is used.
    if (antialiasing != 0 && antialiasing != 1)
        antialiasing = 0;
    beginRow(52, 53, labelX);
    const int picked = rowCombo("##antialiasing", antialiasing == 1 ? "FXAA" : text(54), {text(54), "FXAA"}, antialiasing);
    if (picked >= 0) {
        antialiasing = picked;
        launcherLog("Advanced option: antialiasing=%d", int(antialiasing));
    }
    helpTooltipForFocusedItem(text(53));
}

// Ticks the improved backgrounds when the state goes from 1 to 2, and returns true only if it did
// so. A pack already there at the first draw goes from 0 to 2 and changes nothing, so a box the
// player unticked stays unticked.
bool noteTexturePackState(int32_t packState, int32_t& previousState, bool& customBackgrounds) {
    const bool justInstalled = packState == 2 && previousState == 1 && !customBackgrounds;
    // Updated on every call, after the comparison; otherwise the same install would keep ticking
    // the box again.
    previousState = packState;
    if (justInstalled) {
        customBackgrounds = true;
        launcherLog("Advanced option: customBackgrounds=true (texture pack installed)");
    }
    return justInstalled;
}

void drawTexturePackRow(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout) {
    const int32_t pack = getTexturePackState();
    noteTexturePackState(pack, previousPackState, state.settings.customBackgrounds);
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(colourOf(colText), "%s", text(121));
    helpMarker(text(122));
    const float a = layout.uiScale;
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 size(ImGui::GetContentRegionAvail().x, (layout.touch ? 44.0f : 36.0f) * a);
    char label[128];
    // State 1 paints a box with the progress in it by hand and ignores clicks; state 2 offers
    // removal. Every other state offers the download, so after state 3 the button is back above
    // the error line.
    if (pack == 1) {
        placeControl("##texturePack", pos, size, false);
        const ImVec2 max(pos.x + size.x, pos.y + size.y);
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        drawList->AddRectFilled(pos, max, colButton, 6);
        drawList->AddRect(pos, max, colBorder, 6, 0, 1.2f);
        std::snprintf(label, sizeof label, text(124), int(getTexturePackProgress()));
        drawLabelCentred(drawList, fonts[1], pos, max, colTextDisabled, label);
    } else if (pack == 2) {
        if (drawPlainButton("##texturePack", text(125), pos, size, fonts[1]))
            removeTexturePack();
    } else {
        // A build without the pack's address offers no download that could never work.
        const bool offered = texturePackHasSource();
        std::snprintf(label, sizeof label, text(123), int(getTexturePackSizeMb()));
        if (drawAccentButton("##texturePack", label, pos, size, fonts[1], offered))
            startTexturePackDownload();
        if (!offered)
            ImGui::TextColored(colourOf(colTextDim), "%s", launcherText(79));
        else if (pack == 3)
            ImGui::TextColored(colourOf(colError), "%s", text(126));
    }
}

void drawAdvancedPopup(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout) {
    advancedPopupOpen = beginLauncherPopup("##advancedPopup", layout, 520);
    // Nothing may be ended or popped on this path: EndPopup and PopStyleVar at the bottom belong
    // to a popup that did open.
    if (!advancedPopupOpen)
        return;
    const float a = layout.uiScale;
    const float labelX = labelColumn * a;
    LauncherSettings& settings = state.settings;
    ImGui::PushFont(fonts[2]);
    ImGui::TextColored(colourOf(colAccentLight), "%s", text(0));
    ImGui::PopFont();
    ImGui::Spacing();

    drawFrameLimitRow(settings, labelX);
    checkboxRow("vsync", 4, 5, settings.vsync);
    drawAspectRow(settings, labelX);
    drawResolutionRow(settings, labelX);
    checkboxRow("fullscreen", 13, 14, settings.fullscreen);
    drawRendererRow(settings.renderer, labelX);

    heading(19);
    drawIntegerRows(settings, labelX);

    heading(41);
    checkboxRow("filmGrain", 42, 43, settings.filmGrain);
    checkboxRow("scanlines", 44, 45, settings.scanlines);
    // Follows its checkbox, so ticking scanlines frees the level slider in the same frame.
    drawScanlineLevelRow(settings, labelX);
    checkboxRow("bloom", 48, 49, settings.bloom);
    checkboxRow("ssao", 50, 51, settings.ssao);
    drawAntialiasingRow(settings.antialiasing, labelX);
    checkboxRow("enhancedText", 28, 29, settings.enhancedText);
    checkboxRow("customBackgrounds", 26, 27, settings.customBackgrounds);
    drawTexturePackRow(state, fonts, layout);

    ImGui::Spacing();
    ImGui::Spacing();
    const ImVec2 closeSize(ImGui::GetContentRegionAvail().x, (layout.touch ? 44.0f : 40.0f) * a);
    const bool close = drawPlainButton("##closeAdvanced", text(58), ImGui::GetCursorScreenPos(), closeSize, fonts[1]);
    // The button and a request from elsewhere share one path. The request is cleared here, or the
    // popup would close again as soon as it was next opened. Rows change the settings at once, but
    // the options file is written only at this point, and not at all without a valid chosen
    // folder.
    if (close || advancedCloseRequest) {
        advancedCloseRequest = false;
        if (const std::string* folder = chosenDataFolder(state))
            saveGameOptions(*folder, settings); // a failure shows at PLAY
        ImGui::CloseCurrentPopup();
        advancedPopupOpen = false;
    }
    // Runs in the closing frame too: CloseCurrentPopup only marks the popup as closed, and ImGui
    // still needs the matching EndPopup.
    ImGui::Dummy(ImVec2(1, 4 * a));
    dragScrollWindow();
    ImGui::EndPopup();
    ImGui::PopStyleVar();
}
