/* The sprite scene of scripts/bench-tools/sprites.nut drawn the cheapest way this driver
 * knows: every quad of a frame built into one client-side array and sent with one
 * glDrawArrays. Prints sprites per second.
 *   sprite_ceiling COUNT [onscreen|offscreen] [FRAMES] */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

/* Opens an 800 x 600 window, sets up fixed-function OpenGL state and uploads one small texture,
   then redraws COUNT textured quads per frame from a single vertex array. The array pointers are
   given to OpenGL once, before the loop, so each frame overwrites the same memory and issues one
   draw call. Three warm-up frames run before the clock starts. The printed rate is COUNT times the
   timed frames, divided by the elapsed seconds; a failed setup step returns 1 and prints nothing. */
enum { kWidth = 800, kHeight = 600, kSize = 32 };

/* The gl*Pointer calls in main describe this interleaved layout, with sizeof(Vertex) as the
   stride, so a changed field type or component count must be changed there too. */
typedef struct {
    float x, y, s, t;
    float color[4]; /* the engine sends float colours too */
} Vertex;

static void FillTexture(unsigned char *pixels) {
    /* The same 32 x 32 image as the script: opaque disc, half-transparent corners. */
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            unsigned char *p = pixels + 4 * (y * kSize + x);
            int dx = x - 16, dy = y - 16;
            p[0] = (unsigned char)(8 * x);
            p[1] = (unsigned char)(8 * y);
            p[2] = 200;
            /* The disc has radius 14, since 14 * 14 = 196, and its edge is excluded: at x = 16, y
               = 2 the sum is exactly 196, so alpha is 128. */
            p[3] = dx * dx + dy * dy < 196 ? 255 : 128;
        }
}

int main(int argc, char **argv) {
    int count = argc > 1 ? atoi(argv[1]) : 1000;
    int offscreen = argc > 2 && strcmp(argv[2], "offscreen") == 0;
    int frames = argc > 3 ? atoi(argv[3]) : 0;
    if (count < 1) return 1;
    /* Without a usable FRAMES the run draws about 200000 sprites, but at least 5 frames: 1000
       sprites give 200 frames, 100000 give 5 instead of 2. */
    if (frames < 1) frames = 200000 / count < 5 ? 5 : 200000 / count;

    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window *window =
        SDL_CreateWindow("sprite_ceiling", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : NULL;
    if (!context) return 1;
    /* Swaps must not wait for the display's refresh, or the refresh rate would cap the result. */
    SDL_GL_SetSwapInterval(0);

    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    /* Bottom and top are swapped, so y grows downwards from the top left corner. */
    glOrtho(0, kWidth, kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.375f, 0.375f, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DITHER);

    unsigned char pixels[kSize * kSize * 4];
    FillTexture(pixels);
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glEnable(GL_TEXTURE_2D);

    Vertex *vertices = malloc(sizeof(Vertex) * 4 * (size_t)count);
    if (!vertices) return 1;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices->x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices->s);
    glColorPointer(4, GL_FLOAT, sizeof(Vertex), vertices->color);

    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Uint64 start = 0;
    /* Frames -3 to -1 are drawn in full but not timed, which keeps first-use costs out of the
       result. */
    for (int frame = -3; frame < frames; ++frame) {
        if (frame == 0) start = SDL_GetPerformanceCounter();
        glClear(GL_COLOR_BUFFER_BIT);
        /* The positions are rebuilt every frame, as a game moving its sprites would. */
        for (int i = 0; i < count; ++i) {
            /* The multiplier scatters the sprites while keeping them inside the window: i = 21
               gives 777 % 768 = 9. Offscreen, x lies between -1000 and -233, so even the right
               edge, 32 further, stays left of the window. */
            float x = (float)((i * 37) % (kWidth - kSize)) - (offscreen ? 1000.0f : 0.0f);
            float y = (float)((i * 53) % (kHeight - kSize));
            for (int k = 0; k < 4; ++k) {
                Vertex *v = &vertices[4 * i + k];
                v->x = x + corners[k][0] * kSize;
                v->y = y + corners[k][1] * kSize;
                v->s = corners[k][0];
                v->t = corners[k][1];
                v->color[0] = v->color[1] = v->color[2] = v->color[3] = 1.0f;
            }
        }
        /* OpenGL has finished reading client-side arrays when this call returns, so the next frame
           may overwrite them. */
        glDrawArrays(GL_QUADS, 0, 4 * count);
        SDL_GL_SwapWindow(window);
    }
    double seconds =
        (double)(SDL_GetPerformanceCounter() - start) / (double)SDL_GetPerformanceFrequency();
    printf("%.0f\n", (double)count * frames / seconds);
    free(vertices);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
