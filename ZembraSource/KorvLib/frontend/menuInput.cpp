/*
 * Turns raw mouse and key state into the events the menus act on, and loads the resources they
 * need. Screens read the mouse through the readMenuMouse pointer, then pass the result to the
 * hover test, which keeps its state in the caller's PointerMemory, or to the conversion into game
 * units. The waits run frames until the held input is let go, and each also ends when the program
 * is quitting.
 */
#include "frontend/menuInput.h"

#include "data/data.h"
#include "platform/platform.h"

#include <imgui.h>

#include <cstdio>
#include <cstdlib>

bool menuKeyLatch = false;

void waitForMenuInputRelease() {
    while (isMenuInputHeld() && !isQuitRequested())
        waitNextFrame();
}

// The UI library sees the mouse of every frame (the frame start feeds it): its position, and a
// click that began in this frame.
static MenuMouse readUiMouse() {
    MenuMouse mouse;
    if (!ImGui::GetCurrentContext())
        return mouse;
    const ImGuiIO& io = ImGui::GetIO();
    mouse.valid = ImGui::IsMousePosValid(&io.MousePos);
    mouse.x = io.MousePos.x;
    mouse.y = io.MousePos.y;
    mouse.clicked = io.MouseClicked[0];
    mouse.held = io.MouseDown[0];
    mouse.wheel = io.MouseWheel;
    return mouse;
}

MenuMouse (*readMenuMouse)() = readUiMouse;

void showUntilPressed(const std::function<void()>& showFrame) {
    waitForMenuInputRelease();
    bool pressed = false;
    while (!isQuitRequested()) {
        showFrame();
        // A click is reported for one frame only, so a mouse press already counts as let go on the
        // next pass.
        const bool held = !isGameInputBlocked() && (isMenuInputHeld() || readMenuMouse().clicked);
        if (pressed && !held)
            break;
        pressed = pressed || held;
    }
}

bool takePointerMove(PointerMemory& memory, const MenuMouse& mouse, bool keysStopHover) {
    if (!mouse.valid)
        return false;
    const bool first = memory.x == -1 && memory.y == -1;
    if (isGameInputBlocked() || first) {
        memory = {mouse.x, mouse.y};
        return false;
    }
    // The remembered position is left alone here, so movement made while a key is held counts once
    // it is released.
    if (JoyD != 0 || (keysStopHover && key != 0))
        return false;
    const float dx = mouse.x - memory.x, dy = mouse.y - memory.y;
    // Compares squares to avoid a root: a move of (2, 2) gives 8 and is ignored. Small moves add
    // up, since the old position is kept.
    if (dx * dx + dy * dy < 9.0f)
        return false;
    memory = {mouse.x, mouse.y};
    return true;
}

bool mouseGamePoint(const MenuMouse& mouse, float* gameX, float* gameY) {
    return mouse.valid && windowToGamePoint(mouse.x, mouse.y, gameX, gameY);
}

// The caller owns the returned block and releases it with std::free.
uint8_t* loadResourceOrExit(int entry, int minimumSize, int* size) {
    int loaded = 0;
    uint8_t* bytes = loadPak("OBR_RESS", entry, &loaded);
    if (!bytes || loaded < minimumSize) {
        std::printf("[MENU] Entry %d of OBR_RESS is %s: %d bytes needed\n", entry, bytes ? "too small" : "missing", minimumSize);
        std::free(bytes);
        fatalFileError("OBR_RESS");
    }
    if (size)
        *size = loaded;
    return bytes;
}
