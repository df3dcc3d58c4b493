// A game controller made with SDL2's virtual joystick: axes and buttons set by the test, rumble
// requests recorded by its callback. No real controller is needed.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

struct RumbleRequest {
    uint16_t low, high;
};

class VirtualPad {
public:
    explicit VirtualPad(const char* name = "Virtual pad") {
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualPad*>(self)->rumbles.push_back({low, high});
            return 0;
        };
        deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
        instanceId = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        // Its own handle, to set its inputs (the code under test opens another).
        joystick = SDL_JoystickOpen(deviceIndex);
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    void unplug() {
        if (!joystick)
            return;
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        SDL_JoystickDetachVirtual(deviceIndexOf(instanceId));
        SDL_JoystickUpdate();
    }
    void setAxis(int axis, int16_t value) {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
        SDL_JoystickUpdate();
    }
    void setButton(int button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    bool plugged() const { return joystick != nullptr; }

    int deviceIndex = -1;
    SDL_JoystickID instanceId = -1;
    std::vector<RumbleRequest> rumbles;

private:
    // The device index of an attached joystick (indices move as others come and go).
    static int deviceIndexOf(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                return i;
        return -1;
    }
    SDL_Joystick* joystick = nullptr;
};
