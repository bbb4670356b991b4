/*
 * Runs one frame of input in the way the tape mode asks for. Live play dispatches the window
 * messages and then polls the joysticks; recording does the same while writing down the SDL events
 * and the window events the poll adds; a replay discards real events and feeds the recorded ones
 * through the same dispatcher and queue. A frame lies on the tape as its frame entry, then events,
 * then queued events, and both sides must keep that order. EncodeEvent and DecodeEvent share one
 * text format and have to change together.
 */
#include "replay/pump.h"

#include "input/input.h"
#include "replay/tape.h"
#include "replay/tape_text.h"
#include "video/events.h"
#include "video/input_presses.h"
#include "video/video.h"
#include "video/window_messages.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace tovrak::replay {

namespace {

const char *const kEventKind = "event";   // an SDL event the window procedure read
const char *const kQueuedKind = "queued"; // a window event the joystick poll queued

// Only the fields the window procedure reads; nothing for events it ignores.
std::string EncodeEvent(const SDL_Event &event) {
    // Holds only the numeric forms, whose length is bounded; typed text goes straight into a
    // string.
    char text[96];
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        std::snprintf(text, sizeof text, "key %d %d %d %d", event.type == SDL_KEYDOWN ? 1 : 0,
                      static_cast<int>(event.key.keysym.scancode), event.key.keysym.mod,
                      event.key.repeat);
        return text;
    // DecodeEvent reads the text as a single word and the tape holds one entry per line, so the
    // text is escaped first.
    case SDL_TEXTINPUT: return "text " + EscapeTapeText(event.text.text);
    case SDL_MOUSEMOTION:
        std::snprintf(text, sizeof text, "motion %d %d", event.motion.x, event.motion.y);
        return text;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        std::snprintf(text, sizeof text, "button %d %d", event.type == SDL_MOUSEBUTTONDOWN ? 1 : 0,
                      event.button.button);
        return text;
    case SDL_MOUSEWHEEL:
        // Nine significant digits are enough to read a float back exactly.
        std::snprintf(text, sizeof text, "wheel %.9g %u", static_cast<double>(event.wheel.preciseY),
                      event.wheel.direction);
        return text;
    // An empty result tells RecordFrame to write nothing; the event is still dispatched.
    case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_CLOSE ? "close" : "";
    case SDL_QUIT: return "quit";
    default: return "";
    }
}

// Takes the first word as the event's name and reads its fields in the order EncodeEvent wrote
// them. False means an unknown name or unreadable fields, and the event may then be half filled.
bool DecodeEvent(const std::string &payload, SDL_Event &event) {
    std::istringstream in(payload);
    std::string name;
    in >> name;
    // Clears what an earlier event left behind, so fields that are not recorded read as zero.
    event = SDL_Event{};
    int down = 0;
    if (name == "key") {
        int scancode = 0, mod = 0, repeat = 0;
        in >> down >> scancode >> mod >> repeat;
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
        event.key.keysym.mod = static_cast<Uint16>(mod);
        event.key.repeat = static_cast<Uint8>(repeat);
    } else if (name == "text") {
        std::string escaped;
        in >> escaped;
        const std::optional<std::string> text = UnescapeTapeText(escaped);
        // The text and its closing zero must fit SDL's fixed array: with 32 bytes, 31 bytes of
        // text pass and 32 are refused.
        if (!text || text->size() >= sizeof event.text.text) return false;
        event.type = SDL_TEXTINPUT;
        std::memcpy(event.text.text, text->c_str(), text->size() + 1);
        return true;
    } else if (name == "motion") {
        event.type = SDL_MOUSEMOTION;
        in >> event.motion.x >> event.motion.y;
    } else if (name == "button") {
        int button = 0;
        in >> down >> button;
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = static_cast<Uint8>(button);
    } else if (name == "wheel") {
        float precise = 0;
        unsigned direction = 0;
        in >> precise >> direction;
        event.type = SDL_MOUSEWHEEL;
        event.wheel.preciseY = precise;
        event.wheel.direction = direction;
    } else if (name == "close") {
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        return true;
    } else if (name == "quit") {
        event.type = SDL_QUIT;
        return true;
    } else {
        return false;
    }
    // A missing or non-numeric field leaves the stream failed, so "motion 5" is refused.
    return !in.fail();
}

std::string EncodeQueued(const video::WindowEvent &event) {
    return std::to_string(event.type) + " " + std::to_string(event.data1) + " " +
           std::to_string(event.data2);
}

void RecordFrame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const std::string line = EncodeEvent(event);
        // Written before the dispatch, as ReplayFrame also takes the entry before dispatching it.
        if (!line.empty()) TapeWrite(kEventKind, line);
        video::DispatchWindowMessage(event);
    }
    // Counted after the dispatch loop, so window events queued by that loop are not mistaken for
    // the poll's; a replay produces those again by dispatching.
    const std::size_t before = video::GetQueuedWindowEventCount();
    PollJoysticks();
    if (video::GetQueuedWindowEventCount() == before) return;
    // The poll appends at the back: the queue is taken apart and put back to read its tail.
    std::vector<video::WindowEvent> queue;
    for (video::WindowEvent e; video::PopWindowEvent(e);)
        queue.push_back(e);
    // With 3 events before the poll and 5 after, entries 3 and 4 are written, and all five go back
    // in their old order.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (i >= before) TapeWrite(kQueuedKind, EncodeQueued(queue[i]));
        video::PushWindowEvent(queue[i]);
    }
}

void ReplayFrame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    } // the real input is not the game's during a replay
    // TapeTake gives nothing at the first entry of another kind, which ends the loop without
    // stopping the replay. An entry that does not decode is used up and skipped.
    while (const std::optional<std::string> payload = TapeTake(kEventKind))
        if (DecodeEvent(*payload, event)) video::DispatchWindowMessage(event);
    // Stands in for PollJoysticks, which is not called in a replay; the joystick queries get their
    // answers from the tape.
    while (const std::optional<std::string> payload = TapeTake(kQueuedKind)) {
        video::WindowEvent queued;
        std::istringstream in(*payload);
        in >> queued.type >> queued.data1 >> queued.data2;
        if (!in.fail()) video::PushWindowEvent(queued);
    }
}

} // namespace

void PumpFrame() {
    video::BeginInputFrame();
    // Has to precede the reading or writing of events, since the frame entry comes first on the
    // tape.
    const bool going = TapeNextFrame();
    switch (GetTapeMode()) {
    case TAPE_RECORDING: RecordFrame(); break;
    case TAPE_REPLAYING:
        // Once the replay has stopped, a frame gets neither recorded nor real input.
        if (going) ReplayFrame();
        break;
    default:
        video::ProcessWindowMessages();
        PollJoysticks();
        break;
    }
}

} // namespace tovrak::replay
