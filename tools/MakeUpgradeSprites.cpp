// MakeUpgradeSprites: writes the upgrade shop's pictures as PNGs under the given assets folder —
// one icon per catalogue upgrade, the card frame of each rarity and the two looks of a tier star.
// Authoring only (scripts/make-sprites builds and runs it); the PNGs are committed.
//
// Unlike the white sprites of MakeSprites these are drawn in colour: an icon is a glyph in the
// player's cyan-white with an accent of its family (damage red-orange, health green-teal,
// utility violet-blue) over a faint glow; a frame is drawn at the card's own aspect, since
// images stretch to their rect.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Colour with straight alpha, nominally 0 to 1 in each channel; values are clamped only when
// Canvas::Save turns them into bytes.
struct Rgba {
  float r, g, b, a;
};

// Splits 0xRRGGBB into channels: 0xFF7A45 gives r 255/255 = 1, g 122/255 = 0.48 and b 69/255 =
// 0.27.
Rgba Hex(uint32_t rgb, float a = 1) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}

// Shapes take (u, v) in 0..1 across the picture's width and height from the top-left; a picture
// that is not square keeps its shapes round by measuring in units of its height (see Canvas).
using Shape = std::function<bool(float u, float v)>;

// A float RGBA picture that shapes are painted onto with 4 x 4 samples a pixel.
class Canvas {
 public:
  // Starts fully transparent, so whatever no shape touches stays see-through in the PNG.
  Canvas(int w, int h) : _w(w), _h(h), _px(static_cast<size_t>(w * h), Rgba{0, 0, 0, 0}) {}

  /// Paints `shape` in `c` over what is there.
  void Fill(const Shape& shape, Rgba c) {
    for (int y = 0; y < _h; ++y)
      for (int x = 0; x < _w; ++x) {
        // Partial coverage scales the alpha, which smooths the edges: a colour of alpha 0.6 on a
        // pixel with 8 of its 16 samples inside is blended at 0.3.
        float cover = Coverage(x, y, shape);
        if (cover > 0) Over(x, y, {c.r, c.g, c.b, c.a * cover});
      }
  }

  /// A soft round glow of `c` fading from the centre (cx, cy) to nothing at `radius`.
  void Glow(float cx, float cy, float radius, Rgba c) {
    for (int y = 0; y < _h; ++y)
      for (int x = 0; x < _w; ++x) {
        // Distance from the pixel's centre as a fraction of the radius, which must be above 0. The
        // fade is squared: halfway out, the alpha is 0.5 * 0.5 = a quarter of the one at the
        // centre.
        float d = std::hypot(U(x + 0.5f) - cx, V(y + 0.5f) - cy) / radius;
        if (d < 1) Over(x, y, {c.r, c.g, c.b, c.a * (1 - d) * (1 - d)});
      }
  }

  /// Writes the picture as 32-bit ARGB; true when written.
  bool Save(const std::filesystem::path& root, const std::string& name) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, _w, _h, 32, SDL_PIXELFORMAT_ARGB8888);
    // Returns without a message; main only sees the false and turns it into its exit code.
    if (!s) return false;
    for (int y = 0; y < _h; ++y) {
      // pitch is the row length in bytes and may be larger than 4 * _w, so the row is found by
      // byte offset and only then treated as 32-bit pixels.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < _w; ++x) {
        const Rgba& p = _px[static_cast<size_t>(y * _w + x)];
        auto byte = [](float v) {
          // Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
          // The clamp keeps a value above 1 from spilling into the neighbouring channel.
          return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
        };
        // Matches the ARGB8888 format asked for above, with alpha in the top byte; a different
        // surface format would need different shifts.
        row[x] = byte(p.a) << 24 | byte(p.r) << 16 | byte(p.g) << 8 | byte(p.b);
      }
    }
    std::filesystem::path file = root / (name + ".png");
    // Creates missing folders such as Sprites/Upgrades, since saving the PNG doesn't.
    std::filesystem::create_directories(file.parent_path());
    bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    // Freed whether or not the save worked, so it must come after the last use of s.
    SDL_FreeSurface(s);
    std::printf("make-upgrade-sprites: %s (%dx%d)%s\n", file.c_str(), _w, _h, ok ? "" : " FAILED");
    return ok;
  }

  /// Horizontal and vertical shape coordinates of a pixel position (both in heights).
  float U(float x) const { return x / static_cast<float>(_h); }
  // Both axes are divided by the height, so one unit is the same number of pixels each way. On a
  // 600 x 252 frame v ends at 1 while u runs to about 2.38.
  float V(float y) const { return y / static_cast<float>(_h); }
  /// Width over height: the u range of the picture.
  float aspect() const { return static_cast<float>(_w) / static_cast<float>(_h); }

 private:
  // Tests the shape at a 4 x 4 grid inside the pixel, at offsets 0.125, 0.375, 0.625 and 0.875,
  // and returns the share that hit in steps of 1/16. Details much thinner than a quarter of a
  // pixel can fall between the samples.
  float Coverage(int x, int y, const Shape& shape) const {
    int in = 0;
    for (int sy = 0; sy < 4; ++sy)
      for (int sx = 0; sx < 4; ++sx)
        if (shape(U(x + (sx + 0.5f) / 4), V(y + (sy + 0.5f) / 4))) ++in;
    return in / 16.0f;
  }
  // Source-over with straight alpha.
  void Over(int x, int y, Rgba s) {
    Rgba& d = _px[static_cast<size_t>(y * _w + x)];
    float a = s.a + d.a * (1 - s.a);
    // Both layers are transparent here, and going on would divide by zero.
    if (a <= 0) return;
    // Each colour is weighted by its own alpha and divided by the new one. A half-transparent
    // source over an opaque pixel gives the plain average; over an empty pixel it keeps the source
    // colour unchanged.
    d.r = (s.r * s.a + d.r * d.a * (1 - s.a)) / a;
    d.g = (s.g * s.a + d.g * d.a * (1 - s.a)) / a;
    d.b = (s.b * s.a + d.b * d.a * (1 - s.a)) / a;
    // Written last, because the three colour lines still need the old alpha.
    d.a = a;
  }

  int _w, _h;
  // Stored row by row from the top, with pixel (x, y) at y * _w + x.
  std::vector<Rgba> _px;
};

// ---- Shape primitives (coordinates in picture heights) -----------------------------------------

Shape Circle(float cx, float cy, float r) {
  // Captured by value, here and in the other primitives, because the returned function outlives
  // these parameters.
  return [=](float u, float v) { return std::hypot(u - cx, v - cy) <= r; };
}

Shape Ring(float cx, float cy, float r, float w) {
  // w is the full thickness, centred on r: radius 0.34 with w 0.03 covers 0.325 to 0.355.
  return [=](float u, float v) { return std::fabs(std::hypot(u - cx, v - cy) - r) <= w / 2; };
}

// A ring drawn only where the angle (degrees clockwise from the top) lies in [from, to].
Shape Arc(float cx, float cy, float r, float w, float from, float to) {
  return [=](float u, float v) {
    if (std::fabs(std::hypot(u - cx, v - cy) - r) > w / 2) return false;
    // The swapped arguments put 0 degrees at the top and make angles grow clockwise: a point
    // straight to the right gives 90. The left half comes out negative and is moved up by 360, so
    // straight left is -90 + 360 = 270.
    float deg = std::atan2(u - cx, cy - v) * 180.0f / 3.14159265f;
    if (deg < 0) deg += 360;
    // from must not exceed to, so an arc can't run across the top. 30 to 320 leaves a 70 degree
    // gap there.
    return deg >= from && deg <= to;
  };
}

// A stroke from a to b with round ends.
Shape Segment(float ax, float ay, float bx, float by, float w) {
  return [=](float u, float v) {
    float dx = bx - ax, dy = by - ay;
    // t is the nearest point along the stroke, 0 at a and 1 at b; clamping it is what rounds the
    // ends. The two ends must differ, or the squared length divided by is 0.
    float t = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(u - (ax + t * dx), v - (ay + t * dy)) <= w / 2;
  };
}

// Takes u, v pairs and closes the outline itself by starting j at the last point. Crossings are
// counted even-odd, so the winding direction doesn't matter. An empty list skips the loop and
// contains nothing.
Shape Polygon(std::vector<float> p) {
  return [p = std::move(p)](float u, float v) {
    size_t n = p.size() / 2;
    bool in = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      float ui = p[2 * i], vi = p[2 * i + 1], uj = p[2 * j], vj = p[2 * j + 1];
      // The first test holds only when the edge's ends lie on different sides of v, so vj - vi
      // can't be 0 in the division. An end exactly at v counts as one fixed side, so a shared
      // corner isn't counted twice.
      if ((vi > v) != (vj > v) && u < (uj - ui) * (v - vi) / (vj - vi) + ui) in = !in;
    }
    return in;
  };
}

// A star of `points` tips between radii `ro` and `ri`, first tip straight up.
Shape Star(float cx, float cy, float ro, float ri, int points = 5) {
  std::vector<float> p;
  // Two corners per tip, with even ones on ro and odd ones on ri. Five tips give ten corners 36
  // degrees apart, the first at (cx, cy - ro).
  for (int i = 0; i < points * 2; ++i) {
    float r = i % 2 == 0 ? ro : ri;
    float a = 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
    p.push_back(cx + r * std::sin(a));
    p.push_back(cy - r * std::cos(a));
  }
  return Polygon(std::move(p));
}

// size is the arm's length from the centre to the stroke's end; the round ends add another w / 2.
// Size 0.14 with w 0.07 reaches 0.175.
Shape Plus(float cx, float cy, float size, float w) {
  Shape h = Segment(cx - size, cy, cx + size, cy, w),
        vert = Segment(cx, cy - size, cx, cy + size, w);
  return [=](float u, float v) { return h(u, v) || vert(u, v); };
}

Shape RoundRect(float x0, float y0, float x1, float y1, float r) {
  return [=](float u, float v) {
    // qx and qy measure how far the point lies past the centre of the nearest corner circle, and
    // are 0 along the straight parts. Only in a corner can both be above 0, and there the radius
    // test cuts it round. With r 0 they stay 0 inside, which leaves a plain rectangle.
    float qx = std::max(std::max(x0 + r - u, u - (x1 - r)), 0.0f);
    float qy = std::max(std::max(y0 + r - v, v - (y1 - r)), 0.0f);
    return u >= x0 && u <= x1 && v >= y0 && v <= y1 && qx * qx + qy * qy <= r * r;
  };
}

Shape Heart(float cx, float cy, float s) {
  return [=](float u, float v) {
    // Scales the point into the units of the heart curve (x² + y² - 1)³ - x²y³ = 0, with y flipped
    // because v grows downwards. The 0.25 puts the curve's origin a quarter of s below cy: with cy
    // 0.5 and s 0.3 it lies at v 0.575.
    float x = (u - cx) / s, y = (cy - v) / s + 0.25f;
    float a = x * x + y * y - 1;
    return a * a * a - x * x * y * y * y <= 0;
  };
}

// Used to hollow shapes out, as for the card borders, and to cut them off along a straight line,
// as for the liquid in StrongerEffects.
Shape Minus(Shape a, Shape b) {
  return [=](float u, float v) { return a(u, v) && !b(u, v); };
}

// Overlapping parts count once, so a translucent colour isn't laid down twice where they meet, as
// it would be with separate fills. An empty list contains nothing.
Shape Union(std::vector<Shape> parts) {
  return [parts = std::move(parts)](float u, float v) {
    for (const Shape& s : parts)
      if (s(u, v)) return true;
    return false;
  };
}

// ---- Palette
// -------------------------------------------------------------------------------------

const Rgba WHITE = Hex(0xF2FBFF);
const Rgba CYAN = Hex(0x7FE4FF);
// DAMAGE, HEALTH and UTILITY are the family accents: an icon's entry names one of them, and main
// passes it to Backdrop.
const Rgba DAMAGE = Hex(0xFF7A45);
const Rgba HEALTH = Hex(0x3FE0C0);
const Rgba UTILITY = Hex(0x9A8CFF);
const Rgba FIRE = Hex(0xFF8A3A);
const Rgba FLAME_CORE = Hex(0xFFD23A);
const Rgba POISON = Hex(0x7CFF6A);
const Rgba GOLD = Hex(0xFFD24A);
const Rgba XP_GREEN = Hex(0x5CFF9A);

// A shot as the player fires it: a long cyan streak with a white core.
void Shot(Canvas& c, float ax, float ay, float bx, float by, float w) {
  // The wide streak goes first, or it would hide the core. A width of 0.10 gets a white core of
  // 0.042.
  c.Fill(Segment(ax, ay, bx, by, w), CYAN);
  c.Fill(Segment(ax, ay, bx, by, w * 0.42f), WHITE);
}

// A plus sign in `accent` with a dark outline, so it reads over the glyph.
void Badge(Canvas& c, float cx, float cy, float size, Rgba accent) {
  // The dark plus is painted first and is larger, so a rim of 0.025 shows along the arms and 0.055
  // at their ends.
  c.Fill(Plus(cx, cy, size + 0.03f, 0.12f), Hex(0x0A1226));
  c.Fill(Plus(cx, cy, size, 0.07f), accent);
}

void Backdrop(Canvas& c, Rgba family) {
  // The glow is strongest in the middle, at alpha 0.45, and fades out exactly at the edges of a
  // square picture. It must be painted before the glyph, or it would tint it.
  c.Glow(0.5f, 0.5f, 0.5f, {family.r, family.g, family.b, 0.45f});
}

// The small ship of the player, pointing up.
Shape Ship(float cx, float cy, float s) {
  // The third point lies above the two wing tips (0.38 against 0.7 of s below the centre), which
  // cuts the notch in the tail.
  return Polygon({cx, cy - s, cx + 0.62f * s, cy + 0.7f * s, cx, cy + 0.38f * s, cx - 0.62f * s,
                  cy + 0.7f * s});
}

// ---- Icons --------------------------------------------------------------------------------------

using Painter = std::function<void(Canvas&)>;

struct Icon {
  // Becomes the PNG's file name under Sprites/Upgrades, so a new name means a new asset path.
  const char* name;
  Rgba family;
  Painter paint;
};

// Within a painter, later fills cover earlier ones, so the order of the lines is the order of the
// layers. The order of the entries only decides which file is written first.
std::vector<Icon> Icons() {
  return {
      {"DamageUp", DAMAGE,
       [](Canvas& c) {
         c.Fill(RoundRect(0.30f, 0.40f, 0.58f, 0.88f, 0.04f), CYAN);
         // The nose's base at 0.42 overlaps the body's top at 0.40, so no gap shows between them.
         c.Fill(Polygon({0.30f, 0.42f, 0.44f, 0.10f, 0.58f, 0.42f}), WHITE);
         c.Fill(RoundRect(0.30f, 0.70f, 0.58f, 0.76f, 0.0f), Hex(0x1C6DFF));
         c.Fill(RoundRect(0.38f, 0.46f, 0.44f, 0.66f, 0.02f), WHITE);
         Badge(c, 0.78f, 0.66f, 0.14f, DAMAGE);
       }},
      {"FireRateUp", DAMAGE,
       [](Canvas& c) {
         Shot(c, 0.26f, 0.62f, 0.26f, 0.36f, 0.10f);
         Shot(c, 0.44f, 0.50f, 0.44f, 0.22f, 0.10f);
         Shot(c, 0.26f, 0.92f, 0.26f, 0.74f, 0.10f);
         Shot(c, 0.44f, 0.82f, 0.44f, 0.62f, 0.10f);
         c.Fill(Polygon({0.62f, 0.50f, 0.76f, 0.34f, 0.90f, 0.50f, 0.84f, 0.50f, 0.76f, 0.42f,
                         0.68f, 0.50f}),
                DAMAGE);
         c.Fill(Polygon({0.62f, 0.68f, 0.76f, 0.52f, 0.90f, 0.68f, 0.84f, 0.68f, 0.76f, 0.60f,
                         0.68f, 0.68f}),
                DAMAGE);
       }},
      {"CritChanceUp", DAMAGE,
       [](Canvas& c) {
         c.Fill(Ring(0.46f, 0.50f, 0.28f, 0.06f), WHITE);
         // The four ticks cross the ring: this one runs from 0.12 to 0.30, and the ring's line
         // passes at 0.22.
         c.Fill(Segment(0.46f, 0.12f, 0.46f, 0.30f, 0.06f), WHITE);
         c.Fill(Segment(0.46f, 0.70f, 0.46f, 0.88f, 0.06f), WHITE);
         c.Fill(Segment(0.08f, 0.50f, 0.26f, 0.50f, 0.06f), WHITE);
         c.Fill(Segment(0.66f, 0.50f, 0.84f, 0.50f, 0.06f), WHITE);
         c.Fill(Star(0.46f, 0.51f, 0.13f, 0.055f, 4), GOLD);
         Badge(c, 0.80f, 0.80f, 0.11f, DAMAGE);
       }},
      {"CritDamageUp", DAMAGE,
       [](Canvas& c) {
         c.Fill(Star(0.46f, 0.48f, 0.40f, 0.16f, 8), GOLD);
         c.Fill(Star(0.46f, 0.48f, 0.20f, 0.09f, 8), WHITE);
         Badge(c, 0.80f, 0.80f, 0.11f, DAMAGE);
       }},
      {"ExtraShot", DAMAGE,
       [](Canvas& c) {
         Shot(c, 0.24f, 0.84f, 0.24f, 0.30f, 0.11f);
         Shot(c, 0.44f, 0.84f, 0.44f, 0.16f, 0.11f);
         Shot(c, 0.64f, 0.84f, 0.64f, 0.30f, 0.11f);
         Badge(c, 0.80f, 0.74f, 0.12f, DAMAGE);
       }},
      {"PiercingShots", DAMAGE,
       [](Canvas& c) {
         // The target goes first, so the shot painted next visibly passes over it.
         c.Fill(Ring(0.52f, 0.48f, 0.24f, 0.08f), DAMAGE);
         c.Fill(Circle(0.52f, 0.48f, 0.08f), DAMAGE);
         Shot(c, 0.14f, 0.86f, 0.86f, 0.12f, 0.10f);
         c.Fill(Polygon({0.92f, 0.06f, 0.88f, 0.26f, 0.72f, 0.10f}), WHITE);
       }},
      {"BurningShots", DAMAGE,
       [](Canvas& c) {
         // Both parts scale about the height 0.62, so a smaller flame sits inside a larger one:
         // the tip is at 0.04 for s 1 and at 0.26 for s 0.62.
         auto flame = [](float s) {
           return Union({Circle(0.5f, 0.62f, 0.26f * s),
                         Polygon({0.5f - 0.25f * s, 0.58f, 0.5f, 0.62f - 0.58f * s,
                                  0.5f + 0.25f * s, 0.58f})});
         };
         c.Fill(flame(1.0f), FIRE);
         c.Fill(flame(0.62f), FLAME_CORE);
         c.Fill(Circle(0.5f, 0.70f, 0.07f), WHITE);
       }},
      {"PoisonShots", DAMAGE,
       [](Canvas& c) {
         c.Fill(Union({Circle(0.46f, 0.62f, 0.24f),
                       Polygon({0.23f, 0.56f, 0.46f, 0.10f, 0.69f, 0.56f})}),
                POISON);
         c.Fill(Circle(0.38f, 0.58f, 0.06f), WHITE);
         c.Fill(Circle(0.78f, 0.34f, 0.07f), POISON);
         c.Fill(Circle(0.84f, 0.16f, 0.045f), POISON);
       }},
      {"MaxHealthUp", HEALTH,
       [](Canvas& c) {
         c.Fill(Heart(0.5f, 0.50f, 0.30f), HEALTH);
         c.Fill(Plus(0.5f, 0.46f, 0.13f, 0.08f), WHITE);
       }},
      {"Regeneration", HEALTH,
       [](Canvas& c) {
         c.Fill(Arc(0.5f, 0.5f, 0.33f, 0.07f, 30, 320), HEALTH);
         // The arrowhead sits on the arc's 30 degree end, at about (0.665, 0.214); if the arc's
         // start or radius changes, it has to move too.
         c.Fill(Polygon({0.64f, 0.10f, 0.80f, 0.24f, 0.60f, 0.30f}), HEALTH);
         c.Fill(Plus(0.5f, 0.5f, 0.15f, 0.09f), WHITE);
       }},
      {"Armor", HEALTH,
       [](Canvas& c) {
         Shape crest =
             Polygon({0.18f, 0.16f, 0.82f, 0.16f, 0.80f, 0.52f, 0.5f, 0.90f, 0.20f, 0.52f});
         Shape inner =
             Polygon({0.27f, 0.24f, 0.73f, 0.24f, 0.71f, 0.50f, 0.5f, 0.78f, 0.29f, 0.50f});
         c.Fill(crest, HEALTH);
         // Painted over the full crest, so what remains visible of the crest is its rim.
         c.Fill(inner, Hex(0x0E3A44));
         c.Fill(Segment(0.5f, 0.30f, 0.5f, 0.66f, 0.08f), WHITE);
         c.Fill(Segment(0.34f, 0.40f, 0.66f, 0.40f, 0.08f), WHITE);
       }},
      {"ShieldBarrier", HEALTH,
       [](Canvas& c) {
         c.Fill(Ring(0.5f, 0.5f, 0.34f, 0.03f), {CYAN.r, CYAN.g, CYAN.b, 0.6f});
         for (int i = 0; i < 6; ++i) {
           // Steps of 60 degrees from the top; the dots use the ring's own radius of 0.34, so they
           // sit on its line.
           float a = 3.14159265f * static_cast<float>(i) / 3.0f;
           c.Fill(Circle(0.5f + 0.34f * std::sin(a), 0.5f - 0.34f * std::cos(a), 0.075f), WHITE);
         }
         c.Fill(Ship(0.5f, 0.52f, 0.15f), CYAN);
       }},
      {"HealOnHit", HEALTH,
       [](Canvas& c) {
         Shot(c, 0.30f, 0.86f, 0.30f, 0.34f, 0.12f);
         c.Fill(Ring(0.62f, 0.34f, 0.20f, 0.05f), {HEALTH.r, HEALTH.g, HEALTH.b, 0.7f});
         c.Fill(Plus(0.62f, 0.34f, 0.12f, 0.08f), HEALTH);
       }},
      {"RepairPulse", HEALTH,
       [](Canvas& c) {
         c.Fill(Ring(0.5f, 0.5f, 0.40f, 0.035f), {HEALTH.r, HEALTH.g, HEALTH.b, 0.55f});
         c.Fill(Ring(0.5f, 0.5f, 0.29f, 0.05f), HEALTH);
         c.Fill(Plus(0.5f, 0.5f, 0.13f, 0.08f), WHITE);
       }},
      {"Dash", UTILITY,
       [](Canvas& c) {
         auto chevron = [](float x0) {
           return Polygon({x0, 0.22f, x0 + 0.14f, 0.22f, x0 + 0.36f, 0.5f, x0 + 0.14f, 0.78f, x0,
                           0.78f, x0 + 0.22f, 0.5f});
         };
         c.Fill(Segment(0.06f, 0.36f, 0.22f, 0.36f, 0.04f), UTILITY);
         c.Fill(Segment(0.02f, 0.50f, 0.22f, 0.50f, 0.04f), UTILITY);
         c.Fill(Segment(0.06f, 0.64f, 0.22f, 0.64f, 0.04f), UTILITY);
         c.Fill(chevron(0.26f), CYAN);
         c.Fill(chevron(0.54f), WHITE);
       }},
      {"SpeedUp", UTILITY,
       [](Canvas& c) {
         c.Fill(Ship(0.5f, 0.40f, 0.28f), CYAN);
         c.Fill(Polygon({0.5f, 0.14f, 0.58f, 0.40f, 0.5f, 0.48f, 0.42f, 0.40f}), WHITE);
         c.Fill(Segment(0.38f, 0.72f, 0.38f, 0.92f, 0.05f), UTILITY);
         c.Fill(Segment(0.5f, 0.66f, 0.5f, 0.96f, 0.05f), UTILITY);
         c.Fill(Segment(0.62f, 0.72f, 0.62f, 0.92f, 0.05f), UTILITY);
       }},
      {"XpGainUp", UTILITY,
       [](Canvas& c) {
         c.Fill(Polygon({0.44f, 0.10f, 0.72f, 0.50f, 0.44f, 0.90f, 0.16f, 0.50f}), XP_GREEN);
         c.Fill(Polygon({0.44f, 0.22f, 0.60f, 0.48f, 0.44f, 0.48f}), WHITE);
         Badge(c, 0.78f, 0.74f, 0.12f, UTILITY);
       }},
      {"LongerEffects", UTILITY,
       [](Canvas& c) {
         c.Fill(Segment(0.26f, 0.14f, 0.74f, 0.14f, 0.07f), WHITE);
         c.Fill(Segment(0.26f, 0.86f, 0.74f, 0.86f, 0.07f), WHITE);
         // One outline for both bulbs, pinched to a waist from 0.47 to 0.53 at mid-height.
         c.Fill(Polygon({0.31f, 0.18f, 0.69f, 0.18f, 0.53f, 0.5f, 0.69f, 0.82f, 0.31f, 0.82f, 0.47f,
                         0.5f}),
                UTILITY);
         c.Fill(Polygon({0.40f, 0.26f, 0.60f, 0.26f, 0.5f, 0.44f}), FLAME_CORE);
         c.Fill(Polygon({0.5f, 0.62f, 0.62f, 0.78f, 0.38f, 0.78f}), FLAME_CORE);
       }},
      {"StrongerEffects", UTILITY,
       [](Canvas& c) {
         Shape flask =
             Union({Circle(0.46f, 0.64f, 0.26f), RoundRect(0.38f, 0.14f, 0.54f, 0.46f, 0.03f)});
         c.Fill(flask, UTILITY);
         // Cutting away what lies above 0.58 gives the liquid a level surface, and the radius of
         // 0.20 inside a flask of 0.26 leaves a wall of 0.06.
         c.Fill(Minus(Circle(0.46f, 0.64f, 0.20f), RoundRect(0.0f, 0.0f, 1.0f, 0.58f, 0)), POISON);
         c.Fill(Circle(0.40f, 0.70f, 0.04f), WHITE);
         c.Fill(Circle(0.52f, 0.76f, 0.03f), WHITE);
         c.Fill(Segment(0.34f, 0.14f, 0.58f, 0.14f, 0.06f), WHITE);
         Badge(c, 0.80f, 0.30f, 0.11f, UTILITY);
       }},
  };
}

// ---- Card frames and stars
// -----------------------------------------------------------------------

struct Frame {
  const char* name;
  Rgba color;
  float border;  // thickness in picture heights
  // Tested separately in PaintFrame, so a frame may combine these freely.
  bool innerLine, cornerGems, cornerStars;
};

void PaintFrame(Canvas& c, const Frame& f) {
  // The right edge is at the aspect and not at 1, because u is measured in heights.
  const float w = c.aspect(), m = 0.02f, r = 0.09f;
  // The border is an outer rounded box minus an inner one. The inner corner radius shrinks with
  // the border, from 0.075 for Common to 0.057 for Legendary, and stays above 0 only for borders
  // under 0.15.
  c.Fill(Minus(RoundRect(m, m, w - m, 1 - m, r),
               RoundRect(m + f.border, m + f.border, w - m - f.border, 1 - m - f.border,
                         r - f.border * 0.6f)),
         f.color);
  // Leaves a gap of 0.035 inside the border: for Rare the line starts at 0.02 + 0.04 + 0.035 =
  // 0.095.
  const float in = m + f.border + 0.035f;
  // The line is 0.008 of the height thick, about 2 pixels on a 252 pixel frame.
  if (f.innerLine)
    c.Fill(Minus(RoundRect(in, in, w - in, 1 - in, 0.05f),
                 RoundRect(in + 0.008f, in + 0.008f, w - in - 0.008f, 1 - in - 0.008f, 0.045f)),
           {f.color.r, f.color.g, f.color.b, 0.7f});
  // The ornaments' centres lie 0.07 from the edges, the same as a gem's half-width, so a gem just
  // touches the edge of the picture.
  const float cx[] = {m + 0.05f, w - m - 0.05f}, cy[] = {m + 0.05f, 1 - m - 0.05f};
  for (float x : cx)
    for (float y : cy) {
      if (f.cornerGems) {
        c.Fill(Polygon({x, y - 0.07f, x + 0.07f, y, x, y + 0.07f, x - 0.07f, y}), f.color);
        c.Fill(Polygon({x, y - 0.035f, x + 0.035f, y, x, y + 0.035f, x - 0.035f, y}), WHITE);
      }
      if (f.cornerStars) {
        c.Fill(Star(x, y, 0.09f, 0.038f), f.color);
        c.Fill(Star(x, y, 0.045f, 0.02f), WHITE);
      }
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
    return 2;
  }
  std::filesystem::path root = argv[1];
  bool ok = true;
  for (const Icon& icon : Icons()) {
    Canvas c(192, 192);
    Backdrop(c, icon.family);
    icon.paint(c);
    // &= still calls Save after a failure, so one bad picture doesn't stop the others from being
    // written.
    ok &= c.Save(root, std::string("Sprites/Upgrades/") + icon.name);
  }
  // Frames at the cards' 1000 x 420 aspect.
  const Frame frames[] = {{"Common", Hex(0xAEB9CC), 0.025f, false, false, false},
                          {"Rare", Hex(0x4FA8FF), 0.04f, true, false, false},
                          {"Epic", Hex(0xB86BFF), 0.045f, true, true, false},
                          {"Legendary", Hex(0xFFC23D), 0.055f, true, false, true}};
  for (const Frame& f : frames) {
    // 600 / 252 equals 1000 / 420, so stretching the picture to the card doesn't distort the
    // corners.
    Canvas c(600, 252);
    PaintFrame(c, f);
    ok &= c.Save(root, std::string("Sprites/Upgrades/Frame") + f.name);
  }
  Canvas full(96, 96), empty(96, 96);
  // The centre is at 0.54 because a five-point star reaches 0.46 up but only about 0.37 down; it
  // spans 0.08 to 0.91 and so looks centred.
  full.Fill(Star(0.5f, 0.54f, 0.46f, 0.2f), GOLD);
  full.Fill(Star(0.5f, 0.54f, 0.22f, 0.1f), Hex(0xFFF2B0));
  // Has the same outline as the full star, so swapping the two pictures doesn't shift anything.
  // The next fill adds a lighter rim by cutting a smaller star out of this one.
  empty.Fill(Star(0.5f, 0.54f, 0.46f, 0.2f), Hex(0x1A2440));
  empty.Fill(Minus(Star(0.5f, 0.54f, 0.46f, 0.2f), Star(0.5f, 0.54f, 0.36f, 0.155f)),
             Hex(0x6C7CA0));
  ok &= full.Save(root, "Sprites/Upgrades/StarFull");
  ok &= empty.Save(root, "Sprites/Upgrades/StarEmpty");
  // 1 means that at least one picture failed; a wrong number of arguments returns 2 before
  // anything is drawn.
  return ok ? 0 : 1;
}
