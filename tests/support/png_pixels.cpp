/*
 * Loads an image through SDL_image and turns it into text, so that a failed comparison shows the
 * sizes and pixels.
 */
#include "png_pixels.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <sstream>

namespace tovrak::test {

std::string DescribePng(const std::filesystem::path &file) {
    SDL_Surface *loaded = IMG_Load(file.c_str());
    if (!loaded) return std::string("not loadable: ") + IMG_GetError();
    // RGBA32 fixes the byte order in memory as R, G, B, A on either endianness, which the indexing
    // by 4 * x relies on.
    SDL_Surface *rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return "not convertible";
    std::ostringstream out;
    out << rgba->w << " " << rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        // Steps by pitch, in bytes, because a row can be padded beyond 4 * w.
        const auto *row = static_cast<const uint8_t *>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            char text[16];
            std::snprintf(text, sizeof text, " %02X%02X%02X%02X", row[4 * x], row[4 * x + 1],
                          row[4 * x + 2], row[4 * x + 3]);
            out << text;
        }
    }
    SDL_FreeSurface(rgba);
    return out.str();
}

} // namespace tovrak::test
