/*
 * Turns the argument list into an Options value, or into one error message for the first problem
 * found. Parse walks the arguments, sets plain switches itself and passes the rest to ParseValued,
 * which reads the following argument through a Cursor. Once the list is used up, Check tests the
 * combinations, so the order of options on the command line does not matter to it.
 */
#include "Options.h"

#include <charconv>
#include <cmath>

#include "runtime/core/CharConv.h"

namespace {
// The whole text must be a number: reaching `end` rules out trailing characters, as in "10x", and
// isfinite rejects infinities and NaN.
bool ParseNumber(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = charconv::FromChars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}
// An unsigned from_chars takes no minus sign, so "-1" fails instead of wrapping to a huge seed; a
// value beyond 64 bits fails as well.
bool ParseSeed(const std::string& s, uint64_t& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}
// Accepts 1 to MAX_RUNS inclusive. `out` may already be changed when this returns false, so
// callers use it only on success.
bool ParseCount(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && out >= 1 && out <= Options::MAX_RUNS;
}

// Reads the value of args[i] (the option) into `out`, moving i past it.
struct Cursor {
  // `args` and `error` refer to the caller's objects, but `i` is the cursor's own copy, so the
  // caller has to take it back after a successful read.
  const std::vector<std::string>& args;
  size_t i;
  std::string& error;
  bool Value(std::string& out) {
    if (i + 1 >= args.size()) {
      error = args[i] + " needs a value";
      return false;
    }
    // The next argument is taken whatever it looks like: "--record --dev" makes "--dev" the file
    // name.
    out = args[++i];
    return true;
  }
};

// One option with a value; false with `error` set when it is bad, or not one of these.
bool ParseValued(Cursor& c, Options& o) {
  const std::string a = c.args[c.i];
  std::string v;
  if (a == "--data-dir") return c.Value(o.dataDir);
  if (a == "--assets") return c.Value(o.assetsDir);
  if (a == "--screenshot") return c.Value(o.screenshot);
  if (a == "--input-script") return c.Value(o.inputScript);
  if (a == "--report") return c.Value(o.report);
  if (a == "--record") return c.Value(o.record);
  if (a == "--analytics-url") {
    if (!c.Value(o.analyticsUrl)) return false;
    // rfind with position 0 matches only at the start, so this tests the prefix without searching
    // the rest. An empty address passes.
    if (!o.analyticsUrl.empty() && o.analyticsUrl.rfind("http://", 0) != 0 &&
        o.analyticsUrl.rfind("https://", 0) != 0) {
      c.error =
          "--analytics-url needs an http:// or https:// address, not '" + o.analyticsUrl + "'";
      return false;
    }
    return true;
  }
  // Unknown names are turned away before a value is read, so a mistyped last option is reported as
  // unknown and not as lacking a value.
  if (a != "--seed" && a != "--seconds" && a != "--runs") {
    c.error = "unknown option '" + a + "'";
    return false;
  }
  if (!c.Value(v)) return false;
  uint64_t seed = 0;
  double seconds = 0;
  int runs = 0;
  // Each of the three tests returns on success; a value that does not parse or is out of range
  // falls through to the shared message at the end.
  if (a == "--seed" && ParseSeed(v, seed)) {
    o.seed = seed;
    return true;
  }
  if (a == "--seconds" && ParseNumber(v, seconds) && seconds >= 0) {
    o.seconds = seconds;
    return true;
  }
  if (a == "--runs" && ParseCount(v, runs)) {
    o.runs = runs;
    return true;
  }
  // The upper bound in this text repeats MAX_RUNS by hand, so the two have to change together.
  const char* want = a == "--seed"      ? "a non-negative integer"
                     : a == "--seconds" ? "a number of seconds"
                                        : "a number of runs from 1 to 10000";
  c.error = a + " needs " + want + ", not '" + v + "'";
  return false;
}

// Options that only make sense together.
bool Check(Options& o, std::string& error) {
  // --report is let through here because it switches headless on further down, after this test has
  // run.
  if (o.noDraw && !o.headless && o.report.empty()) {
    error = "--no-draw needs --headless";
    return false;
  }
  if (o.noDraw && !o.screenshot.empty()) {
    error = "--no-draw draws nothing, so --screenshot cannot be written";
    return false;
  }
  if (!o.report.empty()) {
    if (!o.screenshot.empty() || !o.inputScript.empty() || !o.record.empty()) {
      error =
          "--report plays bot runs of its own: it takes no --screenshot, --input-script or "
          "--record";
      return false;
    }
    // A report implies both modes. Returning here also skips the --runs test below, which is how
    // --report can take --runs without --autoplay.
    o.headless = o.autoplay = true;
    return true;
  }
  if (o.runs && !o.autoplay) {
    error = "--runs counts the bot's lost runs: it needs --autoplay (or --report)";
    return false;
  }
  return true;
}
}  // namespace

// The defaults quoted in this text are typed in, not taken from the constants in Options, so a
// changed default has to be updated here too.
std::string Options::Usage() {
  return "usage: starwake [options]\n"
         "  --headless             run without a window (simulation, tests, screenshots)\n"
         "  --seconds S            game seconds to run (headless default 5; at a fixed 60 Hz)\n"
         "  --seed N               seed of the random generator (default: from the clock)\n"
         "  --autoplay             a bot plays (house ads close by themselves)\n"
         "  --runs N               with --autoplay: stop after the bot's N-th lost run\n"
         "  --record FILE          write every run's record (time, kills, levels, hulls,\n"
         "                         upgrades, waves, planets, damage) to FILE as JSON at exit\n"
         "  --report DIR           balance report: --runs N bot runs (default 20) from seeds\n"
         "                         --seed S, S+1, ... (default 1), each until its loss or\n"
         "                         --seconds (default 900), on every core; writes\n"
         "                         DIR/report.json and DIR/report.png\n"
         "  --dev                  development build: keep the services kit's debug switches\n"
         "  --stress               the stress scene: 1,000 enemies, 5,000 shots, 500 pickups, 20\n"
         "                         planets; prints frame times and allocations in the summary\n"
         "  --no-draw              with --headless: no renderer at all (no screenshot either)\n"
         "  --screenshot FILE      write the last frame as PNG\n"
         "  --input-script FILE    replay timed input (JSON lines)\n"
         "  --data-dir DIR         folder of the saved preferences (or STARWAKE_DATA_DIR)\n"
         "  --assets DIR           folder of the game's assets (or STARWAKE_ASSETS)\n"
         "  --analytics-url URL    analytics service, ending in /v (or STARWAKE_ANALYTICS_URL;\n"
         "                         none by default: nothing is sent)\n"
         "  --help                 this text\n";
}

std::optional<Options> Options::Parse(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--dev") {
      o.dev = true;
    } else if (a == "--stress") {
      o.stress = true;
    } else if (a == "--no-draw") {
      o.noDraw = true;
    } else {
      Cursor c{args, i, error};
      if (!ParseValued(c, o)) return std::nullopt;
      // Moves past the value just read; otherwise the loop would treat it as the next option.
      i = c.i;
    }
  }
  // Runs last because it needs the full set of options, and it may still change `o`.
  if (!Check(o, error)) return std::nullopt;
  return o;
}
