// The input-script parser on any text: it never crashes; a script it refuses says why on lines
// that each name the file and a line of it (after at most the listed number, one line counts the
// rest); a script it takes says nothing and holds only events it can play.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "runtime/input/InputScript.h"

namespace {

const std::string FILE_NAME = "fuzz.jsonl";

// Starts at one, so an empty text has one line and "a\n" has two. This makes the count an upper
// bound for any line number a message or event may carry.
size_t LineCount(std::string_view text) {
  size_t n = 1;
  for (char c : text) n += c == '\n';
  return n;
}

// "fuzz.jsonl:LINE: ..." with LINE a line of the text; false otherwise.
bool NamesALine(std::string_view message, size_t lines) {
  const std::string prefix = FILE_NAME + ":";
  if (message.substr(0, prefix.size()) != prefix) return false;
  message.remove_prefix(prefix.size());
  size_t digits = 0, line = 0;
  while (digits < message.size() && digits < 10 && message[digits] >= '0' && message[digits] <= '9')
    line = line * 10 + static_cast<size_t>(message[digits++] - '0');
  return digits > 0 && line >= 1 && line <= lines && message.substr(digits, 2) == ": " &&
         message.size() > digits + 2;
}

void CheckRefusal(std::string_view text, const std::string& error) {
  FuzzCheck(!error.empty(), "a refused script without a message");
  const size_t lines = LineCount(text);
  size_t start = 0;
  int listed = 0;
  // The bound includes error.size(), so a message ending in a newline yields one more, empty line,
  // which fails the checks below.
  while (start <= error.size()) {
    size_t end = error.find('\n', start);
    if (end == std::string::npos) end = error.size();
    std::string_view line(error.data() + start, end - start);
    const bool last = end == error.size();
    // Only the final line, and only once the full number has been listed, may be the summary. If
    // it names a line instead, it is counted too and the total check after the loop fails.
    if (last && listed == InputScript::MAX_LISTED_ERRORS && !NamesALine(line, lines)) {
      FuzzCheck(line.find(" more bad lines") != std::string_view::npos,
                "the last line of a long refusal does not count the rest: " + std::string(line));
    } else {
      FuzzCheck(NamesALine(line, lines),
                "a refusal line that names no line of the file: " + std::string(line));
      ++listed;
    }
    FuzzCheck(line.size() < 4 * InputScript::MAX_LINE_BYTES, "a refusal line far too long");
    start = end + 1;
  }
  FuzzCheck(listed >= 1 && listed <= InputScript::MAX_LISTED_ERRORS,
            "a refusal lists " + std::to_string(listed) + " lines");
}

void CheckScript(std::string_view text, const InputScript& script, const std::string& error) {
  FuzzCheck(error.empty(), "an accepted script with a message: " + error);
  const size_t lines = LineCount(text);
  // Each clock keeps its own latest time, so times 5 on one clock and then 2 on the other are in
  // order. Starting from zero also rules out negative times.
  double last[2] = {0, 0};
  int previousLine = 0;
  for (const InputScriptEvent& e : script.events()) {
    // Strictly rising line numbers mean at most one event per line, in file order. Starting from
    // zero makes the number positive before it is cast to size_t.
    FuzzCheck(e.line > previousLine && static_cast<size_t>(e.line) <= lines,
              "an event on line " + std::to_string(e.line));
    previousLine = e.line;
    const int clock = static_cast<int>(e.clock);
    FuzzCheck(std::isfinite(e.time) && e.time >= last[clock], "event times go backwards");
    last[clock] = e.time;
    // A NaN coordinate fails these comparisons too, so no separate test is needed.
    FuzzCheck(std::fabs(e.position.x) <= InputScript::MAX_COORDINATE &&
                  std::fabs(e.position.y) <= InputScript::MAX_COORDINATE,
              "a point beyond the screen's reach");
    if (e.kind == InputScriptEvent::Kind::Click)
      FuzzCheck(!e.label.empty(), "a click on no button");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The parser must clear this text when it accepts a script; if it stayed after a refusal, it
  // would fail the check that a line is named.
  std::string error = "left over";
  std::optional<InputScript> script = InputScript::Parse(text, FILE_NAME, error);
  if (script)
    CheckScript(text, *script, error);
  else
    CheckRefusal(text, error);
  return 0;
}
