// Preferences: the player's persistent key-value store (progress, settings, install identifier).
// Values live in memory; changes reach one JSON file on disk within a second through Tick, at
// Save (pause, quit) and in the destructor. Writes are crash-safe: the new content goes to
// "<file>.tmp", is synced and renamed over the file; the previous good file is kept as
// "<file>.bak". A damaged file falls back to the backup, then to empty values, with one warning.
// Nothing here throws or stops the game. Not thread-safe: use it from the frame thread only, and
// from one process per file.
//
// File format (format 1), one entry per line, keys sorted:
//   {
//     "format": 1,
//     "values": {
//       "LEVEL1": {"int": 2},
//       "PSEUDO1": {"string": "Player"},
//       "VOL": {"float": 0.5}
//     }
//   }
// "int" holds a 32-bit integer. "float" holds a number that reads back as the exact same 32-bit
// float, or one of the strings "nan", "inf", "-inf". "string" holds UTF-8 text; bytes that are not
// valid UTF-8 are written as U+FFFD. Any other shape makes the whole file count as damaged.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

class Preferences {
 public:
  /// Opens the store kept in `file` and loads it at once (missing file: empty, no warning).
  /// An empty path keeps the store in memory only.
  explicit Preferences(std::filesystem::path file);
  /// Saves pending changes; clears Current() if it points here.
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  /// The integer under `key`, or `def` when the key is missing or holds another kind.
  int GetInt(const std::string& key, int def = 0) const;
  /// Stores an integer under `key`, replacing whatever kind it held; marks the store dirty.
  void SetInt(const std::string& key, int value);
  /// The float under `key`, or `def` when the key is missing or holds another kind.
  float GetFloat(const std::string& key, float def = 0) const;
  /// Stores a float under `key`, replacing whatever kind it held; marks the store dirty.
  void SetFloat(const std::string& key, float value);
  /// The string under `key`, or `def` when the key is missing or holds another kind.
  std::string GetString(const std::string& key, const std::string& def = "") const;
  /// Stores a string under `key`, replacing whatever kind it held; marks the store dirty.
  void SetString(const std::string& key, const std::string& value);
  /// True when `key` holds a value of any kind.
  bool HasKey(const std::string& key) const;
  /// Removes `key` (no effect when missing).
  void DeleteKey(const std::string& key);
  /// Removes every key.
  void DeleteAll();

  /// Writes pending changes now; the file is durable on disk when this returns. No-op when clean.
  /// A failed write logs one warning and keeps the values (and the dirty flag) in memory.
  void Save();
  /// Advances the write timer by `realDt` real seconds (call once a frame); writes pending
  /// changes so that each change is on disk within one second of being made.
  void Tick(double realDt);
  /// True while some change has not reached the disk.
  bool Dirty() const { return _dirty; }
  /// The file this store reads and writes.
  const std::filesystem::path& File() const { return _file; }

  /// The user's data folder: $STARWAKE_DATA_DIR, else (in a browser) the page's IndexedDB
  /// folder, else $XDG_DATA_HOME/starwake, else ~/.local/share/starwake. Creates it when
  /// missing (a failure is logged, not fatal).
  static std::filesystem::path DefaultFolder();
  /// The preferences file inside `folder` ("preferences.json").
  static std::filesystem::path DefaultFile(const std::filesystem::path& folder);

  /// The store the runtime uses (null until SetCurrent); not owned.
  static Preferences* Current();
  /// Sets the store Current() returns; null clears it. The caller keeps ownership.
  static void SetCurrent(Preferences* prefs);

 private:
  using Value = std::variant<int, float, std::string>;

  // Seconds from the first unsaved change to its write; below one second so that the
  // frame that crosses it still lands inside the promise.
  static constexpr double SAVE_DELAY = 0.5;
  // Seconds between automatic retries after a failed write, so a full disk does not flood the log.
  static constexpr double RETRY_DELAY = 5.0;

  void Load();
  void Store(const std::string& key, Value value);
  void MarkDirty();
  bool Write();

  std::filesystem::path _file;
  std::map<std::string, Value> _values;
  bool _dirty = false;
  // True when `_file` on disk holds a good copy, so it may become the backup on the next write.
  bool _fileGood = false;
  double _pendingSeconds = 0;  // real seconds since the oldest unsaved change (or failed write)
  double _waitSeconds = SAVE_DELAY;
};
