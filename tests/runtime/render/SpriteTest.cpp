// Sprites by asset path: loaded once, shared, missing or damaged files warn once and give null.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "TempDir.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/render/Sprite.h"

namespace {

// Points the assets folder at a temporary one for the test, and back afterwards.
class ScopedAssetsRoot {
 public:
  // The old root is read in the initialiser list, before the body replaces it. Saving it after
  // SetRoot would record the temporary folder and the destructor would put that back.
  explicit ScopedAssetsRoot(const std::filesystem::path& root) : _old(Assets::Root()) {
    Assets::SetRoot(root);
  }
  ~ScopedAssetsRoot() { Assets::SetRoot(_old); }

 private:
  std::filesystem::path _old;
};

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // An empty optional means the file could not be opened, which keeps it apart from a file of zero
  // bytes.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(SpriteTest, LoadsAPngByAssetPathOnceWithOrWithoutTheAt) {
  const Sprite* a = Sprites::Load("Sprites/White");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width(), 16);
  EXPECT_EQ(a->height(), 16);
  EXPECT_EQ(a->pivot, Vec2(0.5f, 0.5f));
  EXPECT_EQ(a->path(), "Sprites/White");
  // Pointer equality shows that both spellings reach one shared sprite, not two equal copies.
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
  // Three rounds make six failing loads but two warnings, one for each path.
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
    // Starts on another sprite, so the null case passes only if Load really writes null over it.
    const Sprite* v = Sprites::Load("Sprites/White");
    FieldTraits<const Sprite*>::Load(c.json, v, ctx);
    EXPECT_EQ(v, c.expected) << c.json.dump();
  }
}

// A template that names a sprite it cannot have must not load and run without it.
TEST(SpriteTest, ASpriteFieldThatCannotLoadStopsLoadingWithTheFileAndPath) {
  TempDir dir;
  // Read while the root is still the real assets folder; after ScopedAssetsRoot below, FileOf
  // would look in the temporary one.
  std::string png = *ReadWhole(Assets::FileOf("Sprites/Disc", ".png"));
  dir.Write("Sprites/Text.png", "this is not a picture");
  // Half of a good PNG still starts like one, so the damage shows only once the picture data is
  // read.
  dir.Write("Sprites/Cut.png", png.substr(0, png.size() / 2));
  // Writing a file beneath it makes Folder.png a directory, for the "not a regular file" case.
  dir.Write("Sprites/Folder.png/inside", "");
  ScopedAssetsRoot root(dir.path());
  // Sprites are shared by path, so the clears here and at the end keep results from one root from
  // answering for another.
  Sprites::Clear();
  const std::pair<const char*, const char*> cases[] = {
      {"@Sprites/NoSuchShip", "NoSuchShip.png: no such file"},
      {"@Sprites/Text", "Text.png: not a readable PNG image"},
      {"Sprites/Cut", "Cut.png: not a readable PNG image"},
      {"Sprites/Folder", "Folder.png: not a regular file"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    LoadContext ctx("Ships/Scout.json");
    // The scope supplies the "/sprite" part of the message checked below.
    LoadContext::Scope s(ctx, "sprite");
    const Sprite* v = nullptr;
    try {
      FieldTraits<const Sprite*>::Load(Json(path), v, ctx);
      ADD_FAILURE() << "expected an AssetError";
    } catch (const AssetError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("Ships/Scout.json: at /sprite: expected a sprite that loads"),
                std::string::npos)
          << what;
      EXPECT_NE(what.find(reason), std::string::npos) << what;
    }
  }
  LoadContext bad("Ships/Scout.json");
  const Sprite* v = nullptr;
  EXPECT_THROW(FieldTraits<const Sprite*>::Load(Json(12), v, bad), AssetError);
  Sprites::Clear();
}
