/*
 * Picks a music track and volume whenever the game changes state. It subscribes once on creation
 * and keeps no state of its own, asking the sound manager what is playing instead.
 */
#include "game/GameMusic.h"

#include "game/Game.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(GameMusic, 0);

void GameMusic::Describe(Fields& f) {
  f.Required("homeMusic", homeMusic);
  f.Range("homeVolume", homeVolume, 0, 1);
  f.Required("gameMusic", gameMusic);
  f.Range("gameVolume", gameVolume, 0, 1);
}

void GameMusic::OnCreate() {
  VTBehaviour::OnCreate();
  if (Game* g = game<Game>())
    g->onStateChange().Add(this, [this](Game::States s) { OnStateChanged(static_cast<int>(s)); });
}

void GameMusic::OnStateChanged(int state) {
  VTManager* hub = vtManager<VTManager>();
  SoundManager* sound = hub ? hub->soundManager.Get() : nullptr;
  if (!sound) return;
  // Each state other than Playing shares the home track, so going from Lose to Home does not
  // restart it.
  bool playing = state == static_cast<int>(Game::States::Playing);
  const std::string& track = playing ? gameMusic : homeMusic;
  // Also returns when both fields name the same clip, which then plays on without a change of
  // volume.
  if (sound->musicName() == track && sound->isMusicPlaying()) return;
  sound->PlayMusic(track, playing ? gameVolume : homeVolume);
}
