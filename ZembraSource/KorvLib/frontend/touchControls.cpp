// The touch controls' state: the layout of the six parts, finger slots, hit tests and the finger
// events, read by the bindings as a virtual gamepad.
#include "frontend/input.h"
#include "frontend/touchControls.h"

#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

// Turns finger events into held buttons, D-pad bits and a stick position, which getTouchAxis and
// isTouchButtonDown report as pad input. updateTouchControls recomputes the layout from the
// window, the viewport and the options, and handleTouchEvent tests fingers against that layout.
// The shared state is touchLayout and touchFingers, guarded by touchMutex. The layout, hit-test
// and finger functions do not lock it themselves, and it is not recursive, so they must not call
// the functions that do. touchOptionsMutex is taken inside touchMutex, and that order must hold.
const TouchButtonRow touchButtons[kTouchButtonCount] = {
    {"A", 0, true, 16, 124, 16}, {"B", 1, true, 200, 40, 40},  {"X", 2, true, 30, 90, 200}, {"Y", 3, true, 230, 180, 0},
    {"Back", 4, false, 0, 0, 0}, {"Start", 6, false, 0, 0, 0}, {"RT", -1, false, 0, 0, 0},
};

std::mutex touchMutex;
TouchLayout touchLayout;
// A slot is free when its active flag is false; assigning an empty TouchFinger frees it.
TouchFinger touchFingers[kTouchFingerSlots];

namespace {

// Row numbers in touchButtons, which must follow the table's order. Rows before kRowBack are round
// and are placed as a group; those from kRowBack on are rectangles with their own places.
constexpr int kRowBack = 4, kRowStart = 5, kRowRt = 6;
constexpr int kRightTriggerAxis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
bool firstUpdate = true;

// Turns a size in percent into a factor, held between 0.5 and 2: a stored 250 gives 2.0.
float sizeOf(const TouchPartPlacement* parts, int part) { return float(std::clamp(parts[part].size, 50, 200)) / 100.0f; }

// Keeps a part's box inside the drawable area.
TouchPoint clampPart(TouchPoint c, TouchPoint half, float width, float height) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A part larger than the area then sits against the left or top edge.
    c.x = std::clamp(c.x, half.x, std::max(half.x, width - half.x));
    c.y = std::clamp(c.y, half.y, std::max(half.y, height - half.y));
    return c;
}

// Whether a binding of the actions the controls stand in for names the row.
void findVisibleRows(bool visible[kTouchButtonCount]) {
    std::fill(visible, visible + kTouchButtonCount, false);
    const auto bindings = getActionBindingSet(); // the live set, not a copy: this runs every pass
    for (int action = 0; action < GAME_ACTION_COUNT; ++action) {
        // Bindings of the look actions, and of the map outside VELD3, do not make a button appear
        // by themselves.
        if (action == ACTION_LOOK_UP || action == ACTION_LOOK_DOWN || (action == ACTION_MAP && gameId != VELD3))
            continue;
        for (const InputBinding& b : (*bindings)[size_t(action)]) {
            // The RT row has code -1 and so never matches a pad button; the trigger axis below
            // shows it instead.
            for (int row = 0; row < kTouchButtonCount; ++row)
                if (b.kind == BINDING_PAD_BUTTON && touchButtons[row].code >= 0 && b.code == touchButtons[row].code)
                    visible[row] = true;
            if (b.kind == BINDING_PAD_AXIS && b.code == kRightTriggerAxis && b.positive)
                visible[kRowRt] = true;
        }
    }
}

// Bits are 1 up, 2 down, 4 left, 8 right, with a dead zone of half the radius on each axis. With
// radius 36, a finger 20 right and 30 above the centre passes 18 on both axes and gives 1 + 8 = 9,
// a diagonal.
int32_t dpadBitsAt(float x, float y) {
    const TouchLayout& t = touchLayout;
    const float dx = x - t.dpadCentre.x, dy = y - t.dpadCentre.y, h = t.dpadRadius / 2;
    return (dy < -h ? 1 : 0) | (dy > h ? 2 : 0) | (dx < -h ? 4 : 0) | (dx > h ? 8 : 0);
}

// The knob follows the finger but stays within the ring.
void moveTouchStick(float x, float y) {
    TouchLayout& t = touchLayout;
    float dx = x - t.stickAnchor.x, dy = y - t.stickAnchor.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Shortens the offset to the radius but keeps its direction: with radius 50, (60, 80) has
    // length 100 and becomes (30, 40).
    if (length > t.stickRadius && length > 0) {
        dx *= t.stickRadius / length;
        dy *= t.stickRadius / length;
    }
    t.stickKnob = {t.stickAnchor.x + dx, t.stickAnchor.y + dy};
}

// Fingers still on the glass lose their slots too, so their later movements are ignored until they
// are lifted and put down again.
void releaseAllTouches() {
    for (TouchFinger& f : touchFingers)
        f = TouchFinger{};
    std::fill(std::begin(touchLayout.buttonDown), std::end(touchLayout.buttonDown), false);
    touchLayout.dpadBits = 0;
    touchLayout.stickActive = false;
}

TouchFinger* findFinger(uint64_t id) {
    for (TouchFinger& f : touchFingers)
        if (f.active && f.id == id)
            return &f;
    return nullptr;
}

// Rebuilds the held state from the slots instead of switching single flags. Two fingers on one
// button thus hold it until both are up, and the D-pad bits of several fingers add together.
void gatherHeld() {
    TouchLayout& t = touchLayout;
    t.dpadBits = 0;
    std::fill(std::begin(t.buttonDown), std::end(t.buttonDown), false);
    for (const TouchFinger& f : touchFingers) {
        if (!f.active)
            continue;
        if (f.holdsDpad)
            t.dpadBits |= f.dpadBits;
        if (f.button >= 0 && f.button < kTouchButtonCount)
            t.buttonDown[f.button] = true;
    }
}

void fingerInEditor(uint32_t type, uint64_t id, float x, float y) {
    TouchLayout& t = touchLayout;
    if (type == SDL_FINGERDOWN) {
        // One finger drags at a time; others are ignored until it lifts.
        if (t.dragging)
            return;
        const int part = hitTestTouchParts(x, y);
        if (part < 0)
            return;
        t.selectedPart = part;
        t.dragging = true;
        t.dragFinger = id;
        // Remembers how far the finger is from the part's centre, so the part does not jump under
        // the finger when the drag starts.
        t.dragOffset = {t.partCentre[part].x - x, t.partCentre[part].y - y};
    } else if (type == SDL_FINGERUP) {
        if (t.dragging && t.dragFinger == id)
            t.dragging = false;
    } else if (t.dragging && t.dragFinger == id && t.selectedPart >= 0 && t.selectedPart < kTouchPartCount) {
        const int part = t.selectedPart;
        const TouchPoint c = clampPart({x + t.dragOffset.x, y + t.dragOffset.y}, t.partHalfSize[part], t.width, t.height);
        t.partCentre[part] = c;
        // Written from the main thread; the options window edits and saves them on the game thread.
        std::lock_guard<std::mutex> holdOptions(touchOptionsMutex);
        TouchPartPlacement& placement = options.touchParts[part];
        // From now on the layout uses this place instead of its default. It is stored as a
        // fraction of the drawable area, so it follows a resize: x 480 of 1920 is kept as 0.25.
        placement.placed = true;
        placement.x = c.x / t.width;
        placement.y = c.y / t.height;
    }
}

void fingerInPlay(uint32_t type, uint64_t id, float x, float y) {
    TouchLayout& t = touchLayout;
    if (type == SDL_FINGERDOWN) {
        // A touch anywhere brings the controls up, even one that hits no control.
        t.visible = true;
        TouchFinger* slot = nullptr;
        for (TouchFinger& f : touchFingers)
            if (!f.active) {
                slot = &f;
                break;
            }
        if (!slot)
            return; // an eleventh finger
        // Buttons are tried first, then the D-pad, then the stick, so where areas overlap the
        // finger goes to the earlier one.
        const int button = hitTestTouchButtons(x, y);
        if (button >= 0) {
            *slot = {id, true, button, false, false, 0};
        } else if (isOnTouchDpad(x, y)) {
            *slot = {id, true, -1, false, true, dpadBitsAt(x, y)};
        } else {
            // The stick starts anywhere in the outer 45 percent of its own side. On a width of
            // 1000 that is x below 450 or above 550, and the strip between starts nothing.
            const bool stickOnLeft = t.stickBase.x < t.width / 2;
            const bool inStickHalf = stickOnLeft ? x < 0.45f * t.width : x > 0.55f * t.width;
            // Leaves before the slot is filled, so an untracked finger uses none up. A second
            // finger cannot take over a stick in use.
            if (t.stickActive || !inStickHalf)
                return; // not tracked
            *slot = {id, true, -1, true, false, 0};
            t.stickActive = true;
            // The stick's centre moves to where the finger landed, held one radius from the edges.
            // Near an edge the two differ, so the knob is moved at once and the stick may start
            // tilted.
            t.stickAnchor = {std::clamp(x, t.stickRadius, std::max(t.stickRadius, t.width - t.stickRadius)),
                             std::clamp(y, t.stickRadius, std::max(t.stickRadius, t.height - t.stickRadius))};
            moveTouchStick(x, y);
        }
    } else {
        TouchFinger* f = findFinger(id);
        if (!f)
            return;
        if (type == SDL_FINGERMOTION) {
            if (f->holdsStick)
                moveTouchStick(x, y);
            else if (f->holdsDpad)
                f->dpadBits = dpadBitsAt(x, y); // even outside the D-pad
        } else {                                // up: SDL2 has no cancel, a lifted finger ends what it held
            // gatherHeld does not rebuild stickActive, so it is cleared here, before the slot that
            // tells what the finger held is wiped.
            if (f->holdsStick)
                t.stickActive = false;
            *f = TouchFinger{};
        }
    }
    gatherHeld();
}

} // namespace

int backKeyScancode() { return scancodeFromNewerGeneration(282); }

// Works out default centres and half sizes, replaces the centres the player has chosen, clamps
// them all, and only then derives the button centres. Coordinates are drawable pixels; the window
// size is kept for isTouchOnControls, which gets window units.
void layoutTouchControls(float width, float height, float windowWidth, float windowHeight, float scale, int viewportX,
                         int viewportWidth) {
    TouchLayout& t = touchLayout;
    t.width = width;
    t.height = height;
    t.windowWidth = windowWidth;
    t.windowHeight = windowHeight;
    t.scale = scale;
    // A copy: the options window changes sizes and opacity on the game thread.
    TouchPartPlacement parts[TOUCH_PART_COUNT];
    int32_t opacity = 100;
    {
        std::lock_guard<std::mutex> holdOptions(touchOptionsMutex);
        std::copy(options.touchParts, options.touchParts + TOUCH_PART_COUNT, parts);
        opacity = options.touchOpacity;
    }
    t.opacity = float(opacity) / 100.0f;
    const float m = 16 * scale;
    const float sButtons = sizeOf(parts, TOUCH_BUTTONS), sStick = sizeOf(parts, TOUCH_STICK), sDpad = sizeOf(parts, TOUCH_DPAD);
    t.buttonRadius = sButtons * scale * 26;
    // Distance from the group's centre to each of the four buttons. At scale 1 and full size it is
    // 54 against a radius of 26, so neighbours stand about 76 apart and do not touch.
    const float d = sButtons * scale * 54;
    t.stickRadius = sStick * scale * 50;
    t.knobRadius = sStick * scale * 21;
    t.dpadRadius = sDpad * scale * 36;
    const int rectParts[3] = {TOUCH_BACK, TOUCH_START, TOUCH_RT};
    for (int i = 0; i < 3; ++i)
        t.buttonSize[kRowBack + i] = {sizeOf(parts, rectParts[i]) * scale * 92, sizeOf(parts, rectParts[i]) * scale * 32};
    findVisibleRows(t.buttonVisible);

    // Default places, beside the game picture when the bars are wide enough.
    const float c = d + t.buttonRadius;
    const float leftBar = float(viewportX), rightBar = width - float(viewportX + viewportWidth);
    TouchPoint* centre = t.partCentre;
    TouchPoint* half = t.partHalfSize;
    // A bar too narrow for the group and its margin puts the group one margin from the right edge,
    // over the picture if need be. At scale 1 and full size c is 80 and m 16, so bars under 176 do
    // so; a bar of 240 on a width of 1920 centres it at 1800.
    centre[TOUCH_BUTTONS] = {rightBar < 2 * c + m ? width - m - c : width - rightBar / 2, height - m - c};
    half[TOUCH_BUTTONS] = {c, c};
    const TouchPoint startSize = t.buttonSize[kRowStart], rtSize = t.buttonSize[kRowRt], backSize = t.buttonSize[kRowBack];
    // Start and RT line up with the button group, but min moves them left when they would pass the
    // right margin.
    centre[TOUCH_START] = {std::min(centre[TOUCH_BUTTONS].x, width - m - startSize.x / 2), startSize.y / 2 + m};
    centre[TOUCH_RT] = {std::min(centre[TOUCH_BUTTONS].x, width - m - rtSize.x / 2), m + startSize.y + 0.75f * m + rtSize.y / 2};
    // r is half the D-pad's box. e takes the wider of D-pad and stick, as both share one column
    // and the wider one must clear the margin.
    const float r = t.dpadRadius * 1.5f, e = std::max(r, t.stickRadius);
    centre[TOUCH_DPAD] = {leftBar < 2 * m + 2 * e ? e + m : leftBar / 2, height - m - r};
    half[TOUCH_DPAD] = {r, r};
    centre[TOUCH_STICK] = {centre[TOUCH_DPAD].x, centre[TOUCH_DPAD].y - r - m - t.stickRadius};
    half[TOUCH_STICK] = {t.stickRadius, t.stickRadius};
    centre[TOUCH_BACK] = {std::max(backSize.x / 2 + m, centre[TOUCH_STICK].x), backSize.y / 2 + m};
    half[TOUCH_BACK] = {backSize.x / 2, backSize.y / 2};
    half[TOUCH_START] = {startSize.x / 2, startSize.y / 2};
    half[TOUCH_RT] = {rtSize.x / 2, rtSize.y / 2};

    for (int part = 0; part < kTouchPartCount; ++part) {
        const TouchPartPlacement& placement = parts[part];
        if (placement.placed)
            centre[part] = {placement.x * width, placement.y * height};
        // Clamping covers chosen places too, so one saved for a smaller part or another window
        // shape still fits.
        centre[part] = clampPart(centre[part], half[part], width, height);
    }

    // The centres below must be copied after the clamping, or touches would be tested where the
    // part no longer is.
    t.stickBase = centre[TOUCH_STICK];
    t.dpadCentre = centre[TOUCH_DPAD];
    const TouchPoint g = centre[TOUCH_BUTTONS];
    t.buttonCentre[0] = {g.x, g.y + d};
    t.buttonCentre[1] = {g.x + d, g.y};
    t.buttonCentre[2] = {g.x - d, g.y};
    t.buttonCentre[3] = {g.x, g.y - d};
    t.buttonCentre[kRowBack] = centre[TOUCH_BACK];
    t.buttonCentre[kRowStart] = centre[TOUCH_START];
    t.buttonCentre[kRowRt] = centre[TOUCH_RT];

    t.partVisible[TOUCH_STICK] = t.partVisible[TOUCH_DPAD] = true;
    // The group counts as one part and shows when at least one of its buttons is bound.
    t.partVisible[TOUCH_BUTTONS] = t.buttonVisible[0] || t.buttonVisible[1] || t.buttonVisible[2] || t.buttonVisible[3];
    t.partVisible[TOUCH_BACK] = t.buttonVisible[kRowBack];
    t.partVisible[TOUCH_START] = t.buttonVisible[kRowStart];
    t.partVisible[TOUCH_RT] = t.buttonVisible[kRowRt];
}

// Returns the row under the point, or -1. A round button reaches to 1.3 times its radius and the
// nearest one wins; a rectangle reaches 8 scaled pixels past its sides and wins at once, even over
// a round button already found.
int hitTestTouchButtons(float x, float y) {
    const TouchLayout& t = touchLayout;
    int best = -1;
    float bestDistance = 0;
    for (int row = 0; row < kTouchButtonCount; ++row) {
        if (!t.buttonVisible[row])
            continue;
        const float dx = x - t.buttonCentre[row].x, dy = y - t.buttonCentre[row].y;
        if (row >= kRowBack) {
            if (std::fabs(dx) <= t.buttonSize[row].x / 2 + 8 * t.scale && std::fabs(dy) <= t.buttonSize[row].y / 2 + 8 * t.scale)
                return row;
            continue;
        }
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance <= 1.3f * t.buttonRadius && (best < 0 || distance < bestDistance)) {
            best = row;
            bestDistance = distance;
        }
    }
    return best;
}

bool isOnTouchDpad(float x, float y) {
    const TouchLayout& t = touchLayout;
    // The layout's box of 1.5 radii plus 15 percent for imprecise fingers: radius 36 reaches 62.1
    // each way.
    const float reach = t.dpadRadius * 1.5f * 1.15f;
    return std::fabs(x - t.dpadCentre.x) <= reach && std::fabs(y - t.dpadCentre.y) <= reach;
}

int hitTestTouchParts(float x, float y) {
    const TouchLayout& t = touchLayout;
    int best = -1;
    float bestDistance = 0;
    for (int part = 0; part < kTouchPartCount; ++part) {
        if (!t.partVisible[part])
            continue;
        const float dx = x - t.partCentre[part].x, dy = y - t.partCentre[part].y;
        if (std::fabs(dx) > t.partHalfSize[part].x + 8 * t.scale || std::fabs(dy) > t.partHalfSize[part].y + 8 * t.scale)
            continue;
        // The squared distance is enough here, since it is only compared to find the nearest of
        // overlapping parts.
        const float distance = dx * dx + dy * dy;
        if (best < 0 || distance < bestDistance) {
            best = part;
            bestDistance = distance;
        }
    }
    return best;
}

void updateTouchControls(bool uiTakesInput) {
    std::lock_guard<std::mutex> hold(touchMutex);
    TouchLayout& t = touchLayout;
    if (firstUpdate) {
        firstUpdate = false;
        t.visible = false; // hidden until the screen is touched
    }
    // Releases on the change to blocked only. Without it, a button held when the interface opens
    // would stay down, as its lift is not handled while input is blocked.
    if (uiTakesInput && !t.inputBlocked)
        releaseAllTouches();
    t.inputBlocked = uiTakesInput;
    int windowWidth, windowHeight, width, height;
    getMainWindowSizes(&windowWidth, &windowHeight, &width, &height);
    const float scale = mainWindow ? getDisplayScale(mainWindow) : 1.0f;
    int vx = 0, vy = 0, vw = 0, vh = 0;
    getViewport(&vx, &vy, &vw, &vh);
    // A window without a drawable size keeps the last layout, which avoids dividing by a zero
    // width or height later.
    if (width > 0 && height > 0)
        layoutTouchControls(float(width), float(height), float(windowWidth), float(windowHeight), scale, vx, vw);
    // An idle stick rests at its base. One in use keeps the anchor where the finger landed,
    // although the layout is renewed under it.
    if (!t.stickActive)
        t.stickAnchor = t.stickKnob = t.stickBase;
}

void handleTouchEvent(const SDL_Event& event) {
    std::lock_guard<std::mutex> hold(touchMutex);
    TouchLayout& t = touchLayout;
    // The key is tracked even while touches are blocked or the editor is open, so its release is
    // not missed.
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        if (event.key.keysym.scancode == backKeyScancode())
            t.backKeyDown = event.type == SDL_KEYDOWN;
        return;
    }
    if (event.type != SDL_FINGERDOWN && event.type != SDL_FINGERUP && event.type != SDL_FINGERMOTION)
        return;
    // Before the first layout there is no size to scale the finger by.
    if (t.width <= 0)
        return;
    // SDL gives finger positions as fractions of the window: 0.5 on a width of 1920 is 960.
    const float x = event.tfinger.x * t.width, y = event.tfinger.y * t.height;
    const uint64_t id = uint64_t(event.tfinger.fingerId);
    // Editing is tested first, so parts can be dragged even while the interface takes the input.
    if (t.editing)
        fingerInEditor(event.type, id, x, y);
    else if (!t.inputBlocked)
        fingerInPlay(event.type, id, x, y);
}

void hideTouchControls() {
    std::lock_guard<std::mutex> hold(touchMutex);
    if (!touchLayout.editing)
        touchLayout.visible = false;
}

bool isTouchOnControls(float windowX, float windowY) {
    std::lock_guard<std::mutex> hold(touchMutex);
    const TouchLayout& t = touchLayout;
    if (!(t.editing || (t.visible && !t.inputBlocked)) || t.width <= 0)
        return false;
    // Window units can differ from drawable pixels: with a window 960 wide and a drawable 1920
    // wide, 100 becomes 200.
    const float x = t.windowWidth > 0 ? windowX * t.width / t.windowWidth : windowX;
    const float y = t.windowHeight > 0 ? windowY * t.height / t.windowHeight : windowY;
    if (t.editing)
        return t.dragging || hitTestTouchParts(x, y) >= 0;
    // The stick's free area does not count as a control, so a point there gives false unless a
    // button or the D-pad covers it.
    return hitTestTouchButtons(x, y) >= 0 || isOnTouchDpad(x, y);
}

// The knob stays within the ring, so the stick axes run from -1 to 1, with down positive as in
// SDL. The trigger has no middle values.
float getTouchAxis(int axis) {
    std::lock_guard<std::mutex> hold(touchMutex);
    const TouchLayout& t = touchLayout;
    const bool stick = t.stickActive && t.stickRadius > 0;
    switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return stick ? (t.stickKnob.x - t.stickAnchor.x) / t.stickRadius : 0.0f;
    case SDL_CONTROLLER_AXIS_LEFTY: return stick ? (t.stickKnob.y - t.stickAnchor.y) / t.stickRadius : 0.0f;
    case kRightTriggerAxis: return t.buttonDown[kRowRt] ? 1.0f : 0.0f;
    default: return 0.0f;
    }
}

bool isTouchButtonDown(int button) {
    std::lock_guard<std::mutex> hold(touchMutex);
    const TouchLayout& t = touchLayout;
    // The system's back key acts as B; when it is up, the B button on the screen is still looked
    // at below.
    if (button == SDL_CONTROLLER_BUTTON_B && t.backKeyDown)
        return true;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return (t.dpadBits & 1) != 0;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return (t.dpadBits & 2) != 0;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return (t.dpadBits & 4) != 0;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return (t.dpadBits & 8) != 0;
    default: break;
    }
    // The test for a button of 0 or more keeps a request for -1 from matching the RT row, whose
    // code is -1.
    for (int row = 0; row < kTouchButtonCount; ++row)
        if (touchButtons[row].code == button && button >= 0 && t.buttonDown[row])
            return true;
    return false;
}

void startTouchEditing() {
    std::lock_guard<std::mutex> hold(touchMutex);
    // Fingers tracked in play must go first: the editor does not update the slots, so what they
    // held would stay down.
    releaseAllTouches();
    touchLayout.editing = true;
    touchLayout.selectedPart = -1;
    touchLayout.dragging = false;
}

void stopTouchEditing() {
    std::lock_guard<std::mutex> hold(touchMutex);
    touchLayout.editing = false;
    touchLayout.dragging = false;
    touchLayout.selectedPart = -1;
    // Shows the controls after editing, so the player sees the result without having to touch the
    // screen.
    touchLayout.visible = true;
}

int getSelectedTouchPart() {
    std::lock_guard<std::mutex> hold(touchMutex);
    return touchLayout.editing ? touchLayout.selectedPart : -1;
}

// Gives the centre as a fraction of the height, 0 at the top, or -1 when no part is selected or no
// layout exists yet.
float getSelectedTouchPartY() {
    std::lock_guard<std::mutex> hold(touchMutex);
    const TouchLayout& t = touchLayout;
    if (!t.editing || t.selectedPart < 0 || t.selectedPart >= kTouchPartCount || t.height <= 0)
        return -1.0f;
    return t.partCentre[t.selectedPart].y / t.height;
}

bool isTouchPartDragged() {
    std::lock_guard<std::mutex> hold(touchMutex);
    return touchLayout.editing && touchLayout.dragging;
}

const char* getTouchPartName(int part) {
    // Indexed by part number, so the order must match the TOUCH_ constants.
    static const char* const names[kTouchPartCount] = {"Stick", "D-pad", "A B X Y", "Back", "Start", "RT"};
    return part >= 0 && part < kTouchPartCount ? names[part] : "";
}

void resetTouchControlsForTests() {
    std::lock_guard<std::mutex> hold(touchMutex);
    touchLayout = TouchLayout{};
    for (TouchFinger& f : touchFingers)
        f = TouchFinger{};
    // Makes the next updateTouchControls behave like the first of a run.
    firstUpdate = true;
}
