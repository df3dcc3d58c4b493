// The launcher's own controls: an invisible UI item gives each its place, identity and input
// (pointer, touch, keyboard and gamepad navigation), and the control is painted with the current
// window's draw list. "Hovered" means hovered by the pointer or holding the navigation focus.
// Sizes are in pixels; the callers multiply them by the frame's UI scale.
#pragma once
#include "launcher/launcher.h"

#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A palette colour (launcherColours.h) as ImGui's style and text colours take it.
inline ImVec4 colourOf(ImU32 colour) { return ImGui::ColorConvertU32ToFloat4(colour); }

// The text at the font's own size, its left edge at centreX minus half its width.
void drawTextCentred(ImDrawList* drawList, ImFont* font, float centreX, float y, ImU32 colour, const char* text);
// The same, drawn smaller when it is wider than maxWidth, so it shrinks instead of wrapping.
void drawTextCentredFit(ImDrawList* drawList, ImFont* font, float centreX, float y, float maxWidth, ImU32 colour,
                        const char* text);
// One line of text as a UI item, what cannot be drawn on one row escaped (textForOneRow),
// shortened in the middle to fit maxWidth; the whole text as a tooltip when it was shortened and
// the pointer is on it.
void textMiddleEllipsis(ImU32 colour, const std::string& text, float maxWidth);
// The shortened text: head + "..." + tail, both cut at the start of a UTF-8 character.
std::string middleEllipsis(const std::string& text, float maxWidth, const std::function<float(std::string_view)>& width);
// The text shortened by middleEllipsis to fit maxWidth in the font at its own size.
std::string middleEllipsisIn(ImFont* font, const std::string& text, float maxWidth);
// The texture coordinates that show a width x height picture filling a frame of frameW x frameH
// like a photograph in a frame (centred, what falls outside cut off).
void coverCrop(float width, float height, float frameW, float frameH, ImVec2& uv0, ImVec2& uv1);
void drawImageCover(ImDrawList* drawList, ImTextureID texture, int width, int height, ImVec2 min, ImVec2 max, float rounding);
// A combo box of that width at pos; the index picked in this frame (also the current one), or -1.
int drawLauncherCombo(const char* id, ImVec2 pos, float width, const char* preview, const std::vector<std::string>& items,
                      int current, bool enabled);
// A bar button as wide as its label plus 24 x scale, label in the current font; returns its width.
float drawBarButton(const char* id, const char* label, ImVec2 pos, float height, bool accent, float scale, bool& clicked);
// The popups' main action: an accent gradient; true when clicked and enabled.
bool drawAccentButton(const char* id, const char* label, ImVec2 pos, ImVec2 size, ImFont* font, bool enabled);
// The popups' secondary action and close buttons; true when clicked.
bool drawPlainButton(const char* id, const char* label, ImVec2 pos, ImVec2 size, ImFont* font);
// An option card: title (font 1) over subtitle (font 0), each shortened to the card's width (the
// whole texts as a tooltip then); true when clicked and enabled.
bool drawOptionCard(const char* id, const char* title, const char* subtitle, ImVec2 pos, ImVec2 size, bool enabled,
                    const LauncherFonts& fonts, float scale);
// The common frame of the launcher's popups: centred on the display, width x scale wide at most.
// When it returns true the caller ends the popup and then pops one style value.
bool beginLauncherPopup(const char* id, const LauncherLayout& layout, float width = 480);
// Tests: told the rectangle of every control and text item as it is placed (null: none is told).
using ControlProbe = void (*)(const char* id, ImVec2 min, ImVec2 max);
void setControlProbe(ControlProbe probe);
// Places a control's invisible item at pos (inside a disabled block when disabled); true when it was
// clicked, or pressed with Space or Enter while it held the focus, while enabled.
bool placeControl(const char* id, ImVec2 pos, ImVec2 size, bool enabled);
// The size of a text in a font at the font's own size.
ImVec2 fontTextSize(ImFont* font, const char* text);
// A label centred in a rectangle, in the font at its own size.
void drawLabelCentred(ImDrawList* drawList, ImFont* font, ImVec2 min, ImVec2 max, ImU32 colour, const char* label);
// Whether the last item is hovered by the pointer or holds the navigation focus; never while it is
// disabled, unless allowWhenDisabled.
bool isLastItemHovered(bool allowWhenDisabled = false);
// The navigation focus ring around the last item.
void drawFocusFrame(ImVec2 min, ImVec2 max, float rounding);
