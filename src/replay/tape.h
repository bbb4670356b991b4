// The tape: what a game reads from outside itself (window events, joystick and gamepad state,
// clocks, the random seed) in the order it reads it, frame by frame. -record writes it to a
// file, -replay hands the recorded values back instead of the real ones. A frame starts at each
// UpdateSystem. The file format is described in docs/tools.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tovrak::replay {

enum TapeMode { TAPE_OFF, TAPE_RECORDING, TAPE_REPLAYING };

// How a replay stops: it reached the end of the recording, or the game read something the
// recording does not have at that place.
enum TapeStop { TAPE_ENDED, TAPE_DIVERGED };

TapeMode GetTapeMode();
inline bool IsReplaying() {
    return GetTapeMode() == TAPE_REPLAYING;
}

// False, with the reason in error, when the file cannot be made or read.
bool StartRecording(const std::string &path, std::string &error);
bool StartReplay(const std::string &path, std::string &error);
// Writes the end mark and closes the file; a replay just forgets its tape.
void EndTape();

// Runs (once) when a replay has to stop; the game is then interrupted by the caller.
void SetTapeStopHandler(void (*stop)(TapeStop why));

// A value read from outside: recorded and returned, or, in a replay, the recorded value
// (value itself once the replay stopped).
int64_t TapeInteger(const char *kind, int64_t value);
double TapeFloat(const char *kind, double value);
// Null stays null. The pointer lives until the next call for the same kind.
const char *TapeName(const char *kind, const char *value);

// A frame boundary; false when a replay stops here (the previous frame had values the game did
// not read, or the recording ends).
bool TapeNextFrame();
// Raw entries of the frame pump. In a replay, TapeTake consumes the next entry when it is of
// this kind.
void TapeWrite(const char *kind, const std::string &payload);
std::optional<std::string> TapeTake(const char *kind);

// The game ended: a replay that has not reached the end of its recording diverged.
void TapeGameEnded();
bool TapeDiverged();
// "at frame 12: the game read 'ticks' where the recording has 'frame'"; empty when none.
const std::string &TapeDivergence();

} // namespace tovrak::replay
