// SoundCue: one authored sound of a game event — the effect clip, its level, a pitch that can
// vary a little per play (so a volley does not drone), and its throttle. Templates and data
// assets carry one cue per event; the event's single feedback point calls Play, which hands the
// cue to the player the services kit installs (its sound manager), so gameplay code never needs
// the kit's headers. Loading checks that the clip exists in "Sounds/Effects", so a misspelt name
// stops the load with its path.
#pragma once

#include <string>

#include "runtime/core/Fields.h"

class SoundCue {
 public:
  /// Clip name in "Sounds/Effects"; empty plays nothing.
  std::string clip;
  /// Source volume, 0..1.
  float volume = 1;
  /// Base pitch (1 is the clip's own).
  float pitch = 1;
  /// Each play's pitch is the base times 1 ± up to this fraction.
  float pitchJitter = 0;
  /// Seconds of game time before the same clip + key plays again.
  float delta = 0.03f;
  /// Throttle key: cues of one clip with different keys do not hold each other back.
  std::string key;

  void Describe(Fields& f);
  /// Whether a clip is named.
  bool empty() const { return clip.empty(); }
  /// Plays the cue through the installed player (nothing without one, or when effects are
  /// off); `extraKey` adds to the cue's own throttle key.
  void Play(const std::string& extraKey = "") const;

  /// What plays cues: the services kit installs its sound manager here at start-up.
  using Player = void (*)(const SoundCue& cue, const std::string& extraKey);
  /// Installs `player`; returns the previous one.
  static Player SetPlayer(Player player);
};

/// Loads a cue and checks its clip against the effects folder.
template <>
struct FieldTraits<SoundCue> {
  static void Load(const Json& j, SoundCue& v, LoadContext& ctx);
  static void Copy(SoundCue& d, const SoundCue& s, CloneContext& ctx) {
    CopyFields(d, const_cast<SoundCue&>(s), ctx);
  }
};
