/*
 * Turns a text spec into SDL virtual joysticks and drives them by number. The parser yields a
 * spec, attach makes an SDL device from it with an open handle, and the setters and guid reach
 * that handle through a checked index into devices_. A detached device keeps its entry with a null
 * handle, so the numbers of the others do not shift. Attaching needs the joystick subsystem that
 * the constructor starts, and the destructor gives it up only after the devices are gone.
 */
#include "virtual_joysticks.h"

#include <SDL.h>

#include <charconv>

namespace tovrak::test {

static std::optional<int> ReadCount(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: from_chars would accept the 12 of "12x" and leave end
    // at the x. Empty text is an error of its own.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
        return std::nullopt;
    return value;
}

std::optional<VirtualJoystickSpec> ParseVirtualJoystick(std::string_view text) {
    VirtualJoystickSpec spec;
    int *const counts[] = {&spec.axes, &spec.buttons, &spec.hats};
    // "6:32:4:Wheel" gives 6, 32 and 4 in three rounds and leaves "Wheel" as the name. The name is
    // not split further, so it may hold colons.
    for (int i = 0; i < 3; ++i) {
        const size_t colon = text.find(':');
        const std::optional<int> count = ReadCount(text.substr(0, colon));
        if (!count) return std::nullopt;
        *counts[i] = *count;
        if (colon == std::string_view::npos) {
            // The text ended early: "1:2" runs out at i = 1, before the hats.
            if (i < 2) return std::nullopt;
            return spec;
        }
        text.remove_prefix(colon + 1);
    }
    spec.name = std::string(text);
    return spec;
}

VirtualJoysticks::VirtualJoysticks() {
    ok_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

static void Detach(SDL_JoystickID id) {
    // SDL detaches by device index, which shifts as devices come and go, so the index is looked up
    // from the lasting instance id just before use.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
}

VirtualJoysticks::~VirtualJoysticks() {
    for (const auto &device : devices_) {
        // A device detached earlier has a null handle here, and the search for its id finds no
        // match.
        if (device->handle) SDL_JoystickClose(device->handle);
        Detach(device->id);
    }
    if (ok_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool VirtualJoysticks::detach(int device) {
    SDL_Joystick *joystick = handle(device);
    if (!joystick) return false;
    SDL_JoystickClose(joystick);
    devices_[device]->handle = nullptr;
    Detach(devices_[device]->id);
    return true;
}

std::string VirtualJoysticks::guid(int device) const {
    SDL_Joystick *joystick = handle(device);
    if (!joystick) return "";
    char text[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), text, sizeof text);
    // Mappings leave out the name checksum in bytes 2 and 3; SDL matches none that keep it.
    std::string guid = text;
    // Two hex digits stand for one byte, so bytes 2 and 3 are characters 4 to 7: "0300abcd..."
    // becomes "03000000...".
    if (guid.size() == 32) guid.replace(4, 4, "0000");
    return guid;
}

// Returning 0 reports success to SDL; the strengths are dropped.
static int AcceptRumble(void *, Uint16, Uint16) {
    return 0;
}

int VirtualJoysticks::attach(const VirtualJoystickSpec &spec) {
    if (!ok_) return -1;
    auto device = std::make_unique<Device>();
    device->name = spec.name;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = spec.gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = static_cast<Uint16>(spec.axes);
    desc.nbuttons = static_cast<Uint16>(spec.buttons);
    desc.nhats = static_cast<Uint16>(spec.hats);
    desc.name = device->name.empty() ? nullptr : device->name.c_str();
    if (spec.rumble) desc.Rumble = AcceptRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return -1;
    device->id = SDL_JoystickGetDeviceInstanceID(index);
    device->handle = SDL_JoystickOpen(index);
    const bool opened = device->handle != nullptr;
    // Stored even when opening failed, so that the destructor still detaches it. Such a device
    // uses up a number although the caller gets -1.
    devices_.push_back(std::move(device));
    return opened ? count() - 1 : -1;
}

SDL_Joystick *VirtualJoysticks::handle(int device) const {
    // The one range check for device numbers; callers treat null as an unknown or detached device.
    if (device < 0 || device >= count()) return nullptr;
    return devices_[device]->handle;
}

bool VirtualJoysticks::setButton(int device, int button, bool down) {
    SDL_Joystick *joystick = handle(device);
    return joystick && SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0) == 0;
}

bool VirtualJoysticks::setAxis(int device, int axis, int16_t value) {
    SDL_Joystick *joystick = handle(device);
    return joystick && SDL_JoystickSetVirtualAxis(joystick, axis, value) == 0;
}

bool VirtualJoysticks::setHat(int device, int hat, uint8_t position) {
    SDL_Joystick *joystick = handle(device);
    return joystick && SDL_JoystickSetVirtualHat(joystick, hat, position) == 0;
}

} // namespace tovrak::test
