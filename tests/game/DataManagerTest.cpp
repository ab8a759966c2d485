// The game's persistent data: stored key form, encodings, level rules, save events.
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "game/DataManager.h"
#include "runtime/core/Runtime.h"
#include "runtime/prefs/Preferences.h"

namespace {

// Checks how the game's persistent data lands in Preferences. The fixture makes a Preferences file
// in a temporary directory the current one and creates a DataManager in a Runtime; the tests then
// write through one side and read through the other, which exposes the stored key and encoding.
// KitStore is a second store with another prefix and version over the same preferences, used to
// show that equal key names do not collide.
class KitStore : public ADataManager {
  COMPONENT(KitStore)

 public:
  KitStore() : ADataManager("VT_", 2) {}
};

}  // namespace

REGISTER_COMPONENT(KitStore, 0);

namespace {

class DataManagerTest : public ::testing::Test {
 protected:
  // The current Preferences must be set before the DataManager is created, so that it works on the
  // temporary file from its first access.
  DataManagerTest() : prefs(dir.path() / "preferences.json") {
    Preferences::SetCurrent(&prefs);
    data = rt.scene().CreateGameObject("Data")->AddComponent<DataManager>();
  }
  ~DataManagerTest() override { Preferences::SetCurrent(nullptr); }
  // Members are destroyed in reverse order: the Runtime and its components go first, then prefs,
  // then the directory holding its file. The constructor relies on this order too, since prefs is
  // built from the path of dir.
  TempDir dir;
  Preferences prefs;
  Runtime rt;
  DataManager* data;
};

TEST_F(DataManagerTest, FreshInstallDefaultsAndRegistration) {
  EXPECT_EQ(VTBehaviour::dataManager(), data);
  EXPECT_EQ(data->GetLevel(), 1);
  EXPECT_EQ(data->GetPseudo(), "Player");
  EXPECT_EQ(data->GetNumCharacter(), -1);
  EXPECT_FALSE(data->IsUnlockNumCharacter(3));
  EXPECT_TRUE(data->IsUnlockNumCharacter(0));
  EXPECT_EQ(prefs.GetInt("NUMCHARACTER01"), 1) << "asking about any character unlocks character 0";
  // The stored key is the name, the character number and then the version, so character 12 at
  // version 1 gives NUMCHARACTER121.
  data->UnlockNumCharacter(12);
  EXPECT_EQ(prefs.GetInt("NUMCHARACTER121"), 1);
}

TEST_F(DataManagerTest, StoredKeysArePrefixKeyVersion) {
  EXPECT_EQ(data->GetKey("LEVEL"), "LEVEL1");
  EXPECT_EQ(data->NextLevel(), 2);
  EXPECT_EQ(prefs.GetInt("LEVEL1"), 2);
  KitStore* kit = rt.scene().CreateGameObject("Kit")->AddComponent<KitStore>();
  EXPECT_EQ(kit->GetKey("LEVEL"), "VT_LEVEL2");
  EXPECT_EQ(kit->GetInt("LEVEL", -7), -7) << "another prefix or version sees nothing of this store";
  kit->SetInt("LEVEL", 9);
  EXPECT_EQ(data->GetLevel(), 2);
}

TEST_F(DataManagerTest, LevelNeverDropsBelowOne) {
  EXPECT_EQ(data->PrevLevel(), 1);
  EXPECT_EQ(prefs.GetInt("LEVEL1"), 1);
  data->NextLevel();
  data->NextLevel();
  EXPECT_EQ(data->PrevLevel(), 2);
}

TEST_F(DataManagerTest, StoredLevelsAtTheIntLimitsSaturate) {
  data->SetInt(DataManager::LEVEL, INT32_MAX);
  EXPECT_EQ(data->NextLevel(), INT32_MAX);
  EXPECT_EQ(data->GetLevel(), INT32_MAX);
  data->SetInt(DataManager::LEVEL, INT32_MIN);
  EXPECT_EQ(data->PrevLevel(), DataManager::DEFAULT_LEVEL) << "never wraps to the top";
  // PrevLevel has replaced the stored value by the default level, so the lowest int is written
  // again. NextLevel only adds one and does not lift a negative level to 1.
  data->SetInt(DataManager::LEVEL, INT32_MIN);
  EXPECT_EQ(data->NextLevel(), INT32_MIN + 1);
}

TEST_F(DataManagerTest, EncodingsOfBoolsFloatsAndObjects) {
  // The raw 2 goes in through prefs under the full key, since SetBool could not store it. A key
  // that is present decides the result, so the default of true is not used.
  prefs.SetInt("FLAG1", 2);
  EXPECT_FALSE(data->GetBool("FLAG", true)) << "only 1 reads as true";
  EXPECT_TRUE(data->GetBool("ABSENT", true));
  data->SetBool("FLAG", true);
  EXPECT_EQ(prefs.GetInt("FLAG1"), 1);
  data->SetFloat("VOL", 0.25f);
  EXPECT_EQ(data->GetFloat("VOL", 1), 0.25f);
  std::map<std::string, double> revenue{{"a", 1.5}};
  data->SetObject("REV", revenue);
  // The extra parentheses keep the commas of the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((data->GetObject<std::map<std::string, double>>("REV", "{}")), revenue);
  prefs.SetString("BROKEN1", "{not json");
  LogCapture log;
  EXPECT_TRUE((data->GetObject<std::map<std::string, double>>("BROKEN", "{}")).empty());
  // The text does not parse, so the read falls back to the default "{}" and gives an empty map.
  // The log names the stored key with its version, not the key that was asked for.
  EXPECT_EQ(log.Count("BROKEN1"), 1);
}

TEST_F(DataManagerTest, SaveEventOnPauseAndQuitOnly) {
  int saves = 0;
  data->onSave().Add([&] { ++saves; });
  rt.SetPaused(false);
  EXPECT_EQ(saves, 0);
  rt.SetPaused(true);
  EXPECT_EQ(saves, 1);
  rt.Quit();
  EXPECT_EQ(saves, 2);
}

}  // namespace

namespace {

TEST_F(DataManagerTest, ARecordedBestRunIsOnDiskAndInTheBackupAtOnce) {
  data->SetInt(DataManager::LEVEL, 3);
  // This puts an earlier state on disk, holding the level but no run. A backup made from that
  // state alone would fail the checks below.
  prefs.Save();
  RunRecord run;
  run.seconds = 321.5;
  run.kills = 42;
  run.level = 7;
  EXPECT_EQ(data->AddBestRun(run), 0);
  EXPECT_FALSE(prefs.Dirty()) << "written before the call returns";
  // The file is damaged before anything else is written: the backup must hold the run too.
  { std::ofstream(dir.path() / "preferences.json", std::ios::trunc) << "{\"format\": 1, \"val"; }
  // The main file now ends in the middle of its JSON, so a run found here can only have come from
  // the backup.
  Preferences reopened(dir.path() / "preferences.json");
  Preferences::SetCurrent(&reopened);
  BestRuns best = data->GetBestRuns();
  // GetBestRuns reads through the current Preferences, hence the swap around it. The old one is
  // put back before the assertions, which may leave the test early and end the life of reopened.
  Preferences::SetCurrent(&prefs);
  ASSERT_EQ(best.runs.size(), 1u);
  EXPECT_EQ(best.runs[0].seconds, 321.5);
  EXPECT_EQ(best.bestKills, 42);
}

TEST_F(DataManagerTest, TheSteeredFlagStartsOffAndStays) {
  EXPECT_FALSE(data->HasSteered());
  data->SetSteered();
  EXPECT_TRUE(data->HasSteered());
  EXPECT_EQ(prefs.GetInt("STEERED1"), 1);
}

}  // namespace
