// Damaged, unreadable and blocked preferences files: nothing a player had is lost unseen, and a
// stray file or folder never stops the game from saving.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/prefs/Preferences.h"
#include "tests/runtime/prefs/PrefsTestFiles.h"

namespace fs = std::filesystem;

namespace {

// A good file around one bad entry.
std::string FileWith(const std::string& badEntry) {
  // The bad text is pasted in raw between good entries, so a loader that gave up at it would lose
  // the launch count that follows.
  return R"({"format": 1, "values": {"LEVEL1": {"int": 3}, "PSEUDO1": {"string": "Ace"}, )"
         R"("BAD": )" +
         badEntry + R"(, "VT_PLAYER_LAUNCH_COUNT": {"int": 41}}})";
}

// Directory iteration has no fixed order, so the names are sorted to be compared with a literal
// list. Subfolders are listed by name but not entered.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(PreferencesDamage, ABadEntryIsLeftOutAndEveryOtherEntryKept) {
  // The numbers lie just or far outside their ranges: a float ends near 3.4e38, a double near
  // 1.8e308, and an int runs from -2147483648 to 2147483647. The deeply nested values would
  // exhaust the stack of a parser that recursed without a limit.
  const std::pair<const char*, std::string> cases[] = {
      {"float beyond the float range", R"({"float": 1e39})"},
      {"int beyond 32 bits", R"({"int": 4000000000})"},
      {"int below 32 bits", R"({"int": -2147483649})"},
      {"number beyond a double", R"({"float": 1e400})"},
      {"string that is not UTF-8", "{\"string\": \"bad \xff byte\"}"},
      {"bare value", "3"},
      {"two kinds", R"({"int": 3, "float": 1.5})"},
      {"unknown kind", R"({"bool": true})"},
      {"fractional int", R"({"int": 1.5})"},
      {"deep value", std::string(60000, '[') + std::string(60000, ']')},
      {"deep kind", R"({"string": )" + std::string(5000, '[') + std::string(5000, ']') + "}"},
  };
  for (const auto& [name, bad] : cases) {
    SCOPED_TRACE(name);
    TempFolder dir;
    const fs::path file = dir / "preferences.json";
    const std::string original = FileWith(bad);
    WriteBytes(file, original);
    // Loading happens in the constructor, so the capture has to start before the store is made.
    LogCapture log;
    {
      Preferences prefs(file);
      EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << log.Text();
      EXPECT_EQ(log.Count("left out the entry \"BAD\""), 1) << log.Text();
      // The deep value is 120000 characters long, so this bound fails if the warning quotes an
      // entry in full.
      EXPECT_LT(log.Text().size(), 400u) << log.Text().substr(0, 400);
      EXPECT_EQ(prefs.GetInt("LEVEL1"), 3);
      EXPECT_EQ(prefs.GetString("PSEUDO1"), "Ace");
      EXPECT_EQ(prefs.GetInt("VT_PLAYER_LAUNCH_COUNT"), 41);
      EXPECT_FALSE(prefs.HasKey("BAD"));
      EXPECT_EQ(ReadBytes(file), original) << "loading writes nothing";
      // A real change is needed here, because saving an unchanged store writes nothing.
      prefs.SetInt("VT_PLAYER_LAUNCH_COUNT", 42);
      prefs.Save();
    }
    // A fresh capture separates this load from the first. No warning now means the bad entry did
    // not get into the saved file.
    LogCapture after;
    Preferences again(file);
    EXPECT_EQ(after.CountLevel(LogLevel::Warning), 0) << after.Text();
    EXPECT_EQ(again.GetInt("LEVEL1"), 3);
    EXPECT_EQ(again.GetString("PSEUDO1"), "Ace");
    EXPECT_EQ(again.GetInt("VT_PLAYER_LAUNCH_COUNT"), 42);
    // The file as it was is kept beside, and the partly bad file never became the backup.
    EXPECT_EQ(ReadBytes(Preferences::DamagedOf(file)), original);
    EXPECT_FALSE(fs::exists(BackupFile(file)));
  }
}

TEST(PreferencesDamage, TheNewestDamagedFileIsTheOneKept) {
  TempFolder dir;
  const fs::path file = dir / "preferences.json";
  // Both rounds share one folder. The second damages the file that the first had saved, and its
  // different bytes must replace the earlier damaged copy instead of being put beside it.
  for (const char* bad : {R"({"int": 1e3})", R"({"float": "soon"})"}) {
    WriteBytes(file, FileWith(bad));
    LogCapture log;
    Preferences prefs(file);
    prefs.SetInt("LEVEL1", 4);
    prefs.Save();
    EXPECT_EQ(ReadBytes(Preferences::DamagedOf(file)), FileWith(bad));
  }
  // There is no backup in the list, since each save replaced a damaged file and only a good one
  // may become the backup.
  EXPECT_EQ(FilesIn(dir.Path()),
            (std::vector<std::string>{"preferences.json", "preferences.json.damaged"}));
}

TEST(PreferencesDamage, AFileOfANewerFormatIsKeptBeforeItIsSavedOver) {
  TempFolder dir;
  const fs::path file = dir / "preferences.json";
  // The entry itself is well formed, yet the format number rules out the whole file. LEVEL1 is 3
  // here and 2 in the backup, so the value read tells which was used.
  const std::string newer = R"({"format": 7, "values": {"LEVEL1": {"int": 3}}, "more": [1]})";
  WriteBytes(file, newer);
  WriteBytes(BackupFile(file), R"({"format": 1, "values": {"LEVEL1": {"int": 2}}})");
  LogCapture log;
  Preferences prefs(file);
  EXPECT_EQ(log.Count("has a newer format"), 1) << log.Text();
  EXPECT_EQ(prefs.GetInt("LEVEL1"), 2) << "the backup's values";
  prefs.SetString("PSEUDO1", "Ace");
  prefs.Save();
  EXPECT_EQ(ReadBytes(Preferences::DamagedOf(file)), newer);
  EXPECT_EQ(Preferences(file).GetString("PSEUDO1"), "Ace");
}

// Permission denied, or a folder where the file should be: never replaced, said once.
TEST(PreferencesDamage, AFileThatCannotBeReadIsNeverReplaced) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& file);
  };
  const Case cases[] = {
      {"folder", [](const fs::path& file) { fs::create_directory(file); }},
      {"no permission",
       [](const fs::path& file) {
         // The value 3 differs from the backup's 2, so a later read shows which file the store
         // took its values from.
         WriteBytes(file, R"({"format": 1, "values": {"LEVEL1": {"int": 3}}})");
         ::chmod(file.c_str(), 0);
       }},
      // Opening a pipe to read it would wait for a writer forever.
      {"pipe", [](const fs::path& file) { ::mkfifo(file.c_str(), 0644); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "no permission" && ::geteuid() == 0) continue;  // root reads all
    TempFolder dir;
    const fs::path file = dir / "preferences.json";
    c.make(file);
    WriteBytes(BackupFile(file), R"({"format": 1, "values": {"LEVEL1": {"int": 2}}})");
    LogCapture log;
    {
      Preferences prefs(file);
      EXPECT_TRUE(prefs.readOnly());
      EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << log.Text();
      EXPECT_EQ(log.Count("cannot be read"), 1) << log.Text();
      EXPECT_EQ(log.Count("nothing is saved over it"), 1) << log.Text();
      EXPECT_EQ(prefs.GetInt("LEVEL1"), 2) << "the backup's values, in memory";
      prefs.SetInt("LEVEL1", 5);
      EXPECT_EQ(prefs.GetInt("LEVEL1"), 5);
      prefs.Save();
      // These are ten seconds of ticks, far beyond the one second in which a change is normally
      // written, so a retry would show up as a second warning or a replaced file.
      for (int i = 0; i < 600; ++i) prefs.Tick(1.0 / 60);
    }
    // Checked after the block so that the destructor, which also tries to save pending changes, is
    // covered by the count.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << "said once: " << log.Text();
    ::chmod(file.c_str(), 0644);
    // Permissions have been restored by now, so the last branch can read the bytes. The pipe is
    // only checked for still being a pipe, because reading it would block.
    if (fs::is_directory(file)) {
      EXPECT_TRUE(fs::is_empty(file));
    } else if (fs::is_fifo(file)) {
      SUCCEED();
    } else {
      EXPECT_EQ(ReadBytes(file), R"({"format": 1, "values": {"LEVEL1": {"int": 3}}})");
    }
    // Exactly two names also rules out a damaged copy or a leftover temporary.
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{"preferences.json", "preferences.json.bak"}));
  }
}

// Something else holding a name the store writes must not stop the main file from being saved.
TEST(PreferencesDamage, StrayFoldersUnderTheStoresOtherNamesDoNotBlockSaving) {
  for (const char* stray : {"preferences.json.bak", "preferences.json.tmp",
                            "preferences.json.bak.tmp", "preferences.json.damaged"}) {
    SCOPED_TRACE(stray);
    TempFolder dir;
    const fs::path file = dir / "preferences.json";
    fs::create_directory(dir / stray);
    // With something inside, the folder cannot be cleared by a plain remove, which does delete
    // empty folders.
    WriteBytes(dir / stray / "keep", "mine");
    // A damaged start, so the damaged copy is written too.
    WriteBytes(file, FileWith(R"({"int": "x"})"));
    LogCapture log;
    {
      Preferences prefs(file);
      // The first save replaces the damaged file, and the next two replace good ones. The backup
      // is therefore due twice, which is what tests that its warning comes only once.
      for (int n = 1; n <= 3; ++n) {
        prefs.SetInt("n", n);
        prefs.Save();
        EXPECT_FALSE(prefs.Dirty());
        EXPECT_EQ(Preferences(file).GetInt("n"), n);
      }
    }
    EXPECT_EQ(log.Count("cannot save"), 0) << log.Text();
    EXPECT_LE(log.Count("cannot keep the backup"), 1) << "warned once at most: " << log.Text();
    EXPECT_EQ(ReadBytes(dir / stray / "keep"), "mine") << "the stray folder is left alone";
    // The damaged file was kept, under its usual name or beside it.
    int copies = 0;
    // Searching backwards from position 0 is a prefix test, so a copy under a longer name counts
    // too. The regular file check skips the stray folder when it holds the usual name itself.
    for (const std::string& name : FilesIn(dir.Path()))
      if (name.rfind("preferences.json.damaged", 0) == 0 && fs::is_regular_file(dir / name)) {
        EXPECT_EQ(ReadBytes(dir / name), FileWith(R"({"int": "x"})"));
        ++copies;
      }
    // One copy after three saves: the later ones replace good files and must not add more.
    EXPECT_EQ(copies, 1);
    // No temporary is left behind.
    for (const std::string& name : FilesIn(dir.Path()))
      EXPECT_TRUE(name.find(".tmp-") == std::string::npos) << name;
  }
}
