#include "Options.h"

#include <charconv>
#include <cmath>

#include "runtime/core/CharConv.h"

namespace {
bool ParseNumber(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = charconv::FromChars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}
bool ParseSeed(const std::string& s, uint64_t& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}
}  // namespace

std::string Options::Usage() {
  return "usage: starwake [options]\n"
         "  --headless             run without a window (simulation, tests, screenshots)\n"
         "  --seconds S            game seconds to run (headless default 5; at a fixed 60 Hz)\n"
         "  --seed N               seed of the random generator (default: from the clock)\n"
         "  --autoplay             a bot plays (house ads close by themselves)\n"
         "  --dev                  development build: keep the services kit's debug switches\n"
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
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--dev") {
      o.dev = true;
    } else if (a == "--seed") {
      uint64_t seed = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseSeed(v, seed)) {
        error = "--seed needs a non-negative integer, not '" + v + "'";
        return std::nullopt;
      }
      o.seed = seed;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, s) || s < 0) {
        error = "--seconds needs a number of seconds, not '" + v + "'";
        return std::nullopt;
      }
      o.seconds = s;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--input-script") {
      if (!value(o.inputScript)) return std::nullopt;
    } else if (a == "--analytics-url") {
      if (!value(o.analyticsUrl)) return std::nullopt;
      if (!o.analyticsUrl.empty() && o.analyticsUrl.rfind("http://", 0) != 0 &&
          o.analyticsUrl.rfind("https://", 0) != 0) {
        error =
            "--analytics-url needs an http:// or https:// address, not '" + o.analyticsUrl + "'";
        return std::nullopt;
      }
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return o;
}
