// Every kind of asset the game loads, broken in each way an authored file goes wrong: the real
// program stops before it plays with exit code 2, naming the file and the JSON path where the
// fault is (for images, sounds and fonts, the file, and for a sprite the field that asked for it).
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AssetsCopy.h"

using nlohmann::json;

namespace {

struct BrokenAsset {
  const char* name;
  std::function<void(const AssetsCopy&)> breakIt;
  // The message holds "<assets>/<file>: at <path>: expected <what>" (for a file that is not JSON
  // and is not asked for by a field: "<assets>/<file>: <what>").
  std::string file, path, what;
};

std::function<void(const AssetsCopy&)> Edit(const std::string& file,
                                            std::function<void(json&)> edit) {
  return [=](const AssetsCopy& a) { a.Edit(file, edit); };
}

// The file's text cut just after the first `marker`, so parsing stops there.
std::function<void(const AssetsCopy&)> CutAfter(const std::string& file,
                                                const std::string& marker) {
  return [=](const AssetsCopy& a) {
    std::string text = a.Read(file).dump(1);
    a.WriteBytes(file, text.substr(0, text.find(marker) + marker.size()));
  };
}

std::function<void(const AssetsCopy&)> Bytes(const std::string& file, const std::string& bytes) {
  return [=](const AssetsCopy& a) { a.WriteBytes(file, bytes); };
}

json& Component(json& node, const std::string& type) {
  for (json& c : node["components"])
    if (c["type"] == type) return c;
  ADD_FAILURE() << "no " << type;
  return node;
}

const std::string PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
const char* const SHIP = "Ships/Scout.json";                // a data asset
const char* const SHOT = "Prefabs/Shots/PlayerShot.json";   // a template
const char* const HULL = "Prefabs/Ships/Scout.json";        // a template with ranges
const char* const SHOT_SO = "Projectiles/PlayerShot.json";  // a data asset with ranges
const char* const UPGRADE = "Upgrades/DamageUp.json";       // a data asset, required fields
const char* const SCENE = "Scenes/Main.json";               // the scene
const char* const MAP = "Maps/Map0.json";                   // a map template
const char* const LAYERS = "Config/Layers.json";            // configuration
const char* const KIT = "Config/VTConfig.json";             // the kit's configuration
const char* const PHYSICS = "Config/Physics.json";          // layer pairs and solver passes

const BrokenAsset CASES[] = {
    // Data assets.
    {"data truncated", CutAfter(SHIP, "\"maxSpeed\": "), SHIP, "/maxSpeed", "valid JSON"},
    {"data wrong type", Edit(SHIP, [](json& j) { j["maxSpeed"] = "fast"; }), SHIP, "/maxSpeed",
     "a number, found \"fast\""},
    {"data missing required field", Edit(UPGRADE, [](json& j) { j.erase("Name"); }), UPGRADE,
     "/Name", "a value: this field is required"},
    {"data unknown class", Edit(SHOT_SO, [](json& j) { j["type"] = "BogusSO"; }), SHOT_SO, "/type",
     "a registered data asset class, found \"BogusSO\""},
    {"data unknown field", Edit(SHIP, [](json& j) { j["warpDrive"] = 1; }), SHIP, "/warpDrive",
     "a known field"},
    {"data beyond a float", Edit(SHIP, [](json& j) { j["maxSpeed"] = 1e39; }), SHIP, "/maxSpeed",
     "a number within the float range"},
    {"data beyond a double", Bytes(SHIP, R"({"type": "SpaceshipSO", "maxSpeed": 1e400})"), SHIP,
     "/maxSpeed", "a number a double can hold"},
    {"data out of range", Edit(SHOT_SO, [](json& j) { j["speed"] = 1e9; }), SHOT_SO, "/speed",
     "a number from 0.001 to 100000"},
    // A reference to a file of the other kind names the field, not the file it points at.
    {"data where a template belongs",
     Edit(SHIP, [](json& j) { j["destroyedShip"] = "@Ships/Raider"; }), SHIP, "/destroyedShip",
     "a template, but Ships/Raider is a data asset (SpaceshipSO)"},
    {"a template where data belongs",
     Edit(HULL,
          [](json& j) { Component(j, "Spaceship")["flashHit"] = "@Prefabs/Shots/PlayerShot"; }),
     HULL, "/components/0/flashHit",
     "a path to a ColorSO asset, but Prefabs/Shots/PlayerShot holds none"},
    // Templates.
    {"template truncated", CutAfter(SHOT, "\"layer\": "), SHOT, "/layer", "valid JSON"},
    {"template wrong type", Edit(SHOT, [](json& j) { j["layer"] = true; }), SHOT, "/layer",
     "a layer name from Config/Layers or 0..31, found true"},
    {"template missing required field",
     Edit(SHOT, [](json& j) { Component(j, "Projectile").erase("settings"); }), SHOT,
     "/components/0/settings", "a value: this field is required"},
    {"template unknown component",
     Edit(SHOT, [](json& j) { j["components"][0]["type"] = "Bogus"; }), SHOT, "/components/0/type",
     "a registered component class, found \"Bogus\""},
    {"template contains itself",
     Edit(SHOT,
          [](json& j) {
            j["children"] = {{{"template", "@Prefabs/Shots/PlayerShot"}}};
          }),
     SHOT, "/children/0/template", "a template that does not contain itself"},
    {"template beyond a float",
     Edit(SHOT,
          [](json& j) {
            j["position"] = {1e39, 0, 0};
          }),
     SHOT, "/position/0", "a number within the float range"},
    {"template out of range", Edit(HULL, [](json& j) { Component(j, "Detector")["radius"] = 0; }),
     HULL, "/components/1/radius", "a number from 0.01 to 1000"},
    {"template unknown node key", Edit(SHOT, [](json& j) { j["colour"] = "red"; }), SHOT, "/colour",
     "a node key"},
    {"template missing reference",
     Edit(SHOT, [](json& j) { j["children"][0]["components"][0]["sprite"] = "@Sprites/Nope"; }),
     SHOT, "/children/0/components/0/sprite", ""},
    // The scene and a map.
    {"scene truncated", CutAfter(SCENE, "\"children\": "), SCENE, "/children", "valid JSON"},
    {"scene wrong type", Edit(SCENE, [](json& j) { j["children"] = json::object(); }), SCENE,
     "/children", "an array of nodes"},
    {"scene requires an unknown component",
     Edit(SCENE, [](json& j) { j["requires"].push_back("Bogus"); }), SCENE, "/requires/", ""},
    {"map unknown component", Edit(MAP, [](json& j) { j["components"][0]["type"] = "Bogus"; }), MAP,
     "/components/0/type", "a registered component class"},
    {"map wrong type", Edit(MAP, [](json& j) { j["children"][0]["components"] = 3; }), MAP,
     "/children/0/components", "an array of components"},
    // Configuration.
    {"layers wrong type", Edit(LAYERS, [](json& j) { j["layers"] = "x"; }), LAYERS, "/layers",
     "an array"},
    {"layers too many",
     Edit(LAYERS,
          [](json& j) {
            for (int i = 0; i < 40; ++i) j["layers"].push_back("L" + std::to_string(i));
          }),
     LAYERS, "/layers", "at most 32 layer names"},
    {"physics unknown layer",
     Edit(PHYSICS, [](json& j) { j["ignoreCollisions"]["Pickup"].push_back("Asteroid"); }), PHYSICS,
     "/ignoreCollisions/Pickup", "a layer name from Config/Layers, found \"Asteroid\""},
    {"physics solver passes out of range",
     Edit(PHYSICS, [](json& j) { j["velocityIterations"] = 0; }), PHYSICS, "/velocityIterations",
     "a whole number from 1 to 100, found 0"},
    {"kit configuration wrong type", Edit(KIT, [](json& j) { j["gameVtId"] = {{1}}; }), KIT,
     "/gameVtId", "a string"},
    {"kit configuration truncated", Bytes(KIT, "{\"type\": \"VTConfig\", \"Name\": \"Star"), KIT,
     "/Name", "valid JSON"},
    // Images, sounds, fonts: the file is named, and for a sprite the field that asked for it.
    {"image not a PNG", Bytes("Sprites/SoftCircle.png", "GIF89a"), SHOT,
     "/children/0/components/0/sprite", "a sprite that loads"},
    {"image truncated", Bytes("Sprites/SoftCircle.png", PNG_SIGNATURE + "\0\0\0\rIHDR"), SHOT,
     "/children/0/components/0/sprite", "a sprite that loads"},
    {"sound not a sound", Bytes("Sounds/Effects/Hit.wav", "RIFF\x24\0\0\0WAVEfmt "),
     "Sounds/Effects/Hit.wav", "", "not a readable sound"},
    {"music not a sound", Bytes("Sounds/Musics/Home.wav", std::string(4096, '\0')),
     "Sounds/Musics/Home.wav", "", "not a readable sound"},
    {"font not a font", Bytes("Fonts/DejaVuSans.ttf", std::string(4096, 'x')),
     "Fonts/DejaVuSans.ttf", "", "cannot be read as a font"},
};

class BrokenAssetsMatrix : public ::testing::TestWithParam<BrokenAsset> {};

TEST_P(BrokenAssetsMatrix, StopsWithExitCodeTwoNamingTheFileAndThePath) {
  const BrokenAsset& c = GetParam();
  AssetsCopy assets;
  c.breakIt(assets);
  ProgramResult r = assets.Run(STARWAKE_BINARY, {"--autoplay"});
  EXPECT_EQ(r.exitCode, 2) << r.err;
  const std::string where = assets.file(c.file).string() +
                            (c.path.empty() ? ": " : ": at " + c.path) +
                            (c.path.empty() || c.path.back() == '/' ? "" : ": expected ");
  EXPECT_NE(r.err.find(where), std::string::npos) << "no \"" << where << "\" in: " << r.err;
  EXPECT_NE(r.err.find(c.what), std::string::npos) << "no \"" << c.what << "\" in: " << r.err;
  EXPECT_EQ(r.out, "") << "nothing ran, so no summary";
}

void PrintTo(const BrokenAsset& c, std::ostream* os) {
  *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenAssetsMatrix, ::testing::ValuesIn(CASES),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
