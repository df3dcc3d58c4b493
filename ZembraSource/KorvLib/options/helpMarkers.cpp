// The help that every option row carries ("(?)" with a tooltip or, on a touch screen, a popup; the
// same text by itself once the keyboard or controller navigation has rested on a row), the focus
// ring of that navigation, and finger scrolling with a glide.
#include "options/optionsPage.h"

#include "frontend/frontend.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr ImU32 helpHighlightColour = 0xff70a0f6, helpQuietColour = 0xff5e5862;
constexpr double navRestSeconds = 4.0;
constexpr float helpWrapFontSizes = 22.0f;
constexpr float glideDecayPerSecond = 3.5f, glideStopSpeed = 30.0f;

ImGuiID restedId = 0;    // the item that last carried the navigation highlight
double restedSince = 0;  // UI time at which it became that item
ImGuiID draggedWindow = 0; // "##dragScroll" of the window a finger scrolls
float dragVelocity = 0;    // pixels a second

bool navigationVisible() { return !GImGui->NavDisableHighlight; }

bool lastItemIsDisabled() { return (GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0; }

// A disabled item takes no press: it neither shows the focus nor lights up as focused.
bool lastItemHasNavFocus() {
    const ImGuiContext& g = *GImGui;
    return g.NavId != 0 && g.NavId == g.LastItemData.ID && navigationVisible() && !lastItemIsDisabled();
}

void showHelpText(const char* help) {
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * helpWrapFontSizes);
    ImGui::TextUnformatted(help);
    ImGui::PopTextWrapPos();
}

void showHelpTooltip(const char* help) {
    pushHelpColours();
    ImGui::BeginTooltip();
    showHelpText(help);
    ImGui::EndTooltip();
    ImGui::PopStyleColor(3);
}

// The focus on an item that has just been disabled (a button that turns itself off when pressed)
// moves on, as a press of Down would, to the next enabled item; with none below, to the one above.
// The move is asked for the next frame, which scores every item of the window; a move the player
// asked for in this frame goes first. Only a focus that shows moves: after a click the pointer is
// in use, and the page does not scroll to a control the player did not ask for.
ImGuiID leavingId = 0; // the disabled item the focus is being moved off
int leavingMoves = 0;  // the moves asked from it: down, then up
void moveNavFocusOffDisabledItem() {
    ImGuiContext& g = *GImGui;
    if (g.NavId == 0 || g.NavId != g.LastItemData.ID)
        return;
    if (!lastItemIsDisabled()) {
        leavingId = 0;
        return;
    }
    if (!navigationVisible() || !g.NavWindow || g.NavAnyRequest || g.NavMoveForwardToNextFrame)
        return;
    if (leavingId != g.NavId) {
        leavingId = g.NavId;
        leavingMoves = 0;
    }
    if (leavingMoves >= 2)
        return; // nothing enabled below or above: the focus stays, without its ring
    const ImGuiDir direction = leavingMoves++ == 0 ? ImGuiDir_Down : ImGuiDir_Up;
    ImGui::NavMoveRequestForward(direction, direction, ImGuiNavMoveFlags_DontSetNavHighlight,
                                 ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
}

} // namespace

bool isOptionsTouchMode() { return isTouchPointer(); }

bool hasNavRested() {
    const ImGuiContext& g = *GImGui;
    const ImGuiID id = navigationVisible() ? g.NavId : 0;
    if (id != restedId) {
        restedId = id;
        restedSince = g.Time;
    }
    return id != 0 && g.LastItemData.ID == id && !lastItemIsDisabled() && g.Time - restedSince >= navRestSeconds;
}

bool buttonUnlessOff(const char* label, bool off) {
    ImGui::BeginDisabled(off);
    if (off) {
        // The UI library lights a focused button and rings it, dimmed inside a disabled block; an
        // off button looks the same wherever the focus is.
        const ImVec4 plain = ImGui::GetStyleColorVec4(ImGuiCol_Button);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, plain);
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, plain);
        ImGui::PushStyleColor(ImGuiCol_NavHighlight, ImVec4(0, 0, 0, 0));
    }
    const bool pressed = ImGui::Button(label);
    if (off)
        ImGui::PopStyleColor(3);
    moveNavFocusOffDisabledItem();
    ImGui::EndDisabled();
    return pressed && !off;
}

void drawNavFocusRing(const ImVec2& rectMin, const ImVec2& rectMax, float rounding) {
    moveNavFocusOffDisabledItem();
    if (!lastItemHasNavFocus())
        return;
    ImGui::GetWindowDrawList()->AddRect(ImVec2(rectMin.x - 3, rectMin.y - 3), ImVec2(rectMax.x + 3, rectMax.y + 3),
                                        helpHighlightColour, rounding + 2, 0, 2.0f);
}

void pushHelpColours() {
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImU32(0xfa242038));
    ImGui::PushStyleColor(ImGuiCol_Border, ImU32(0xff70a0f6));
    ImGui::PushStyleColor(ImGuiCol_Text, ImU32(0xff3068e8));
}

ImVec2 helpMarkerSize() {
    const ImVec2 text = ImGui::CalcTextSize("(?)");
    if (!isOptionsTouchMode())
        return ImVec2(text.x, ImGui::GetFrameHeight());
    const float side = std::max(2 * ImGui::GetStyle().FramePadding.x + text.x, 2 * text.y);
    return ImVec2(side, side);
}

void helpMarker(const char* help) {
    const bool rested = hasNavRested(); // for the item drawn before the marker
    ImGui::SameLine();
    ImGui::PushID(help);
    const bool touch = isOptionsTouchMode();
    const ImVec2 text = ImGui::CalcTextSize("(?)");
    const ImVec2 size = helpMarkerSize();
    const bool pressed = ImGui::InvisibleButton("##help", size);
    const bool hovered = ImGui::IsItemHovered() && !touch;
    const bool focused = lastItemHasNavFocus();
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const ImVec2 at(min.x + (max.x - min.x - text.x) * 0.5f, min.y + (max.y - min.y - text.y) * 0.5f);
    ImGui::GetWindowDrawList()->AddText(at, hovered || focused ? helpHighlightColour : helpQuietColour, "(?)");
    drawNavFocusRing(min, max, 4);
    const bool selfRested = hasNavRested();
    if (pressed)
        ImGui::OpenPopup("##helpPopup");
    pushHelpColours();
    if (ImGui::BeginPopup("##helpPopup")) {
        showHelpText(help);
        ImGui::EndPopup();
        ImGui::PopStyleColor(3);
    } else {
        ImGui::PopStyleColor(3);
        if (hovered || selfRested || rested)
            showHelpTooltip(help);
    }
    ImGui::PopID();
}

void helpTooltipForFocusedItem(const char* help) {
    if (hasNavRested() && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
        showHelpTooltip(help);
}

ScrollGlide glideScroll(float scrollY, float maxScrollY, float velocity, float dt) {
    ScrollGlide next;
    next.scrollY = std::clamp(scrollY + dt * velocity, 0.0f, std::max(0.0f, maxScrollY));
    next.velocity = velocity * std::exp(-glideDecayPerSecond * dt);
    if (std::fabs(next.velocity) < glideStopSpeed || (next.velocity < 0 && scrollY <= 0) ||
        (next.velocity > 0 && scrollY >= maxScrollY))
        next.velocity = 0;
    return next;
}

void dragScrollWindow() {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiIO& io = ImGui::GetIO();
    const float dt = io.DeltaTime > 0.0001f ? io.DeltaTime : 1.0f / 60.0f;
    const ImGuiID id = window->GetID("##dragScroll");
    if (g.ActiveId != 0 && (g.ActiveId == ImGui::GetWindowScrollbarID(window, ImGuiAxis_Y) ||
                            g.ActiveId == ImGui::GetWindowScrollbarID(window, ImGuiAxis_X))) {
        dragVelocity = 0;
        return;
    }
    if (isOptionsTouchMode() && ImGui::IsMouseDragging(ImGuiMouseButton_Left) &&
        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
        if (g.ActiveId != 0) {
            const ImVec2 drag = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left);
            if (std::fabs(drag.x) >= std::fabs(drag.y))
                return; // a sideways drag belongs to the item (a slider)
            ImGui::ClearActiveID();
        }
        const float moved = io.MouseDelta.y;
        ImGui::SetScrollY(window, window->Scroll.y - moved);
        draggedWindow = id;
        dragVelocity = dragVelocity * 0.5f - (moved / dt) * 0.5f;
        return;
    }
    if (draggedWindow != id)
        return;
    if (io.MouseDown[ImGuiMouseButton_Left]) {
        if (!ImGui::IsMouseDragging(ImGuiMouseButton_Left))
            dragVelocity = 0;
        return;
    }
    if (dragVelocity != 0) {
        const ScrollGlide next = glideScroll(window->Scroll.y, window->ScrollMax.y, dragVelocity, dt);
        ImGui::SetScrollY(window, next.scrollY);
        dragVelocity = next.velocity;
    }
}
