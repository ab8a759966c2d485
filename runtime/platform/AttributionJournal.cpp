/*
 * Queues each event as a line of text, then tries to drain the whole queue into the file, oldest
 * first. Lines that fail to go out stay queued for the next Append, which is what calls Flush.
 */
#include "runtime/platform/AttributionJournal.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "runtime/core/Log.h"
#include "runtime/platform/WallClock.h"

AttributionJournal::AttributionJournal(std::filesystem::path file) : _file(std::move(file)) {}

std::string AttributionJournal::Line(const std::string& name, int64_t ms, bool consent) {
  nlohmann::ordered_json j;
  j["name"] = name;
  j["time"] = FormatUtcTimestamp(ms);
  j["consent"] = consent;
  // With the replace handler, invalid UTF-8 in a name becomes a replacement character instead of
  // making dump throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool AttributionJournal::Append(const std::string& name, int64_t ms, bool consent) {
  if (_pending.size() >= MAX_PENDING) _pending.pop_front();
  _pending.push_back(Line(name, ms, consent));
  return Flush();
}

bool AttributionJournal::Flush() {
  if (_file.empty()) return false;
  std::FILE* f = std::fopen(_file.c_str(), "ab");
  bool ok = f != nullptr;
  while (ok && !_pending.empty()) {
    const std::string& line = _pending.front();
    ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF;
    if (ok) _pending.pop_front();
  }
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok && !_warned) {
    // Stays set until a flush succeeds, so one outage logs one warning however many events arrive
    // during it.
    _warned = true;
    Log::Warning("[Attribution] cannot write " + _file.string() +
                 "; events wait in memory until it can be written");
  }
  if (ok) _warned = false;
  return ok;
}
