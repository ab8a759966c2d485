// MakeSprites: writes the procedurally drawn sprites and the window icon as PNGs under the given
// assets folder. Authoring only (scripts/make-sprites builds and runs it); the PNGs are committed.
// The pictures are white so the game tints them; the same drawing code makes the renderer's glow.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdio>
#include <filesystem>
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
  return ok ? 0 : 1;
}
