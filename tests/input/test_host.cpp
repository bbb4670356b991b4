// The engine with SDL virtual joysticks attached first. Virtual devices exist only inside the
// process that made them, so tests run the engine through this host instead of the product.
//
//   tovrak_test_host [--joystick|--gamepad AXES:BUTTONS:HATS[:NAME]]... [engine arguments]
//
// --gamepad attaches a device of the game-controller type, which SDL maps in order (buttons A,
// B, X, Y, ..., axes left x, left y, right x, right y, triggers). --plug-gamepad SPEC attaches
// one such device while a file named "plug" exists in the current folder (the game folder once
// the engine runs), so a game plugs and unplugs it by writing and removing /data/plug. The
// options are taken out; every other argument goes to the engine unchanged.
#include "engine/engine.h"

#include "virtual_joysticks.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// Built before the engine starts, so it is destroyed after the engine's shutdown routines
// have run at process exit and the devices outlive the engine's use of them.
tovrak::test::VirtualJoysticks &Devices() {
    static tovrak::test::VirtualJoysticks devices;
    return devices;
}

// Follows the plug file for the life of the process.
void PlugWhileFileExists(tovrak::test::VirtualJoystickSpec spec) {
    std::thread([spec] {
        int device = -1;
        for (;;) {
            std::error_code error;
            const bool plugged = std::filesystem::exists("plug", error);
            if (plugged && device < 0) device = Devices().attach(spec);
            if (!plugged && device >= 0) {
                Devices().detach(device);
                device = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }).detach();
}

} // namespace

int main(int argc, char **argv) {
    std::vector<char *> engineArgs;
    std::vector<tovrak::test::VirtualJoystickSpec> specs;
    std::vector<tovrak::test::VirtualJoystickSpec> plugged;
    for (int i = 0; i < argc; ++i) {
        const bool later = i > 0 && std::strcmp(argv[i], "--plug-gamepad") == 0;
        const bool gamepad = later || (i > 0 && std::strcmp(argv[i], "--gamepad") == 0);
        if (gamepad || (i > 0 && std::strcmp(argv[i], "--joystick") == 0)) {
            auto spec =
                i + 1 < argc ? tovrak::test::ParseVirtualJoystick(argv[i + 1]) : std::nullopt;
            if (!spec) {
                std::fprintf(stderr, "test host: %s needs AXES:BUTTONS:HATS[:NAME]\n", argv[i]);
                return 2;
            }
            spec->gamepad = gamepad;
            (later ? plugged : specs).push_back(*spec);
            ++i;
            continue;
        }
        engineArgs.push_back(argv[i]);
    }
    tovrak::test::VirtualJoysticks &devices = Devices();
    for (const auto &spec : specs) {
        if (devices.attach(spec) < 0) {
            std::fprintf(stderr, "test host: could not attach a virtual joystick\n");
            return 2;
        }
    }
    for (const auto &spec : plugged)
        PlugWhileFileExists(spec);
    engineArgs.push_back(nullptr);
    return tovrak::EngineMain(static_cast<int>(engineArgs.size()) - 1, engineArgs.data());
}
