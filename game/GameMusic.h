// GameMusic: the music of each game state — a calm track on the home screen and after a run, a
// more driving one while playing — through the services kit's sound manager. A state whose track
// is already playing keeps it going rather than starting it over.
#pragma once

#include <string>

#include "foundation/VTBehaviour.h"
#include "runtime/core/Fields.h"

class GameMusic : public VTBehaviour {
  COMPONENT(GameMusic)

 public:
  /// Music clips (names in "Sounds/Musics") and their volumes, 0..1.
  std::string homeMusic;
  float homeVolume = 1;
  std::string gameMusic;
  float gameVolume = 1;

  void Describe(Fields& f) override;
  /// Listens to the game's state changes.
  void OnCreate() override;

 private:
  void OnStateChanged(int state);
};
