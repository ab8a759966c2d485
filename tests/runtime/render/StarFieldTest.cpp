// The scenery behind the play plane: star layers hashed per cell (the same in every frame and run,
// anywhere on the plane), each layer sliding by its parallax as the camera travels, a bounded
// number of cells however the camera looks, soft nebula clouds that stay faint, and the map's sky
// as it loads from its asset.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <vector>

#include "RenderTestKit.h"
#include "runtime/camera/Camera.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/core/Template.h"
#include "runtime/core/Transform.h"
#include "runtime/render/NebulaCloud.h"
#include "runtime/render/StarField.h"

using namespace rendertest;

namespace {

// Channels are written as n / 255 so that ToRgba8 gives back exactly 5, 6 and 15, a brightness of
// 26. Tests can then compare sky pixels without a tolerance.
const Color SKY{5 / 255.0f, 6 / 255.0f, 15 / 255.0f, 1};
const Rgba8 SKY8 = ToRgba8(SKY);
// The game's view: above and behind the ship, pitched down.
const Vec3 EYE{0, 38, -26};
constexpr float PITCH = 56;

// Twinkle is off so that a star's colour does not depend on time. The cell size is left at its
// default, which the cell test below takes to be 25 units.
StarLayer Layer(float height, float parallax, float density = 400) {
  StarLayer l;
  l.height = height;
  l.parallax = parallax;
  l.density = density;
  l.twinkle = 0;
  return l;
}

// Floats are compared exactly on purpose: the same cell must give the same bits, not merely close
// values.
bool SameStar(const Star& a, const Star& b) {
  return a.position == b.position && a.size == b.size && a.shade == b.shade && a.phase == b.phase &&
         a.rate == b.rate && a.id == b.id;
}

// Stars by id, for following them from one view to the next.
std::map<uint32_t, VisibleStar> ById(const std::vector<VisibleStar>& stars) {
  std::map<uint32_t, VisibleStar> m;
  // Should two stars share an id, the later one in the list replaces the earlier.
  for (const VisibleStar& s : stars) m[s.id] = s;
  return m;
}

}  // namespace

// The default headless view, the size the sky is tuned at (stars keep their look at any size).
constexpr int VW = Renderer::HEADLESS_WIDTH;
constexpr int VH = Renderer::HEADLESS_HEIGHT;

// A fixture at the default headless size with the camera already in the game's view over SKY.
// Tests either call Collect through Seen, which needs no drawn frame, or call Frame and then read
// pixels through Picture, LitPixels or Measure.
class StarFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    rt = std::make_unique<Runtime>();
    renderer = Renderer::AddHeadless(*rt, VW, VH);
    ASSERT_NE(renderer, nullptr);
    camera = rt->scene().CreateGameObject("Camera")->AddComponent<Camera>();
    camera->fieldOfView = 50;
    camera->backgroundColor = SKY;
    Place(EYE);
  }
  // The raw renderer and camera pointers must not be used once the runtime is gone.
  void TearDown() override { rt.reset(); }

  void Frame() { rt->Tick(1.0 / 60); }
  void Place(Vec3 eye, float pitch = PITCH) {
    camera->transform().SetPosition(eye);
    camera->transform().SetEulerAngles({pitch, 0, 0});
  }
  // Each call adds a new object to the scene, so two calls give two fields that are both drawn.
  StarField* Field(std::vector<StarLayer> layers, uint32_t seed = 1) {
    auto* f = rt->scene().CreateGameObject("Stars")->AddComponent<StarField>();
    f->layers = std::move(layers);
    f->seed = seed;
    return f;
  }
  std::vector<VisibleStar> Seen(const StarField& f, float time = 0) {
    std::vector<VisibleStar> out(StarField::MAX_STARS);
    // Collect fills the full-size buffer and returns how many stars it wrote. That call finishes
    // before resize runs, so the buffer is cut down to the used part only after it has been
    // filled.
    out.resize(f.Collect(*camera, {float(VW), float(VH)}, time, out));
    return out;
  }
  // The last frame, every pixel.
  std::vector<Rgba8> Picture() {
    std::vector<Rgba8> p;
    p.reserve(VW * VH);
    // Row by row, so pixel (x, y) is entry y * VW + x and two pictures can be compared by index.
    for (int y = 0; y < VH; ++y)
      for (int x = 0; x < VW; ++x) p.push_back(renderer->PixelAt(x, y));
    return p;
  }
  // Pixels of the last frame clearly brighter than the sky.
  int LitPixels(int threshold = 40) {
    int n = 0;
    // The comparison adds 0 or 1. With SKY at 26 and the default threshold, a pixel counts from a
    // brightness of 67 upwards.
    for (Rgba8 p : Picture()) n += Brightness(p) > Brightness(SKY8) + threshold;
    return n;
  }
  // Mean and highest brightness (r + g + b) of the last frame.
  void Measure(double& mean, int& brightest) {
    long sum = 0;
    brightest = 0;
    for (Rgba8 p : Picture()) {
      sum += Brightness(p);
      brightest = std::max(brightest, Brightness(p));
    }
    // An empty view gives the sky's own brightness, 26 with SKY, so tests judge the mean by how
    // far it lies above the background.
    mean = double(sum) / (VW * VH);
  }

  std::unique_ptr<Runtime> rt;
  Renderer* renderer = nullptr;
  Camera* camera = nullptr;
};

// ---- Determinism -------------------------------------------------------------------------------

TEST_F(StarFieldTest, ACellAlwaysHoldsTheSameStarsAndOnlyItsOwn) {
  StarField* f = Field({Layer(-60, 0.2f), Layer(-5, 1)}, 7);
  // Differs from f in the seed alone, so differing stars can be put down to the seed.
  StarField* reseeded = Field({Layer(-60, 0.2f), Layer(-5, 1)}, 8);
  // Covers negative, distant and extreme cells. The x index stops at INT_MAX - 1 because the
  // neighbour check below uses cx + 1, which would overflow from INT_MAX.
  const int cells[][2] = {{0, 0}, {-3, 7}, {4000, -4000}, {INT_MAX - 1, INT_MIN}};
  for (auto [cx, cz] : cells) {
    SCOPED_TRACE(testing::Message() << "cell " << cx << ", " << cz);
    Star a[StarField::MAX_STARS_PER_CELL], b[StarField::MAX_STARS_PER_CELL];
    int n = f->CellStars(0, cx, cz, a);
    // Must stop the test when the cell is empty, since a[0] is read below.
    ASSERT_GT(n, 0);
    ASSERT_EQ(f->CellStars(0, cx, cz, b), n);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(SameStar(a[i], b[i])) << i;
    // Every star lies inside its cell (world units; floats lose the sub-cell part far away).
    if (std::abs(cx) < 1 << 20)
      for (int i = 0; i < n; ++i) {
        // The 25 is the layers' cell size. Cell (-3, 7) therefore spans x from -75 to -50 and,
        // with position.y running along the plane's z, from 175 to 200.
        EXPECT_GE(a[i].position.x, float(cx) * 25);
        EXPECT_LE(a[i].position.x, float(cx + 1) * 25);
        EXPECT_GE(a[i].position.y, float(cz) * 25);
        EXPECT_LE(a[i].position.y, float(cz + 1) * 25);
      }
    // Another layer, a neighbour cell or another seed gives other stars.
    int m = f->CellStars(1, cx, cz, b);
    // A different count is already proof. b[0] is compared only when m equals n, and as n is above
    // 0 it was then written by the call just made, not left over from an earlier one.
    EXPECT_TRUE(m != n || !SameStar(a[0], b[0]));
    m = f->CellStars(0, cx + 1, cz, b);
    EXPECT_TRUE(m != n || !SameStar(a[0], b[0]));
    m = reseeded->CellStars(0, cx, cz, b);
    EXPECT_TRUE(m != n || !SameStar(a[0], b[0]));
  }
}

TEST_F(StarFieldTest, TheSkyIsTheSameFrameAfterFrameAndAfterTravellingAway) {
  StarField* f = Field({Layer(-60, 0.15f), Layer(-20, 0.5f), Layer(-5, 1)});
  std::vector<VisibleStar> first = Seen(*f);
  ASSERT_GT(first.size(), 50u);
  // Travels far enough that the view holds other cells; a sky kept from the first view could not
  // pass as a recomputed one without also filling this view.
  Place(EYE + Vec3(3000, 0, -800));
  EXPECT_GT(Seen(*f).size(), 50u);
  Place(EYE);
  std::vector<VisibleStar> again = Seen(*f);
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    // Compared index by index, so Collect must also return the stars in the same order, not just
    // the same set.
    EXPECT_EQ(again[i].id, first[i].id);
    EXPECT_EQ(again[i].pixel, first[i].pixel);
    EXPECT_EQ(again[i].color, first[i].color);
  }
  // Drawn frames repeat too (no twinkle here).
  Frame();
  // Picture returns a copy, so the next Frame does not overwrite what it is compared with.
  std::vector<Rgba8> a = Picture();
  Frame();
  EXPECT_TRUE(Picture() == a);
  // Ties the two ways of looking together: the drawn frame shows as many stars as Collect reported
  // through Seen.
  EXPECT_EQ(f->starsDrawn(), int(first.size()));
}

TEST_F(StarFieldTest, TwinkleChangesBrightnessButNeverPlace) {
  StarLayer l = Layer(-20, 0.5f);
  l.twinkle = 0.8f;
  StarField* f = Field({l});
  // One camera and one field at two times, so any difference comes from time alone.
  std::vector<VisibleStar> a = Seen(*f, 0), b = Seen(*f, 0.7f);
  ASSERT_EQ(a.size(), b.size());
  int dimmer = 0, brighter = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Stops at the first mismatch, because comparing entries by index means nothing once the ids
    // differ.
    ASSERT_EQ(a[i].id, b[i].id);
    EXPECT_EQ(a[i].pixel, b[i].pixel);
    // Twinkle shows in the alpha channel. Asking for stars on both sides of the 0.01 margin shows
    // that they do not all dim or brighten together.
    dimmer += b[i].color.a < a[i].color.a - 0.01f;
    brighter += b[i].color.a > a[i].color.a + 0.01f;
  }
  EXPECT_GT(dimmer, 10);
  EXPECT_GT(brighter, 10);
}

// Pins the hash and the per-cell sequence: a different value here means every map's sky moved.
TEST(StarFieldHash, CellSeedsAndStarsAreFixedValues) {
  EXPECT_EQ(sky::CellSeed(0, 0, 0, 1), 4006952746u);
  EXPECT_EQ(sky::CellSeed(3, -7, 1, 42), 3371164750u);
  // NextUnit advances the state it is given, so the two calls below give different values and
  // their order matters.
  uint32_t state = 12345;
  EXPECT_FLOAT_EQ(sky::NextUnit(state), 0.25259215f);
  EXPECT_FLOAT_EQ(sky::NextUnit(state), 0.89397818f);
  Runtime rt;
  // The seed is not set here, so the pinned star values also depend on StarField's default seed
  // and cell size.
  auto* f = rt.scene().CreateGameObject("Stars")->AddComponent<StarField>();
  f->layers = {Layer(-20, 0.5f)};
  Star stars[StarField::MAX_STARS_PER_CELL];
  ASSERT_EQ(f->CellStars(0, 3, -7, stars), 16);
  // With 25-unit cells, cell (3, -7) spans 75 to 100 and -175 to -150, and the pinned position
  // lies within both.
  EXPECT_FLOAT_EQ(stars[0].position.x, 78.797363f);
  EXPECT_FLOAT_EQ(stars[0].position.y, -153.0191f);
  EXPECT_EQ(stars[0].id, 1974056755u);
}

// Two separate worlds made one after the other see the same stars.
TEST(StarFieldRuns, TwoRunsSeeTheSameStars) {
  auto run = [] {
    Runtime rt;
    // There is no renderer in this runtime to give a screen size, so it is set by hand.
    rt.SetScreenSize(VW, VH);
    auto* cam = rt.scene().CreateGameObject("Camera")->AddComponent<Camera>();
    cam->transform().SetPosition({120, 38, -900});
    cam->transform().SetEulerAngles({PITCH, 0, 0});
    auto* f = rt.scene().CreateGameObject("Stars")->AddComponent<StarField>();
    f->layers = {Layer(-60, 0.15f), Layer(-5, 1)};
    f->seed = 99;
    std::vector<VisibleStar> out(StarField::MAX_STARS);
    out.resize(f->Collect(*cam, {float(VW), float(VH)}, 1.5f, out));
    return out;
  };
  // The first runtime is destroyed when its run returns, before the second is built, so equal
  // results cannot come from state held in one world.
  std::vector<VisibleStar> a = run(), b = run();
  // Guards against two empty skies counting as equal.
  ASSERT_GT(a.size(), 50u);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].id, b[i].id);
    EXPECT_EQ(a[i].world, b[i].world);
    EXPECT_EQ(a[i].color, b[i].color);
  }
}

// ---- An unbounded plane -----------------------------------------------------------------------

TEST_F(StarFieldTest, StarsFillTheViewFarFromTheOrigin) {
  StarField* f = Field({Layer(-60, 0.15f), Layer(-20, 0.5f), Layer(-5, 1)});
  std::vector<VisibleStar> home = Seen(*f);
  // At 1e5 neighbouring floats are about 0.008 apart and at 3.3e5 about 0.03, so these places also
  // show that cells still resolve where coordinates are coarse.
  const Vec3 offsets[] = {{1e5f, 0, 0}, {0, 0, -1e5f}, {-1e5f, 0, 1e5f}, {3.3e5f, 0, 7.1e4f}};
  for (Vec3 d : offsets) {
    SCOPED_TRACE(testing::Message() << "camera moved by " << d.x << ", " << d.z);
    Place(EYE + d);
    std::vector<VisibleStar> far = Seen(*f);
    // Whole-number bounds at 60 and 140 per cent: with 100 stars at home, 61 to 139 pass. An exact
    // match is not expected, since other cells hold other stars.
    EXPECT_GT(far.size(), home.size() * 6 / 10);
    EXPECT_LT(far.size(), home.size() * 14 / 10);
    // Every quarter of the view has stars of every layer.
    int quarters[3][4] = {};
    // Collect may return stars just outside the view, so the bounds are tested before indexing.
    // The index is 0 or 1 for left or right, plus 2 for the lower half: a star at three quarters
    // of the width and one quarter of the height lands in quarter 1.
    for (const VisibleStar& s : far)
      if (s.pixel.x >= 0 && s.pixel.x < VW && s.pixel.y >= 0 && s.pixel.y < VH)
        ++quarters[s.layer][int(s.pixel.x * 2 / VW) + 2 * int(s.pixel.y * 2 / VH)];
    for (int l = 0; l < 3; ++l)
      for (int q = 0; q < 4; ++q) EXPECT_GT(quarters[l][q], 0) << "layer " << l << " quarter " << q;
    Frame();
    EXPECT_GT(LitPixels(), 30);
  }
}

// ---- Parallax ---------------------------------------------------------------------------------

TEST_F(StarFieldTest, EachLayerSlidesByItsParallaxShareOfTheCameraTravel) {
  // From a layer that travels with the camera (0), through one that lags (0.3) and one fixed in
  // the world (1), to one that moves against the travel (1.6).
  const float parallaxes[] = {0, 0.3f, 1, 1.6f};
  const Vec3 travel{7, 0, 23};
  for (float p : parallaxes) {
    SCOPED_TRACE(testing::Message() << "parallax " << p);
    StarField* f = Field({Layer(-20, p, 800)});
    Place(EYE);
    std::map<uint32_t, VisibleStar> before = ById(Seen(*f));
    Place(EYE + travel);
    std::map<uint32_t, VisibleStar> after = ById(Seen(*f));
    int followed = 0;
    for (auto& [id, s] : after) {
      // Stars that came into view during the travel have no earlier position to compare with.
      auto it = before.find(id);
      if (it == before.end()) continue;
      ++followed;
      // In the world a star moves with (1 − parallax) of the travel...
      Vec3 moved = s.world - it->second.world;
      // For parallax 0.3 a star moves 0.7 * 7 = 4.9 in x and 16.1 in z. For 1.6 the share is -0.6,
      // so it moves -4.2 in x, against the camera.
      EXPECT_NEAR(moved.x, (1 - p) * travel.x, 1e-3f);
      EXPECT_NEAR(moved.z, (1 - p) * travel.z, 1e-3f);
      EXPECT_EQ(moved.y, 0);
      // ...so on screen it slides against the travel by the parallax share (none at 0).
      float slide = s.pixel.y - it->second.pixel.y;
      if (p == 0)
        EXPECT_NEAR(slide, 0, 1e-2f);
      else
        EXPECT_GT(slide, 5) << "moving forward (up the screen) slides the sky down";
    }
    // Without this the test would pass even if no star had been matched between the two views.
    EXPECT_GT(followed, 20);
    // Removed at once, so the next parallax starts with no other field in the scene.
    rt->scene().DestroyImmediate(&f->gameObject());
  }
}

TEST_F(StarFieldTest, ALayerAtInfinityLooksTheSameWhereverTheCameraGoesAndAWorldLayerDoesNot) {
  StarField* f = Field({Layer(-60, 0, 800)});
  Frame();
  std::vector<Rgba8> home = Picture();
  ASSERT_GT(LitPixels(), 30);
  Place(EYE + Vec3(13, 0, 71));
  Frame();
  std::vector<Rgba8> away = Picture();
  int differ = 0;
  // Counts pixels that differ in some channel by more than 3, so rounding in the blending is not
  // taken for movement.
  for (size_t i = 0; i < home.size(); ++i) differ += !Near(home[i], away[i], 3);
  EXPECT_EQ(differ, 0);

  // The same field is now fixed to the world and the same trip repeated. This shows that the zero
  // above came from the parallax and not from a comparison blind to movement.
  f->layers[0].parallax = 1;
  Place(EYE);
  Frame();
  // Taken again, because the first home picture was drawn with the other parallax.
  home = Picture();
  Place(EYE + Vec3(13, 0, 71));
  Frame();
  away = Picture();
  differ = 0;
  for (size_t i = 0; i < home.size(); ++i) differ += !Near(home[i], away[i], 3);
  EXPECT_GT(differ, 100);
}

// ---- Bounded work -----------------------------------------------------------------------------

TEST_F(StarFieldTest, TheCellCapHoldsForExtremeCameras) {
  struct Case {
    float height, pitch;
  };
  // Straight down from very high, and grazing the layer from just above it.
  const Case cases[] = {{1e4f, 90}, {1e6f, 90}, {2e3f, 5}, {-59.9f, 0.5f}, {38, 10}};
  // Both the camera's far plane and the field's maxDistance are pushed out, so that neither trims
  // the view before the cell cap has to act.
  camera->farClipPlane = 1e7f;
  // Two layers at one height but opposite parallaxes: one indexes its cells by world position, the
  // other stays with the camera.
  StarField* f = Field({Layer(-60, 1), Layer(-60, 0)});
  f->maxDistance = 1e7f;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " pitch " << c.pitch);
    Place({0, c.height, 0}, c.pitch);
    for (int l = 0; l < 2; ++l) {
      CellRange cells = f->VisibleCells(*camera, l);
      // An empty range would satisfy the cap without testing it.
      EXPECT_FALSE(cells.empty());
      EXPECT_LE(cells.count(), StarField::MAX_CELLS);
    }
    // The buffer holds MAX_STARS, but resize would grow it if Collect returned a larger count, so
    // this checks the returned count too.
    EXPECT_LE(Seen(*f).size(), size_t(StarField::MAX_STARS));
    Frame();
    EXPECT_LE(f->starsDrawn(), StarField::MAX_STARS);
    EXPECT_GT(f->starsDrawn(), 0) << "the kept cells are the ones in view";
  }
}

TEST_F(StarFieldTest, TheGameViewIsFarFromTheCapAndLooksNoFurtherThanMaxDistance) {
  StarField* f = Field({Layer(-60, 0.15f), Layer(-5, 1)});
  // Guards the usual cost: a change that leaves the cap intact but visits far more cells in normal
  // play fails here.
  for (int l = 0; l < 2; ++l) EXPECT_LT(f->VisibleCells(*camera, l).count(), 200);
  // A camera looking at the horizon still visits a bounded strip, and stars end at maxDistance.
  Place({0, 10, 0}, 2);
  f->maxDistance = 300;
  for (const VisibleStar& s : Seen(*f)) EXPECT_LE(s.depth, 300);
  EXPECT_LE(f->VisibleCells(*camera, 1).count(), StarField::MAX_CELLS);
  // Looking up, the planes below are not in view.
  Place({0, 10, 0}, -30);
  // Negative pitch looks up. With a 50-degree field of view the lowest line of sight is 25 degrees
  // below the middle, so at 30 degrees up it still rises by 5 and does not meet a plane below.
  EXPECT_TRUE(f->VisibleCells(*camera, 0).empty());
  EXPECT_TRUE(Seen(*f).empty());
}

// ---- Pixels and loading -----------------------------------------------------------------------

TEST_F(StarFieldTest, StarsLightPixelsAndLeaveMostOfTheSkyDark) {
  Field({Layer(-60, 0.15f, 900), Layer(-20, 0.5f, 500), Layer(-5, 0.8f, 160)});
  Frame();
  // The lower threshold of 12 also takes in faint edges and halos, so touched is at least as large
  // as lit.
  int lit = LitPixels(), touched = LitPixels(12);
  EXPECT_GT(lit, 150);
  EXPECT_LT(touched, VW * VH / 20) << "nineteen pixels in twenty stay dark";
}

TEST_F(StarFieldTest, LoadsFromATemplateAndWarnsAboutLayersItCannotDraw) {
  Json j = Json::parse(R"({
    "name": "Sky",
    "components": [ { "type": "StarField", "seed": 4, "maxDistance": 300, "sortingOrder": -50,
      "layers": [
        { "height": -40, "parallax": 0.25, "density": 120, "cellSize": 30, "size": [0.5, 2],
          "colorA": "#8090FF40", "colorB": "#FFFFFFFF", "twinkle": 0.2, "twinkleSpeed": 2,
          "glow": 0.5 },
        { "height": 0, "parallax": 1.5, "density": 100000, "cellSize": 40,
          "sizeInPixels": false } ] } ] })");
  auto t = Template::FromJson(j, "Maps/Sky.json");
  // Capturing starts after parsing, so the warning counted below is given while the component is
  // being made, before a frame is drawn.
  LogCapture log;
  auto* f = Instantiate<StarField>(*t);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->seed, 4u);
  EXPECT_EQ(f->maxDistance, 300);
  EXPECT_EQ(f->sortingOrder, -50);
  ASSERT_EQ(f->layers.size(), 2u);
  const StarLayer& l = f->layers[0];
  EXPECT_EQ(l.height, -40);
  EXPECT_EQ(l.parallax, 0.25f);
  EXPECT_EQ(l.cellSize, 30);
  EXPECT_EQ(l.size, Vec2(0.5f, 2));
  EXPECT_EQ(l.twinkleSpeed, 2);
  EXPECT_FALSE(f->layers[1].sizeInPixels);
  EXPECT_EQ(log.Count("too dense"), 1);
  // The dense layer is clamped per cell, and drawing still works.
  Star stars[StarField::MAX_STARS_PER_CELL];
  // A density of 100000 in a 40-unit cell asks for more stars than a cell may hold. The count must
  // stop at the cap, which is also the size of the array passed in.
  EXPECT_EQ(f->CellStars(1, 0, 0, stars), StarField::MAX_STARS_PER_CELL);
  Frame();
  EXPECT_GT(f->starsDrawn(), 0);
}

// ---- Nebula -----------------------------------------------------------------------------------

class NebulaTest : public StarFieldTest {
 protected:
  NebulaCloud* Nebula() {
    auto* n = rt->scene().CreateGameObject("Nebula")->AddComponent<NebulaCloud>();
    // Set to 1 so that the tests do not depend on whether a cloud turns up in view.
    n->chance = 1;
    return n;
  }
  std::vector<VisiblePuff> Puffs(const NebulaCloud& n, float time) {
    std::vector<VisiblePuff> out(NebulaCloud::MAX_PUFFS);
    // As in Seen, the buffer starts at full capacity and is cut to the count that Collect returns.
    out.resize(n.Collect(*camera, {float(VW), float(VH)}, time, out));
    return out;
  }
};

TEST_F(NebulaTest, CloudsStayPutAndDriftOnlySlowly) {
  NebulaCloud* n = Nebula();
  std::vector<VisiblePuff> a = Puffs(*n, 10);
  ASSERT_GT(a.size(), 2u);
  // The same time again must give the same places, while one second later may differ by the drift
  // alone.
  std::vector<VisiblePuff> again = Puffs(*n, 10), later = Puffs(*n, 11);
  ASSERT_EQ(again.size(), a.size());
  ASSERT_EQ(later.size(), a.size());
  float moved = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(again[i].world, a[i].world);
    float d = glm::length(later[i].world - a[i].world);
    // Twice the drift speed is the most a puff may move in this one second.
    EXPECT_LE(d, n->driftSpeed * 2) << "a second of drift";
    moved = std::max(moved, d);
  }
  // The lower bound is on the fastest puff, so a frozen nebula fails though it meets the limit
  // above.
  EXPECT_GT(moved, 0.05f) << "but they do drift";
}

TEST_F(NebulaTest, IntensityScalesTheTintFromNothingUp) {
  NebulaCloud* n = Nebula();
  // Reads the last drawn frame, so Frame must run after each change of intensity and before this
  // is called.
  auto mean = [&] {
    double m;
    int brightest;
    Measure(m, brightest);
    return m;
  };
  n->intensity = 0;
  Frame();
  EXPECT_EQ(n->puffsDrawn(), 0);
  EXPECT_NEAR(mean(), Brightness(SKY8), 0.5);
  n->intensity = 1;
  Frame();
  double once = mean();
  EXPECT_GT(once, Brightness(SKY8) + 2);
  n->intensity = 2;
  Frame();
  // Compares the light added over the sky and asks for more than 1.5 times, leaving room below an
  // exact doubling. If the first mean were 30, 4 above the sky's 26, the second would have to
  // exceed 32.
  EXPECT_GT(mean() - Brightness(SKY8), (once - Brightness(SKY8)) * 1.5);
}

TEST_F(NebulaTest, NeverDarkensTheSkyWhereItsLightIsEven) {
  // One huge, faint cloud: across its middle neighbouring grid points round to one colour.
  NebulaCloud* n = Nebula();
  // Each channel is brighter than SKY's (0.1 against about 0.02 in red), so a darker pixel can
  // only come from how the cloud is drawn, not from its tint.
  n->colors = {{0.1f, 0.1f, 0.3f, 0.05f}};
  // Equal ends fix the number of puffs at one and the radius at 400; with no spread and no drift
  // radius the cloud stays whole and in place.
  n->puffs = {1, 1};
  n->radius = {400, 400};
  n->spread = 0;
  n->driftRadius = 0;
  // Six camera places put different parts of the cloud's grid under the pixels, since rounding may
  // go wrong at some offsets only.
  for (int step = 0; step < 6; ++step) {
    Place(EYE + Vec3(step * 7.0f, 0, step * 11.0f));
    Frame();
    ASSERT_GT(n->puffsDrawn(), 0);
    int darker = 0;
    // One channel a single step below the sky is enough to count; there is no tolerance here.
    for (Rgba8 p : Picture()) darker += p.r < SKY8.r || p.g < SKY8.g || p.b < SKY8.b;
    EXPECT_EQ(darker, 0) << "camera step " << step;
  }
}

// ---- The map's sky ----------------------------------------------------------------------------

TEST_F(StarFieldTest, EveryMapHasDeepStarsNebulaAndDustOnItsOwnSkyAndStaysDimBehindTheMenus) {
  Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
  // Cleared after the root changes, so the maps are read from the source assets and not from
  // anything kept earlier.
  Assets::Clear();
  Layers::Set(Assets::ReadJson("Config/Layers")["layers"].get<std::vector<std::string>>());
  std::vector<Color> skies;
  for (const char* path : {"Maps/Map0", "Maps/Map1", "Maps/Map2"}) {
    SCOPED_TRACE(path);
    const Template* t = Assets::TryLoadTemplate(path);
    ASSERT_NE(t, nullptr);
    GameObject* map = Instantiate(*t);
    // The map gives the camera its own sky.
    const Rgba8 sky = ToRgba8(camera->backgroundColor);
    skies.push_back(camera->backgroundColor);
    std::vector<StarField*> fields;
    std::vector<NebulaCloud*> clouds;
    // Searches the whole scene, so the counts below hold only if the previous map is already gone.
    rt->scene().FindObjectsOfType(fields);
    rt->scene().FindObjectsOfType(clouds);
    ASSERT_EQ(clouds.size(), 1u);
    int deep = 0, dust = 0;
    for (StarField* f : fields)
      for (const StarLayer& l : f->layers) {
        // A layer can count as deep or as dust but not both: height -60 with parallax 0.15 is
        // deep, parallax 1.5 is dust, and a parallax of exactly 1 is neither.
        deep += l.height < 0 && l.parallax < 1;
        dust += l.parallax > 1;
      }
    EXPECT_EQ(deep, 3);
    EXPECT_EQ(dust, 1);

    double mean;
    int brightest;
    Frame();
    Measure(mean, brightest);
    EXPECT_GT(LitPixels(), 40);
    EXPECT_LT(mean, Brightness(sky) + 30) << "text stays readable over it";
    // The nebula alone: a tint, never a glare.
    for (StarField* f : fields) f->gameObject().SetActive(false);
    Frame();
    Measure(mean, brightest);
    // The lower bound shows that the nebula is visible at all, and the upper one on the brightest
    // pixel (200 of a possible 765) that no spot outshines the menus.
    EXPECT_GT(mean, Brightness(sky) + 3);
    EXPECT_LT(brightest, 200);
    // Destroy takes effect during a frame, so the Frame after it clears this map away before the
    // next one is instantiated and searched.
    Destroy(map);
    Frame();
  }
  EXPECT_NE(skies[0], skies[1]);
  EXPECT_NE(skies[1], skies[2]);
}
