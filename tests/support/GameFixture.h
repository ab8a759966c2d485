// The real scene from assets/, loaded headless: what end-to-end tests press and read.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "TempDir.h"
#include "runtime/core/Runtime.h"

class Preferences;
class Renderer;
class Game;

class RealScene {
 public:
  /// Loads the scene with the random generator seeded by `seed`, its preferences kept in a
  /// folder of its own, or in `dataDir` when given (a second scene on it is the next launch).
  explicit RealScene(uint64_t seed = 1, const std::filesystem::path& dataDir = {});
  ~RealScene();
  Runtime& runtime() { return *_runtime; }
  Game& game();
  /// Runs frames of 1/60 s for `seconds`.
  void Run(double seconds);
  /// Presses and releases the visible button whose name or label is `name`, through pointer
  /// notifications at its centre. False if no such button is visible.
  bool Tap(const std::string& name);
  Renderer& renderer() { return *_renderer; }
  /// Plays `lines` (an input script's JSON lines) from now on; their times are game or real
  /// seconds from the scene's start, as in a script file. False (with a test failure) when the
  /// script does not parse.
  bool Play(const std::string& lines);
  /// The folder the scene's preferences live in.
  const std::filesystem::path& dataDir() const { return _data.path(); }
  /// The preferences store the scene uses.
  Preferences& prefs() { return *_prefs; }

 private:
  TempDir _data;
  std::unique_ptr<Preferences> _prefs;
  std::unique_ptr<Runtime> _runtime;
  Renderer* _renderer = nullptr;
};
