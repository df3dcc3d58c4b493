/*
 * Draws the main page afresh in each frame. drawMainScreen turns the launcher's state into a model
 * of texts, colours and switches, and one of two layouts places the parts from top to bottom, most
 * of them returning the y where the next may start. Clicks and picks only set fields of the
 * actions; none is carried out while drawing. The cover and the controller drawing are shared by
 * the whole program, so they are to be loaded before they are wanted and freed while their
 * renderer still exists.
 */
#include "launcher/mainScreen.h"

#include "launcher/launcherColours.h"
#include "launcher/launcherScreens.h"
#include "launcher/launcherTexts.h"
#include "launcher/launcherWidgets.h"
#include "options/options.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

namespace {

CoverTextures launcherCover;
SDL_Texture* controllerDrawing = nullptr;
float controllerDrawingAspect = 0.616f;

// The UI library treats a texture as an opaque handle; here the handle is the SDL texture pointer
// itself.
ImTextureID textureId(SDL_Texture* texture) { return reinterpret_cast<ImTextureID>(texture); }

} // namespace

const CoverTextures& getLauncherCover() { return launcherCover; }

// The aspect is written even when there is no drawing and null is returned, so the pointer must be
// valid.
SDL_Texture* getControllerDrawing(float* aspect) {
    *aspect = controllerDrawingAspect;
    return controllerDrawing;
}

// Both pictures are overwritten without being freed, so a second load needs freeLauncherPictures
// before it.
void loadLauncherPictures(SDL_Renderer* renderer) {
    launcherCover = loadCoverTextures(renderer, launcherGameKind);
    controllerDrawing = loadControllerDrawing(renderer, &controllerDrawingAspect);
}

void freeLauncherPictures() {
    freeCoverTextures(launcherCover);
    if (controllerDrawing)
        SDL_DestroyTexture(controllerDrawing);
    // Null again, so that a second call does not destroy the texture twice and
    // getControllerDrawing hands out no dead pointer.
    controllerDrawing = nullptr;
}

// Compares with freshly constructed settings, so the defaults live in LauncherSettings alone. Only
// what advancedOptionsOf takes from the settings counts.
bool advancedOptionsAtDefaults(const LauncherSettings& s) {
    const LauncherSettings defaults;
    return advancedOptionsOf(s) == advancedOptionsOf(defaults);
}

// Gathers what the page shows, so the drawing functions need not look at the launcher's state. The
// model keeps a pointer to the cover, which must therefore outlive it.
LauncherScreenModel buildScreenModel(const LauncherState& state, const CoverTextures& cover) {
    LauncherScreenModel model;
    const LauncherSettings& settings = state.settings;
    model.canPlay = state.dataFolderValid;
    model.optionsAtDefaults = advancedOptionsAtDefaults(settings);
    model.debugMode = settings.debugMode;
    model.versionText = getLauncherVersion();
    model.updateAvailable = getUpdateState() == 3;
    // Any other value of chosenGame would read outside the four folders; the folder text then
    // stays empty.
    if (state.chosenGame >= 0 && state.chosenGame < 4)
        model.dataFolderText = settings.dataFolders[state.chosenGame];
    model.statusColour = colTextDim;
    // The first case that holds decides the line. A message comes before everything, then the
    // folder, then a running check, then its findings. With 3 missing and 2 unknown files only the
    // missing ones are reported, with the number 3.
    if (!state.statusMessage.empty()) {
        model.statusText = state.statusMessage;
        model.statusColour = colError;
    } else if (!model.dataFolderText.empty() && !state.dataFolderValid) {
        model.statusText = launcherText(15);
        model.statusColour = colError;
    } else if (!state.dataFolderValid) {
        // no folder set: no status text
    } else if (state.fileCheckRunning) {
        model.statusText = launcherText(59);
    } else if (!state.missingFiles.empty()) {
        char text[512];
        // The translated text is itself the format: in every language row 60 may ask for one int
        // and nothing more. A result over 511 bytes is cut off, not written past the buffer.
        std::snprintf(text, sizeof text, launcherText(60), int(state.missingFiles.size()));
        model.statusText = text;
        model.statusColour = colError;
    } else if (!state.unknownFiles.empty()) {
        model.statusText = launcherText(54);
        // Unknown files stay in the error colour until they are accepted; after that the same text
        // is shown dimmed.
        if (!state.filesAccepted)
            model.statusColour = colError;
    } else {
        // A store install takes precedence when the CD image flag is set as well.
        model.statusText = launcherText(state.dataIsStoreInstall ? 22 : state.dataIsCdImage ? 53 : 23);
    }
    for (size_t i = 0; i < state.gameLanguages.size(); ++i) {
        model.gameLanguageNames.push_back(state.gameLanguages[i].displayName);
        // The loop does not stop at a match, so of two entries with the same code the last counts.
        // With no match the index keeps the model's starting value.
        if (state.gameLanguages[i].code == settings.gamedataLanguage)
            model.gameLanguageIndex = int32_t(i);
    }
    model.cover = &cover;
    return model;
}

// The two words run from the left edge, while the language choice is placed backwards from the
// right edge: first the combo box, then its label before it. Nothing keeps the two groups apart if
// the bar is too narrow.
void drawTitleBar(LauncherScreen& screen, float x, float right, float y) {
    const float a = screen.layout.uiScale;
    ImFont* bold = screen.fonts[1];
    ImFont* body = screen.fonts[0];
    screen.drawList->AddText(bold, bold->FontSize, ImVec2(x, y), colAccent, "ORVANE");
    const float wordRight = x + fontTextSize(bold, "ORVANE").x + 8 * a;
    screen.drawList->AddText(body, body->FontSize, ImVec2(wordRight, y + (bold->FontSize - body->FontSize) * 0.5f), colTextDim,
                             "Newlume");

    const float comboWidth = 124 * a;
    const float comboX = right - comboWidth;
    // Centres the combo box on the height of the bold word. The box is often the taller one, and
    // the offset is then negative.
    const float comboY = y + (bold->FontSize - ImGui::GetFrameHeight()) * 0.5f;
    const char* label = launcherText(17);
    const float labelX = comboX - ImGui::GetStyle().ItemSpacing.x - ImGui::CalcTextSize(label).x;
    screen.drawList->AddText(ImVec2(labelX, comboY + ImGui::GetStyle().FramePadding.y), colTextDim, label);
    const int picked = drawLauncherCombo("##uilang", ImVec2(comboX, comboY), comboWidth, languageNames[uiLanguageIndex],
                                         listInterfaceLanguageNames(), uiLanguageIndex, true);
    // The pick is only noted, so the rest of this frame is still drawn in the old language.
    if (picked >= 0)
        screen.actions.uiLanguage = picked;
}

// Returns the y where the next part may start: under the badge when there is one, otherwise the
// place where the badge would have been.
float drawGameTitleBlock(LauncherScreen& screen, float x, float y, float width, bool centred) {
    const float a = screen.layout.uiScale;
    ImFont* title = screen.fonts[3];
    ImFont* body = screen.fonts[0];
    const float centre = x + width * 0.5f;
    if (centred)
        drawTextCentredFit(screen.drawList, title, centre, y, width, colText, "Morrowgild");
    else
        screen.drawList->AddText(title, title->FontSize, ImVec2(x, y), colText, "Morrowgild");
    const float makerY = y + 8 * a + title->FontSize;
    // The two escaped bytes are a middle dot in UTF-8. The space after them also ends the escape,
    // which would otherwise swallow the digits.
    const char* maker = "Marrowick \xC2\xB7 1996";
    if (centred)
        drawTextCentred(screen.drawList, body, centre, makerY, colTextDim, maker);
    else
        screen.drawList->AddText(body, body->FontSize, ImVec2(x, makerY), colTextDim, maker);

    const float badgeY = makerY + 10 * a + body->FontSize;
    const std::string& version = screen.model.versionText;
    // The search heeds case, and alpha is looked for first: a version holding both words shows
    // ALPHA.
    const char* badge = version.find("alpha") != std::string::npos ? "ALPHA" : version.find("beta") != std::string::npos ? "BETA" : nullptr;
    if (!badge)
        return badgeY;
    ImFont* small = screen.fonts[4];
    const ImVec2 size = fontTextSize(small, badge);
    // The extra 20 and 6 are twice the 10 and 3 by which the text is moved in below, so changing
    // one means changing the other.
    const float boxW = size.x + 20 * a, boxH = size.y + 6 * a;
    const float boxX = centred ? centre - boxW * 0.5f : x;
    const ImVec2 min(boxX, badgeY), max(boxX + boxW, badgeY + boxH);
    // The top byte of these colours is the alpha: fill and outline share one colour, at 3c and at
    // ff.
    screen.drawList->AddRectFilled(min, max, 0x3ce6846e, boxH / 2);
    screen.drawList->AddRect(min, max, 0xffe6846e, boxH / 2, 0, 1.0f);
    screen.drawList->AddText(small, small->FontSize, ImVec2(boxX + 10 * a, badgeY + 3 * a), 0xffffcec4, badge);
    return max.y + 4 * a;
}

void drawCoverCard(LauncherScreen& screen, ImVec2 min, ImVec2 max) {
    const float a = screen.layout.uiScale;
    const float r = 10 * a;
    // The shadow is four translucent rectangles, largest first, and it darkens inwards where they
    // overlap. At scale 1 the largest has f = 12: it reaches 7.2 past each side and 18 below the
    // card, and starts 2.4 under the card's top.
    for (int n = 4; n >= 1; --n) {
        const float f = 3.0f * float(n) * a;
        screen.drawList->AddRectFilled(ImVec2(min.x - 0.6f * f, min.y - 0.3f * f + 6 * a), ImVec2(max.x + 0.6f * f, max.y + f + 6 * a),
                                       0x22000000, f + r);
    }
    // Covers the middle of the shadow, and is what remains visible when no cover texture was
    // loaded.
    screen.drawList->AddRectFilled(min, max, colPanel, r);
    const CoverTextures& cover = *screen.model.cover;
    // The grey cover goes with the disabled PLAY button: both follow canPlay.
    SDL_Texture* texture = screen.canPlay ? cover.colour : cover.grey;
    if (texture)
        drawImageCover(screen.drawList, textureId(texture), cover.width, cover.height, min, max, r);
    screen.drawList->AddRect(min, max, screen.canPlay ? 0x962860e2 : 0x462860e2, r, 0, 1.0f);
}

void drawPlayButton(LauncherScreen& screen, ImVec2 position, ImVec2 size) {
    const float a = screen.layout.uiScale;
    const float rounding = 12 * a;
    const bool enabled = screen.canPlay;
    const bool clicked = placeControl("##play", position, size, enabled);
    // False while the button is disabled, even with the pointer on it, which is why the tooltip
    // below asks again with its own flag.
    const bool hovered = isLastItemHovered();
    const ImVec2 max(position.x + size.x, position.y + size.y);
    ImDrawList* drawList = screen.drawList;
    if (enabled) {
        drawList->AddRectFilled(position, max, hovered ? colAccentHover : colAccent, rounding);
        // A faint white over the upper half gives the button its sheen; only the top corners are
        // rounded, so the lower edge is straight across the middle.
        drawList->AddRectFilled(position, ImVec2(max.x, position.y + size.y * 0.5f), hovered ? 0x1affffff : 0x10ffffff, rounding,
                                ImDrawFlags_RoundCornersTop);
        drawList->AddRect(position, max, colAccentDeep, rounding, 0, 1.0f);
    } else {
        drawList->AddRectFilled(position, max, colButton, rounding);
        drawList->AddRect(position, max, colBorder, rounding, 0, 1.0f);
    }
    drawFocusFrame(position, max, rounding);

    ImFont* font = screen.fonts[1];
    const char* label = launcherText(66);
    const float triangleW = 0.7f * font->FontSize, triangleH = 1.1f * triangleW;
    const float gap = 12 * a;
    const ImVec2 labelSize = fontTextSize(font, label);
    // Triangle, gap and label are centred as one group. With a font of 20 the triangle is 14 wide;
    // in a button 300 wide with a label of 60 and a gap of 12, the group starts (300 - 86) / 2 =
    // 107 from the left.
    const float left = position.x + (size.x - triangleW - gap - labelSize.x) * 0.5f;
    const float middle = position.y + size.y * 0.5f;
    const ImU32 colour = enabled ? colTextOnAccent : colTextDisabled;
    drawList->AddTriangleFilled(ImVec2(left, middle - triangleH * 0.5f), ImVec2(left + triangleW, middle),
                                ImVec2(left, middle + triangleH * 0.5f), colour);
    drawList->AddText(font, font->FontSize, ImVec2(left + triangleW + gap, middle - labelSize.y * 0.5f), colour, label);
    if (clicked)
        screen.actions.play = true;
    // Painting adds no items, so the last item is still the button. The flag is needed because a
    // disabled item does not count as hovered without it, and the player would not learn why PLAY
    // is off.
    if (!enabled && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", launcherText(14));
}

float drawOptionCards(LauncherScreen& screen, float x, float y, float width, bool stacked) {
    const float a = screen.layout.uiScale;
    ImFont* small = screen.fonts[4];
    screen.drawList->AddText(small, small->FontSize, ImVec2(x, y), colTextDim, launcherText(6));
    const float top = y + 8 * a + small->FontSize;
    const float height = 64 * a, gap = 12 * a;
    // Three cards side by side share what two gaps of 12 leave: at scale 1 a width of 540 gives
    // (540 - 24) / 3 = 172 each.
    const float cardW = stacked ? width : (width - 24 * a) / 3;
    // The order here must match the text rows below: card i takes its title from row 67 + 2i and
    // its subtitle from the row after, so card 1 uses rows 69 and 70 and opens the controls.
    bool* const requests[3] = {&screen.actions.openAdvanced, &screen.actions.openControls, &screen.actions.openAudio};
    for (int i = 0; i < 3; ++i) {
        const ImVec2 pos = stacked ? ImVec2(x, top + float(i) * (height + gap)) : ImVec2(x + float(i) * (cardW + gap), top);
        // All three cards have the id "##card"; the index pushed here is what tells them apart for
        // the UI library.
        ImGui::PushID(i);
        if (drawOptionCard("##card", launcherText(67 + 2 * i), launcherText(68 + 2 * i), pos, ImVec2(cardW, height), screen.canPlay,
                           screen.fonts, a))
            *requests[i] = true;
        ImGui::PopID();
    }
    // The stacked height is 3 x 64 + 2 x 12 = 216, with no gap after the last card. It has to
    // follow any change to height or gap.
    return stacked ? top + 216 * a : top + height;
}

// Puts the game language and the default-settings button on one row when they fit, otherwise on
// two. With fewer than two languages, or when the game cannot be played, the button has the row to
// itself.
float drawLanguageAndDefaults(LauncherScreen& screen, float x, float y, float width) {
    const float a = screen.layout.uiScale;
    const ImGuiStyle& style = ImGui::GetStyle();
    ImFont* font = ImGui::GetFont();
    const char* buttonLabel = launcherText(75);
    float buttonX = x, buttonY = y;
    const LauncherScreenModel& model = screen.model;
    if (screen.canPlay && model.gameLanguageNames.size() >= 2) {
        // A narrow column keeps room for the choice's smallest width: the label gives way.
        const float comboMin = 110 * a;
        const std::string label = middleEllipsisIn(font, launcherText(10), width - style.ItemSpacing.x - comboMin);
        const float labelW = ImGui::CalcTextSize(label.c_str()).x;
        screen.drawList->AddText(ImVec2(x, y + style.FramePadding.y), colTextDim, label.c_str());
        const float comboX = x + labelW + style.ItemSpacing.x;
        // The combo box is sized so that the button starts in the middle of the row. At scale 1,
        // with a width of 540, a label of 100 and a spacing of 8, it is 270 - 12 - 100 - 8 = 150
        // wide and ends at 258; the button follows 12 later, at 270.
        const float wanted = std::max(width / 2 - 12 * a - labelW - style.ItemSpacing.x, comboMin);
        // The smallest width of 110 may still pass the right edge, so the box is cut to what is
        // there, but never below one pixel.
        const float comboW = std::max(std::min(wanted, x + width - comboX), 1.0f);
        const int32_t index = model.gameLanguageIndex;
        // The settings may name a language that the game data does not have; the box then shows
        // row 11 instead of a name.
        const bool valid = index >= 0 && size_t(index) < model.gameLanguageNames.size();
        const int picked = drawLauncherCombo("##gamelang", ImVec2(comboX, y), comboW,
                                             valid ? model.gameLanguageNames[size_t(index)].c_str() : launcherText(11),
                                             model.gameLanguageNames, index, true);
        if (picked >= 0)
            screen.actions.gameLanguage = picked;
        buttonX = comboX + comboW + 12 * a;
        // What is left of the row cannot hold the button's label: the button goes below, full width.
        if (x + width - buttonX < fontTextSize(font, buttonLabel).x + 24 * a) {
            buttonX = x;
            buttonY = y + ImGui::GetFrameHeight() + 12 * a;
        }
    }
    // With touch the button is at least 44 scaled pixels high, so a finger can hit it; the combo
    // box beside it keeps its usual height.
    const float height = screen.layout.touch ? std::max(ImGui::GetFrameHeight(), 44 * a) : ImGui::GetFrameHeight();
    const ImVec2 pos(buttonX, buttonY), size(std::max(x + width - buttonX, 1.0f), height);
    // With the options already at their defaults there is nothing to restore, and the button is
    // drawn dimmed.
    const bool enabled = screen.canPlay && !model.optionsAtDefaults;
    const bool clicked = placeControl("##defaults", pos, size, enabled);
    const bool hovered = isLastItemHovered();
    const ImVec2 max(pos.x + size.x, pos.y + size.y);
    screen.drawList->AddRectFilled(pos, max, enabled && hovered ? colButtonHover : colDefaultsIdle, 8 * a);
    screen.drawList->AddRect(pos, max, hovered ? colAccent : colBorder, 8 * a, 0, 1.0f);
    drawFocusFrame(pos, max, 8 * a);
    // The label gives way too: it is shortened to leave 8 scaled pixels free on each side.
    drawLabelCentred(screen.drawList, font, pos, max, enabled ? colText : colTextDim,
                     middleEllipsisIn(font, buttonLabel, size.x - 16 * a).c_str());
    if (clicked)
        screen.actions.restoreDefaults = true;
    return max.y;
}

// Returns y unchanged when there is neither a status nor a debug marker, so the line takes no room
// of its own.
float drawStatusLine(LauncherScreen& screen, float x, float y, float width) {
    const LauncherScreenModel& model = screen.model;
    if (model.statusText.empty() && !model.debugMode)
        return y;
    const float a = screen.layout.uiScale;
    ImFont* small = screen.fonts[4];
    // textMiddleEllipsis measures and draws in the current font, so the small one is pushed around
    // it and popped before returning.
    ImGui::PushFont(small);
    float textWidth = width;
    if (model.debugMode) {
        const char* marker = launcherText(24);
        const float markerW = ImGui::CalcTextSize(marker).x;
        screen.drawList->AddText(ImVec2(x + width - markerW, y), colError, marker);
        // The marker keeps its full width at the right edge, and the status text is shortened to
        // end 16 scaled pixels before it.
        textWidth = width - markerW - 16 * a;
    }
    if (!model.statusText.empty()) {
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        textMiddleEllipsis(model.statusColour, model.statusText, textWidth);
    }
    ImGui::PopFont();
    return y + small->FontSize;
}

// Dot, label and folder follow each other on one line, each centred on the row's height by its own
// font size. Only the folder is shortened, to end at right.
void drawFolderRow(LauncherScreen& screen, float x, float y, float height, float right) {
    const float a = screen.layout.uiScale;
    const bool valid = screen.canPlay;
    screen.drawList->AddCircleFilled(ImVec2(x + 4 * a, y + height * 0.5f), 4 * a, valid ? colOk : colError);
    ImFont* small = screen.fonts[4];
    const char* label = launcherText(73);
    const float labelX = x + 18 * a;
    screen.drawList->AddText(small, small->FontSize, ImVec2(labelX, y + (height - small->FontSize) * 0.5f), colTextDim, label);
    const float folderX = labelX + fontTextSize(small, label).x + 14 * a;
    ImFont* body = screen.fonts[0];
    ImGui::PushFont(body);
    ImGui::SetCursorScreenPos(ImVec2(folderX, y + (height - body->FontSize) * 0.5f));
    const std::string& folder = screen.model.dataFolderText;
    // With no folder set the row shows text 14 in its place. A label that already passes right
    // leaves a width of 0, which still gives the shortest form and not an empty text.
    textMiddleEllipsis(valid ? colText : colError, folder.empty() ? std::string(launcherText(14)) : folder,
                       std::max(right - folderX, 0.0f));
    ImGui::PopFont();
}

// Places the buttons from the right edge leftwards and the version before them. It returns the x
// that a text on the same row should not pass.
float drawBarButtons(LauncherScreen& screen, float right, float y, float height) {
    const float a = screen.layout.uiScale;
    struct BarButton {
        const char* id;
        int row;
        bool shown;
        bool accent;
        bool* request;
    };
    LauncherActions& actions = screen.actions;
    // The order is from right to left on the screen. A button that is not shown takes no room, so
    // without an update the browse button moves up beside the about button.
    const BarButton buttons[] = {
        {"##exit", 74, true, false, &actions.exit},
        {"##about", 38, true, false, &actions.about},
        {"##update", 25, screen.model.updateAvailable, true, &actions.update},
        {"##browse", 13, true, false, &actions.browse},
    };
    float left = right;
    bool first = true;
    for (const BarButton& button : buttons) {
        if (!button.shown)
            continue;
        const char* label = launcherText(button.row);
        // The place must be known before drawing, so the width is worked out here as well as in
        // drawBarButton. The label's font and the padding of 24 have to agree in both.
        const float width = ImGui::CalcTextSize(label).x + 24 * a;
        // The first button touches the right edge, the others add a gap of 8. From 900 at scale 1,
        // widths of 60 and 70 put the first at 840 and the second at 840 - 78 = 762.
        left -= width + (first ? 0.0f : 8 * a);
        first = false;
        drawBarButton(button.id, label, ImVec2(left, y), height, button.accent, a, *button.request);
    }
    ImFont* small = screen.fonts[4];
    const std::string version = "v" + screen.model.versionText;
    const float versionX = left - 12 * a - fontTextSize(small, version.c_str()).x;
    screen.drawList->AddText(small, small->FontSize, ImVec2(versionX, y + (height - small->FontSize) * 0.5f), colTextDim,
                             version.c_str());
    return versionX - 8 * a;
}

float drawFolderBar(LauncherScreen& screen, float x, float y, float width, bool stacked) {
    const float a = screen.layout.uiScale;
    const float h = a * (screen.layout.touch ? 44.0f : 30.0f), p = 12 * a;
    // Stacked, two rows need three paddings; otherwise one row needs two. At scale 1 with touch
    // that is 2 x 44 + 36 = 124 or 44 + 24 = 68.
    const float height = stacked ? 2 * h + 3 * p : h + 2 * p;
    screen.drawList->AddRectFilled(ImVec2(x, y), ImVec2(x + width, y + height), colBar, 10 * a);
    screen.drawList->AddRect(ImVec2(x, y), ImVec2(x + width, y + height), colBorder, 10 * a, 0, 1.0f);
    if (stacked) {
        drawFolderRow(screen, x + p, y + p, h, x + width - p);
        drawBarButtons(screen, x + width - p, y + 2 * p + h, h);
    } else {
        // The buttons come first because their left end decides how much room the folder's name
        // gets.
        const float buttonsLeft = drawBarButtons(screen, x + width - p, y + p, h);
        drawFolderRow(screen, x + p + 4 * a, y + p, h, buttonsLeft - 12 * a);
    }
    return y + height;
}

namespace {

// An empty item below the page, so that the region scrolls down to there.
void endPage(float x0, float bottom) {
    ImGui::SetCursorScreenPos(ImVec2(x0, bottom));
    ImGui::Dummy(ImVec2(1, 1));
}

} // namespace

// Cover on the left, everything else in a column on its right, and the folder bar across the
// bottom. The content is at most 960 scaled pixels wide and centred. Where the window is too low,
// the parts keep their sizes and the page grows downwards.
void layoutLandscape(LauncherScreen& screen, ImVec2 position, ImVec2 available) {
    const float a = screen.layout.uiScale;
    const float x0 = position.x, y0 = position.y, aw = available.x, ah = available.y;
    const float cw = std::min(960 * a, aw);
    const float m = std::max((aw - 960 * a) / 2, 0.0f);
    // Both edges lie 40 inside the centred content. With 1200 available at scale 1 the margin m is
    // 120, L is 160 and R is 120 + 960 - 40 = 1040, from x0.
    const float L = x0 + m + 40 * a, R = x0 + m + cw - 40 * a;
    drawTitleBar(screen, L, R, y0 + 22 * a);
    // This is the unstacked height of drawFolderBar, needed before the bar is drawn: a change to
    // its row height or padding belongs here too.
    const float hb = a * (screen.layout.touch ? 44.0f : 30.0f) + 24 * a;
    // Centres the cover in the height left between title bar and folder bar. At scale 1 without
    // touch, 720 available leaves 720 - 70 - 54 - 24 - 400 = 172, so T is 70 + 86 = 156. In a
    // lower window T stops at 70.
    const float T = y0 + 70 * a + std::max((ah - 70 * a - hb - 24 * a - 400 * a) / 2, 0.0f);
    drawCoverCard(screen, ImVec2(L, T), ImVec2(L + 300 * a, T + 400 * a));
    const float K = L + 340 * a, KW = R - K;
    const float titleBottom = drawGameTitleBlock(screen, K, T + 2 * a, KW, false);
    // PLAY normally sits at a fixed distance below the cover's top; a title block that reaches
    // further down pushes it along.
    const float P = std::max(T + 120 * a, titleBottom + 12 * a);
    drawPlayButton(screen, ImVec2(K, P), ImVec2(KW, 54 * a));
    float y = drawOptionCards(screen, K, P + 76 * a, KW, false);
    y = drawLanguageAndDefaults(screen, K, y + 20 * a, KW);
    y = drawStatusLine(screen, K, y + 14 * a, KW);
    // The bar rests 20 above the bottom edge while there is room. Otherwise it goes 16 below the
    // cover or the status line, whichever ends lower, and so never lies over them.
    const float barY = std::max(y0 + ah - hb - 20 * a, std::max(T + 400 * a, y) + 16 * a);
    const float barBottom = drawFolderBar(screen, L, barY, cw - 80 * a, false);
    endPage(x0, barBottom + 16 * a);
}

// One centred column from top to bottom, with the cards and the folder bar stacked. The available
// height is not used: every part starts where the one before ended, and what does not fit is
// reached by scrolling.
void layoutPortrait(LauncherScreen& screen, ImVec2 position, ImVec2 available) {
    const float a = screen.layout.uiScale;
    const float x0 = position.x, y0 = position.y, aw = available.x;
    // Leaves at least 16 on each side: 360 available at scale 1 gives W = 328 and L = 16 from x0.
    const float W = std::min(440 * a, aw - 32 * a);
    const float L = x0 + (aw - W) / 2;
    drawTitleBar(screen, L, L + W, y0 + 18 * a);
    const float titleBottom = drawGameTitleBlock(screen, L, y0 + 66 * a, W, true);
    const float coverTop = titleBottom + 14 * a;
    // The cover is limited by the column as well as by its own greatest width: a W of 328 gives
    // 0.62 x 328, about 203, and a height of about 271.
    const float coverW = std::min(250 * a, 0.62f * W), coverH = coverW * 4 / 3;
    const float coverX = L + (W - coverW) / 2;
    drawCoverCard(screen, ImVec2(coverX, coverTop), ImVec2(coverX + coverW, coverTop + coverH));
    const float playY = coverTop + coverH + 24 * a;
    drawPlayButton(screen, ImVec2(L, playY), ImVec2(W, 54 * a));
    float y = drawOptionCards(screen, L, playY + 54 * a + 20 * a, W, true);
    y = drawLanguageAndDefaults(screen, L, y + 16 * a, W);
    y = drawStatusLine(screen, L, y + 12 * a, W);
    const float barBottom = drawFolderBar(screen, L, y + 18 * a, W, true);
    endPage(x0, barBottom + 16 * a);
}

void drawMainScreen(LauncherState& state, const LauncherFonts& fonts, const LauncherLayout& layout, LauncherActions& actions) {
    const LauncherScreenModel model = buildScreenModel(state, launcherCover);
    // The screen is put together for this one call: the model is local to it, so nothing may keep
    // the screen beyond the frame. The initialisers follow the order of the fields.
    LauncherScreen screen{model, layout, fonts, actions, ImGui::GetWindowDrawList(), model.canPlay};
    // Position and room are read before anything is drawn, because every item placed afterwards
    // moves the cursor.
    const ImVec2 position = ImGui::GetCursorScreenPos();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    if (layout.portrait)
        layoutPortrait(screen, position, available);
    else
        layoutLandscape(screen, position, available);
}

void drawLauncherBackdrop(const LauncherState&, ImDrawList* drawList, float width, float height) {
    // Without a blurred picture nothing is painted. The crop is worked out from the cover's width
    // and height, so the blurred picture needs the same proportions, though not the same size.
    if (launcherCover.blurred)
        drawImageCover(drawList, textureId(launcherCover.blurred), launcherCover.width, launcherCover.height, ImVec2(0, 0),
                       ImVec2(width, height), 0.0f);
}
