// Input scripts: parsing good and malformed lines (with file and line numbers), and replay
// driving pointer notifications, clicks and keys into a running frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../ui/UiTestKit.h"
#include "runtime/core/Log.h"
#include "runtime/input/Input.h"
#include "runtime/input/InputScript.h"

namespace {

using Kind = InputScriptEvent::Kind;
using Clock = InputScriptEvent::Clock;
using uitest::PointerProbe;

// Frames of 1/60 s add up to 0.5 or 0.1 only to within rounding, so RunUntil stops 1e-9 s short of
// its target instead of comparing exactly.
constexpr double FRAME = 1.0 / 60;

// Parses a script that has to be good. A failure is recorded with the parser's own message, and an
// empty script is returned so that the caller never reads an empty optional. The name "play.jsonl"
// is what later shows up in scriptError().
InputScript MustParse(const std::string& text) {
  std::string error;
  auto script = InputScript::Parse(text, "play.jsonl", error);
  EXPECT_TRUE(script.has_value()) << error;
  return script ? *script : InputScript{};
}

TEST(InputScriptParseTest, ReadsEveryActionSkippingBlanksAndComments) {
  InputScript s = MustParse(
      "# a comment\n"
      "{\"t\": 0.5, \"click\": \"Play\"}\n"
      "\n"
      "{\"t\": 1, \"down\": [100, 200.5]}\n"
      "{\"drag\": [110, 210], \"t\": 1.25}\n"
      "{\"t\": 1.5, \"up\": [120, 220]}\n"
      "{\"t\": 2, \"key\": \"Space\"}\n"
      "{\"t\": 2, \"keydown\": \"w\"}\n"
      "{\"rt\": 0.1, \"keyup\": \"esc\"}\n");
  const auto& e = s.events();
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[0].kind, Kind::Click);
  EXPECT_EQ(e[0].label, "Play");
  EXPECT_EQ(e[0].line, 2);
  EXPECT_DOUBLE_EQ(e[0].time, 0.5);
  EXPECT_EQ(e[1].kind, Kind::Down);
  EXPECT_EQ(e[1].position, (Vec2{100, 200.5f}));
  EXPECT_EQ(e[1].line, 4);
  EXPECT_EQ(e[2].kind, Kind::Drag);
  EXPECT_DOUBLE_EQ(e[2].time, 1.25);
  EXPECT_EQ(e[3].kind, Kind::Up);
  EXPECT_EQ(e[4].kind, Kind::Key);
  EXPECT_EQ(e[4].key, Key::Space);
  EXPECT_EQ(e[5].kind, Kind::KeyDown);
  EXPECT_EQ(e[5].key, Key::W);
  EXPECT_EQ(e[6].kind, Kind::KeyUp);
  // "esc" is accepted as a second spelling of escape, though the list of known keys in the error
  // message gives only the long one.
  EXPECT_EQ(e[6].key, Key::Escape);
  EXPECT_EQ(e[6].clock, Clock::Real);
  EXPECT_EQ(e[0].clock, Clock::Game);
}

// One bad script and the error it has to give; the text may span several lines, with the messages
// then joined by a newline and none at the end.
struct BadCase {
  const char* text;
  const char* message;  // the whole error
};

// Messages are compared whole, so a new action or key name changes several rows here. The long
// name is 41 bytes and is cut to 40, with the dots after the closing quote. 1e39 fits a double but
// not a float, so it fails the range check, while 1e400 does not even fit a double and fails as
// JSON.
const BadCase BAD_CASES[] = {
    {"{\"t\": 1, \"down\": [1]}",
     "s.jsonl:1: \"down\" must be [x, y] in reference pixels, each from -1000000 to 1000000"},
    {"{\"t\": 1, \"drag\": [\"a\", 2]}",
     "s.jsonl:1: \"drag\" must be [x, y] in reference pixels, each from -1000000 to 1000000"},
    {"not json", "s.jsonl:1: not valid JSON"},
    {"[1, 2]", "s.jsonl:1: expected a JSON object"},
    {"{\"down\": [1, 2]}", "s.jsonl:1: missing \"t\" (game seconds)"},
    {"{\"t\": 1}",
     "s.jsonl:1: missing an action; give one of down, drag, up, key, keydown, keyup, click, app"},
    {"{\"t\": 1, \"key\": \"q\"}",
     "s.jsonl:1: unknown key \"q\" (known: w a s d up down left right space e enter escape)"},
    {"{\"t\": 1, \"keydown\": 5}", "s.jsonl:1: \"keydown\" must be a key name"},
    {"{\"t\": 1, \"click\": \"\"}", "s.jsonl:1: \"click\" must be the name or label of a button"},
    {"{\"t\": 1, \"click\": \"A\", \"up\": [1, 2]}",
     "s.jsonl:1: more than one action; give one of down, drag, up, key, keydown, keyup, click, "
     "app"},
    {"{\"t\": -1, \"key\": \"w\"}", "s.jsonl:1: \"t\" must be a number of seconds, 0 or more"},
    {"{\"t\": \"soon\", \"key\": \"w\"}",
     "s.jsonl:1: \"t\" must be a number of seconds, 0 or more"},
    {"{\"t\": 1, \"rt\": 1, \"key\": \"w\"}",
     "s.jsonl:1: give one of \"t\" (game seconds) or \"rt\" (real seconds), not both"},
    {"{\"t\": 1, \"jump\": true}", "s.jsonl:1: unknown key \"jump\""},
    // Names from the file are quoted as JSON and cut short: a newline in one used to start a
    // message line that named no line of the file.
    {"{\"t\": 1, \"a\\nb\": 1}", "s.jsonl:1: unknown key \"a\\nb\""},
    {"{\"t\": 1, \"key\": \"\\u001b[2J\"}",
     "s.jsonl:1: unknown key \"\\u001b[2J\" (known: w a s d up down left right space e enter "
     "escape)"},
    {"{\"t\": 1, \"x1234567890123456789012345678901234567890\": 1}",
     "s.jsonl:1: unknown key \"x123456789012345678901234567890123456789\"..."},
    {"{\"rt\": 1, \"app\": \"sleep\"}",
     "s.jsonl:1: \"app\" must be \"background\" or \"foreground\""},
    // Points must be finite and near the screen (1e39 was infinite as a float).
    {"{\"t\": 1, \"down\": [1e39, 1e39]}",
     "s.jsonl:1: \"down\" must be [x, y] in reference pixels, each from -1000000 to 1000000"},
    {"{\"t\": 1, \"up\": [0, -1000001]}",
     "s.jsonl:1: \"up\" must be [x, y] in reference pixels, each from -1000000 to 1000000"},
    {"{\"t\": 1, \"drag\": [1e400, 0]}", "s.jsonl:1: not valid JSON"},
    // Line numbers count blank and comment lines; every bad line is reported.
    {"\n# note\n{\"t\": 2, \"key\": \"w\"}\n{\"t\": 1.5, \"key\": \"w\"}\n{oops}",
     "s.jsonl:4: \"t\" 1.5 is earlier than the line before (2)\ns.jsonl:5: not valid JSON"},
};

class InputScriptBadLineTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(InputScriptBadLineTest, ReportsFileLineAndWhatIsWrong) {
  std::string error;
  EXPECT_FALSE(InputScript::Parse(GetParam().text, "s.jsonl", error).has_value());
  EXPECT_EQ(error, GetParam().message);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. A failing row is then shown by its expected message, not as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.message;
}

// Test names may hold only letters and digits here, so rows are named by index from case0. A row
// put in the middle renames all those after it.
INSTANTIATE_TEST_SUITE_P(Table, InputScriptBadLineTest, ::testing::ValuesIn(BAD_CASES),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(InputScriptParseTest, LongLinesAreMalformedAndManyErrorsAreCounted) {
  std::string error;
  // 19 bytes before the text, 5000 of text and 2 after it make the 5021 that the message reports.
  std::string longLine = "{\"t\": 1, \"click\": \"" + std::string(5000, 'x') + "\"}";
  EXPECT_FALSE(InputScript::Parse(longLine, "s.jsonl", error));
  EXPECT_EQ(error, "s.jsonl:1: longer than 4096 bytes (5021)");
  std::string garbage;
  for (int i = 0; i < 100; ++i) garbage += "oops\n";
  EXPECT_FALSE(InputScript::Parse(garbage, "s.jsonl", error));
  // Of 100 bad lines the first 20 are listed and the other 80 become one closing line: 21 lines
  // with 20 newlines between them.
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 20) << error;
  EXPECT_NE(error.find("s.jsonl:20: not valid JSON\ns.jsonl: 80 more bad lines"), std::string::npos)
      << error;
  EXPECT_EQ(error.find("s.jsonl:21:"), std::string::npos);
}

// /dev/zero used to be read without end, and a folder ran as if no script were given.
TEST(InputScriptLoadTest, OnlyRegularFilesOfBoundedSizeAreRead) {
  std::string error;
  EXPECT_FALSE(InputScript::Load("/dev/zero", error));
  EXPECT_EQ(error, "/dev/zero: the input script is not a regular file");
  const auto dir = std::filesystem::temp_directory_path();
  EXPECT_FALSE(InputScript::Load(dir.string(), error));
  EXPECT_EQ(error, dir.string() + ": the input script is not a regular file");
  auto big = dir / ("starwake_big_script_" +
                    std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".jsonl");
  {
    // The inner block closes the stream, so the last byte is on disk before Load looks at the
    // size.
    std::ofstream out(big);
    // Seeking past the end and writing one byte gives a file just over 16 MB (16777218 bytes)
    // without writing all that content.
    out.seekp((16 << 20) + 1);
    out << "\n";
  }
  EXPECT_FALSE(InputScript::Load(big.string(), error));
  EXPECT_EQ(error, big.string() + ": the input script is larger than 16 MB");
  std::filesystem::remove(big);
}

TEST(InputScriptLoadTest, LoadsAFileAndNamesAMissingOne) {
  std::string error;
  EXPECT_FALSE(InputScript::Load("/nonexistent/dir/script.jsonl", error).has_value());
  EXPECT_EQ(error, "/nonexistent/dir/script.jsonl: cannot open the input script");

  auto path = std::filesystem::temp_directory_path() /
              ("starwake_input_script_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".jsonl");
  std::ofstream(path) << "{\"t\": 0, \"key\": \"e\"}\n{\"t\": 1, \"up\": 3}\n";
  EXPECT_FALSE(InputScript::Load(path.string(), error).has_value());
  EXPECT_EQ(error,
            path.string() +
                ":2: \"up\" must be [x, y] in reference pixels, each from -1000000 to 1000000");
  // Opening for output empties the file first, so the bad second line is gone and one event
  // remains.
  std::ofstream(path) << "{\"t\": 0, \"key\": \"e\"}\n";
  auto ok = InputScript::Load(path.string(), error);
  ASSERT_TRUE(ok.has_value()) << error;
  EXPECT_EQ(ok->file(), path.string());
  EXPECT_EQ(ok->events().size(), 1u);
  std::filesystem::remove(path);
}

class InputScriptReplayTest : public ::testing::Test {
 protected:
  // Runs frames until the game clock passes `seconds`.
  void RunUntil(double seconds) {
    while (Time::timeAsDouble() < seconds - 1e-9) rt.Tick(FRAME);
  }
  // At half the reference size of 1248 by 2688, a script point of [100, 200] has to arrive as
  // 50,100; a missing scaling step would show at once.
  Runtime rt{{.screenWidth = 624, .screenHeight = 1344}};  // half the reference
  // Members are set up in the order they are declared, so this has to stay below the Runtime.
  Input* in = Input::current();
};

TEST_F(InputScriptReplayTest, ClickLineClicksTheButtonWithThatLabelWhenItsTimeComes) {
  Canvas* c = uitest::MakeCanvas(rt, "Canvas");
  // The object is called "bPlay" and its label is "Play", so the script's click can only have
  // matched the label.
  Button* play = uitest::MakeButton(rt, c->transform(), "bPlay", {400, 1000, 400, 200}, "Play");
  uitest::ClickCounter clicks;
  clicks.Attach(*play);
  in->Play(MustParse("{\"t\": 0.5, \"click\": \"Play\"}\n"));
  RunUntil(0.48);  // the frame at 29/60 s
  EXPECT_EQ(clicks.count, 0);
  RunUntil(0.5);
  EXPECT_EQ(clicks.count, 1);
  EXPECT_TRUE(in->scriptFinished());
  // One more frame shows that a line already played does not fire again.
  rt.Tick(FRAME);
  EXPECT_EQ(clicks.count, 1);
}

TEST_F(InputScriptReplayTest, DragLinesReachTheHandlerInScreenPixels) {
  Canvas* c = uitest::MakeCanvas(rt, "Canvas");
  PointerProbe* probe = uitest::MakeImage(rt, c->transform(), "Area", {0, 0, 1248, 2688})
                            ->gameObject()
                            .AddComponent<PointerProbe>();
  in->Play(
      MustParse("{\"t\": 0, \"down\": [100, 200]}\n"
                "{\"t\": 0.1, \"drag\": [300, 400]}\n"
                "{\"t\": 0.1, \"drag\": [320, 400]}\n"
                "{\"t\": 0.2, \"up\": [300, 500]}\n"));
  // A line at time 0 is due in the very first frame.
  rt.Tick(FRAME);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"down 50,100"}));
  RunUntil(0.1);
  EXPECT_EQ(probe->log.size(), 3u);  // both drags of 0.1 in one frame
  RunUntil(0.2);
  EXPECT_EQ(probe->log, (std::vector<std::string>{"down 50,100", "drag 150,200", "drag 160,200",
                                                  "up 150,250"}));
  // The delta runs from the drag before, not from the press, even when both drags fall in one
  // frame: 160 - 150 = 10 screen pixels, from 20 reference pixels.
  EXPECT_EQ(probe->data[2].delta, (Vec2{10, 0}));
}

TEST_F(InputScriptReplayTest, KeyLinesPressTapAndHold) {
  in->Play(
      MustParse("{\"t\": 0, \"key\": \"space\"}\n"
                "{\"t\": 0, \"keydown\": \"w\"}\n"
                "{\"t\": 0.5, \"keyup\": \"w\"}\n"));
  // "key" is a tap, down in this frame and up in the next, while "keydown" holds W until its
  // "keyup" line. Steering therefore outlasts Dash.
  rt.Tick(FRAME);
  EXPECT_TRUE(Input::GetButtonDown("Dash"));
  EXPECT_TRUE(Input::GetButton("Dash"));
  EXPECT_EQ(Input::GetAxis2D("Steer"), (Vec2{0, 1}));
  rt.Tick(FRAME);
  EXPECT_TRUE(Input::GetButtonUp("Dash"));
  EXPECT_EQ(Input::GetAxis2D("Steer"), (Vec2{0, 1}));
  RunUntil(0.5);
  EXPECT_EQ(Input::GetAxis2D("Steer"), (Vec2{0, 0}));
}

TEST_F(InputScriptReplayTest, RealTimeLinesFireWhileTheGameIsPaused) {
  Time::SetTimeScale(0);
  in->Play(MustParse("{\"rt\": 0.1, \"key\": \"w\"}\n{\"t\": 1, \"key\": \"e\"}\n"));
  // Ten frames are about 0.167 real seconds, enough for the line at 0.1, while the second line
  // waits on a game clock that stays at 0.
  for (int i = 0; i < 10; ++i) rt.Tick(FRAME);
  EXPECT_FALSE(in->scriptFinished());  // the game clock stands still
  // The scale has to be back at 1 before RunUntil, whose loop waits for the game clock and would
  // not end while that stands still.
  Time::SetTimeScale(1);
  RunUntil(1);
  EXPECT_TRUE(in->scriptFinished());
  EXPECT_EQ(in->scriptError(), "");
}

// A click on a button that is not there means the script no longer matches the screen.
TEST_F(InputScriptReplayTest, AClickThatFindsNoVisibleButtonFailsTheScript) {
  // The three-byte character takes bytes 79 to 81, so a plain cut at 80 would split it. The
  // message has to drop it whole, leaving 78 letters and the dots.
  const std::string longName = std::string(78, 'Q') + "\xe5\xad\x97" + std::string(50, 'Q');
  for (const std::string& name : {std::string("Quit"), longName}) {
    // Both lines are due at time 0, so only the failed click can keep the E key from being
    // pressed. The second pass plays a new script on the same Input and expects an error about the
    // new name.
    in->Play(MustParse("{\"t\": 0, \"click\": \"" + name + "\"}\n{\"t\": 0, \"key\": \"e\"}\n"));
    rt.Tick(FRAME);
    EXPECT_FALSE(Input::GetButton("Interact")) << "no later line fires";
    rt.Tick(FRAME);
    // A failed script does not count as finished, so a caller waiting for the end has to look at
    // scriptError() too.
    EXPECT_FALSE(in->scriptFinished());
    const std::string shown = name.size() > 80 ? std::string(78, 'Q') + "..." : name;
    // rfind from position 0 is a test for how the text begins; whatever follows "to click" is left
    // open.
    EXPECT_EQ(
        in->scriptError().rfind("play.jsonl:1: no visible button \"" + shown + "\" to click", 0),
        0u)
        << in->scriptError();
  }
}

}  // namespace
