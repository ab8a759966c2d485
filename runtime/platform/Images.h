// Images: small procedural pictures (discs, rings, soft circles, the window icon) drawn with
// anti-aliased edges into 32-bit ARGB surfaces. The renderer makes its glow texture from them and
// the sprite generator (tools/MakeSprites.cpp) writes them to assets/. Runtime-internal: needs SDL.
#pragma once

#include <SDL2/SDL.h>

#include <functional>

namespace images {

/// White square of `size` pixels, fully opaque. Caller frees with SDL_FreeSurface.
SDL_Surface* MakeSquare(int size);
/// White disc filling the `size`-pixel square, with a one-pixel soft edge.
SDL_Surface* MakeDisc(int size);
/// White ring of outer diameter `size` pixels and `thickness` pixels across.
SDL_Surface* MakeRing(int size, float thickness);
/// White circle whose opacity falls smoothly from the centre to nothing at the edge; `power`
/// above 1 tightens the core (glows use 2).
SDL_Surface* MakeSoftCircle(int size, float power);
/// White shape of `size` pixels square: each pixel's opacity is the share of it for which
/// `inside(u, v)` holds, u and v running 0..1 across the square from the top-left.
SDL_Surface* MakeShape(int size, const std::function<bool(float u, float v)>& inside);
/// The game's icon: a small ship shape on a dark round badge, `size` pixels square.
SDL_Surface* MakeIcon(int size);

}  // namespace images
