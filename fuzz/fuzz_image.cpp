// LoadCanvas through the image adapter over arbitrary bytes; a canvas that loads is saved as
// PNG and must load again with the same size.
#include "fuzz_support.h"

#include "graphics/canvas.h"
#include "graphics/image_file.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    SDL_SetMainReady();
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_TIF | IMG_INIT_WEBP);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace tovrak;
    Blob *in = fuzz::BlobOf(data, size);
    Canvas *canvas = LoadCanvas(in);
    if (in->refCount() != 1) std::abort();
    in->drop();
    if (!canvas) return 0;
    if (canvas->getWidth() < 1 || canvas->getHeight() < 1) std::abort();
    if (int64_t(canvas->getWidth()) * canvas->getHeight() <= 256 * 256) {
        Blob *png = Blob::Create(0);
        if (!SaveCanvas(png, canvas)) std::abort();
        png->seek(0, SEEK_ORIGIN_BEGIN);
        Canvas *again = LoadCanvas(png);
        if (!again || again->getWidth() != canvas->getWidth() ||
            again->getHeight() != canvas->getHeight())
            std::abort();
        again->drop();
        png->drop();
    }
    canvas->drop();
    return 0;
}
