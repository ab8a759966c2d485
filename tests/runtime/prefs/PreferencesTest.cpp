/*
 * Checks a typed key-value store against the JSON file it lives in: what is written, when, and
 * what is read back after damage or failure. Most tests work on a file in a temporary folder,
 * change values, let Save, ticks or the destructor write them, then open a second store on the
 * same path to see what reached the disk. Ticks leave the writing to a background writer, so
 * WaitForWrites has to come before the file is examined. Warnings are counted through a LogCapture
 * that must exist before the store whose messages it should see.
 */
#include "runtime/prefs/Preferences.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "runtime/core/Log.h"
#include "tests/runtime/prefs/PrefsTestFiles.h"

namespace fs = std::filesystem;

namespace {

// Comparing bits tells -0.0 from 0.0, which the == operator treats as equal.
uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

}  // namespace

TEST(Preferences, KindsRoundTripThroughTheFileAndStayDistinct) {
  TempFolder dir;
  const fs::path file = dir / "preferences.json";
  {
    Preferences prefs(file);
    prefs.SetInt("LEVEL1", 2);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, and the
    // minus sign is applied only after the literal has its type.
    prefs.SetInt("NEG", -2147483647 - 1);
    prefs.SetFloat("VOL", 0.5f);
    // The quotes and the newline have to be escaped in JSON, and the last three bytes form a
    // single UTF-8 character.
    prefs.SetString("PSEUDO1", "Player \"one\"\n\xe5\xad\x97");
    prefs.SetString("EMPTY", "");
    // Setting a key again with another kind replaces the old value, so the int must be gone after
    // the reload and GetInt must give its default of 9.
    prefs.SetInt("SWAP", 1);
    prefs.SetString("SWAP", "now a string");
    prefs.Save();
    EXPECT_FALSE(prefs.Dirty());
  }
  LogCapture log;
  Preferences prefs(file);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0) << log.Text();
  EXPECT_EQ(prefs.GetInt("LEVEL1"), 2);
  EXPECT_EQ(prefs.GetInt("NEG"), -2147483647 - 1);
  EXPECT_EQ(prefs.GetFloat("VOL"), 0.5f);
  EXPECT_EQ(prefs.GetString("PSEUDO1"), "Player \"one\"\n\xe5\xad\x97");
  // An empty string is a stored value, not a missing one, so the default must not take its place.
  EXPECT_TRUE(prefs.HasKey("EMPTY"));
  EXPECT_EQ(prefs.GetString("EMPTY", "def"), "");
  // A key answers only to its own kind; the others give the caller's default.
  EXPECT_EQ(prefs.GetFloat("LEVEL1", 7.5f), 7.5f);
  EXPECT_EQ(prefs.GetString("LEVEL1", "def"), "def");
  EXPECT_EQ(prefs.GetInt("VOL", 9), 9);
  EXPECT_EQ(prefs.GetString("VOL", "def"), "def");
  EXPECT_EQ(prefs.GetInt("PSEUDO1", 9), 9);
  EXPECT_EQ(prefs.GetFloat("PSEUDO1", 7.5f), 7.5f);
  EXPECT_EQ(prefs.GetInt("SWAP", 9), 9);
  EXPECT_EQ(prefs.GetString("SWAP"), "now a string");
  EXPECT_EQ(prefs.GetInt("MISSING", 4), 4);
  EXPECT_FALSE(prefs.HasKey("MISSING"));
  // None of the reads above, including those of a missing key or the wrong kind, may count as a
  // change.
  EXPECT_FALSE(prefs.Dirty());
  // The file reads as documented: one entry per line, kind named.
  const std::string text = ReadBytes(file).value_or("");
  EXPECT_NE(text.find("\"format\": 1"), std::string::npos) << text;
  EXPECT_NE(text.find("\"LEVEL1\": {\"int\": 2}"), std::string::npos) << text;
  EXPECT_NE(text.find("\"VOL\": {\"float\": 0.5}"), std::string::npos) << text;
  EXPECT_NE(text.find("\"SWAP\": {\"string\": \"now a string\"}"), std::string::npos) << text;
}

TEST(Preferences, DeleteKeyAndDeleteAllPersist) {
  TempFolder dir;
  const fs::path file = dir / "preferences.json";
  {
    Preferences prefs(file);
    prefs.SetInt("A", 1);
    prefs.SetFloat("B", 2);
    prefs.SetString("C", "3");
    prefs.DeleteKey("B");
    // Deleting a key that was never set has to be harmless.
    prefs.DeleteKey("NEVER");
    EXPECT_FALSE(prefs.HasKey("B"));
    EXPECT_EQ(prefs.GetFloat("B", -1), -1);
    EXPECT_TRUE(prefs.HasKey("A"));
  }  // the destructor saves
  {
    Preferences prefs(file);
    EXPECT_TRUE(prefs.HasKey("A"));
    EXPECT_FALSE(prefs.HasKey("B"));
    EXPECT_EQ(prefs.GetString("C"), "3");
    // This empties the store in memory and leaves it dirty; the file follows when the destructor
    // runs at the end of the block.
    prefs.DeleteAll();
    EXPECT_TRUE(prefs.Dirty());
    EXPECT_FALSE(prefs.HasKey("A"));
    EXPECT_FALSE(prefs.HasKey("C"));
  }
  // A file without entries is still a good file and must load without a warning.
  LogCapture log;
  Preferences prefs(file);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0) << log.Text();
  EXPECT_FALSE(prefs.HasKey("A"));
  EXPECT_FALSE(prefs.HasKey("C"));
}

TEST(Preferences, FloatsRoundTripBitForBit) {
  // 0.1 and 1/3 have no exact binary form, denorm_min has a single significant bit, and the
  // infinities have no JSON number to stand for them, so each needs care when turned into text.
  std::vector<float> floats = {0.1f,
                               1.0f / 3.0f,
                               -0.0f,
                               0.0f,
                               1.0f,
                               16777216.0f,
                               -123456.789f,
                               std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::epsilon(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  while (floats.size() < 3000) {
    // Random bits, not random numbers in a range, reach the whole span of exponents, from tiny
    // subnormals to values near the maximum.
    float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    // NaN is left out because many bit patterns mean NaN. It is stored once under its own key
    // below, and only its being NaN is checked.
    if (!std::isnan(f)) floats.push_back(f);
  }
  TempFolder dir;
  const fs::path file = dir / "preferences.json";
  {
    Preferences prefs(file);
    for (size_t i = 0; i < floats.size(); ++i) prefs.SetFloat("f" + std::to_string(i), floats[i]);
    prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    prefs.Save();
  }
  Preferences prefs(file);
  for (size_t i = 0; i < floats.size(); ++i) {
    // The default of 42 makes a lost key show up as a bit mismatch.
    float back = prefs.GetFloat("f" + std::to_string(i), 42.0f);
    EXPECT_EQ(Bits(back), Bits(floats[i])) << "value " << floats[i] << " read back as " << back;
  }
  EXPECT_TRUE(std::isnan(prefs.GetFloat("nan")));
}

TEST(Preferences, UnchangedValuesDoNotDirtyTheStore) {
  TempFolder dir;
  Preferences prefs(dir / "preferences.json");
  prefs.SetInt("A", 1);
  prefs.SetFloat("B", 0.0f);
  prefs.SetString("C", "x");
  prefs.Save();
  // The same values are set again after the save, which must leave the store clean. The zero is
  // repeated with its own sign here, since the other sign counts as a change.
  prefs.SetInt("A", 1);
  prefs.SetFloat("B", 0.0f);
  prefs.SetString("C", "x");
  prefs.DeleteKey("NEVER");
  EXPECT_FALSE(prefs.Dirty());
  prefs.SetFloat("B", -0.0f);  // a different float, though it compares equal
  EXPECT_TRUE(prefs.Dirty());
}

// Every change must be readable from the disk no later than one second of ticks after it was made.
// Frames here take no real time, so the test waits for the background writer before it looks.
TEST(Preferences, TickWritesEachChangeWithinOneSecond) {
  for (double step : {1.0 / 60, 1.0 / 30, 0.1, 0.25, 0.5, 1.0}) {
    SCOPED_TRACE("frame step " + std::to_string(step));
    TempFolder dir;
    const fs::path file = dir / "preferences.json";
    Preferences prefs(file);
    // A change every frame for three seconds: the disk must never lag more than a second behind.
    const int frames = static_cast<int>(std::lround(3.0 / step));
    const int framesPerSecond = static_cast<int>(std::lround(1.0 / step));
    for (int frame = 0; frame < frames; ++frame) {
      prefs.SetInt("frame", frame);
      prefs.Tick(step);
      // The newest change that has already seen a full second of ticks. With a step of 0.25 there
      // are 4 frames a second, so after frame 5 this is 5 - 4 + 1 = 2: ticks 2, 3, 4 and 5 have
      // passed since that change was made. It is negative during the first second, when nothing is
      // due yet.
      const int madeASecondAgo = frame - framesPerSecond + 1;
      if (madeASecondAgo >= 0) {
        prefs.WaitForWrites();
        Preferences onDisk(file);
        // A newer value is fine, hence not an equality. The default of -1 fails the check if the
        // file is missing, and ASSERT ends the test at the first lag instead of repeating it for
        // each later frame.
        ASSERT_GE(onDisk.GetInt("frame", -1), madeASecondAgo) << "after frame " << frame;
      }
    }
    // One change, then ticks totalling one second.
    prefs.SetString("last", "done");
    // The number of ticks times the step is one second for each step in the list, for example 10
    // ticks of 0.1.
    for (int i = 0; i < framesPerSecond; ++i) prefs.Tick(step);
    prefs.WaitForWrites();
    EXPECT_FALSE(prefs.Dirty());
    EXPECT_EQ(Preferences(file).GetString("last"), "done");
  }
}

TEST(Preferences, NothingIsRewrittenWhenNothingChanged) {
  TempFolder dir;
  const fs::path file = dir / "preferences.json";
  Preferences prefs(file);
  prefs.SetInt("A", 1);
  prefs.Save();
  ASSERT_TRUE(fs::exists(file));
  // Take the file away: any write would bring it back.
  fs::remove(file);
  fs::remove(BackupFile(file));
  // Setting the value the store already holds is no change, even though the file is gone: the
  // store goes by what it has in memory and does not look at the disk.
  prefs.SetInt("A", 1);
  prefs.Save();
  for (int i = 0; i < 600; ++i) prefs.Tick(1.0 / 60);
  prefs.WaitForWrites();
  EXPECT_FALSE(fs::exists(file));
  // A real change followed by one second of ticks brings the file back, which shows that the quiet
  // above was not a store that had stopped writing.
  prefs.SetInt("A", 2);
  for (int i = 0; i < 60; ++i) prefs.Tick(1.0 / 60);
  prefs.WaitForWrites();
  EXPECT_EQ(Preferences(file).GetInt("A"), 2);
}

TEST(Preferences, SavingKeepsThePreviousGoodFileAsBackup) {
  TempFolder dir;
  const fs::path file = dir / "preferences.json";
  const fs::path temporary = dir / "preferences.json.tmp";
  Preferences prefs(file);
  prefs.SetInt("n", 1);
  prefs.Save();
  EXPECT_FALSE(fs::exists(BackupFile(file)));  // nothing came before
  prefs.SetInt("n", 2);
  prefs.Save();
  // The backup is a complete preferences file, so it can be opened as a store itself. Nothing is
  // changed through it, so nothing is written when it goes away.
  EXPECT_EQ(Preferences(BackupFile(file)).GetInt("n"), 1);
  EXPECT_EQ(Preferences(file).GetInt("n"), 2);
  EXPECT_FALSE(fs::exists(temporary));
  // Leftovers of an interrupted write are ignored by loading and replaced by the next save.
  WriteBytes(temporary, "{\"form");
  WriteBytes(dir / "preferences.json.bak.tmp", "garbage");
  {
    LogCapture log;
    Preferences again(file);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0) << log.Text();
    EXPECT_EQ(again.GetInt("n"), 2);
  }
  // The backup moves on with each save: after writing 3 it holds 2, not the 1 it held before.
  prefs.SetInt("n", 3);
  prefs.Save();
  EXPECT_EQ(Preferences(BackupFile(file)).GetInt("n"), 2);
  EXPECT_EQ(Preferences(file).GetInt("n"), 3);
}

namespace {

// The trace of a failing case shows these as 0, 1 and 2, in this order.
enum class Backup { None, Good, Damaged };

struct DamageCase {
  const char* name;
  std::optional<std::string> file;  // nothing: the file is missing
};

// The values 7 and "Backup" occur in none of the damaged files, where LEVEL1 is 3, so a read shows
// plainly where it came from.
const char* const GOOD_BACKUP =
    R"({"format":1,"values":{"LEVEL1":{"int":7},"PSEUDO1":{"string":"Backup"}}})";

}  // namespace

// Files whose shape is damaged (or that a newer version wrote) give way to the backup; their bytes
// are kept as ".damaged" before the first save over them.
TEST(Preferences, DamagedFilesFallBackToTheBackupThenToEmptyWithOneWarning) {
  // The garbage literal is split after \x7f because a hex escape takes in as many hex digits as
  // follow and would swallow the E. "missing" has no file at all, while "empty" has one of zero
  // length, which counts as damaged.
  const DamageCase cases[] = {
      {"missing", std::nullopt},
      {"garbage", std::string("\x7f"
                              "ELF\x02\x01 not json at all")},
      {"truncated",
       std::string(R"({"format": 1, "values": {"LEVEL1": {"int": 3}, "PSEUDO1": {"str)")},
      {"empty", std::string()},
      {"blank", std::string("  \n\n")},
      {"zero bytes", std::string(64, '\0')},
      {"array", std::string("[1, 2, 3]")},
      {"no values", std::string(R"({"format": 1})")},
      {"values not an object", std::string(R"({"format": 1, "values": [1]})")},
      {"unknown format", std::string(R"({"format": 0, "values": {}})")},
      {"newer format", std::string(R"({"format": 2, "values": {"LEVEL1": {"int": 3}}})")},
      {"deep format",
       "{\"format\": " + std::string(60000, '[') + std::string(60000, ']') + ", \"values\": {}}"},
      {"text after the end", std::string(R"({"format": 1, "values": {}} {)")},
  };
  for (const DamageCase& c : cases) {
    // Each of the 13 files meets each state of the backup, 39 runs in all.
    for (Backup backup : {Backup::None, Backup::Good, Backup::Damaged}) {
      SCOPED_TRACE(std::string(c.name) + ", backup " + std::to_string(static_cast<int>(backup)));
      TempFolder dir;
      const fs::path file = dir / "preferences.json";
      if (c.file) WriteBytes(file, *c.file);
      // The damaged backup is cut off in the middle of its object. For Backup::None the bytes are
      // picked but not written.
      const std::string backupBytes = backup == Backup::Good ? GOOD_BACKUP : "{\"format\":1,";
      if (backup != Backup::None) WriteBytes(BackupFile(file), backupBytes);

      const std::optional<std::string> backupOnDisk =
          backup == Backup::None ? std::nullopt : std::optional<std::string>(backupBytes);

      LogCapture log;
      Preferences prefs(file);
      // With neither a file nor a backup there is nothing to report, so the start is silent.
      const bool firstRun = !c.file && backup == Backup::None;
      // Something was on the disk but gave no usable values. A missing file with a damaged backup
      // belongs here: it is no first run, and it earns one warning.
      const bool emptied = !firstRun && backup != Backup::Good;
      EXPECT_EQ(log.CountLevel(LogLevel::Warning), firstRun ? 0 : 1) << log.Text();
      EXPECT_EQ(log.CountLevel(LogLevel::Error), 0) << log.Text();
      EXPECT_EQ(log.Count(file.string()), firstRun ? 0 : 1) << log.Text();
      EXPECT_EQ(log.Count("using the backup"), backup == Backup::Good ? 1 : 0) << log.Text();
      EXPECT_EQ(log.Count("starting with empty values"), emptied ? 1 : 0) << log.Text();
      EXPECT_LT(log.Text().size(), 600u) << "messages quote a short excerpt";
      EXPECT_EQ(prefs.GetInt("LEVEL1", -1), backup == Backup::Good ? 7 : -1);
      EXPECT_EQ(prefs.GetString("PSEUDO1", "none"), backup == Backup::Good ? "Backup" : "none");
      EXPECT_FALSE(prefs.HasKey("VOL"));
      EXPECT_FALSE(prefs.Dirty());
      // Loading never deletes or rewrites anything.
      EXPECT_EQ(ReadBytes(file), c.file);
      EXPECT_EQ(ReadBytes(BackupFile(file)), backupOnDisk);
      EXPECT_FALSE(fs::exists(Preferences::DamagedOf(file)));

      // The next save keeps the damaged file's bytes, then replaces it, never the backup.
      prefs.SetInt("LEVEL1", 9);
      prefs.Save();
      // The count has not moved since loading, so keeping the damaged copy and saving add no
      // warning of their own.
      EXPECT_EQ(log.CountLevel(LogLevel::Warning), firstRun ? 0 : 1) << log.Text();
      EXPECT_EQ(Preferences(file).GetInt("LEVEL1"), 9);
      // The backup stays byte for byte as it was, even when absent or damaged, because the file
      // being replaced was not a good one.
      EXPECT_EQ(ReadBytes(BackupFile(file)), backupOnDisk);
      // For the missing file both sides are empty optionals, meaning that no damaged copy may
      // appear.
      EXPECT_EQ(ReadBytes(Preferences::DamagedOf(file)), c.file);
    }
  }
}

TEST(Preferences, WriteFailuresWarnOnceEachAndKeepTheValues) {
  TempFolder dir;
  const fs::path blocker = dir / "data";
  const fs::path file = blocker / "preferences.json";
  // A regular file at the folder's path makes creating the folder fail for any user, root
  // included, which file permissions would not.
  WriteBytes(blocker, "a file where the data folder should be");
  LogCapture log;
  Preferences prefs(file);
  // Opening the store is quiet here: a file that cannot exist yet is treated like a first run, and
  // only saving complains.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0) << log.Text();
  prefs.SetInt("LEVEL1", 4);
  prefs.Save();
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << log.Text();
  EXPECT_EQ(log.Count("cannot save " + file.string()), 1) << log.Text();
  // The store stays dirty after a failed save, which is what lets later ticks try again.
  EXPECT_TRUE(prefs.Dirty());
  EXPECT_EQ(prefs.GetInt("LEVEL1"), 4);
  prefs.SetString("PSEUDO1", "still here");
  prefs.Save();
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2) << log.Text();
  EXPECT_EQ(prefs.GetString("PSEUDO1"), "still here");

  // Once the folder can be made, ticking alone gets everything onto the disk.
  fs::remove(blocker);
  // Up to ten seconds of ticks leave room for a pause between attempts. Waiting in each pass lets
  // a finished write clear the dirty state before the loop tests it.
  for (int i = 0; i < 60 * 10 && prefs.Dirty(); ++i) {
    prefs.Tick(1.0 / 60);
    prefs.WaitForWrites();
  }
  EXPECT_FALSE(prefs.Dirty());
  Preferences onDisk(file);
  EXPECT_EQ(onDisk.GetInt("LEVEL1"), 4);
  EXPECT_EQ(onDisk.GetString("PSEUDO1"), "still here");

  // A store that cannot save when destroyed says so and goes on.
  const fs::path blocked = dir / "other" / "preferences.json";
  WriteBytes(dir / "other", "");
  // The same capture already holds the earlier warnings, so only the difference counts.
  const int before = log.CountLevel(LogLevel::Warning);
  {
    Preferences doomed(blocked);
    doomed.SetInt("A", 1);
  }
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), before + 1) << log.Text();
}

TEST(Preferences, CurrentIsSetByTheRuntimeAndClearedWithItsStore) {
  TempFolder dir;
  // The current store is global to the process, so anything an earlier test left there is cleared
  // first.
  Preferences::SetCurrent(nullptr);
  EXPECT_EQ(Preferences::Current(), nullptr);
  {
    Preferences prefs(dir / "preferences.json");
    Preferences::SetCurrent(&prefs);
    EXPECT_EQ(Preferences::Current(), &prefs);
    EXPECT_EQ(prefs.File(), dir / "preferences.json");
  }
  // The destructor must clear the pointer, or callers of Current would be handed a store that no
  // longer exists.
  EXPECT_EQ(Preferences::Current(), nullptr);
}

namespace {

// Sets (or unsets, for nullptr) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    // The old value is copied before the change, because the pointer from getenv may stop being
    // valid once the variable is set again.
    if (const char* old = std::getenv(name)) _old = old;
    // Null and the empty string differ here: null removes the variable, while "" leaves it set but
    // empty.
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // A variable that was unset before is removed again, not left behind as an empty one.
  ~ScopedEnv() {
    if (_old)
      ::setenv(_name, _old->c_str(), 1);
    else
      ::unsetenv(_name);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
  const char* _name;
  std::optional<std::string> _old;
};

}  // namespace

TEST(Preferences, DefaultFolderFollowsTheEnvironmentAndIsCreated) {
  TempFolder dir;
  // These strings must outlive the table below, which holds pointers into them.
  const std::string data = (dir / "data").string();
  const std::string xdg = (dir / "xdg").string();
  const std::string home = (dir / "home").string();
  // The first usable variable decides the folder. An empty dataDir counts as unset, and a relative
  // xdgDataHome is passed over in favour of the home folder.
  struct Case {
    const char* dataDir;
    const char* xdgDataHome;
    fs::path expected;
  } cases[] = {
      {data.c_str(), xdg.c_str(), dir / "data"},
      {"", xdg.c_str(), dir / "xdg" / "starwake"},
      {nullptr, xdg.c_str(), dir / "xdg" / "starwake"},
      {nullptr, "relative/ignored", dir / "home" / ".local" / "share" / "starwake"},
      {nullptr, nullptr, dir / "home" / ".local" / "share" / "starwake"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.string());
    ScopedEnv a("STARWAKE_DATA_DIR", c.dataDir);
    ScopedEnv b("XDG_DATA_HOME", c.xdgDataHome);
    // HOME points into the temporary folder, so the fallback cases do not touch the real home of
    // whoever runs the test.
    ScopedEnv h("HOME", home.c_str());
    const fs::path folder = Preferences::DefaultFolder();
    EXPECT_EQ(folder, c.expected);
    // The test makes none of these folders itself, so the call has to create missing parents too,
    // as with .local and share under home.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Preferences::DefaultFile(folder), c.expected / "preferences.json");
  }
}
