#pragma once
// Pictures whose pixels the painter can read. SDL's software renderer keeps a
// texture's pixels in memory, but lets only streaming textures be locked: the
// pictures, letters and dots are made streaming there, so the painter blends
// them with its own loops (see PixelBlend.h). Other renderers get static
// textures (a streaming one would keep a second copy of the pixels).

#include "engine/render/PixelBlend.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

/// A texture with the pixels of `surface` (ARGB8888); null, with SDL's error set, when it cannot be made.
SDL_Texture* createReadableTexture(SDL_Renderer* renderer, SDL_Surface* surface);

/// The pixels of `texture` when it is a readable ARGB8888 texture; false otherwise.
bool readTexturePixels(SDL_Texture* texture, ConstPixelRows& pixels);

} // namespace engine
