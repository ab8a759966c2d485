// Comfort: the player's comfort choices that gameplay code honours — how hard the view shakes,
// how bright hit, heal and explosion flashes are, and whether damage numbers show. The services
// kit keeps them in the preferences and installs itself as their source at start-up, so gameplay
// code never needs the kit's headers; without a source every choice is at its default (full
// shake, full flashes, numbers shown).
#pragma once

namespace Comfort {

/// How much the camera shakes.
enum class Shake { Off = 0, Reduced = 1, Full = 2 };
/// How bright flashes are.
enum class Flashes { Reduced = 0, Full = 1 };

struct Settings {
  Shake shake = Shake::Full;
  Flashes flashes = Flashes::Full;
  bool damageNumbers = true;
};

/// Returns the player's current choices.
using Source = Settings (*)();
/// Installs `source` (null: defaults); returns the previous one.
Source SetSource(Source source);
/// The player's current choices.
Settings Current();

/// Factor on every shake's amplitude: 0 off, one half reduced, 1 full.
float ShakeScale(Shake shake);
/// True when flashes are to be softened.
inline bool ReducedFlashes() {
  return Current().flashes == Flashes::Reduced;
}

}  // namespace Comfort
