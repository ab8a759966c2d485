// Templates and data assets: loading, cloning with inner references, caching, error messages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"

namespace {

// Neither field is required: a file may give maxSpeed alone, as the one in the nested template
// test does.
class ShipSettingsSO : public DataAsset {
  DATA_ASSET(ShipSettingsSO)

 public:
  float maxSpeed = 0;
  std::vector<int> unlocks;
  void Describe(Fields& f) override {
    f("maxSpeed", maxSpeed);
    f("unlocks", unlocks);
  }
};

enum class Kind { A = 0, B = 1 };

// Has no base class: the rows are reached through Gun's list, and Describe is called on each
// element. An error inside a row therefore carries the list's key, the index and the field, as in
// /components/0/rows/1/value.
struct Row {
  std::string stat;
  double value = 0;
  void Describe(Fields& f) {
    f("stat", stat);
    f("value", value);
  }
};

// Mixes the kinds of field a template has to carry: references to objects inside the same
// template, plain values, an enum, a list of structs, and pointers to a data asset and to another
// template. The references must point into each new copy, while shot stays the one cached template
// in all copies.
class Gun : public Component {
  COMPONENT(Gun)

 public:
  Ref<Transform> firePoint;
  Ref<Gun> buddy;
  float rate = 1;
  Kind kind = Kind::A;
  std::vector<Row> rows;
  const ShipSettingsSO* settings = nullptr;
  const Template* shot = nullptr;
  // Left out of Describe, so it is no key a file can set; it only counts the OnCreate calls.
  int created = 0;
  // The strings are both the keys a file may use and the last step of the path in an error
  // message. A key not named here is refused, as "rat" is in the malformed file cases.
  void Describe(Fields& f) override {
    f("firePoint", firePoint);
    f("buddy", buddy);
    f("rate", rate);
    f("kind", kind);
    f("rows", rows);
    f("settings", settings);
    f("shot", shot);
  }
  void OnCreate() override { ++created; }
};

// A component that cannot work without some of its fields.
class Launcher : public Component {
  COMPONENT(Launcher)

 public:
  Ref<Transform> muzzle;
  std::vector<const Template*> shots;
  std::string label = "default";
  int count = 1;
  // Required refuses a missing key, a null and an empty list alike. Range includes both ends, so a
  // count of 8 loads and 9 does not. A number too large for an int is refused earlier, with a
  // message about the int's limits and not about 1 to 8.
  void Describe(Fields& f) override {
    f.Required("muzzle", muzzle);
    f.Required("shots", shots);
    f("label", label);
    f.Range("count", count, 1, 8);
  }
};

class WingSO : public DataAsset {
  DATA_ASSET(WingSO)

 public:
  std::string label;
  std::vector<Row> rows;
  void Describe(Fields& f) override {
    // An empty string counts as not given: "label": "" fails just as a missing label would.
    f.Required("label", label);
    f("rows", rows);
  }
};

// Rows whose stat must be named.
struct NamedRow {
  std::string stat;
  void Describe(Fields& f) { f.Required("stat", stat); }
};

// The list itself may be left out or empty; only its rows have a required field. This shows that
// the check reaches into list elements and reports the row's index.
class Table : public Component {
  COMPONENT(Table)

 public:
  std::vector<NamedRow> rows;
  void Describe(Fields& f) override { f("rows", rows); }
};

}  // namespace

// Files give a Kind by one of these names, and the error for a bad one lists them in this order:
// "expected one of A, B". A value outside the table, such as "C" or 4294967296, is refused.
ENUM_NAMES(Kind, {"A", 0}, {"B", 1});
// Registration is what lets "type": "Gun" in a file, or a name under "requires", be found. The
// cases that use "Gum" depend on no component being registered under that name.
REGISTER_COMPONENT(Gun, 0);
REGISTER_COMPONENT(Launcher, 0);
REGISTER_COMPONENT(Table, 0);
REGISTER_DATA_ASSET(ShipSettingsSO);
REGISTER_DATA_ASSET(WingSO);

namespace {

// Points the asset loader at a fresh temporary directory for each test and gives it a runtime to
// instantiate into. The asset root and cache are static, so they outlive a test and have to be put
// back by hand. GoogleTest calls TearDown before the members are destroyed, so both the directory
// and the runtime still exist while the cache is cleared.
class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old root is read before it is replaced, since TearDown restores it; otherwise later
    // tests would look in a directory that is gone. The cache is keyed by path, and many tests use
    // the same names, such as "Shot", so it has to start empty.
    previous = Assets::Root();
    Assets::SetRoot(dir.path());
    Assets::Clear();
  }
  void TearDown() override {
    Assets::Clear();
    Assets::SetRoot(previous);
  }
  // Returns the message of the AssetError, or an empty string when none was thrown. A missing file
  // also gives an empty string, because TryLoadTemplate answers null for it, so an empty result
  // alone does not prove that something was loaded. Exceptions of other types pass through and
  // fail the test.
  std::string LoadError(const std::string& path) {
    try {
      Assets::TryLoadTemplate(path);
    } catch (const AssetError& e) {
      return e.what();
    }
    return "";
  }
  TempDir dir;
  std::filesystem::path previous;
  Runtime rt;
};

// Holds three forms of inner reference: "Barrel/FirePoint" starts at the component's own object,
// "/Wing" at the template's root, and ".." names the parent. A leading "@" names another asset
// instead, so tests that load this text must write Ships/Scout.json and Shot.json as well.
constexpr const char* TURRET = R"({
  "name": "Turret",
  "components": [ { "type": "Gun", "firePoint": "Barrel/FirePoint", "buddy": "/Wing",
                    "rate": 2.5, "kind": "B", "settings": "@Ships/Scout", "shot": "@Shot",
                    "rows": [ { "stat": "Damage", "value": 3 } ] } ],
  "children": [
    { "name": "Barrel", "position": [0, 0, 1],
      "children": [ { "name": "FirePoint", "position": [0, 0, 0.5] } ] },
    { "name": "Wing", "components": [ { "type": "Gun", "buddy": "..", "rate": 7 } ] }
  ]
})";

// Makes two copies of one cached template and compares each with its own tree, so a reference left
// pointing at the prototype or at the other copy fails. Afterwards one copy is changed and then
// destroyed, to show that nothing but the assets is shared.
TEST_F(TemplateTest, InstancesAreIndependentCopiesWithInnerReferencesRepointed) {
  dir.Write("Turret.json", TURRET);
  dir.Write("Shot.json", R"({ "name": "Shot" })");
  dir.Write("Ships/Scout.json", R"({ "type": "ShipSettingsSO", "maxSpeed": 12, "unlocks": [2] })");
  const Template* t = Assets::TryLoadTemplate("Turret");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Assets::TryLoadTemplate("Turret"), t) << "templates are cached by path";

  GameObject* a = Instantiate(*t);
  GameObject* b = Instantiate(*t);
  EXPECT_EQ(a->name, "Turret(Clone)");
  for (GameObject* copy : {a, b}) {
    Gun* gun = copy->GetComponent<Gun>();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->firePoint.Get(), copy->transform().Find("Barrel/FirePoint"));
    Gun* wing = copy->transform().Find("Wing")->gameObject().GetComponent<Gun>();
    EXPECT_EQ(gun->buddy.Get(), wing);
    // The two guns refer to each other, so neither could be given its final reference before both
    // exist in the copy.
    EXPECT_EQ(wing->buddy.Get(), gun);
    EXPECT_FLOAT_EQ(gun->rate, 2.5f);
    EXPECT_EQ(gun->kind, Kind::B);
    ASSERT_EQ(gun->rows.size(), 1u);
    EXPECT_EQ(gun->rows[0].stat, "Damage");
    ASSERT_NE(gun->settings, nullptr);
    EXPECT_FLOAT_EQ(gun->settings->maxSpeed, 12);
    // The file gives no name, so the asset takes the last part of its path: Ships/Scout becomes
    // "Scout".
    EXPECT_EQ(gun->settings->name, "Scout");
    EXPECT_EQ(gun->shot, Assets::TryLoadTemplate("Shot"));
    EXPECT_EQ(gun->created, 1);
    // World position adds up along the parents: Barrel at z = 1 plus FirePoint at 0.5 gives 1.5,
    // with the root at the origin.
    EXPECT_FLOAT_EQ(gun->firePoint->position().z, 1.5f);
  }
  // Changing one copy leaves the other and the prototype alone.
  a->GetComponent<Gun>()->rate = 9;
  a->transform().Find("Barrel")->SetLocalPosition({5, 0, 0});
  EXPECT_FLOAT_EQ(b->GetComponent<Gun>()->rate, 2.5f);
  EXPECT_FLOAT_EQ(b->transform().Find("Barrel")->localPosition().x, 0);
  EXPECT_FLOAT_EQ(t->root().GetComponent<Gun>()->rate, 2.5f);
  EXPECT_EQ(t->root().GetComponent<Gun>()->created, 0) << "prototypes never run hooks";
  // Destroying one copy leaves the other's references intact.
  Destroy(a);
  // The tick comes before the check on b, so that any part of the removal the runtime puts off
  // until then has happened.
  rt.Tick(1.0 / 60);
  EXPECT_TRUE(b->GetComponent<Gun>()->firePoint);
}

TEST_F(TemplateTest, NestedTemplateNodesOverrideFieldsAndAddChildren) {
  dir.Write("Turret.json", TURRET);
  dir.Write("Shot.json", R"({ "name": "Shot" })");
  dir.Write("Ships/Scout.json", R"({ "type": "ShipSettingsSO", "maxSpeed": 12 })");
  // The node names a template and then changes it. Its Gun entry is matched by type with the Gun
  // that Turret already has, so only rate becomes 4 and kind stays B. The node's name and position
  // replace the root's own, and Extra is added beside Barrel and Wing.
  dir.Write("Ship.json", R"({ "name": "Ship", "children": [
      { "template": "Turret", "name": "Left", "position": [-1, 0, 0],
        "components": [ { "type": "Gun", "rate": 4 } ],
        "children": [ { "name": "Extra" } ] } ] })");
  GameObject* ship = Instantiate(*Assets::TryLoadTemplate("Ship"));
  Transform* left = ship->transform().Find("Left");
  ASSERT_NE(left, nullptr);
  Gun* gun = left->gameObject().GetComponent<Gun>();
  EXPECT_FLOAT_EQ(gun->rate, 4);
  EXPECT_EQ(gun->kind, Kind::B) << "fields not overridden keep the template's values";
  // The path was written relative to Turret's root, which is now Left, so the reference must lead
  // to the barrel under Left although the whole ship was copied.
  EXPECT_EQ(gun->firePoint.Get(), left->Find("Barrel/FirePoint"));
  EXPECT_NE(left->Find("Extra"), nullptr);
  EXPECT_FLOAT_EQ(left->localPosition().x, -1);
}

TEST_F(TemplateTest, SceneTemplateInstantiatesItsChildrenAsRootsInOneBatch) {
  dir.Write("Shot.json", R"({ "name": "Shot" })");
  // The file's root has no name and is only a holder: A and B become scene roots under their plain
  // names, without "(Clone)". "/B" starts from that holder and names a node that comes later in
  // the list, so it can be resolved only once both exist.
  dir.Write("Scenes/Main.json", R"({ "children": [
      { "name": "A", "components": [ { "type": "Gun", "buddy": "/B" } ] },
      { "name": "B", "components": [ { "type": "Gun" } ] } ] })");
  Assets::TryLoadTemplate("Scenes/Main")->InstantiateAsScene(rt.scene());
  GameObject* a = rt.scene().FindPath("A");
  GameObject* b = rt.scene().FindPath("B");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetComponent<Gun>()->buddy.Get(), b->GetComponent<Gun>());
}

// Null is kept for a file that was asked for directly and is not there. A missing asset named by a
// field of another file is an error, as the "@Ships/None" case of the next test shows.
TEST_F(TemplateTest, MissingFileIsNullNotAnError) {
  EXPECT_EQ(Assets::TryLoadTemplate("Nope"), nullptr);
  EXPECT_EQ(Assets::TryLoadData("Nope"), nullptr);
}

TEST_F(TemplateTest, MalformedFilesNameTheFileThePathAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* pathAndExpected;
  };
  // Each case breaks one thing, and its text is the part of the message from the path onwards. The
  // "(no file" case stops early because the rest of the message is not pinned down. The last text
  // ends right after "[", so the path names element 0, the one the parser was still waiting for.
  const Case cases[] = {
      {R"({ "components": [ { "type": "Gun", "rate": "fast" } ] })",
       "at /components/0/rate: expected a number, found \"fast\""},
      {R"({ "components": [ { "type": "Gun", "rat": 1 } ] })",
       "at /components/0/rat: expected a known field"},
      {R"({ "components": [ { "type": "Gum" } ] })",
       "at /components/0/type: expected a registered component class"},
      {R"({ "components": [ { "type": "Gun", "kind": "C" } ] })",
       "at /components/0/kind: expected one of A, B"},
      {R"({ "components": [ { "type": "Gun", "firePoint": "Nowhere" } ] })",
       "at /components/0/firePoint: expected a path to an object inside this template"},
      {R"({ "components": [ { "type": "Gun", "settings": "@Ships/None" } ] })",
       "at /components/0/settings: expected a path to a ShipSettingsSO asset (no file"},
      {R"({ "children": [ { "name": 3 } ] })", "at /children/0/name: expected a string"},
      {R"({ "position": [1, 2] })", "at /position: expected [x, y, z]"},
      {R"({ "components": [ )", "at /components/0: expected valid JSON"},
  };
  for (const Case& c : cases) {
    // All cases write the same Bad.json, so the cache is cleared to make each load read the new
    // text.
    Assets::Clear();
    dir.Write("Bad.json", c.text);
    std::string error = LoadError("Bad");
    EXPECT_NE(error.find((dir.path() / "Bad.json").string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.pathAndExpected), std::string::npos) << error;
  }
}

// The JSON library throws its own exceptions for numbers beyond a double; they must surface as
// asset errors with the place, never escape as something else.
TEST_F(TemplateTest, NumberLiteralsBeyondADoubleAreAssetErrorsWithTheirPath) {
  // The largest double is about 1.8e308, so each of these literals is too big for the parser
  // itself, before any field sees a value. The message quotes the literal as written, 1e400, since
  // there is no number to print. The last case checks that the path counts children from zero.
  const std::pair<const char*, const char*> cases[] = {
      {R"({ "components": [ { "type": "Gun", "rate": 1e400 } ] })",
       "at /components/0/rate: expected a number a double can hold, found 1e400"},
      {R"({ "position": [0, -1e309, 0] })",
       "at /position/1: expected a number a double can hold, found -1e309"},
      {R"({ "children": [ {}, { "name": "B", "scale": 2e999 } ] })",
       "at /children/1/scale: expected a number a double can hold"},
  };
  for (const auto& [text, expected] : cases) {
    Assets::Clear();
    dir.Write("Big.json", text);
    std::string error = LoadError("Big");
    EXPECT_NE(error.find((dir.path() / "Big.json").string() + ": " + expected), std::string::npos)
        << error;
  }
  dir.Write("Ships/Scout.json", R"({ "type": "ShipSettingsSO", "maxSpeed": 1e400 })");
  try {
    Assets::TryLoadData("Ships/Scout");
    // Without this line a load that wrongly succeeded would leave the test green, as the checks
    // stand only in the catch block.
    FAIL() << "expected an AssetError";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("at /maxSpeed: expected a number a double can hold"),
              std::string::npos)
        << e.what();
  }
}

// A template that contains itself would be copied into itself forever: the reference that closes
// the cycle is reported with its file and path.
// Numbers outside their type's range used to wrap or turn infinite silently.
TEST_F(TemplateTest, NumbersOutsideTheirTypeOrRangeAreRejectedWithTheirPath) {
  // Launcher requires a shot, so this file must exist for its cases to fail at count and not at
  // shots. Clearing the cache does not remove it from the directory.
  dir.Write("Shot.json", R"({ "name": "Shot" })");
  // Three limits are tried: what a double can hold, what the field's type can hold, and what the
  // field allows. 4294967296 is 2^32, which cut to 32 bits would become 0, a valid layer and also
  // Kind::A. 1e39 fits a double but not a float. In the last case 1e308 in row 0 is accepted, so
  // the error has to name row 1.
  const std::pair<const char*, const char*> cases[] = {
      {R"({ "layer": 4294967296 })",
       "at /layer: expected a layer name from Config/Layers or 0..31"},
      {R"({ "layer": 32 })", "at /layer: expected a layer name from Config/Layers or 0..31"},
      {R"({ "position": [1e300, 0, 0] })",
       "at /position/0: expected a number within the float range (about 3.4e38), found 1e+300"},
      {R"({ "rotation": [0, -1e39, 0] })", "at /rotation/1: expected a number within the float"},
      {R"({ "scale": 1e39 })", "at /scale: expected a number within the float range"},
      {R"({ "components": [ { "type": "Gun", "rate": 3.5e38 } ] })",
       "at /components/0/rate: expected a number within the float range"},
      {R"({ "components": [ { "type": "Gun", "kind": 4294967296 } ] })",
       "at /components/0/kind: expected one of A, B, found 4294967296"},
      {R"({ "components": [ { "type": "Launcher", "muzzle": ".", "shots": ["@Shot"],
                              "count": 99999999999 } ] })",
       "at /components/0/count: expected an integer from -2147483648 to 2147483647, found "
       "99999999999"},
      {R"({ "components": [ { "type": "Launcher", "muzzle": ".", "shots": ["@Shot"],
                              "count": 9 } ] })",
       "at /components/0/count: expected a number from 1 to 8, found 9"},
      {R"({ "components": [ { "type": "Gun", "rows": [ { "stat": "A", "value": 1e308 },
                                                       { "stat": "B", "value": -1e309 } ] } ] })",
       "at /components/0/rows/1/value: expected a number a double can hold"},
  };
  for (const auto& [text, expected] : cases) {
    Assets::Clear();
    dir.Write("Bad.json", text);
    std::string error = LoadError("Bad");
    EXPECT_NE(error.find((dir.path() / "Bad.json").string() + ": " + expected), std::string::npos)
        << error;
  }
  // The extremes of each type still load.
  Assets::Clear();
  // Each value sits at the edge of what is allowed: layer 31 of 0..31, count 8 of 1..8, and floats
  // just inside the limit of about 3.4028235e38 on both sides.
  dir.Write("Edge.json", R"({ "layer": 31, "position": [3.4028234e38, -3.4028234e38, 0],
      "components": [ { "type": "Launcher", "muzzle": ".", "shots": ["@Shot"], "count": 8 } ] })");
  EXPECT_EQ(LoadError("Edge"), "");
}

// Printing or walking a value 100,000 levels deep overflows the stack: such text is malformed, and
// messages quote bad values by a short excerpt only.
TEST_F(TemplateTest, DeeplyNestedValuesAreMalformedAndMessagesStayShort) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  dir.Write("Deep.json", R"({ "components": [ { "type": "Gun", "rate": )" + deep + " } ] }");
  std::string error = LoadError("Deep");
  // Only the start of the path is compared: each further "/0" is one more array level, down to
  // where the limit of 64 stopped the parser.
  EXPECT_NE(error.find("Deep.json: at /components/0/rate/0/0/0/"), std::string::npos) << error;
  EXPECT_NE(error.find("expected at most 64 levels of nested arrays and objects"),
            std::string::npos)
      << error;
  // Within the limit, a wrong value is quoted by a short excerpt.
  Assets::Clear();
  // The value sits inside the root object, the components list and the component object, so its 60
  // arrays make 63 levels. That stays under the limit of 64, and the complaint is about the wrong
  // type, not the depth.
  const std::string nested = std::string(60, '[') + std::string(60, ']');
  std::string wide = "[";
  for (int i = 0; i < 10000; ++i) wide += std::to_string(i) + ",";
  // The loop leaves a trailing comma, so one more element is needed to make the list valid JSON.
  wide += "0]";
  for (const std::string& value : {nested, wide, "\"" + std::string(100000, 'x') + "\""}) {
    Assets::Clear();
    dir.Write("Wrong.json", R"({ "components": [ { "type": "Gun", "rate": )" + value + " } ] }");
    error = LoadError("Wrong");
    EXPECT_NE(error.find("at /components/0/rate: expected a number, found "), std::string::npos)
        << error.substr(0, 300);
    // The limit covers the whole message, including the path of the temporary directory, so a very
    // long temporary path would use up part of the 300 characters.
    EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
  }
}

TEST_F(TemplateTest, TemplatesThatContainThemselvesAreReportedAtTheClosingReference) {
  // The file loaded and the file blamed are separate fields, because a cycle through several files
  // is reported in the one whose reference leads back.
  struct Case {
    std::vector<std::pair<const char*, const char*>> files;
    const char* load;
    const char* closingFile;
    const char* pathAndChain;
  };
  // The cases are a direct self reference, a cycle through a second file, one through a
  // component's field, and one hidden behind "..". In the second, loading A opens B, whose
  // reference to A closes the loop: the error names B.json and the chain A -> B -> A. The
  // references with and without "@" count as the same template, and "Maps/../Maps/Map0" is
  // recognised as Maps/Map0.
  const Case cases[] = {
      {{{"Maps/Map0.json",
         R"({ "children": [ { "name": "Sky" }, { "template": "Maps/Map0" } ] })"}},
       "Maps/Map0",
       "Maps/Map0.json",
       "at /children/1/template: expected a template that does not contain itself "
       "(Maps/Map0 -> Maps/Map0)"},
      {{{"A.json", R"({ "children": [ { "template": "B" } ] })"},
        {"B.json", R"({ "children": [ { "children": [ { "template": "@A" } ] } ] })"}},
       "A",
       "B.json",
       "at /children/0/children/0/template: expected a template that does not contain itself "
       "(A -> B -> A)"},
      {{{"Scenes/Main.json",
         R"({ "children": [ { "name": "G", "components": [ { "type": "Gun",
                                                            "shot": "@Scenes/Main" } ] } ] })"}},
       "Scenes/Main",
       "Scenes/Main.json",
       "at /children/0/components/0/shot: expected a template that does not contain itself "
       "(Scenes/Main -> Scenes/Main)"},
      {{{"Maps/Map0.json", R"({ "children": [ { "template": "Maps/../Maps/Map0" } ] })"}},
       "Maps/Map0",
       "Maps/Map0.json",
       "at /children/0/template: expected a template that does not contain itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.load);
    Assets::Clear();
    for (const auto& [file, text] : c.files) dir.Write(file, text);
    std::string error = LoadError(c.load);
    EXPECT_NE(error.find((dir.path() / c.closingFile).string() + ": " + c.pathAndChain),
              std::string::npos)
        << error;
    // Nothing half-loaded stays cached: the next attempt fails the same way.
    EXPECT_EQ(LoadError(c.load), error);
  }
}

TEST_F(TemplateTest, RequiredFieldsMustBeGivenAndNotEmpty) {
  dir.Write("Shot.json", R"({ "name": "Shot" })");
  // Covers a key left out, an empty list, an explicit null and a row without its field. The other
  // required field is filled in each Launcher case, so only one thing can be reported; "muzzle":
  // "." names the launcher's own object.
  const std::pair<const char*, const char*> cases[] = {
      {R"({ "components": [ { "type": "Launcher", "shots": ["@Shot"] } ] })",
       "at /components/0/muzzle: expected a value: this field is required"},
      {R"({ "components": [ { "type": "Launcher", "muzzle": ".", "shots": [] } ] })",
       "at /components/0/shots: expected a value: this field is required and may not be null or "
       "empty, found []"},
      {R"({ "children": [ {}, { "components": [ { "type": "Launcher", "muzzle": null,
                                                 "shots": ["@Shot"] } ] } ] })",
       "at /children/1/components/0/muzzle: expected a value: this field is required"},
      {R"({ "components": [ { "type": "Table", "rows": [ { "stat": "A" }, {} ] } ] })",
       "at /components/0/rows/1/stat: expected a value: this field is required"},
  };
  for (const auto& [text, expected] : cases) {
    Assets::Clear();
    dir.Write("Bad.json", text);
    std::string error = LoadError("Bad");
    EXPECT_NE(error.find((dir.path() / "Bad.json").string() + ": " + expected), std::string::npos)
        << error;
  }
  // An instance that overrides other fields keeps the template's required ones.
  Assets::Clear();
  dir.Write("Launcher.json",
            R"({ "components": [ { "type": "Launcher", "muzzle": ".", "shots": ["@Shot"] } ] })");
  // The node gives only label, and muzzle and shots come from Launcher.json. Required fields are
  // thus judged on the merged component, not on the keys of the overriding entry.
  dir.Write("Ship.json", R"({ "children": [ { "template": "Launcher",
      "components": [ { "type": "Launcher", "label": "left" } ] } ] })");
  EXPECT_EQ(LoadError("Ship"), "");
  // Data assets too.
  dir.Write("Wings/Left.json", R"({ "type": "WingSO", "label": "" })");
  try {
    Assets::TryLoadData("Wings/Left");
    FAIL() << "expected an AssetError";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("at /label: expected a value: this field is required"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(TemplateTest, RootRequiresNamesComponentsTheFileMustHold) {
  dir.Write("Shot.json", R"({ "name": "Shot" })");
  // In the first case the Gun in the child meets the first name, so the error points at index 1,
  // the Launcher nobody has. The next two separate an unknown class name from a value that is no
  // list, and the last refuses the key on a child node.
  const std::pair<const char*, const char*> cases[] = {
      {R"({ "requires": ["Gun", "Launcher"], "children": [ { "components": [ { "type": "Gun" } ] } ] })",
       "at /requires/1: expected a Launcher component in this file (there is none)"},
      {R"({ "requires": ["Gum"] })", "at /requires/0: expected a registered component class"},
      {R"({ "requires": "Gun" })", "at /requires: expected a list of component class names"},
      {R"({ "children": [ { "requires": ["Gun"] } ] })",
       "at /children/0/requires: expected \"requires\" only on the root node of a file"},
  };
  for (const auto& [text, expected] : cases) {
    Assets::Clear();
    dir.Write("Scene.json", text);
    std::string error = LoadError("Scene");
    EXPECT_NE(error.find((dir.path() / "Scene.json").string() + ": " + expected), std::string::npos)
        << error;
  }
  Assets::Clear();
  dir.Write("Scene.json", R"({ "requires": ["Gun"], "children": [ { "children": [
      { "components": [ { "type": "Gun" } ] } ] } ] })");
  EXPECT_EQ(LoadError("Scene"), "") << "found at any depth";
}

TEST_F(TemplateTest, DataAssetOfTheWrongTypeIsReported) {
  // The asset's own type is right here; the wrong type is that of a field's value, text where
  // maxSpeed needs a number.
  dir.Write("Ships/Scout.json", R"({ "type": "ShipSettingsSO", "maxSpeed": "x" })");
  try {
    Assets::TryLoadData("Ships/Scout");
    FAIL() << "expected an AssetError";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("at /maxSpeed: expected a number"), std::string::npos);
  }
  EXPECT_EQ(Assets::TryLoad<ShipSettingsSO>("Ships/Missing"), nullptr);
}

// Follows a shell through one life and into the next: a copy is made, its child list grown and its
// state changed, then it is destroyed and a new copy made. The new one must show the template's
// values, yet keep the larger child capacity.
TEST_F(TemplateTest, ACopyOnARecycledRoomyShellLooksFreshlyMadeAndKeepsTheRoom) {
  // Built straight from parsed JSON, without a file or the asset cache, so the test itself holds
  // the template while its copies are in use.
  auto hull = Template::FromJson(nlohmann::json::parse(R"({ "name": "Hull",
      "children": [ { "name": "Left", "position": [-1, 0, 0] }, { "name": "Right" } ] })"),
                                 "Hull");
  Scene& scene = rt.scene();
  GameObject* first = hull->Instantiate(scene);
  // Effects hung under the hull while it lives grow its child list past a new shell's room.
  for (int i = 0; i < 14; ++i) scene.CreateGameObject("Effect", &first->transform());
  // Pose, layer and active flag are all moved away from the template's values, so that anything
  // carried over to the next copy shows up in the checks below.
  first->transform().SetLocalPosition(Vec3(5, 6, 7));
  first->layer = 3;
  first->SetActive(false);
  const Vec3 rest = hull->root().transform().localPosition();
  Destroy(first);
  rt.Tick(1.0 / 60);
  EXPECT_EQ(scene.InstanceCount(*hull), 0);
  // 14 effects and the template's own 2 children make 16, the room the scene must remember for
  // this template even with no copy alive.
  EXPECT_GE(scene.ChildRoomOf(*hull), 16u);

  GameObject* next = hull->Instantiate(scene);
  EXPECT_EQ(next->name, "Hull(Clone)");
  EXPECT_TRUE(next->activeSelf());
  EXPECT_EQ(next->layer, 0);
  EXPECT_EQ(next->transform().localPosition(), rest);
  // Size and capacity are checked apart: the list must be back to 2 entries while its room stays
  // at 16 or more.
  ASSERT_EQ(next->transform().children().size(), 2u) << "only the template's own children";
  EXPECT_EQ(next->transform().children()[0]->gameObject().name, "Left");
  EXPECT_EQ(next->transform().children()[0]->localPosition(), Vec3(-1, 0, 0));
  EXPECT_GE(next->transform().children().capacity(), 16u) << "room for its effects again";

  // A plain object made now takes a small shell: it has no children and a fresh pose.
  GameObject* plain = scene.CreateGameObject("Plain");
  EXPECT_TRUE(plain->transform().children().empty());
  EXPECT_EQ(plain->transform().localPosition(), Vec3(0));
  // An object made directly in the scene must not pass for a copy of the template whose shells are
  // being reused.
  EXPECT_EQ(plain->sourceTemplate(), nullptr);
}

}  // namespace

// Two Hull copies stay and the only Spark copy is destroyed, with a tick before the listing so
// that the destroy has been carried out. Kinds are told apart by the template's address, so the
// entry is compared with hull.get().
TEST_F(TemplateTest, InstanceKindsAreListedWithTheirLiveCopiesOnly) {
  auto hull = Template::FromJson(nlohmann::json::parse(R"({ "name": "Hull" })"), "Hull");
  auto spark = Template::FromJson(nlohmann::json::parse(R"({ "name": "Spark" })"), "Spark");
  Scene& scene = rt.scene();
  hull->Instantiate(scene);
  hull->Instantiate(scene);
  Destroy(spark->Instantiate(scene));
  rt.Tick(1.0 / 60);
  std::vector<std::pair<const Template*, int>> kinds;
  scene.ForEachInstanceKind([&](const Template& t, int live) { kinds.emplace_back(&t, live); });
  ASSERT_EQ(kinds.size(), 1u) << "a kind whose copies are all gone is left out";
  EXPECT_EQ(kinds[0].first, hull.get());
  EXPECT_EQ(kinds[0].second, 2);
}
