// Drawing of the touch controls with the UI library's draw lists, from a copy of their state so
// that the lock is not held while the UI draws.
#include "frontend/frontend.h"
#include "frontend/touchControls.h"

#include "data/data.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

namespace {

// Paints the touch controls from a private copy of the layout, taken under its mutex by
// drawTouchControls. That function decides whether anything shows and on which draw list, then
// passes the copy and a Painter to the stick, D-pad and button routines, with the editor frames
// last so that they lie on top. Geometry stays in drawable pixels until the Painter's unit
// converts it. Alpha is written on a 0 to 255 scale times the opacity, and the helper here caps it
// at 255 so that it fits its byte.
ImU32 colour(int red, int green, int blue, float alpha) { return IM_COL32(red, green, blue, int(std::min(alpha, 255.0f))); }

// Layout positions are drawable pixels; the UI draws in window units.
struct Painter {
    ImDrawList* list;
    // With a drawable 3000 pixels wide in a window of 1500 units this is 0.5, so pixel 200 is
    // drawn at unit 100. Lengths such as radii and line widths need the same factor, which at()
    // applies to positions only.
    float unit; // window units per pixel
    ImVec2 at(TouchPoint p) const { return ImVec2(p.x * unit, p.y * unit); }
    ImVec2 at(float x, float y) const { return ImVec2(x * unit, y * unit); }
    // The text is measured at its final size, so the extent is already in window units and only
    // the centre needs converting. The huge width limit and the wrap width of 0 keep the label on
    // one line.
    void centredText(TouchPoint centre, float size, ImU32 col, const char* text) const {
        ImFont* font = ImGui::GetFont();
        const ImVec2 extent = font->CalcTextSizeA(size * unit, 1e9f, 0.0f, text);
        const ImVec2 c = at(centre);
        list->AddText(font, size * unit, ImVec2(c.x - extent.x / 2, c.y - extent.y / 2), col, text);
    }
};

// The ring is drawn at the anchor, not at stickBase, and the knob goes last so that it covers the
// ring. An active stick shows only in the knob's alpha, 150 instead of 90.
void drawStick(const Painter& p, const TouchLayout& t, float o) {
    p.list->AddCircleFilled(p.at(t.stickAnchor), t.stickRadius * p.unit, colour(0, 0, 0, 80 * o), 48);
    p.list->AddCircle(p.at(t.stickAnchor), t.stickRadius * p.unit, colour(255, 255, 255, 110 * o), 48, 2 * t.scale * p.unit);
    p.list->AddCircleFilled(p.at(t.stickKnob), t.knobRadius * p.unit, colour(255, 255, 255, (t.stickActive ? 150 : 90) * o), 32);
}

void drawDpad(const Painter& p, const TouchLayout& t, float o) {
    const float r = t.dpadRadius, cx = t.dpadCentre.x, cy = t.dpadCentre.y;
    const ImU32 ring = colour(255, 255, 255, 110 * o), fill = colour(0, 0, 0, 80 * o), arrow = colour(255, 255, 255, 170 * o);
    // This square fills the middle, reaching r / 2 to each side. Each arm is a square of side r
    // centred r away, so the two meet edge to edge: with r = 40 the middle spans -20 to 20 and the
    // right arm 20 to 60.
    p.list->AddRectFilled(p.at(cx - r / 2, cy - r / 2), p.at(cx + r / 2, cy + r / 2), fill);
    // Up, down, left, right: the arm's offset from the centre and its outward direction.
    const struct {
        float dx, dy;
        int bit;
    } arms[4] = {{0, -1, 1}, {0, 1, 2}, {-1, 0, 4}, {1, 0, 8}};
    for (const auto& arm : arms) {
        const float ax = cx + arm.dx * r, ay = cy + arm.dy * r;
        const ImVec2 lo = p.at(ax - r / 2, ay - r / 2), hi = p.at(ax + r / 2, ay + r / 2);
        // Each arm tests its own bit, so a diagonal lights two arms: dpadBits 9 is up (1) and
        // right (8).
        p.list->AddRectFilled(lo, hi, (t.dpadBits & arm.bit) ? ring : fill, 4 * t.scale * p.unit);
        p.list->AddRect(lo, hi, colour(255, 255, 255, 110 * o), 4 * t.scale * p.unit, 0, 1.5f * t.scale * p.unit);
        // Distances from the D-pad's centre, not the arm's. With r = 40 the arrow runs from 12 to
        // 30, across the seam at 20, which is why it is drawn after the arm's fill.
        const float tip = 0.75f * r, base = 0.3f * r, halfWide = 0.22f * r;
        // A quarter turn of the arm's direction: up (0, -1) gives (1, 0), so the arrow's base
        // spreads sideways.
        const float sx = -arm.dy, sy = arm.dx; // across the arm
        p.list->AddTriangleFilled(p.at(cx + arm.dx * tip, cy + arm.dy * tip),
                                  p.at(cx + arm.dx * base + sx * halfWide, cy + arm.dy * base + sy * halfWide),
                                  p.at(cx + arm.dx * base - sx * halfWide, cy + arm.dy * base - sy * halfWide), arrow);
    }
}

void drawButtons(const Painter& p, const TouchLayout& t, float o) {
    const ImU32 text = colour(255, 255, 255, 210 * o);
    // The row number indexes the button table and the layout's arrays alike, so their orders must
    // agree.
    for (int row = 0; row < kTouchButtonCount; ++row) {
        if (!t.buttonVisible[row])
            continue;
        const TouchButtonRow& b = touchButtons[row];
        const TouchPoint c = t.buttonCentre[row];
        if (b.round) {
            // A pressed round button keeps its own colour and only gains alpha, 170 instead of 75,
            // while a rectangular one changes from a black fill to a white one.
            p.list->AddCircleFilled(p.at(c), t.buttonRadius * p.unit,
                                    colour(b.red, b.green, b.blue, (t.buttonDown[row] ? 170 : 75) * o), 40);
            p.list->AddCircle(p.at(c), t.buttonRadius * p.unit, colour(255, 255, 255, 110 * o), 40, 2 * t.scale * p.unit);
            p.centredText(c, t.buttonRadius, text, b.label);
        } else {
            const TouchPoint size = t.buttonSize[row];
            const ImVec2 lo = p.at(c.x - size.x / 2, c.y - size.y / 2), hi = p.at(c.x + size.x / 2, c.y + size.y / 2);
            const ImU32 fill = t.buttonDown[row] ? colour(255, 255, 255, 110 * o) : colour(0, 0, 0, 80 * o);
            // A corner radius of half the height turns the short ends of a wide button into half
            // circles.
            p.list->AddRectFilled(lo, hi, fill, size.y / 2 * p.unit);
            p.list->AddRect(lo, hi, colour(255, 255, 255, 110 * o), size.y / 2 * p.unit, 0, 1.5f * t.scale * p.unit);
            p.centredText(c, 0.45f * size.y, text, b.label);
        }
    }
}

void drawEditorFrames(const Painter& p, const TouchLayout& t) {
    const float grow = 6 * t.scale;
    for (int part = 0; part < kTouchPartCount; ++part) {
        if (!t.partVisible[part])
            continue;
        const TouchPoint c = t.partCentre[part], h = t.partHalfSize[part];
        const bool selected = part == t.selectedPart;
        p.list->AddRect(p.at(c.x - h.x - grow, c.y - h.y - grow), p.at(c.x + h.x + grow, c.y + h.y + grow),
                        selected ? IM_COL32(255, 215, 90, 255) : IM_COL32(200, 170, 90, 150), grow * p.unit, 0,
                        (selected ? 3.0f : 1.5f) * t.scale * p.unit);
    }
    // selectedPart is -1 when nothing is selected, so the range is checked before it serves as an
    // index. A hidden part has no frame and gets no label either.
    if (t.selectedPart < 0 || t.selectedPart >= kTouchPartCount || !t.partVisible[t.selectedPart])
        return;
    const int part = t.selectedPart;
    char label[96];
    int size = 100;
    {
        // The part sizes belong to the options and have their own mutex. It is held for this one
        // read, after touchMutex was released, so this drawing never holds both locks.
        std::lock_guard<std::mutex> hold(touchOptionsMutex);
        size = int(options.touchParts[part].size);
    }
    std::snprintf(label, sizeof label, "%s  %d %%", getTouchPartName(part), size);
    const float fontSize = 16 * t.scale, pad = 4 * t.scale, gap = 4 * t.scale;
    ImFont* font = ImGui::GetFont();
    const ImVec2 extent = font->CalcTextSizeA(fontSize * p.unit, 1e9f, 0.0f, label);
    // The extent came back in window units; dividing by the unit returns it to pixels, in which
    // the box is placed below.
    const float textWidth = extent.x / p.unit, textHeight = extent.y / p.unit;
    const TouchPoint c = t.partCentre[part], h = t.partHalfSize[part];
    const float top = c.y - h.y - grow, bottom = c.y + h.y + grow;
    const float boxHeight = textHeight + 4 * t.scale;
    float y = top - gap - boxHeight; // above the frame, or below it when there is no room
    if (y < 0)
        y = bottom + gap;
    float x = c.x - textWidth / 2 - pad;
    // Keeps the box inside the window's width. In a window 800 pixels wide, text of 100 with a pad
    // of 4 can start at 692 at most. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp requires; a label too wide starts at the left edge.
    x = std::clamp(x, 0.0f, std::max(0.0f, t.width - textWidth - 2 * pad));
    p.list->AddRectFilled(p.at(x, y), p.at(x + textWidth + 2 * pad, y + boxHeight), IM_COL32(0, 0, 0, 170), pad * p.unit);
    p.list->AddText(font, fontSize * p.unit, p.at(x + pad, y + 2 * t.scale), IM_COL32(255, 215, 90, 255), label);
}

} // namespace

void drawTouchControls() {
    if (!ImGui::GetCurrentContext())
        return;
    TouchLayout t;
    {
        std::lock_guard<std::mutex> hold(touchMutex);
        t = touchLayout;
    }
    // The width is 0 until a layout has been made; returning here also keeps the division for the
    // unit below from dividing by zero.
    if (t.width <= 0)
        return;
    // The editor shows the controls even when they are hidden or blocked in play, so that they can
    // be arranged.
    if (!t.editing && (!t.visible || t.inputBlocked))
        return;
    // In play over everything; in the editor behind the options window. The layout is in drawable
    // pixels, the UI in window units: the ratio of the two sizes, not the display scale (a 150 %
    // desktop of one pixel per unit scales the controls' sizes, not where they are).
    const float unit = t.windowWidth > 0 ? t.windowWidth / t.width : 1.0f;
    Painter p{t.editing ? ImGui::GetBackgroundDrawList() : ImGui::GetForegroundDrawList(), unit};
    drawStick(p, t, t.opacity);
    drawDpad(p, t, t.opacity);
    drawButtons(p, t, t.opacity);
    if (t.editing)
        drawEditorFrames(p, t);
}
