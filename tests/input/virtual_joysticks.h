// SDL virtual joysticks for tests: they exist only inside the process that attaches them, so
// tests and the test host attach them before the engine starts and move them from outside.
#pragma once

#include <SDL_joystick.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrak::test {

struct VirtualJoystickSpec {
    int axes = 0;
    int buttons = 0;
    int hats = 0;
    std::string name;     // empty: SDL's default name
    bool rumble = false;  // answers SDL_JoystickRumble, which is not force feedback
    bool gamepad = false; // of the game-controller type: SDL maps buttons and axes in order
};

// Reads "axes:buttons:hats[:name]" as given on a test host's command line.
std::optional<VirtualJoystickSpec> ParseVirtualJoystick(std::string_view text);

// Holds a reference on SDL's joystick subsystem and the devices attached through it, so the
// devices outlive the engine's own start-up and shutdown. Detaches everything when destroyed.
class VirtualJoysticks {
  public:
    VirtualJoysticks();
    ~VirtualJoysticks();
    VirtualJoysticks(const VirtualJoysticks &) = delete;
    VirtualJoysticks &operator=(const VirtualJoysticks &) = delete;

    bool ok() const { return ok_; }
    // Attaches one device and returns its number among the attached ones, or -1.
    int attach(const VirtualJoystickSpec &spec);
    int count() const { return static_cast<int>(devices_.size()); }
    // Unplugs one device; its number is not given again.
    bool detach(int device);

    // The new values become visible to readers after the next SDL_JoystickUpdate.
    bool setButton(int device, int button, bool down);
    bool setAxis(int device, int axis, int16_t value);
    bool setHat(int device, int hat, uint8_t position);
    // The GUID of a device as mapping lines write it.
    std::string guid(int device) const;

  private:
    struct Device {
        SDL_JoystickID id = -1;
        SDL_Joystick *handle = nullptr;
        std::string name; // kept alive for SDL, which reads it at attach time
    };
    SDL_Joystick *handle(int device) const;

    bool ok_ = false;
    std::vector<std::unique_ptr<Device>> devices_;
};

} // namespace tovrak::test
