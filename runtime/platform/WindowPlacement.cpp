/*
 * Loads a window's saved position and size from preferences, writes them back, and adapts them to
 * the screens present. Position and size are each accepted as a pair or not at all. FitTo works on
 * a copy, so the stored placement survives a change of screens.
 */
#include "runtime/platform/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

#include "runtime/prefs/Preferences.h"

namespace {

// The integer under `key` if it is one within [lo, hi].
bool ReadInt(const Preferences& prefs, const std::string& key, int lo, int hi, int& out) {
  if (!prefs.HasKey(key)) return false;
  const int v = prefs.GetInt(key, 0);
  // A stored 0 reads as 0 whatever the default; a result that follows the default means the key
  // holds no integer.
  if (v == 0 && prefs.GetInt(key, 1) != 0) return false;  // another kind
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

void WriteInt(Preferences& prefs, const std::string& key, int value) {
  // The default differs from `value`, so a key without a readable integer is overwritten, while an
  // unchanged one is not set again.
  if (!prefs.HasKey(key) || prefs.GetInt(key, value + 1) != value) prefs.SetInt(key, value);
}

// Pixels of overlap of [a, a + aw) and [b, b + bw).
int64_t Overlap(int64_t a, int64_t aw, int64_t b, int64_t bw) {
  // Ranges that do not meet give a negative difference, raised to 0. The 64-bit type keeps the
  // sums from overflowing.
  return std::max<int64_t>(0, std::min(a + aw, b + bw) - std::max(a, b));
}

bool Shows(const ScreenRect& s, const WindowPlacement& p) {
  // The need is capped at the window's own size, or a window smaller than MIN_VISIBLE could never
  // pass.
  const int64_t need = WindowPlacement::MIN_VISIBLE;
  return Overlap(p.x, p.width, s.x, s.w) >= std::min<int64_t>(need, p.width) &&
         Overlap(p.y, p.height, s.y, s.h) >= std::min<int64_t>(need, p.height);
}

}  // namespace

WindowPlacement WindowPlacement::Read(const Preferences& prefs) {
  WindowPlacement p;
  constexpr int FAR = 1 << 24;  // well past any desktop, still far from overflowing
  int x = 0, y = 0, w = 0, h = 0;
  // Reading into locals leaves `p` untouched when just one value of a pair is valid.
  if (ReadInt(prefs, X, -FAR, FAR, x) && ReadInt(prefs, Y, -FAR, FAR, y)) {
    p.hasPosition = true;
    p.x = x;
    p.y = y;
  }
  if (ReadInt(prefs, WIDTH, MIN_SIZE, MAX_SIZE, w) &&
      ReadInt(prefs, HEIGHT, MIN_SIZE, MAX_SIZE, h)) {
    p.width = w;
    p.height = h;
  }
  return p;
}

void WindowPlacement::Write(Preferences& prefs) const {
  if (hasPosition) {
    WriteInt(prefs, X, x);
    WriteInt(prefs, Y, y);
  }
  if (hasSize()) {
    WriteInt(prefs, WIDTH, width);
    WriteInt(prefs, HEIGHT, height);
  }
}

WindowPlacement WindowPlacement::FitTo(std::span<const ScreenRect> screens) const {
  WindowPlacement p = *this;
  if (screens.empty()) return p;
  const ScreenRect* home = &screens.front();
  if (p.hasPosition && p.hasSize()) {
    auto on = std::find_if(screens.begin(), screens.end(),
                           [&p](const ScreenRect& s) { return Shows(s, p); });
    // The first screen showing enough of the window sets the size limit; if none does, the front
    // screen does and the position is dropped.
    if (on != screens.end()) home = &*on;
    p.hasPosition = on != screens.end();
  } else {
    p.hasPosition = false;
  }
  if (!p.hasPosition) p.x = p.y = 0;
  if (p.hasSize() && home->w > 0 && home->h > 0 && (p.width > home->w || p.height > home->h)) {
    // Shrink to the screen, keeping the window's shape.
    const double k =
        std::min(static_cast<double>(home->w) / p.width, static_cast<double>(home->h) / p.height);
    // One factor for both sides: 2000x1000 on a 1000x800 screen gives k = 0.5 and 1000x500.
    // MIN_SIZE wins over the screen's size and over the shape.
    p.width = std::max(MIN_SIZE, static_cast<int>(p.width * k));
    p.height = std::max(MIN_SIZE, static_cast<int>(p.height * k));
  }
  return p;
}
