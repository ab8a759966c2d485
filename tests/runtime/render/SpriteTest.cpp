// Sprites by asset path: loaded once, shared, missing or damaged files warn once and give null.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/render/Sprite.h"

namespace {

// Points the assets folder at a temporary one for the test, and back afterwards.
class ScopedAssetsRoot {
 public:
  explicit ScopedAssetsRoot(const std::filesystem::path& root) : _old(Assets::Root()) {
    Assets::SetRoot(root);
  }
  ~ScopedAssetsRoot() { Assets::SetRoot(_old); }

 private:
  std::filesystem::path _old;
};

}  // namespace

TEST(SpriteTest, LoadsAPngByAssetPathOnceWithOrWithoutTheAt) {
  const Sprite* a = Sprites::Load("Sprites/White");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width(), 16);
  EXPECT_EQ(a->height(), 16);
  EXPECT_EQ(a->pivot, Vec2(0.5f, 0.5f));
  EXPECT_EQ(a->path(), "Sprites/White");
  EXPECT_EQ(Sprites::Load("@Sprites/White"), a);
  const Sprite* ring = Sprites::Load("Sprites/JoystickBase");
  ASSERT_NE(ring, nullptr);
  EXPECT_NE(ring->id(), a->id());
}

TEST(SpriteTest, MissingOrDamagedFilesWarnOnceAndGiveNull) {
  TempDir dir;
  dir.Write("Sprites/Broken.png", "not a png at all");
  ScopedAssetsRoot root(dir.path());
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Sprites::Load("Sprites/Nowhere"), nullptr);
    EXPECT_EQ(Sprites::Load("Sprites/Broken"), nullptr);
  }
  EXPECT_EQ(log.Count("Sprites/Nowhere"), 1);
  EXPECT_EQ(log.Count("Sprites/Broken"), 1);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
}

TEST(SpriteTest, SpriteFieldsReadAssetPathsAndNull) {
  struct Case {
    Json json;
    const Sprite* expected;
  };
  const Case cases[] = {{"@Sprites/Disc", Sprites::Load("Sprites/Disc")},
                        {"Sprites/Disc", Sprites::Load("Sprites/Disc")},
                        {nullptr, nullptr}};
  for (const Case& c : cases) {
    LoadContext ctx("Test.json");
    const Sprite* v = Sprites::Load("Sprites/White");
    FieldTraits<const Sprite*>::Load(c.json, v, ctx);
    EXPECT_EQ(v, c.expected) << c.json.dump();
  }
}

TEST(SpriteTest, AMissingSpriteInATemplateNamesTheFileAndPath) {
  LogCapture log;
  LoadContext ctx("Ships/Scout.json");
  LoadContext::Scope s(ctx, "sprite");
  const Sprite* v = nullptr;
  FieldTraits<const Sprite*>::Load(Json("@Sprites/NoSuchShip"), v, ctx);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(log.Count("Ships/Scout.json: at /sprite"), 1) << log.Text();
  LoadContext bad("Ships/Scout.json");
  EXPECT_THROW(FieldTraits<const Sprite*>::Load(Json(12), v, bad), AssetError);
}
