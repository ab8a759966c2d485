// A small HUD world: the game state controller, the timer driver, a player with one hull and
// its experience tracker, two accounts, and a way to build one widget from a JSON template.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "loot/CurrencySO.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"

class Game;
class Player;
class XPBehaviour;

class HudWorld {
 public:
  static constexpr double STEP = 1.0 / 60;

  HudWorld();
  ~HudWorld();

  /// Runs frames of exactly 1/60 s for `seconds`.
  void Run(double seconds);
  /// Instantiates the widget template `json`; `setup` may set fields of its prototype first.
  template <class T, class Setup>
  T* Build(const std::string& json, Setup setup) {
    _widgets.push_back(Template::FromJson(Json::parse(json), "widget"));
    Template& t = *_widgets.back();
    setup(*t.root().template GetComponent<T>());
    return t.Instantiate(rt.scene())->template GetComponent<T>();
  }

  Runtime& runtime() { return rt; }
  /// Copies the file `relative` of the game's own assets into this world's assets folder.
  void CopyAsset(const std::string& relative);

  CurrencySO* xp = nullptr;      // "Xp"
  CurrencySO* points = nullptr;  // "UpgradePoints"
  Game* game = nullptr;
  Player* player = nullptr;
  XPBehaviour* tracker = nullptr;

 private:
  TempDir dir;
  std::filesystem::path previous;
  Runtime rt;
  std::vector<std::unique_ptr<Template>> _widgets;
};
