// AttributionJournal: the desktop's attribution service back end. Every event is appended to a
// JSON-lines file in the data folder, one object a line with the event's name, its UTC time and
// the consent in force — {"name":"20_game_launch","time":"2025-03-14T09:26:53.589Z","consent":true}
// — so milestones can be checked from outside the game. Lines that cannot be written yet wait
// in memory (a bounded number) and go out with the next write.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>

class AttributionJournal {
 public:
  /// Lines kept in memory while the file cannot be written; older ones are dropped past this.
  static constexpr size_t MAX_PENDING = 256;

  /// Appends to `file`; an empty path keeps the lines in memory only.
  explicit AttributionJournal(std::filesystem::path file);

  /// Appends one event line stamped with `unixMilliseconds` (UTC). Returns whether it (and every
  /// line waiting before it) reached the file.
  bool Append(const std::string& name, int64_t unixMilliseconds, bool consent);
  /// The JSON line of one event (no line break).
  static std::string Line(const std::string& name, int64_t unixMilliseconds, bool consent);

  const std::filesystem::path& file() const { return _file; }
  /// Lines not yet written.
  size_t pending() const { return _pending.size(); }

 private:
  bool Flush();

  std::filesystem::path _file;
  std::deque<std::string> _pending;
  bool _warned = false;
};
