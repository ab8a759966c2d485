// The real program on a copy of the real assets with one part broken: every such run must stop
// with exit code 2 and name the file (and the place in it), never run on silently or crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "AssetsCopy.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The node reached by child names from the scene root, and its index path.
json& Node(json& scene, std::initializer_list<const char*> names, std::string* path = nullptr) {
  json* node = &scene;
  for (const char* name : names) {
    json& children = (*node)["children"];
    for (size_t i = 0; i < children.size(); ++i) {
      if (children[i].value("name", "") == name) {
        node = &children[i];
        if (path) *path += "/children/" + std::to_string(i);
        break;
      }
    }
  }
  return *node;
}

// The component entry of `type` on `node`, and its index.
json& ComponentOf(json& node, const std::string& type, std::string* path = nullptr) {
  json& list = node["components"];
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]["type"] == type) {
      if (path) *path += "/components/" + std::to_string(i);
      return list[i];
    }
  }
  ADD_FAILURE() << "no " << type;
  return node;
}

void ExpectAssetFailure(const ProgramResult& r, const std::string& message) {
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
}

TEST(BrokenAssets, TheUntouchedCopyRuns) {
  AssetsCopy assets;
  ProgramResult r = assets.Run(STARWAKE_BINARY);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Without an icon file the window draws its own: that is no broken asset.
  fs::remove(assets.file("Icons/starwake.png"));
  r = assets.Run(STARWAKE_BINARY);
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(BrokenAssets, MissingRequiredFieldsStopWithTheirPath) {
  struct Case {
    std::initializer_list<const char*> node;
    const char* type;
    const char* field;
  };
  const Case cases[] = {
      {{"UI", "MenuHome"}, "MenuHome", "bPlay"},
      {{"Player"}, "Player", "spaceships"},
      {{"Game"}, "Game", "menuHome"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    AssetsCopy assets;
    std::string path;
    assets.Edit("Scenes/Main.json", [&](json& scene) {
      ComponentOf(Node(scene, c.node, &path), c.type, &path).erase(c.field);
    });
    ExpectAssetFailure(assets.Run(STARWAKE_BINARY),
                       "Scenes/Main.json: at " + path + "/" + c.field +
                           ": expected a value: this field is required");
  }
  // Given, but empty, is as bad as missing.
  AssetsCopy assets;
  std::string path;
  assets.Edit("Scenes/Main.json", [&](json& scene) {
    ComponentOf(Node(scene, {"Player"}, &path), "Player", &path)["spaceships"] = json::array();
  });
  ExpectAssetFailure(assets.Run(STARWAKE_BINARY),
                     "Scenes/Main.json: at " + path + "/spaceships: expected a " +
                         "value: this field is required and may not be null");
}

TEST(BrokenAssets, MissingSceneManagersStopNamingTheComponent) {
  for (const char* manager : {"DataManager", "ResourcesManager", "Game"}) {
    SCOPED_TRACE(manager);
    AssetsCopy assets;
    assets.Edit("Scenes/Main.json", [&](json& scene) {
      json& children = scene["children"];
      for (size_t i = 0; i < children.size(); ++i)
        if (children[i]["name"] == manager) children.erase(i);
    });
    ProgramResult r = assets.Run(STARWAKE_BINARY);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("Scenes/Main.json: at /requires/"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("expected a ") + manager + " component"), std::string::npos)
        << r.err;
  }
}

// A count that sizes an allocation: 99999999999 used to wrap to 1215752191 maps (9.5 GB).
TEST(BrokenAssets, MapCountOutsideItsBoundStops) {
  for (const char* count : {"99999999999", "1000", "0"}) {
    SCOPED_TRACE(count);
    AssetsCopy assets;
    std::string path;
    assets.Edit("Scenes/Main.json", [&](json& scene) {
      ComponentOf(Node(scene, {"ResourcesManager"}, &path), "ResourcesManager",
                  &path)["numberMaps"] = json::parse(count);
    });
    ExpectAssetFailure(assets.Run(STARWAKE_BINARY),
                       "Scenes/Main.json: at " + path + "/numberMaps: expected ");
  }
}

// Files the scene, its templates or the code refer to: each missing or unreadable one stops the
// run with the file named, instead of running empty or drawing nothing.
TEST(BrokenAssets, MissingOrUnreadableReferencedFilesStopNamingThem) {
  struct Case {
    const char* name;
    std::function<void(const AssetsCopy&)> breakIt;
    std::string message;
    std::vector<std::string> extra;
  };
  const std::string png = "\x89PNG\r\n\x1a\n";
  const Case cases[] = {
      {"no scene",
       [](const AssetsCopy& a) { fs::remove(a.file("Scenes/Main.json")); },
       "Scenes/Main.json: missing (the game's scene)",
       {}},
      {"no first map",
       [](const AssetsCopy& a) { fs::remove(a.file("Maps/Map0.json")); },
       "Maps/Map0.json: missing",
       {}},
      {"sprite not a PNG",
       [](const AssetsCopy& a) { a.WriteBytes("Sprites/White.png", "GIF89a not this"); },
       "White.png: not a readable PNG image",
       {}},
      {"truncated sprite",
       [&](const AssetsCopy& a) { a.WriteBytes("Sprites/JoystickBase.png", png + "\0\0\0\rIHDR"); },
       "JoystickBase.png: not a readable PNG image",
       {}},
      {"icon not a PNG",
       [](const AssetsCopy& a) { a.WriteBytes("Icons/starwake.png", "<svg></svg>"); },
       "Icons/starwake.png: the window icon is not a readable PNG image",
       {}},
      {"damaged font",
       [](const AssetsCopy& a) { a.WriteBytes("Fonts/DejaVuSans.ttf", std::string(4096, 'x')); },
       "Fonts/DejaVuSans.ttf: cannot be read as a font",
       {}},
      {"no bot",
       [](const AssetsCopy& a) { fs::remove(a.file("Prefabs/AutoPilot.json")); },
       "Prefabs/AutoPilot.json: missing (the bot of --autoplay)",
       {"--autoplay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssetsCopy assets;
    c.breakIt(assets);
    ProgramResult r = assets.Run(STARWAKE_BINARY, c.extra);
    ExpectAssetFailure(r, c.message);
    EXPECT_EQ(r.out, "") << "nothing ran, so no summary";
  }
}

}  // namespace
