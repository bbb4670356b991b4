// Gamepads: joysticks that SDL's game-controller mappings give a standard layout, read by the
// names of a common pad's buttons and axes. Gamepads share the joystick numbers. Nothing here
// runs until a game first uses a gamepad function (StartGamepads): until then the joysticks
// and the event queue behave as if gamepads did not exist.
#pragma once

#include <SDL_gamecontroller.h>

#include <string>
#include <string_view>
#include <vector>

namespace tovrak {

// ROW(name, SDL button): the engine's button codes are SDL's.
#define TOVRAK_GAMEPAD_BUTTONS(ROW)                                                                \
    ROW(A, SDL_CONTROLLER_BUTTON_A)                                                                \
    ROW(B, SDL_CONTROLLER_BUTTON_B)                                                                \
    ROW(X, SDL_CONTROLLER_BUTTON_X)                                                                \
    ROW(Y, SDL_CONTROLLER_BUTTON_Y)                                                                \
    ROW(BACK, SDL_CONTROLLER_BUTTON_BACK)                                                          \
    ROW(GUIDE, SDL_CONTROLLER_BUTTON_GUIDE)                                                        \
    ROW(START, SDL_CONTROLLER_BUTTON_START)                                                        \
    ROW(LEFTSTICK, SDL_CONTROLLER_BUTTON_LEFTSTICK)                                                \
    ROW(RIGHTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK)                                              \
    ROW(LEFTSHOULDER, SDL_CONTROLLER_BUTTON_LEFTSHOULDER)                                          \
    ROW(RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)                                        \
    ROW(DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP)                                                    \
    ROW(DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN)                                                \
    ROW(DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT)                                                \
    ROW(DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)                                              \
    ROW(MISC1, SDL_CONTROLLER_BUTTON_MISC1)                                                        \
    ROW(PADDLE1, SDL_CONTROLLER_BUTTON_PADDLE1)                                                    \
    ROW(PADDLE2, SDL_CONTROLLER_BUTTON_PADDLE2)                                                    \
    ROW(PADDLE3, SDL_CONTROLLER_BUTTON_PADDLE3)                                                    \
    ROW(PADDLE4, SDL_CONTROLLER_BUTTON_PADDLE4)                                                    \
    ROW(TOUCHPAD, SDL_CONTROLLER_BUTTON_TOUCHPAD)

// ROW(name, SDL axis): sticks read -32768..32767, triggers 0..32767.
#define TOVRAK_GAMEPAD_AXES(ROW)                                                                   \
    ROW(LEFTX, SDL_CONTROLLER_AXIS_LEFTX)                                                          \
    ROW(LEFTY, SDL_CONTROLLER_AXIS_LEFTY)                                                          \
    ROW(RIGHTX, SDL_CONTROLLER_AXIS_RIGHTX)                                                        \
    ROW(RIGHTY, SDL_CONTROLLER_AXIS_RIGHTY)                                                        \
    ROW(TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERLEFT)                                              \
    ROW(TRIGGERRIGHT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)

// A mapping file to read at start, and the name it is logged under.
struct GamepadMappingFile {
    std::string shownName;
    std::string path;
};

// Starts the game-controller layer once: reads the mapping files in order (later ones win),
// opens every joystick that has a mapping as a gamepad, and from then on PollJoysticks also
// takes in gamepads connected later and queues WE_GAMEPAD_CONNECTED / _DISCONNECTED. Later
// calls do nothing. False (with an Error line) when SDL's game-controller layer cannot start.
bool StartGamepads(const std::vector<GamepadMappingFile> &files);
bool AreGamepadsStarted();

// Adds the mapping lines of text (empty and '#' lines skipped) and opens the joysticks they
// map. The count of lines taken, or -1 at the first line SDL refuses (earlier ones stay).
int AddGamepadMappings(std::string_view text);

// Queries answer from the snapshot of the last poll; a number that is no gamepad, or a button
// or axis out of range, gives the neutral answer.
int GetGamepadCount();
bool IsGamepad(int joy);
const char *GetGamepadName(int joy); // null when not a gamepad
bool IsGamepadButtonDown(int joy, int button);
int GetGamepadAxis(int joy, int axis);

// Rumble with the low- and high-frequency motors, strength 0..100 each, for duration ms;
// false when the pad cannot rumble. Strength 0 on both stops it.
bool RumbleGamepad(int joy, int low, int high, int duration);

} // namespace tovrak
