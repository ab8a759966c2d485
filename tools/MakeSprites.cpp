// MakeSprites: writes the procedurally drawn sprites and the window icon as PNGs under the given
// assets folder. Authoring only (scripts/make-sprites builds and runs it); the PNGs are committed.
// The pictures are white so the game tints them; the same drawing code makes the renderer's glow.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "runtime/platform/Images.h"

namespace {

bool Write(const std::filesystem::path& root, const std::string& name, SDL_Surface* s) {
  if (!s) {
    std::fprintf(stderr, "make-sprites: could not draw %s: %s\n", name.c_str(), SDL_GetError());
    return false;
  }
  std::filesystem::path file = root / (name + ".png");
  std::filesystem::create_directories(file.parent_path());
  bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  if (!ok)
    std::fprintf(stderr, "make-sprites: could not write %s: %s\n", file.c_str(), IMG_GetError());
  else
    std::printf("make-sprites: %s (%dx%d)\n", file.c_str(), s->w, s->h);
  SDL_FreeSurface(s);
  return ok;
}

// Even-odd test of (u, v) against the closed outline `points` (u, v pairs).
bool InPolygon(float u, float v, std::initializer_list<float> points) {
  const float* p = points.begin();
  size_t n = points.size() / 2;
  bool in = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    float ui = p[2 * i], vi = p[2 * i + 1], uj = p[2 * j], vj = p[2 * j + 1];
    if ((vi > v) != (vj > v) && u < (uj - ui) * (v - vi) / (vj - vi) + ui) in = !in;
  }
  return in;
}

float Distance(float u, float v) {
  return std::hypot(u - 0.5f, v - 0.5f);
}

// Experience: a tall diamond with a cut facet line, so it still reads as a gem when small.
bool Diamond(float u, float v) {
  bool body = InPolygon(u, v, {0.5f, 0.03f, 0.84f, 0.5f, 0.5f, 0.97f, 0.16f, 0.5f});
  bool facet = std::fabs(v - 0.5f) < 0.025f && std::fabs(u - 0.5f) < 0.26f;
  return body && !facet;
}

// Upgrade points: a coin with a rim, a groove inside it and a four-point star in the middle.
bool Coin(float u, float v) {
  float d = Distance(u, v);
  bool rim = d <= 0.48f && d >= 0.40f;
  bool face = d <= 0.35f;
  float du = std::fabs(u - 0.5f), dv = std::fabs(v - 0.5f);
  bool star = du * dv < 0.0025f && du + dv < 0.26f;
  return rim || (face && !star);
}

// Dash: two chevrons pointing right, like a fast-forward.
bool Chevrons(float u, float v) {
  auto chevron = [&](float x0) {
    return InPolygon(u, v,
                     {x0, 0.18f, x0 + 0.16f, 0.18f, x0 + 0.42f, 0.5f, x0 + 0.16f, 0.82f, x0, 0.82f,
                      x0 + 0.26f, 0.5f});
  };
  return chevron(0.08f) || chevron(0.44f);
}

bool ChevronRight(float u, float v) {
  return InPolygon(u, v,
                   {0.28f, 0.1f, 0.46f, 0.1f, 0.78f, 0.5f, 0.46f, 0.9f, 0.28f, 0.9f, 0.6f, 0.5f});
}

bool ChevronLeft(float u, float v) {
  return ChevronRight(1 - u, v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
    return 2;
  }
  std::filesystem::path root = argv[1];
  bool ok = true;
  ok &= Write(root, "Sprites/White", images::MakeSquare(16));
  ok &= Write(root, "Sprites/Disc", images::MakeDisc(128));
  ok &= Write(root, "Sprites/SoftCircle", images::MakeSoftCircle(128, 1.5f));
  // Joystick: a thin ring for the base, a solid disc for the handle.
  ok &= Write(root, "Sprites/JoystickBase", images::MakeRing(256, 10));
  ok &= Write(root, "Sprites/JoystickHandle", images::MakeDisc(128));
  ok &= Write(root, "Icons/starwake", images::MakeIcon(256));
  // HUD icons: the pickups' kinds, the dash button, the stats tab's arrows.
  ok &= Write(root, "Sprites/Diamond", images::MakeShape(128, Diamond));
  ok &= Write(root, "Sprites/Coin", images::MakeShape(128, Coin));
  ok &= Write(root, "Sprites/Dash", images::MakeShape(128, Chevrons));
  ok &= Write(root, "Sprites/ChevronRight", images::MakeShape(96, ChevronRight));
  ok &= Write(root, "Sprites/ChevronLeft", images::MakeShape(96, ChevronLeft));
  return ok ? 0 : 1;
}
