// The program's command line: runs, summaries and refusals.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "RunProgram.h"
#include "TempDir.h"

namespace {

// The summary is the last line of stdout that is not empty. Trailing newlines are skipped first,
// then the newline before that line is looked for: in "a\n{}\n" `end` is 3 and `start` is 1, so
// "{}\n" is parsed, its newline being plain whitespace to JSON. Output of a single line has no
// such newline and is parsed from 0. Empty output makes the parser throw, which fails the test, so
// most callers assert the exit code first to show stderr instead.
nlohmann::json LastLine(const std::string& out) {
  size_t end = out.find_last_not_of('\n');
  size_t start = out.find_last_of('\n', end);
  return nlohmann::json::parse(out.substr(start == std::string::npos ? 0 : start + 1));
}

TEST(Cli, HeadlessRunPrintsItsSummary) {
  TempDir data;
  ProgramResult r = RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "2", "--seed", "7",
                                                 "--data-dir", data.path().string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json summary = LastLine(r.out);
  EXPECT_DOUBLE_EQ(summary["seconds"].get<double>(), 2.0);
  // A headless run steps 60 frames to each simulated second, so 2 s must give exactly 120 however
  // fast the machine is.
  EXPECT_EQ(summary["frames"].get<int>(), 120);
  EXPECT_EQ(summary["seed"].get<uint64_t>(), 7u);
}

TEST(Cli, AutoplayBotStartsARunAndFliesTheSameWayForTheSameSeed) {
  TempDir data;
  ProgramResult r =
      RunProgram(STARWAKE_BINARY, {"--headless", "--autoplay", "--seconds", "12", "--seed", "5",
                                   "--data-dir", data.path().string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json summary = LastLine(r.out);
  EXPECT_EQ(summary["state"], "Playing");
  // The state alone would also hold for a ship that never moved; the distance shows that the bot
  // steers.
  EXPECT_GT(summary["distance"].get<double>(), 10);
  // The same seed, the same run.
  TempDir again;
  // The second run gets a data folder of its own, because what the first one saved in its folder
  // could otherwise change the start of this one.
  ProgramResult r2 =
      RunProgram(STARWAKE_BINARY, {"--headless", "--autoplay", "--seconds", "12", "--seed", "5",
                                   "--data-dir", again.path().string()});
  ASSERT_EQ(r2.exitCode, 0) << r2.err;
  // The whole JSON objects are compared, so a field added to the summary later must also be the
  // same for the same seed.
  EXPECT_EQ(LastLine(r2.out), summary);
}

// Interrupted or terminated, a run ends as it would at its last frame: summary, save, and the
// signal's exit code. A headless run used to ignore both.
TEST(Cli, SigintAndSigtermEndTheRunCleanly) {
  // The expected codes follow the shell's convention of 128 plus the signal number: 130 for SIGINT
  // (2) and 143 for SIGTERM (15).
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TempDir data;
    // The length is far beyond what the test waits for, so only the signal can end this run in
    // time.
    StartedProgram program(
        STARWAKE_BINARY, {"--headless", "--seconds", "100000", "--data-dir", data.path().string()});
    // The signal is held back until the program has logged this line. Sent right after the start,
    // it could arrive before the program handles signals, and the default action would kill it
    // with no summary or save.
    ASSERT_TRUE(program.WaitForErr("VTManager : Initialize", 30)) << program.Err();
    program.Signal(signal);
    ProgramResult r = program.Wait(30);
    EXPECT_EQ(r.exitCode, 128 + signal) << r.err;
    nlohmann::json summary = LastLine(r.out);  // (the signal may come before the first frame)
    EXPECT_LT(summary["seconds"].get<double>(), 100000);
    std::ifstream prefs(data.path() / "preferences.json");
    ASSERT_TRUE(prefs) << "saved";
    // The fresh data folder makes this the first launch, so a count of 1 shows that the file was
    // written by this very run.
    EXPECT_EQ(nlohmann::json::parse(prefs)["values"]["VT_PLAYER_LAUNCH_COUNT"]["int"], 1);
  }
}

TEST(Cli, BadOptionsExitWithUsage) {
  // An unknown option, a value that is no number, an option whose value is absent and a negative
  // seed. The first entry spells out its type because the loop deduces the element type from it; a
  // bare inner brace list gives nothing to deduce from.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--bogus"}, {"--seconds", "soon"}, {"--seed"}, {"--seed", "-3"}}) {
    ProgramResult r = RunProgram(STARWAKE_BINARY, args);
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_NE(r.err.find("usage: starwake"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(Cli, BrokenAssetStopsWithExitTwoNamingTheFile) {
  TempDir assets, data;
  // The folder holds nothing but this scene. The number 5 stands where a string belongs, in the
  // first child, hence index 0 in the expected path.
  assets.Write("Scenes/Main.json", R"({ "children": [ { "name": 5 } ] })");
  ProgramResult r =
      RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "1", "--assets",
                                   assets.path().string(), "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Scenes/Main.json: at /children/0/name: expected a string"),
            std::string::npos)
      << r.err;
}

TEST(Cli, NumberBeyondADoubleInTheSceneStopsWithExitTwo) {
  TempDir assets, data;
  // The scene is written as raw text because a json value stores such a number as a double, whose
  // largest value is about 1.8e308, and so could not carry 1e400 into the file. The message must
  // quote the number as it was typed.
  assets.Write("Scenes/Main.json",
               R"({ "children": [ { "name": "R", "components": [ { "type": "ResourcesManager",
                                   "numberMaps": 1e400 } ] } ] })");
  ProgramResult r =
      RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "1", "--assets",
                                   assets.path().string(), "--data-dir", data.path().string()});
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("Scenes/Main.json: at /children/0/components/0/numberMaps: expected a "
                       "number a double can hold, found 1e400"),
            std::string::npos)
      << r.err;
}

}  // namespace

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

namespace {

// Plain ints rather than bytes, so that -1 can stand for an image that did not load.
struct Pixel {
  int r, g, b;
};

// Reads one pixel of a PNG file. `x` and `y` must lie inside the image, since they go straight
// into the address. A file that cannot be loaded gives -1 in each channel, a value no real pixel
// has, and callers can test for that.
Pixel PixelOf(const std::string& png, int x, int y) {
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (!loaded) return {-1, -1, -1};
  // Whatever format the file was loaded in, RGBA32 puts the bytes in memory as red, green, blue,
  // alpha on every byte order, which the indexing below relies on.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  // Rows are `pitch` bytes apart, which may be more than four times the width, so the row offset
  // must not be worked out from the width.
  auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  Pixel out{p[0], p[1], p[2]};
  SDL_FreeSurface(s);
  return out;
}

std::string Script(const char* name) {
  return std::string(STARWAKE_SCRIPTS) + "/" + name;
}

// The left part of the Play button on a 624 × 1344 headless frame: the button's opaque blue.
bool ShowsPlayButton(const std::string& png) {
  // Each channel may be off by at most 5: a red of 34 still matches 29, a red of 35 does not. An
  // image that did not load has -1 for red, 30 away, and counts as no button. The position belongs
  // to this frame size and must be moved along with the button's layout.
  Pixel p = PixelOf(png, 150, 882);
  // The button's blue (29, 95, 196) is far brighter than the scenery's purples and near-blacks.
  return std::abs(p.r - 29) < 6 && std::abs(p.g - 95) < 6 && std::abs(p.b - 196) < 6;
}

TEST(Cli, ScreenshotShowsHomeUntilPlayIsTapped) {
  TempDir data, out;
  std::string home = (out.path() / "home.png").string(), game = (out.path() / "game.png").string();
  ProgramResult a = RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "3", "--data-dir",
                                                 data.path().string(), "--screenshot", home});
  ASSERT_EQ(a.exitCode, 0) << a.err;
  EXPECT_EQ(LastLine(a.out)["state"], "Home");
  EXPECT_TRUE(ShowsPlayButton(home));
  // The same length and data folder as the first run; the input script is what makes the
  // difference between the two pictures.
  ProgramResult b = RunProgram(STARWAKE_BINARY,
                               {"--headless", "--seconds", "3", "--data-dir", data.path().string(),
                                "--input-script", Script("tap_play.jsonl"), "--screenshot", game});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  EXPECT_EQ(LastLine(b.out)["state"], "Playing");
  EXPECT_FALSE(ShowsPlayButton(game));
}

TEST(Cli, SteeringFliesTheShipAway) {
  TempDir data, out;
  std::string png = (out.path() / "fly.png").string();
  ProgramResult r =
      RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "10", "--seed", "5", "--data-dir",
                                   data.path().string(), "--input-script", Script("steer.jsonl"),
                                   "--screenshot", png});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json summary = LastLine(r.out);
  EXPECT_GT(summary["distance"].get<double>(), 20);
  EXPECT_EQ(summary["hull"], "Scout");
  EXPECT_EQ(summary["level"], 1);
  // The corner pixel exists in an image of any size, so a negative value here can only mean that
  // the file did not load.
  EXPECT_GE(PixelOf(png, 0, 0).r, 0) << "the screenshot was written";
}

TEST(Cli, InputScriptsThatAreNotRegularFilesStopWithExitTwo) {
  TempDir data, dir;
  // Reading /dev/zero never comes to an end and a directory has no text to read, so the kind of
  // path has to be checked before its content is read.
  for (const std::string& path : {std::string("/dev/zero"), dir.path().string()}) {
    ProgramResult r = RunProgram(STARWAKE_BINARY, {"--headless", "--data-dir", data.path().string(),
                                                   "--input-script", path});
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(path + ": the input script is not a regular file"), std::string::npos)
        << r.err;
  }
}

TEST(Cli, AScriptedClickOnAMissingButtonStopsWithExitTwo) {
  TempDir data, dir;
  auto script =
      dir.Write("click.jsonl", "{\"t\":0.2,\"click\":\"Play\"}\n{\"t\":0.5,\"click\":\"Play\"}\n");
  ProgramResult r =
      RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "3", "--data-dir",
                                   data.path().string(), "--input-script", script.string()});
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("click.jsonl:2: no visible button \"Play\""), std::string::npos) << r.err;
  // Even a run stopped by its script prints a summary. The bad click is due at 0.5 s, so a time
  // below 1.0 out of the 3 s asked for shows that the run did not go on.
  EXPECT_LT(LastLine(r.out)["seconds"].get<double>(), 1.0) << "the run stopped there";
}

TEST(Cli, AScreenshotThatCannotBeWrittenExitsNonZeroWithThePathAndWhy) {
  TempDir data, dir;
  const std::string bad = (dir.path() / "no-such-folder" / "shot.png").string();
  ProgramResult r = RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "0.5", "--data-dir",
                                                 data.path().string(), "--screenshot", bad});
  // The code is 1 and not the 2 of refused options, scripts and assets: here the run itself went
  // well and only its output failed.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("starwake: cannot write the screenshot " + bad + ": "), std::string::npos)
      << r.err;
  // The parent folder was never created, so the system's own reason must follow the path in the
  // message.
  EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
  EXPECT_FALSE(r.out.empty()) << "the run itself finished: its summary is printed";
}

// SDL's offscreen fallback used to open a window nobody could see, and the run went on.
TEST(Cli, AWindowedRunWithoutADisplaySaysSoAndExitsTwo) {
  TempDir data;
  // Without DISPLAY and WAYLAND_DISPLAY there is no display for SDL to find, and without
  // SDL_VIDEODRIVER the settings of the machine running the tests cannot choose a driver by name.
  ProgramResult r =
      RunProgram(STARWAKE_BINARY, {"--seconds", "1", "--data-dir", data.path().string()},
                 {"-DISPLAY", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER"});
  EXPECT_EQ(r.exitCode, 2) << r.err;
  // The whole of stderr is compared, so a single extra line from a library fails the test.
  EXPECT_EQ(r.err, "starwake: cannot open a window (no display?); try --headless\n")
      << "the display libraries' own probing stays quiet";
  EXPECT_EQ(r.out, "");
}

// The game says what it could not open in one line of its own; ALSA, OpenAL and the display
// libraries used to add nine more. Runs in a virtual display when the machine has one to offer.
TEST(Cli, AWindowedRunPrintsOnlyItsOwnLines) {
  if (::access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "no xvfb-run here";
  TempDir data;
  // The option -a lets xvfb-run look for a free display number, so that parallel runs do not
  // collide, and -s hands the screen size to the virtual server. xvfb-run passes on the exit code
  // of the program it starts, which makes the check below meaningful.
  ProgramResult r = RunProgram(
      "/usr/bin/xvfb-run",
      {"-a", "-s", "-screen 0 540x1170x24", STARWAKE_BINARY, "--seconds", "0.5", "--data-dir",
       data.path().string()},
      // Under the sanitizers: D-Bus and the GL driver keep memory
      // until exit, which is theirs, not a leak of ours.
      {"-ALSOFT_DRIVERS", "-SDL_VIDEODRIVER", "-SDL_AUDIODRIVER", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.err);
  std::string line;
  int audio = 0;
  while (std::getline(lines, line)) {
    // `rfind` with position 0 can only match at the very start, so this is a prefix test that does
    // not scan the line. A new kind of message from the game needs its prefix added here.
    const bool ours = line.rfind("audio: ", 0) == 0 || line.rfind("display: ", 0) == 0 ||
                      line.rfind("[Kestrix]", 0) == 0 || line.rfind("Input: ", 0) == 0;
    EXPECT_TRUE(ours) << "a line the game did not write: " << line;
    audio += line.rfind("audio: ", 0) == 0 ? 1 : 0;
  }
  // The prefix test alone would pass on an empty stderr or on a message given twice; the count
  // rules out both.
  EXPECT_EQ(audio, 1) << r.err;
}

TEST(Cli, MalformedInputScriptStopsWithItsLineNumber) {
  TempDir data, dir;
  // The first line is valid on purpose: the number in the error must be that of the second line,
  // counted from 1.
  auto script = dir.Write("bad.jsonl", "{\"t\":0.2,\"click\":\"Play\"}\n{\"t\": \"soon\"}\n");
  ProgramResult r = RunProgram(STARWAKE_BINARY, {"--headless", "--data-dir", data.path().string(),
                                                 "--input-script", script.string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("bad.jsonl:2"), std::string::npos) << r.err;
}

}  // namespace

namespace {

TEST(Cli, SummaryCountsThePlanetsUsed) {
  TempDir data;
  ProgramResult r = RunProgram(STARWAKE_BINARY,
                               {"--headless", "--seconds", "1", "--data-dir", data.path().string(),
                                "--input-script", Script("tap_play.jsonl")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // An absent field would read as null, which does not equal 0, so this also checks that the
  // summary has the field.
  EXPECT_EQ(LastLine(r.out)["planetsUsed"], 0);
}

TEST(Cli, ALostRunsSummaryNamesTheHullItWasLostIn) {
  TempDir data;
  ProgramResult r = RunProgram(STARWAKE_BINARY,
                               {"--headless", "--seconds", "200", "--seed", "1", "--data-dir",
                                data.path().string(), "--input-script", Script("tap_play.jsonl")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json summary = LastLine(r.out);
  // An assertion, because the hull of a run that was not lost would say nothing about what this
  // test is for.
  ASSERT_EQ(summary["state"], "Lose") << "an idle ship is lost within 200 s";
  const std::string hull = summary["hull"];
  // Any of the three hulls will do, so a change in balance does not break the test; an empty name
  // does.
  EXPECT_TRUE(hull == "Scout" || hull == "Raider" || hull == "Warden") << "hull: '" << hull << "'";
}

// A scene holding only a planet manager with `pool`, and two planet templates: A with its reach
// trigger, B without one.
ProgramResult RunWithPool(const std::string& pool) {
  // The assets folder is built from nothing and holds just the three files written here, so an
  // error can only come from them.
  TempDir assets, data;
  assets.Write("Planets/A.json", R"({ "components": [ { "type": "HealingPlanet" },
      { "type": "SphereCollider", "isTrigger": true, "radius": 7 } ] })");
  assets.Write("Planets/B.json", R"({ "components": [ { "type": "HealingPlanet" },
      { "type": "SphereCollider", "radius": 7 } ] })");
  // An empty `pool` leaves the key out altogether, a different case from "[]" and "null", which
  // write the key with a useless value. For "[]" the component becomes { "type": "PlanetManager",
  // "planets": [] }.
  std::string field = pool.empty() ? "" : R"(, "planets": )" + pool;
  assets.Write("Scenes/Main.json", R"({ "children": [ { "name": "Planets", "components": [
      { "type": "PlanetManager" )" + field +
                                       R"( } ] } ] })");
  return RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "1", "--assets",
                                      assets.path().string(), "--data-dir", data.path().string()});
}

TEST(Cli, PlanetPoolsThatCannotSpawnAreRefusedAtLoad) {
  struct Case {
    const char* pool;
    const char* message;
  };
  // The cases go from no pool to one with a bad entry: empty, null, an entry without its planet,
  // weights that add up to nothing, and a planet without a reach trigger. In the fourth, 0 plus an
  // absent weight must still count as 0. In the last, A is valid and B is not, so the path must
  // point at index 1.
  for (Case c : {
           Case{"[]",
                "Scenes/Main.json: at /children/0/components/0/planets: expected a value: "
                "this field is required and may not be null or empty"},
           Case{"null",
                "Scenes/Main.json: at /children/0/components/0/planets: expected a "
                "value: this field is required and may not be null or empty"},
           Case{R"([ { "weight": 1 } ])",
                "Scenes/Main.json: at /children/0/components/0/planets/0/planet: expected a "
                "value: this field is required"},
           Case{R"([ { "planet": "@Planets/A", "weight": 0 }, { "planet": "@Planets/A" } ])",
                "Scenes/Main.json: at /children/0/components/0/planets: expected planet weights "
                "that add up to more than 0"},
           Case{R"([ { "planet": "@Planets/A", "weight": 1 }, { "planet": "@Planets/B",
                       "weight": 1 } ])",
                "Scenes/Main.json: at /children/0/components/0/planets/1/planet: expected a "
                "planet template with a trigger collider on its root (its reach zone); "},
       }) {
    ProgramResult r = RunWithPool(c.pool);
    EXPECT_EQ(r.exitCode, 2) << c.pool;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The last message in the table stops at its semicolon; this checks the part after it, which
  // names the template's file.
  EXPECT_NE(RunWithPool(R"([ { "planet": "@Planets/B", "weight": 1 } ])")
                .err.find("Planets/B.json has none"),
            std::string::npos)
      << "the message names the template too";
  ProgramResult absent = RunWithPool("");
  EXPECT_EQ(absent.exitCode, 2);
  EXPECT_NE(absent.err.find("at /children/0/components/0/planets: expected a value: this field "
                            "is required"),
            std::string::npos)
      << absent.err;
  // The valid counterpart: it shows that the refusals above come from the pool and not from the
  // sparse assets folder. A weight of 0.5 also shows that weights need not add up to 1.
  ProgramResult ok = RunWithPool(R"([ { "planet": "@Planets/A", "weight": 0.5 } ])");
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
}

}  // namespace
