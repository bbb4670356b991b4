/*
 * Turns canvases into SDL surfaces that own their pixels. The startup path decodes an image file
 * into a temporary canvas and returns the surface to its caller, while SetWindowIcon hands its
 * surface to the existing window and frees it at once.
 */
#include "video/icon.h"

#include <cstring>

#include <SDL2/SDL.h>

#include "filesystem/file.h"
#include "filesystem/filesystem.h"
#include "graphics/canvas.h"
#include "graphics/image_file.h"
#include "video/video.h"

namespace tovrak::video {

SDL_Surface *CreateIconFromCanvas(const Canvas &canvas) {
    int width = canvas.getWidth(), height = canvas.getHeight();
    SDL_Surface *surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    const auto *source = reinterpret_cast<const unsigned char *>(canvas.getPixels());
    auto *target = static_cast<unsigned char *>(surface->pixels);
    size_t rowBytes = static_cast<size_t>(width) * 4;
    // Copied row by row because SDL may pad its rows: pitch can be larger than the width * 4 bytes
    // of a canvas row.
    for (int y = 0; y < height; ++y)
        std::memcpy(target + static_cast<size_t>(y) * surface->pitch, source + y * rowBytes,
                    rowBytes);
    return surface;
}

SDL_Surface *LoadStartupIcon() {
    File *file = OpenScriptFile("/common/system/icon.png", FILE_MODE_READ);
    if (!file) return nullptr;
    Canvas *canvas = LoadCanvas(file);
    // Dropped before the result is tested, so a failed decode releases the file too.
    file->drop();
    if (!canvas) return nullptr;
    SDL_Surface *icon = CreateIconFromCanvas(*canvas);
    canvas->drop();
    return icon;
}

void SetWindowIcon(const Canvas &canvas) {
    SDL_Window *window = GetVideoState().window;
    if (!window) return;
    // SDL copies the pixels; a refused surface leaves the window without an icon change.
    SDL_Surface *icon = CreateIconFromCanvas(canvas);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

} // namespace tovrak::video
