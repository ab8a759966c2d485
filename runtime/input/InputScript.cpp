/*
 * Turns a text of one JSON object per line into the event list that a replay walks through. Load
 * reads a size-limited file and hands it to Parse, which splits the lines and passes each to
 * ReadLine, and that passes the action's value to ReadAction. Both readers return a message, empty
 * meaning success. Parse keeps going after a bad line to collect several messages, but a single
 * one makes the whole result nullopt.
 */
#include "runtime/input/InputScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using Json = nlohmann::json;
using Kind = InputScriptEvent::Kind;

struct ActionName {
  const char* name;
  Kind kind;
};
constexpr ActionName ACTIONS[] = {
    {"down", Kind::Down},       {"drag", Kind::Drag},   {"up", Kind::Up},       {"key", Kind::Key},
    {"keydown", Kind::KeyDown}, {"keyup", Kind::KeyUp}, {"click", Kind::Click}, {"app", Kind::App},
};
// Shown in error messages and not derived from ACTIONS, so a new action must be added to both.
constexpr const char* ACTION_LIST = "down, drag, up, key, keydown, keyup, click, app";

std::string FormatSeconds(double s) {
  std::ostringstream o;
  // Default stream formatting keeps six significant digits and no trailing zeros: 2.5 stays "2.5",
  // while 1234.567 prints as "1234.57".
  o << s;
  return o.str();
}

// `text` as a JSON string cut to a few dozen bytes, for messages: a key or name from the file
// may hold a newline or control bytes, which must not break the message's one line.
std::string Quoted(const std::string& text) {
  constexpr size_t MAX = 40;
  std::string cut = text.size() > MAX ? text.substr(0, MAX) : text;
  // The cut may split a multi-byte character. The replace handler substitutes such bytes, where
  // the default one would throw.
  return Json(cut).dump(-1, ' ', false, Json::error_handler_t::replace) +
         (text.size() > MAX ? "..." : "");
}

// Stripping '\r' lets files with CRLF line ends parse alike. Once a first kept character is found,
// a last one must exist too, so the length needs no check.
std::string_view TrimLine(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Reads the action value of `e` from `v`; returns what is wrong, or an empty string.
std::string ReadAction(const Json& v, const std::string& name, InputScriptEvent& e) {
  // e.kind selects the rules, so the caller must set it first.
  switch (e.kind) {
    case Kind::Down:
    case Kind::Drag:
    case Kind::Up: {
      auto coordinate = [](const Json& c) {
        // The range is checked as a double, before the value is narrowed to float.
        return c.is_number() && std::fabs(c.get<double>()) <= InputScript::MAX_COORDINATE;
      };
      if (!v.is_array() || v.size() != 2 || !coordinate(v[0]) || !coordinate(v[1]))
        return "\"" + name + "\" must be [x, y] in reference pixels, each from -1000000 to 1000000";
      e.position = {static_cast<float>(v[0].get<double>()), static_cast<float>(v[1].get<double>())};
      return {};
    }
    case Kind::Key:
    case Kind::KeyDown:
    case Kind::KeyUp: {
      // The type test must come first, because get<std::string>() throws on any other JSON type.
      if (!v.is_string()) return "\"" + name + "\" must be a key name";
      auto key = KeyFromName(v.get<std::string>());
      if (!key)
        return "unknown key " + Quoted(v.get<std::string>()) +
               " (known: w a s d up down left right space e enter escape)";
      e.key = *key;
      return {};
    }
    case Kind::Click:
      if (!v.is_string() || v.get<std::string>().empty())
        return "\"click\" must be the name or label of a button";
      e.label = v.get<std::string>();
      return {};
    case Kind::App:
      if (!v.is_string() || (v != "background" && v != "foreground"))
        return "\"app\" must be \"background\" or \"foreground\"";
      e.background = v == "background";
      return {};
  }
  return {};
}

// Reads one line into `e`; returns what is wrong, or an empty string.
std::string ReadLine(std::string_view text, InputScriptEvent& e) {
  // With exceptions turned off, malformed text comes back as a discarded value.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return "not valid JSON";
  if (!j.is_object()) return "expected a JSON object";
  bool hasClock = false;
  bool hasAction = false;
  // The library iterates keys in sorted order, not file order. The clock and the action may
  // therefore stand either way round, and a missing one can be told only after the loop.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "t" || key == "rt") {
      if (hasClock) return "give one of \"t\" (game seconds) or \"rt\" (real seconds), not both";
      if (!it->is_number() || it->get<double>() < 0)
        return "\"" + key + "\" must be a number of seconds, 0 or more";
      hasClock = true;
      e.time = it->get<double>();
      e.clock = key == "t" ? InputScriptEvent::Clock::Game : InputScriptEvent::Clock::Real;
      continue;
    }
    const ActionName* action = nullptr;
    for (const ActionName& a : ACTIONS)
      if (key == a.name) action = &a;
    if (!action) return "unknown key " + Quoted(key);
    if (hasAction) return std::string("more than one action; give one of ") + ACTION_LIST;
    hasAction = true;
    e.kind = action->kind;
    if (std::string why = ReadAction(*it, key, e); !why.empty()) return why;
  }
  if (!hasClock) return "missing \"t\" (game seconds)";
  if (!hasAction) return std::string("missing an action; give one of ") + ACTION_LIST;
  return {};
}

}  // namespace

std::optional<InputScript> InputScript::Parse(std::string_view text, const std::string& file,
                                              std::string& error) {
  InputScript script;
  script._file = file;
  error.clear();
  // Each clock is ordered on its own: t 5, rt 1, t 6 is accepted, but a following t 4 is not.
  // Starting from 0 suits times that are never negative, and equal times pass.
  double last[2] = {0, 0};  // latest time per clock
  int lineNumber = 0;
  int errors = 0;
  size_t start = 0;
  // The <= allows one last pass at the end of the text: after a final newline it sees an empty
  // line and skips it. Without that newline, start lands at size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Measured before trimming, so surrounding blanks count towards the limit. A line over it is
    // never given to the JSON parser.
    const size_t length = end - start;
    std::string_view line = TrimLine(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    InputScriptEvent e;
    e.line = lineNumber;
    std::string why = length > MAX_LINE_BYTES ? "longer than " + std::to_string(MAX_LINE_BYTES) +
                                                    " bytes (" + std::to_string(length) + ")"
                                              : ReadLine(line, e);
    // Used as the index into `last`, with 0 taken to be the "t" clock.
    int clock = static_cast<int>(e.clock);
    if (why.empty() && e.time < last[clock])
      why = "\"" + std::string(clock == 0 ? "t" : "rt") + "\" " + FormatSeconds(e.time) +
            " is earlier than the line before (" + FormatSeconds(last[clock]) + ")";
    if (!why.empty()) {
      // The first few say what is wrong; a file of garbage is not listed line by line.
      if (++errors <= MAX_LISTED_ERRORS)
        error += file + ":" + std::to_string(lineNumber) + ": " + why + "\n";
      // A rejected line leaves `last` alone: after t 2 and a refused t 1, the next line is still
      // compared with 2.
      continue;
    }
    last[clock] = e.time;
    script._events.push_back(std::move(e));
  }
  // `errors` counts all bad lines, including those not listed, so the difference is the number
  // left out.
  if (errors > MAX_LISTED_ERRORS)
    error += file + ": " + std::to_string(errors - MAX_LISTED_ERRORS) + " more bad lines\n";
  if (!error.empty()) {
    error.pop_back();  // the last newline
    return std::nullopt;
  }
  return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = path + ": " + why;
    return std::nullopt;
  };
  // Non-blocking, so a pipe cannot hold the start up; only regular files are read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail("cannot open the input script");
  struct stat st {};
  // Examines the opened descriptor, not the path, so the file checked is the one that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("the input script is not a regular file");
  }
  // Shifting right by 20 turns bytes into units of 1048576. Both size checks share this text.
  const std::string tooLarge =
      "the input script is larger than " + std::to_string(MAX_BYTES >> 20) + " MB";
  // Refuses a file already too large before any of it is read.
  if (static_cast<uint64_t>(st.st_size) > MAX_BYTES) {
    ::close(fd);
    return fail(tooLarge);
  }
  std::string text;
  char buffer[65536];
  ssize_t n = 0;
  // A read interrupted by a signal is retried. The loop otherwise ends with n at 0 for the end of
  // the file, negative for a real error, or positive when the size limit breaks it off.
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n < 0) continue;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > MAX_BYTES) break;  // it grew while being read
  }
  ::close(fd);
  if (n < 0) return fail(std::string("cannot read the input script: ") + std::strerror(errno));
  if (text.size() > MAX_BYTES) return fail(tooLarge);
  // The path serves as the file name, so messages about lines read "path:line: reason".
  return Parse(text, path, error);
}
