// The one place the video subsystem includes OpenGL, with the extension declarations it uses.
#pragma once

#include <SDL2/SDL_opengl.h>
