// The real scene from assets/, loaded headless: what end-to-end tests press and read.
#pragma once

#include <memory>
#include <string>

#include "TempDir.h"
#include "runtime/core/Runtime.h"

class Preferences;
class Renderer;
class Game;

class RealScene {
 public:
  /// Loads the scene with the random generator seeded by `seed`.
  explicit RealScene(uint64_t seed = 1);
  ~RealScene();
  Runtime& runtime() { return *_runtime; }
  Game& game();
  /// Runs frames of 1/60 s for `seconds`.
  void Run(double seconds);
  /// Presses and releases the visible button whose name or label is `name`, through pointer
  /// notifications at its centre. False if no such button is visible.
  bool Tap(const std::string& name);
  Renderer& renderer() { return *_renderer; }

 private:
  TempDir _data;
  std::unique_ptr<Preferences> _prefs;
  std::unique_ptr<Runtime> _runtime;
  Renderer* _renderer = nullptr;
};
