#include "engine/error_screen.h"

namespace tovrak {

void ShowErrorScreen(Log &, const std::vector<std::string> &) {}

void DrawErrorScreenFrame(const std::vector<std::string> &) {}

} // namespace tovrak
