// The game-controller layer over the joystick list: started on a game's first gamepad call,
// it opens mapped joysticks as gamepads and follows gamepads being plugged in and out.
#include "input/gamepad.h"

#include "input/input.h"
#include "input/joystick_list.h"
#include "replay/tape.h"
#include "video/events.h"

#include <SDL.h>

#include <algorithm>
#include <set>

namespace tovrak {

namespace {

// Set only once SDL's layer is up, so a failed start is tried again on the next call.
bool g_started = false;
// Devices seen since the start that no mapping knows; looked at again when mappings change.
std::set<SDL_JoystickID> g_unmapped;

constexpr int kMaxStrength = 100;

// SDL's device indexes shift as devices come and go, while instance ids stay fixed for a
// connection. The index is therefore looked up afresh each time; -1 means the device is gone.
int DeviceIndexOf(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    return -1;
}

// Entries of unplugged devices stay in the list to hold their number, so an id counts only while
// its joystick is open.
bool Known(SDL_JoystickID id) {
    for (const JoystickState &state : Joysticks())
        if (state.joystick && state.id == id) return true;
    return false;
}

// Opens the gamepad side of an opened joystick when a mapping knows it.
bool OpenGamepad(int joy, JoystickState &state, int index) {
    if (state.gamepad || !state.joystick || !SDL_IsGameController(index)) return false;
    state.gamepad = SDL_GameControllerOpen(index);
    if (!state.gamepad) {
        LogError(InputLog()) << "Could not open gamepad " << joy << ": " << SDL_GetError();
        return false;
    }
    const char *name = SDL_GameControllerName(state.gamepad);
    // SDL may return null for the name, which must not be assigned to a std::string.
    state.gamepadName = name ? name : "";
    LogInfo(InputLog()) << "Gamepad " << joy << " (" << state.gamepadName << ")";
    return true;
}

// Gives already listed joysticks their gamepad side once mappings have been loaded or added. Their
// numbers do not change.
void OpenMappedJoysticks() {
    std::vector<JoystickState> &joysticks = Joysticks();
    for (size_t joy = 0; joy < joysticks.size(); ++joy) {
        JoystickState &state = joysticks[joy];
        if (state.joystick && !state.gamepad)
            OpenGamepad(static_cast<int>(joy), state, DeviceIndexOf(state.id));
    }
}

void LoadMappingFile(const GamepadMappingFile &file) {
    // A file that cannot be read is only logged, so the remaining files still load.
    const int count = SDL_GameControllerAddMappingsFromFile(file.path.c_str());
    if (count < 0)
        LogError(InputLog()) << "Could not read gamepad mappings from " << file.shownName << ": "
                             << SDL_GetError();
    else
        LogInfo(InputLog()) << "Gamepad mappings: " << count << " from " << file.shownName;
}

void ForgetGoneDevices() {
    std::vector<JoystickState> &joysticks = Joysticks();
    for (size_t joy = 0; joy < joysticks.size(); ++joy) {
        JoystickState &state = joysticks[joy];
        // The entry is emptied but not erased, because erasing would shift the numbers of the
        // joysticks after it.
        if (!state.joystick || SDL_JoystickGetAttached(state.joystick)) continue;
        // Taken before the close, since the entry no longer tells afterwards whether it was a
        // gamepad. Plain joysticks are reset too but queue no event.
        const bool wasGamepad = state.gamepad != nullptr;
        CloseJoystick(state);
        // Without this reset, a button held while the device was pulled out would read as down for
        // as long as it stays away.
        std::fill(state.buttons.begin(), state.buttons.end(), 0);
        std::fill(state.axes.begin(), state.axes.end(), 0);
        std::fill(state.hats.begin(), state.hats.end(), JOY_HAT_CENTERED);
        state.gamepadButtons = {};
        state.gamepadPressed = {};
        state.gamepadAxes = {};
        if (!wasGamepad) continue;
        LogInfo(InputLog()) << "Gamepad " << joy << " disconnected";
        video::PushWindowEvent({video::WE_GAMEPAD_DISCONNECTED, static_cast<int>(joy), 0});
    }
}

// A gamepad plugged in takes the first number whose device is gone, so a pad pulled out and
// put back gets its number again; otherwise the next new number.
void TakeNewGamepads() {
    std::vector<JoystickState> &joysticks = Joysticks();
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        if (Known(id) || g_unmapped.count(id)) continue;
        if (!SDL_IsGameController(index)) {
            // Remembered so that later polls skip the mapping lookup for this device;
            // AddGamepadMappings clears the set to have it looked at again.
            g_unmapped.insert(id);
            continue;
        }
        JoystickState state;
        // The id is recorded nowhere on failure, so the next poll tries the device again.
        if (!OpenJoystick(index, state)) continue;
        auto gone = std::find_if(joysticks.begin(), joysticks.end(),
                                 [](const JoystickState &s) { return !s.joystick; });
        // When no entry is free, this equals the list's size, which is the index push_back then
        // creates. With three open entries the new pad is 3; if entry 1 is gone it is 1.
        const int joy = static_cast<int>(gone - joysticks.begin());
        if (gone == joysticks.end())
            joysticks.push_back(std::move(state));
        else
            *gone = std::move(state);
        // The entry is indexed again because state has been moved from and push_back may have
        // moved the list. If the gamepad side fails to open, the device stays listed as a plain
        // joystick and no event is queued.
        if (!OpenGamepad(joy, joysticks[joy], index)) continue;
        video::PushWindowEvent({video::WE_GAMEPAD_CONNECTED, joy, 0});
    }
}

// A valid joystick number is not enough: without an open gamepad side the answer is null too.
const JoystickState *FindGamepad(int joy) {
    const JoystickState *state = FindJoystick(joy);
    return state && state->gamepad ? state : nullptr;
}

Uint16 MotorLevel(int strength) {
    // Clamping comes first, so the product is at most 100 * 65535 and fits an int. Strength 50
    // gives 3276750 / 100 = 32767, and 100 gives the full 65535.
    return static_cast<Uint16>(std::clamp(strength, 0, kMaxStrength) * 0xFFFF / kMaxStrength);
}

} // namespace

bool StartGamepads(const std::vector<GamepadMappingFile> &files) {
    // Mapping files passed to a second call are ignored.
    if (g_started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        LogError(InputLog()) << "Could not start gamepads: " << SDL_GetError();
        return false;
    }
    // Read by polling, as the joysticks are.
    SDL_GameControllerEventState(SDL_IGNORE);
    g_started = true;
    // Mappings must be in place before the joysticks are opened, as they decide which ones count
    // as gamepads.
    for (const GamepadMappingFile &file : files)
        LoadMappingFile(file);
    OpenMappedJoysticks();
    // Polling at once fills the snapshot, so the query that caused the start already sees real
    // values. It also takes in mapped pads the joystick list does not hold yet.
    PollGamepads();
    return true;
}

bool AreGamepadsStarted() {
    return g_started;
}

void StopGamepads() {
    if (!g_started) return;
    for (JoystickState &state : Joysticks()) {
        // Only the gamepad handles are closed, and before the subsystem quits; the joysticks stay
        // open. Nulling the pointer keeps later polls and queries away from the closed handle.
        if (state.gamepad) SDL_GameControllerClose(state.gamepad);
        state.gamepad = nullptr;
    }
    g_unmapped.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_started = false;
}

int AddGamepadMappings(std::string_view text) {
    int taken = 0;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string line(text.substr(0, end));
        // Capping at the size handles a last line without a newline. For "a\nb" the first pass
        // removes two characters; the second finds end = 1 and removes just the one left.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Lines from a text with CRLF endings still carry the carriage return here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (SDL_GameControllerAddMapping(line.c_str()) < 0) {
            // Leaves the loop rather than the function, so the lines already added still take
            // effect below.
            taken = -1;
            break;
        }
        // SDL returns 0 for a line that updates a known mapping, and that counts as taken as well.
        ++taken;
    }
    // Lets the next poll reconsider devices outside the joystick list; those already in it are
    // opened right here.
    g_unmapped.clear();
    OpenMappedJoysticks();
    return taken;
}

void PollGamepads() {
    // Gone devices are handled first, so a pad plugged in can take over a number freed in the same
    // poll.
    ForgetGoneDevices();
    TakeNewGamepads();
    for (JoystickState &state : Joysticks()) {
        if (!state.gamepad) continue;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            const bool down = SDL_GameControllerGetButton(
                                  state.gamepad, static_cast<SDL_GameControllerButton>(b)) != 0;
            // Must come before the line below overwrites the previous state. A button held over
            // three polls gives pressed true, false, false.
            state.gamepadPressed[b] = down && !state.gamepadButtons[b];
            state.gamepadButtons[b] = down;
        }
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
            state.gamepadAxes[a] =
                SDL_GameControllerGetAxis(state.gamepad, static_cast<SDL_GameControllerAxis>(a));
    }
}

int GetGamepadCount() {
    int count = 0;
    for (const JoystickState &state : Joysticks())
        if (state.gamepad) ++count;
    return static_cast<int>(replay::TapeInteger("gamepad-count", count));
}

bool IsGamepad(int joy) {
    return replay::TapeInteger("gamepad-is", FindGamepad(joy) != nullptr);
}

const char *GetGamepadName(int joy) {
    const JoystickState *state = FindGamepad(joy);
    return replay::TapeName("gamepad-name", state ? state->gamepadName.c_str() : nullptr);
}

bool IsGamepadButtonDown(int joy, int button) {
    const JoystickState *state = FindGamepad(joy);
    // The range tests come before the array access, and the neutral answer goes through the tape
    // call as well.
    return replay::TapeInteger("gamepad-button", state && button >= 0 &&
                                                     button < SDL_CONTROLLER_BUTTON_MAX &&
                                                     state->gamepadButtons[button]);
}

int GetGamepadAxis(int joy, int axis) {
    const JoystickState *state = FindGamepad(joy);
    const bool known = state && axis >= 0 && axis < SDL_CONTROLLER_AXIS_MAX;
    return static_cast<int>(
        replay::TapeInteger("gamepad-axis", known ? state->gamepadAxes[axis] : 0));
}

bool RumbleGamepad(int joy, int low, int high, int duration) {
    const JoystickState *state = FindGamepad(joy);
    // A negative duration would turn into a very long one when cast to Uint32.
    if (!state || duration < 0) return false;
    return SDL_GameControllerRumble(state->gamepad, MotorLevel(low), MotorLevel(high),
                                    static_cast<Uint32>(duration)) == 0;
}

} // namespace tovrak
