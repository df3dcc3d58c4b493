/*
 * Places and paints the launcher's controls in immediate mode, so each call both takes this
 * frame's input and draws. A button first puts down an invisible item through placeControl, then
 * asks isLastItemHovered about that item, and then paints over its rectangle with the window's
 * draw list. That order matters, because the hover and focus questions concern the last item
 * placed. Long texts are shortened in the middle by measuring candidates, and pictures are cropped
 * by texture coordinates. The only state kept between frames is the probe, which is told the
 * rectangles.
 */
#include "launcher/launcherWidgets.h"

#include "launcher/launcherColours.h"
#include "options/options.h"
#include "platform/platform.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cfloat>

namespace {

// UTF-8 marks the later bytes of a character with the top bits 10: in C3 A9, A9 & C0 is 80 and
// counts as a continuation, while C3 & C0 is C0 and starts the character.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

ControlProbe controlProbe = nullptr;

void tellControlProbe(const char* id, ImVec2 min, ImVec2 max) {
    if (controlProbe)
        controlProbe(id, min, max);
}

} // namespace

void setControlProbe(ControlProbe probe) { controlProbe = probe; }

namespace {

// Enter, or the keypad's, pressed in this frame while the keyboard moves the focus and shows it:
// this version of the UI library presses a focused button with Space only and gives Enter to text
// fields.
bool enterPressed() {
    const ImGuiIO& io = ImGui::GetIO();
    if (!(io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) || GImGui->NavDisableHighlight)
        return false;
    // A negative map entry means that the platform side gave this key no code, and it must not be
    // looked up. The false turns key repeat off, so holding Enter presses once.
    for (ImGuiKey key : {ImGuiKey_Enter, ImGuiKey_KeyPadEnter})
        if (io.KeyMap[key] >= 0 && ImGui::IsKeyPressed(io.KeyMap[key], false))
            return true;
    return false;
}

} // namespace

bool placeControl(const char* id, ImVec2 pos, ImVec2 size, bool enabled) {
    ImGui::SetCursorScreenPos(pos);
    // The disabled block has to be closed again below under the same condition, or every later
    // control would be disabled too.
    if (!enabled)
        ImGui::BeginDisabled();
    // The UI library asserts on an item of zero size, so a control squeezed to nothing still gets
    // one pixel each way.
    bool clicked = ImGui::InvisibleButton(id, ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
    tellControlProbe(id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // The focus question is about the item just placed, so no other item may come between the
    // button and this line.
    clicked = clicked || (ImGui::IsItemFocused() && enterPressed());
    if (!enabled)
        ImGui::EndDisabled();
    // Enter is read straight from the keyboard and knows nothing of the disabled block: a disabled
    // control that kept the focus is turned down here.
    return clicked && enabled;
}

// The unlimited width and the wrap width of 0 keep the text on one line unless it holds a line
// feed.
ImVec2 fontTextSize(ImFont* font, const char* text) { return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, text); }

void drawLabelCentred(ImDrawList* drawList, ImFont* font, ImVec2 min, ImVec2 max, ImU32 colour, const char* label) {
    const ImVec2 size = fontTextSize(font, label);
    // A label larger than the rectangle gives a negative offset and sticks out equally on both
    // sides; nothing is clipped here.
    drawList->AddText(font, font->FontSize, ImVec2(min.x + (max.x - min.x - size.x) * 0.5f, min.y + (max.y - min.y - size.y) * 0.5f),
                      colour, label);
}

bool isLastItemHovered(bool allowWhenDisabled) {
    // A control disabled by its own click (the default-settings button) keeps that click's focus:
    // neither the focus nor the pointer lights it up while it is disabled.
    if (!allowWhenDisabled && (GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled))
        return false;
    return ImGui::IsItemHovered(allowWhenDisabled ? ImGuiHoveredFlags_AllowWhenDisabled : 0) || ImGui::IsItemFocused();
}

void drawFocusFrame(ImVec2 min, ImVec2 max, float rounding) { drawNavFocusRing(min, max, rounding); }

void drawTextCentred(ImDrawList* drawList, ImFont* font, float centreX, float y, ImU32 colour, const char* text) {
    drawList->AddText(font, font->FontSize, ImVec2(centreX - fontTextSize(font, text).x * 0.5f, y), colour, text);
}

void drawTextCentredFit(ImDrawList* drawList, ImFont* font, float centreX, float y, float maxWidth, ImU32 colour,
                        const char* text) {
    float size = font->FontSize;
    const float width = fontTextSize(font, text).x;
    // Width grows in proportion to the font size: a text 300 wide with room for 200 is drawn at
    // two thirds of the size. An empty text or a maxWidth of 0 keeps the full size and avoids a
    // useless scale.
    if (width > maxWidth && width > 0.0f && maxWidth > 0.0f)
        size *= maxWidth / width;
    const float shownWidth = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text).x;
    drawList->AddText(font, size, ImVec2(centreX - shownWidth * 0.5f, y), colour, text);
}

// Tries ever shorter versions and returns the first that fits. If even the one with two bytes kept
// is too wide, that one is returned, so the result can exceed maxWidth. The width function is
// called for each try, and long texts cost more.
std::string middleEllipsis(const std::string& text, float maxWidth, const std::function<float(std::string_view)>& width) {
    const size_t n = text.size();
    if (n <= 2 || width(text) <= maxWidth)
        return text;
    std::string candidate;
    // k is the number of bytes kept, split between both ends. With n = 10 and k = 5 the head is
    // bytes 0 to 1 and the tail starts at 10 - 5 + 2 = 7, which gives 2 + 3 bytes. The early
    // return above leaves n at 3 or more, so n - 1 is at least 2.
    for (size_t k = n - 1; k >= 2; --k) {
        size_t head = k / 2;
        // The head moves back and the tail forward, so a character cut by either edge is dropped
        // whole and never leaves broken UTF-8.
        while (head > 0 && isContinuationByte(text[head]))
            --head;
        size_t tail = n - k + k / 2;
        while (tail < n && isContinuationByte(text[tail]))
            ++tail;
        candidate = text.substr(0, head) + "..." + text.substr(tail);
        if (width(candidate) <= maxWidth)
            break;
    }
    return candidate;
}

std::string middleEllipsisIn(ImFont* font, const std::string& text, float maxWidth) {
    // The end pointer is passed because a string_view need not end in a null character.
    return middleEllipsis(text, maxWidth, [font](std::string_view part) {
        return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, part.data(), part.data() + part.size()).x;
    });
}

void textMiddleEllipsis(ImU32 colour, const std::string& text, float maxWidth) {
    // Folder names hold what their owner put in them: a line feed would draw a second row.
    const std::string whole = textForOneRow(text);
    // Measured in the current font, the one the text is drawn in: a caller wanting another font
    // pushes it first.
    const std::string shown = middleEllipsis(
        whole, maxWidth, [](std::string_view part) { return ImGui::CalcTextSize(part.data(), part.data() + part.size()).x; });
    // The fixed "%s" keeps a percent sign in a folder name from being read as a format.
    ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(colour), "%s", shown.c_str());
    tellControlProbe("##text", ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (shown != whole && ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", whole.c_str());
}

// The larger of the two scales fills the frame both ways. For a 600 x 800 picture in a 300 x 300
// frame t is max(0.5, 0.375) = 0.5, fx is 1 and fy is 300 / 400 = 0.75, so v runs from 0.125 to
// 0.875. The picture's sides must not be 0.
void coverCrop(float width, float height, float frameW, float frameH, ImVec2& uv0, ImVec2& uv1) {
    const float t = std::max(frameW / width, frameH / height);
    const float fx = frameW / (t * width), fy = frameH / (t * height);
    uv0 = ImVec2((1 - fx) / 2, (1 - fy) / 2);
    uv1 = ImVec2((1 + fx) / 2, (1 + fy) / 2);
}

void drawImageCover(ImDrawList* drawList, ImTextureID texture, int width, int height, ImVec2 min, ImVec2 max, float rounding) {
    // Besides a missing texture this keeps zero sizes away from the divisions in coverCrop.
    if (!texture || width <= 0 || height <= 0 || max.x - min.x <= 0 || max.y - min.y <= 0)
        return;
    ImVec2 uv0, uv1;
    coverCrop(float(width), float(height), max.x - min.x, max.y - min.y, uv0, uv1);
    drawList->AddImageRounded(texture, min, max, uv0, uv1, IM_COL32_WHITE, rounding);
}

int drawLauncherCombo(const char* id, ImVec2 pos, float width, const char* preview, const std::vector<std::string>& items,
                      int current, bool enabled) {
    int picked = -1;
    ImGui::SetCursorScreenPos(pos);
    ImGui::SetNextItemWidth(width);
    if (!enabled)
        ImGui::BeginDisabled();
    // The rectangle is worked out from pos and width rather than asked of the last item, which
    // inside an open list would be one of its entries.
    tellControlProbe(id, pos, ImVec2(pos.x + width, pos.y + ImGui::GetFrameHeight()));
    if (ImGui::BeginCombo(id, preview)) {
        for (int i = 0; i < int(items.size()); ++i) {
            // The index as identity keeps two entries with the same name apart.
            ImGui::PushID(i);
            if (ImGui::Selectable(items[size_t(i)].c_str(), i == current))
                picked = i;
            // When the list opens, the navigation focus starts on the current entry.
            if (i == current)
                ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        // EndCombo belongs only to a BeginCombo that returned true, while the disabled block below
        // is closed either way.
        ImGui::EndCombo();
    }
    if (!enabled)
        ImGui::EndDisabled();
    return picked;
}

// Only ever sets clicked to true, so the caller must start it at false. The returned width lets a
// caller place the next button.
float drawBarButton(const char* id, const char* label, ImVec2 pos, float height, bool accent, float scale, bool& clicked) {
    ImFont* font = ImGui::GetFont();
    const float width = fontTextSize(font, label).x + 24 * scale;
    const ImVec2 max(pos.x + width, pos.y + height);
    if (placeControl(id, pos, ImVec2(width, height), true))
        clicked = true;
    const bool hovered = isLastItemHovered();
    const ImU32 fill = hovered && accent ? colAccentDeepHover : hovered ? colButtonHover : accent ? colAccentDeep : colButton;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(pos, max, fill, 8 * scale);
    drawList->AddRect(pos, max, !accent && !hovered ? colBorder : colAccent, 8 * scale, 0, 1.0f);
    drawFocusFrame(pos, max, 8 * scale);
    drawLabelCentred(drawList, font, pos, max, accent ? colTextOnAccent : colText, label);
    return width;
}

bool drawAccentButton(const char* id, const char* label, ImVec2 pos, ImVec2 size, ImFont* font, bool enabled) {
    const bool clicked = placeControl(id, pos, size, enabled);
    const bool hovered = enabled && isLastItemHovered();
    const ImVec2 max(pos.x + size.x, pos.y + size.y);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // The gradient needs the index of the first vertex before the fill is added: only the vertices
    // from there on are recoloured. Their alpha is kept, and with it the smooth edge.
    if (enabled) {
        // A rounded fill whose vertices are then shaded from top to bottom.
        const int first = drawList->VtxBuffer.Size;
        drawList->AddRectFilled(pos, max, IM_COL32_WHITE, 6);
        ImGui::ShadeVertsLinearColorGradientKeepAlpha(drawList, first, drawList->VtxBuffer.Size, pos, ImVec2(pos.x, max.y),
                                                      hovered ? colAccentHover : colAccentTop,
                                                      hovered ? colAccentDeepHover : colAccentDeep);
        drawList->AddRect(pos, max, colAccentEdge, 6, 0, 1.5f);
        // The glow lies 3 pixels outside the button, so it needs that much free room around it.
        if (hovered)
            drawList->AddRect(ImVec2(pos.x - 3, pos.y - 3), ImVec2(max.x + 3, max.y + 3), colAccentGlow, 8, 0, 2.0f);
    } else {
        drawList->AddRectFilled(pos, max, colButton, 6);
        drawList->AddRect(pos, max, colBorder, 6, 0, 1.0f);
    }
    drawFocusFrame(pos, max, 6);
    drawLabelCentred(drawList, font, pos, max, enabled ? colTextOnAccent : colTextDisabled, label);
    return clicked;
}

bool drawPlainButton(const char* id, const char* label, ImVec2 pos, ImVec2 size, ImFont* font) {
    const bool clicked = placeControl(id, pos, size, true);
    const bool hovered = isLastItemHovered();
    const ImVec2 max(pos.x + size.x, pos.y + size.y);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(pos, max, hovered ? colButtonHover : colButton, 6);
    drawList->AddRect(pos, max, hovered ? colAccentLight : colAccent, 6, 0, 1.2f);
    drawFocusFrame(pos, max, 6);
    drawLabelCentred(drawList, font, pos, max, colText, label);
    return clicked;
}

bool drawOptionCard(const char* id, const char* title, const char* subtitle, ImVec2 pos, ImVec2 size, bool enabled,
                    const LauncherFonts& fonts, float scale) {
    const bool clicked = placeControl(id, pos, size, enabled);
    const bool hovered = enabled && isLastItemHovered();
    // Asked apart from hovered, so that a disabled card with shortened texts can still show them
    // whole in a tooltip.
    const bool pointerOn = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    const ImVec2 max(pos.x + size.x, pos.y + size.y);
    const float rounding = 10 * scale;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(pos, max, hovered ? colButtonHover : colPanel, rounding);
    // The strip rounds only its left corners, to follow the card's outline while its right edge
    // stays straight.
    drawList->AddRectFilled(pos, ImVec2(pos.x + 4 * scale, max.y), enabled ? colCardStrip : colBorder, rounding,
                            ImDrawFlags_RoundCornersLeft);
    drawList->AddRect(pos, max, hovered ? colAccent : colBorder, rounding, 0, 1.0f);
    drawFocusFrame(pos, max, rounding);
    const float titleHeight = fonts[1]->FontSize, subtitleHeight = fonts[0]->FontSize, gap = 4 * scale;
    // Title, gap and subtitle are centred as one block: in a card 64 high with fonts of 20 and 14
    // and a gap of 4, the title starts (64 - 20 - 4 - 14) / 2 = 13 below the top.
    const float top = pos.y + (size.y - titleHeight - gap - subtitleHeight) * 0.5f;
    const float x = pos.x + 16 * scale;
    // Three cards side by side in a narrow window leave each little room: the texts are shortened.
    const float textWidth = max.x - 10 * scale - x;
    const std::string shownTitle = middleEllipsisIn(fonts[1], title, textWidth);
    const std::string shownSubtitle = middleEllipsisIn(fonts[0], subtitle, textWidth);
    drawList->AddText(fonts[1], titleHeight, ImVec2(x, top), enabled ? colText : colTextDisabled, shownTitle.c_str());
    drawList->AddText(fonts[0], subtitleHeight, ImVec2(x, top + titleHeight + gap), enabled ? colTextDim : colTextDisabled,
                      shownSubtitle.c_str());
    if (pointerOn && (shownTitle != title || shownSubtitle != subtitle))
        ImGui::SetTooltip("%s\n%s", title, subtitle);
    return clicked;
}

namespace {

// The UI library floors a constrained window size: a popup's content of fractional height (at any
// UI scale but a whole one) would then overflow its own auto-fitted height by part of a pixel and
// show a scroll bar. Rounded up, the floor keeps it.
void roundPopupHeightUp(ImGuiSizeCallbackData* data) { data->DesiredSize.y = std::ceil(data->DesiredSize.y); }

} // namespace

bool beginLauncherPopup(const char* id, const LauncherLayout& layout, float maxWidth) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float s = layout.uiScale;
    const float width = std::min(0.94f * display.x, maxWidth * s);
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // Equal least and greatest widths fix the width and leave only the height to the content, up
    // to 94% of the display. On a display 400 wide at scale 1 a maxWidth of 480 becomes 376.
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, 0.94f * display.y), roundPopupHeightUp);
    // The padding must be pushed before the popup begins, since the window takes it over then.
    // While the popup is open the push stays for the caller to undo.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24 * s, 20 * s));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::BeginPopupModal(id, nullptr, flags))
        return true;
    // With no popup the caller pops nothing, so the push is undone here and the style stack stays
    // balanced.
    ImGui::PopStyleVar();
    return false;
}
