// The real program on saved data that is partly bad or at its limits: what was good survives a
// launch and its save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "RunProgram.h"
#include "TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Launches the real program on a preferences.json prepared in a temporary folder, then judges it
// by its exit code, its output and the file it leaves behind. The file has to be written before
// the launch and read after it, since the program saves over it. Two tests follow single values
// through one launch; the table-driven one fills a list of keys with extreme or wrongly typed
// entries and lets the bot play for four minutes.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A missing or broken file makes the parse throw, which fails the test, so the callers need no
// check of their own.
json Values(const fs::path& file) {
  return json::parse(Slurp(file))["values"];
}

// Plays one second without the bot, enough for a launch and its save. The folder belongs to the
// caller, who reads it afterwards.
ProgramResult RunOn(const TempDir& data) {
  return RunProgram(STARWAKE_BINARY,
                    {"--headless", "--seconds", "1", "--data-dir", data.path().string()});
}

TEST(SavedData, GoodEntriesAroundABadOneSurviveALaunchAndASave) {
  TempDir data;
  // 1e39 is valid JSON and fits a double but is beyond the largest float, about 3.4e38, so only
  // that one entry is bad, not the whole file.
  const std::string original =
      R"({"format": 1, "values": {"LEVEL1": {"int": 3}, "PSEUDO1": {"string": "Ace"},)"
      R"( "VT_PLAYER_LAUNCH_COUNT": {"int": 41}, "VOLUME1": {"float": 1e39}}})";
  data.Write("preferences.json", original);
  ProgramResult r = RunOn(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("left out the entry \"VOLUME1\""), std::string::npos) << r.err;
  json values = Values(data.path() / "preferences.json");
  EXPECT_EQ(values["LEVEL1"]["int"], 3);
  EXPECT_EQ(values["PSEUDO1"]["string"], "Ace");
  EXPECT_EQ(values["VT_PLAYER_LAUNCH_COUNT"]["int"], 42) << "this launch counted";
  EXPECT_FALSE(values.contains("VOLUME1"));
  // The copy set aside must match the original byte for byte, bad entry included; that is why
  // Slurp reads in binary mode.
  EXPECT_EQ(Slurp(data.path() / "preferences.json.damaged"), original);
}

TEST(SavedData, ALaunchCountAtTheIntLimitStaysThere) {
  TempDir data;
  // 2147483647 is the largest 32-bit int, so counting this launch in the usual way would overflow;
  // the count has to stay where it is.
  data.Write("preferences.json",
             R"({"format": 1, "values": {"VT_PLAYER_LAUNCH_COUNT": {"int": 2147483647}}})");
  ProgramResult r = RunOn(data);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Values(data.path() / "preferences.json")["VT_PLAYER_LAUNCH_COUNT"]["int"], 2147483647);
}

// Every key the game and its kit read, holding what no version of the game writes: the int
// limits, -1, or the other kind. The bot plays on each, which must end normally (under the
// sanitizers an overflow anywhere fails it: a level of INT_MIN used to).
struct Hostile {
  const char* name;
  // Each is a whole entry as the file stores it, such as {"int": -1}, not a bare value.
  json intKeys, stringKeys;  // the entry every key of that kind holds
};

// The last row swaps the kinds: int keys get a string entry and string keys an int. A braced pair
// that starts with a string becomes a JSON object member.
const Hostile HOSTILE[] = {
    {"IntMin", {{"int", INT32_MIN}}, {{"string", "\x01\xed\x9f\xbf 9999-99-99 {"}}},
    {"IntMax", {{"int", INT32_MAX}}, {{"string", ""}}},
    {"MinusOne", {{"int", -1}}, {{"string", std::string(300, 'x')}}},
    {"OtherKinds", {{"string", "\u001b[2J 9999-99-99"}}, {{"int", INT32_MIN}}},
};

class HostileSavedData : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileSavedData, ValuesAtTheLimitsOrOfTheWrongKindPlayLikeAnyOther) {
  const char* const INT_KEYS[] = {"LEVEL1",
                                  "NUMCHARACTER1",
                                  "NUMCHARACTER01",
                                  "VIBRATION1",
                                  "SOUNDEFFECT1",
                                  "SOUNDMUSIC1",
                                  "GDPR_ADS1",
                                  "GDPR_ANALYTICS1",
                                  "INTERSTITIALS_NB1",
                                  "REWARDEDS_NB1",
                                  "TIMESTAMP1",
                                  "LEVEL_PLAYED1",
                                  "LEVEL_WON1",
                                  "VT_PLAYER_LAUNCH_COUNT",
                                  "VT_PLAYER_GAME_COUNT",
                                  "VT_PLAYER_RETENTION_D1"};
  const char* const STRING_KEYS[] = {"PSEUDO1",   "ADVERTISING_ID1",     "BLUEFEN_REVENUE1",
                                     "LANGUAGE1", "VT_PLAYER_FIRST_DAY", "VT_PLAYER_SAMPLE"};
  json values = json::object();
  // Every key of a kind gets the same entry, so one launch meets all the extremes of a row
  // together.
  for (const char* key : INT_KEYS) values[key] = GetParam().intKeys;
  for (const char* key : STRING_KEYS) values[key] = GetParam().stringKeys;
  TempDir data;
  data.Write("preferences.json", json{{"format", 1}, {"values", values}}.dump());
  ProgramResult r =
      RunProgram(STARWAKE_BINARY, {"--headless", "--autoplay", "--seconds", "240", "--seed", "5",
                                   "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // 240 seconds at 60 frames each make 14400, which shows that the run went its full length and
  // did not stop early with exit code 0.
  EXPECT_NE(r.out.find("\"frames\":14400"), std::string::npos) << r.out;
  // Only the shape is checked, because four minutes of play may change the values themselves.
  EXPECT_TRUE(json::parse(Slurp(data.path() / "preferences.json")).is_object());
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, HostileSavedData, ::testing::ValuesIn(HOSTILE),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
