// The engine with SDL virtual joysticks attached first. Virtual devices exist only inside the
// process that made them, so tests run the engine through this host instead of the product.
//
//   tovrak_test_host [--joystick|--gamepad AXES:BUTTONS:HATS[:NAME]]... [engine arguments]
//
// --gamepad attaches a device of the game-controller type, which SDL maps in order (buttons A,
// B, X, Y, ..., axes left x, left y, right x, right y, triggers). The options are taken out;
// every other argument goes to the engine unchanged.
#include "engine/engine.h"

#include "virtual_joysticks.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Built before the engine starts, so it is destroyed after the engine's shutdown routines
// have run at process exit and the devices outlive the engine's use of them.
tovrak::test::VirtualJoysticks &Devices() {
    static tovrak::test::VirtualJoysticks devices;
    return devices;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<char *> engineArgs;
    std::vector<tovrak::test::VirtualJoystickSpec> specs;
    for (int i = 0; i < argc; ++i) {
        const bool gamepad = i > 0 && std::strcmp(argv[i], "--gamepad") == 0;
        if (gamepad || (i > 0 && std::strcmp(argv[i], "--joystick") == 0)) {
            auto spec =
                i + 1 < argc ? tovrak::test::ParseVirtualJoystick(argv[i + 1]) : std::nullopt;
            if (!spec) {
                std::fprintf(stderr, "test host: %s needs AXES:BUTTONS:HATS[:NAME]\n", argv[i]);
                return 2;
            }
            spec->gamepad = gamepad;
            specs.push_back(*spec);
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
    engineArgs.push_back(nullptr);
    return tovrak::EngineMain(static_cast<int>(engineArgs.size()) - 1, engineArgs.data());
}
