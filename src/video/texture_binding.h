// The script class Texture over the GL textures.
#pragma once

#include <squirrel.h>

namespace tovrak::video {

struct Texture;

// Installs Texture (tag 401) in the registry and root tables; the stack is left balanced.
bool RegisterTextureClass(HSQUIRRELVM v);

// A new Texture instance on the stack holding one more reference to texture.
bool PushTexture(HSQUIRRELVM v, Texture *texture);
// The texture of the Texture instance at idx, or null.
Texture *GetTexture(HSQUIRRELVM v, SQInteger idx);

} // namespace tovrak::video
