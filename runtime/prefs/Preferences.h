// Preferences: the player's persistent key-value store (progress, settings, install identifier).
// Values live in memory; changes reach one JSON file on disk within a second through Tick, at
// Save (pause, quit) and in the destructor. Writes are crash-safe: the new content goes to
// "<file>.tmp", is synced and renamed over the file; the previous good file is kept as
// "<file>.bak" (when the backup cannot be made the write goes on, with one warning).
//
// Damaged files lose nothing unseen:
// - a bad entry is left out with one warning naming its key; every other entry is kept;
// - a file whose shape is damaged, or that has a newer format, gives way to the backup (then to
//   empty values) with one warning;
// - either way, before the first save over it the file's bytes are kept as "<file>.damaged"
//   (one copy, the newest); if that copy cannot be written, the file is not saved over;
// - a file that exists but cannot be read (no permission, a folder) is never replaced: the game
//   runs on with its values in memory, and says so once.
// Writes made by Tick run on a background writer (the snapshot is encoded on the frame thread,
// one write at a time, the newest snapshot winning), so a save never stalls a frame; Save and
// the destructor wait for it and then write synchronously.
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
// valid UTF-8 are written as U+FFFD. Any other entry is left out (see PreferencesCodec).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "runtime/prefs/PreferencesWriter.h"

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

  /// Writes pending changes now, after any background write; the file is durable on disk when
  /// this returns. No-op when clean. A failed write logs one warning and keeps the values (and
  /// the dirty flag) in memory.
  void Save();
  /// Advances the write timer by `realDt` real seconds (call once a frame); hands pending
  /// changes to the background writer so that each change is on disk within one second of being
  /// made, and takes in what became of earlier writes.
  void Tick(double realDt);
  /// Blocks until the background writer has nothing left to write, and takes in its results.
  void WaitForWrites();
  /// True while some change has not reached the disk (written in the background included).
  bool Dirty() const { return _dirty || _awaiting > 0; }
  /// Runs `hook` just before each write, on the thread that writes it (tests use it to hold a
  /// background write, or see where it runs).
  void SetBeforeWriteHook(std::function<void()> hook);
  /// The file this store reads and writes.
  const std::filesystem::path& File() const { return _file; }

  /// The user's data folder: $STARWAKE_DATA_DIR, else (in a browser) the page's IndexedDB
  /// folder, else $XDG_DATA_HOME/starwake, else ~/.local/share/starwake. Creates it when
  /// missing (a failure is logged, not fatal).
  static std::filesystem::path DefaultFolder();
  /// The preferences file inside `folder` ("preferences.json").
  static std::filesystem::path DefaultFile(const std::filesystem::path& folder);
  /// Where a file that did not load cleanly is kept ("<file>.damaged").
  static std::filesystem::path DamagedOf(const std::filesystem::path& file);
  /// True when the file exists but could not be read: nothing is ever written over it.
  bool readOnly() const { return _readOnly; }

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
  void LoadBackup(const std::string& what);
  void Store(const std::string& key, Value value);
  void MarkDirty();
  PreferencesWriteJob TakeSnapshot();
  void CollectResults();
  void Apply(const PreferencesWriteResult& result);

  std::filesystem::path _file;
  std::map<std::string, Value> _values;
  bool _dirty = false;
  // True when `_file` on disk holds a good copy, so it may become the backup on the next write.
  bool _fileGood = false;
  // The file exists but cannot be read: never written over.
  bool _readOnly = false;
  // Bytes of a file that did not load cleanly, kept as "<file>.damaged" before the first write.
  std::optional<std::string> _damagedCopy;
  bool _warnedBackup = false;
  int _awaiting = 0;  // background writes whose results are not yet taken in
  std::function<void()> _beforeWrite;
  // Last member: destroyed first, it finishes its writes while everything above still stands.
  PreferencesWriter _writer;
  double _pendingSeconds = 0;  // real seconds since the oldest unsaved change (or failed write)
  double _waitSeconds = SAVE_DELAY;
};
