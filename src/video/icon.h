// Window icons from canvases.
#pragma once

struct SDL_Surface;

namespace tovrak {

class Canvas;

namespace video {

// A surface owning a copy of the canvas pixels (free it with SDL_FreeSurface), or null.
SDL_Surface *CreateIconFromCanvas(const Canvas &canvas);

// The icon from "/common/system/icon.png", or null when there is none or it is no image.
SDL_Surface *LoadStartupIcon();

} // namespace video
} // namespace tovrak
