/*
 * Keeps typed values in a map and mirrors them to one JSON file. Construction fills the map from
 * the file or, failing that, its backup; after that every getter reads memory alone. Setters and
 * deletions change the map and mark it dirty, which starts a timer. Tick hands an encoded snapshot
 * to the background writer once the timer runs out, while Save first waits for that writer and
 * then writes on the calling thread. Both paths end in Apply, the one place that learns whether a
 * write worked and makes the store dirty again when it did not.
 */
#include "runtime/prefs/Preferences.h"

#include <pwd.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include "runtime/core/CharConv.h"
#include "runtime/core/Log.h"
#include "runtime/platform/WebPage.h"
#include "runtime/prefs/AtomicFile.h"
#include "runtime/prefs/PreferencesCodec.h"

namespace fs = std::filesystem;

namespace {

Preferences* g_current = nullptr;

bool SameValue(const PreferencesCodec::Value& a, const PreferencesCodec::Value& b) {
  // Kinds must match too: int 1 and float 1.0 differ, so storing one over the other counts as a
  // change.
  if (a.index() != b.index()) return false;
  // Bitwise for floats, so -0 replaces 0 and NaN compares equal to itself.
  if (const float* f = std::get_if<float>(&a)) {
    return charconv::BitCast<uint32_t>(*f) == charconv::BitCast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r also returns 0 when the user has no entry, leaving `found` null, so both are
  // checked.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
    // pw_dir points into `buffer`; turning it into a path here copies the text before the buffer
    // goes.
    return found->pw_dir;
  }
  return ".";
}

}  // namespace

Preferences::Preferences(fs::path file) : _file(std::move(file)) {
  try {
    Load();
  } catch (const std::exception& e) {
    _values.clear();
    Log::Warning("preferences: cannot load " + _file.string() + " (" + e.what() +
                 "); starting with empty values");
  }
}

Preferences::~Preferences() {
  Save();
  // Only its own registration is cleared, so destroying a second store leaves the current one in
  // place.
  if (g_current == this) g_current = nullptr;
}

// Reads the file, else its backup, else starts empty; says so in one warning when it falls back.
void Preferences::Load() {
  if (_file.empty()) return;  // a store kept in memory only
  AtomicFile::ReadResult main = AtomicFile::Read(_file);
  if (main.status == AtomicFile::ReadStatus::Failed) {
    // Not ours to replace: whatever holds that name is left exactly as it is.
    _readOnly = true;
    // _readOnly must be set before this call, because LoadBackup words its warning by it.
    LoadBackup("cannot be read (" + main.error + ")");
    return;
  }
  if (main.status == AtomicFile::ReadStatus::Missing) {
    LoadBackup("");
    return;
  }
  PreferencesCodec::Decoded d = PreferencesCodec::Decode(main.text);
  if (!d.Clean()) _damagedCopy = std::move(main.text);
  if (d.status == PreferencesCodec::Decoded::Status::Ok) {
    _values = std::move(d.values);
    // A file with entries left out is not good, so the next write does not make it the backup in
    // place of an older, fuller one.
    _fileGood = !_damagedCopy;
    for (const std::string& entry : d.dropped)
      Log::Warning("preferences: " + _file.string() + ": left out the entry " + entry +
                   "; the file is kept as " + DamagedOf(_file).string() + " at the next save");
    return;
  }
  const bool newer = d.status == PreferencesCodec::Decoded::Status::NewerFormat;
  LoadBackup(std::string(newer ? "has a newer format (" : "is damaged (") + d.reason +
             "); it is kept as " + DamagedOf(_file).string() + " at the next save");
}

// The main file did not give the values (`what` it is, or "" when it is missing): takes the
// backup's, else none, and says so in one warning.
void Preferences::LoadBackup(const std::string& what) {
  const std::string name = _file.string();
  const fs::path backupFile = AtomicFile::BackupOf(_file);
  const std::string mainIs = what.empty() ? " is missing" : " " + what;
  const std::string saving =
      _readOnly ? "; nothing is saved over it this session, changes stay in memory" : "";
  AtomicFile::ReadResult backup = AtomicFile::Read(backupFile);
  if (backup.status == AtomicFile::ReadStatus::Missing) {
    // Neither file exists, which is no damage, so the store starts empty without a warning.
    if (what.empty()) return;  // first run
    Log::Warning("preferences: " + name + mainIs +
                 " and has no backup; starting with empty values" + saving);
    return;
  }
  std::string backupReason = backup.error;
  if (backup.status == AtomicFile::ReadStatus::Ok) {
    PreferencesCodec::Decoded d = PreferencesCodec::Decode(backup.text);
    if (d.status == PreferencesCodec::Decoded::Status::Ok) {
      // Neither _dirty nor _fileGood is set here: the recovered values go to disk only after a
      // later change, and that write does not put the bad main file over the backup they came
      // from.
      _values = std::move(d.values);
      Log::Warning("preferences: " + name + mainIs + "; using the backup " + backupFile.string() +
                   saving);
      return;
    }
    backupReason = d.reason;
  }
  const std::string also = what.empty() ? " and its backup " + backupFile.string() + " is damaged"
                                        : " and so is its backup " + backupFile.string();
  Log::Warning("preferences: " + name + mainIs + also + " (" + backupReason +
               "); starting with empty values" + saving);
}

int Preferences::GetInt(const std::string& key, int def) const {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  const int* value = std::get_if<int>(&it->second);
  // No conversion between kinds: a key holding float 2.0 gives `def` here, not 2.
  return value ? *value : def;
}

float Preferences::GetFloat(const std::string& key, float def) const {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : def;
}

std::string Preferences::GetString(const std::string& key, const std::string& def) const {
  auto it = _values.find(key);
  if (it == _values.end()) return def;
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : def;
}

void Preferences::SetInt(const std::string& key, int value) {
  Store(key, value);
}
void Preferences::SetFloat(const std::string& key, float value) {
  Store(key, value);
}
void Preferences::SetString(const std::string& key, const std::string& value) {
  Store(key, value);
}

bool Preferences::HasKey(const std::string& key) const {
  return _values.count(key) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
  if (_values.erase(key) != 0) MarkDirty();
}

void Preferences::DeleteAll() {
  if (_values.empty()) return;
  _values.clear();
  MarkDirty();
}

void Preferences::Store(const std::string& key, Value value) {
  auto it = _values.find(key);
  if (it != _values.end()) {
    if (SameValue(it->second, value)) return;  // an unchanged value costs no write
    it->second = std::move(value);
  } else {
    _values.emplace(key, std::move(value));
  }
  MarkDirty();
}

void Preferences::MarkDirty() {
  // Later changes do not restart the timer: with changes at 0 s and 0.4 s, both go out at about
  // 0.5 s. A change made while a failed write waits for its retry does not shorten that wait
  // either.
  if (_dirty) return;
  _dirty = true;
  _pendingSeconds = 0;
  _waitSeconds = SAVE_DELAY;
}

void Preferences::Save() {
  // Comes before the dirty check because a background write that failed sets _dirty again through
  // Apply, and this save must then write those values.
  WaitForWrites();
  if (!_dirty || _readOnly) return;
  if (_file.empty()) {
    _dirty = false;
    return;
  }
  PreferencesWriteJob job = TakeSnapshot();
  // Called here only for synchronous writes; the writer has its own copy of the hook for
  // background ones.
  if (_beforeWrite) _beforeWrite();
  Apply(WritePreferences(job));
}

void Preferences::Tick(double realDt) {
  // Runs first so that a failure just reported sets the retry delay before this frame's time is
  // added.
  CollectResults();
  // Written as !(realDt > 0) so that NaN is refused along with zero and negative steps; a NaN
  // added to _pendingSeconds would stay there.
  if (!_dirty || _readOnly || !(realDt > 0)) return;
  _pendingSeconds += realDt;
  if (_pendingSeconds < _waitSeconds) return;
  if (_file.empty()) {
    _dirty = false;
    return;
  }
  // Encoded here, written on the writer's thread: the frame does not wait for the disk.
  _writer.Submit(TakeSnapshot());
  // CollectResults takes one off for each result, superseded ones included; until then Dirty()
  // stays true although _dirty is already false.
  ++_awaiting;
}

void Preferences::WaitForWrites() {
  _writer.WaitIdle();
  CollectResults();
}

void Preferences::SetBeforeWriteHook(std::function<void()> hook) {
  _beforeWrite = hook;
  _writer.SetBeforeWrite(std::move(hook));
}

PreferencesWriteJob Preferences::TakeSnapshot() {
  // _damagedCopy stays set until Apply hears that the copy was kept, so a failed write sends it
  // again. Encoding comes before the flag is cleared, so an exception here leaves the store dirty.
  PreferencesWriteJob job{_file, PreferencesCodec::Encode(_values), _fileGood, _damagedCopy};
  _dirty = false;
  _pendingSeconds = 0;
  _waitSeconds = SAVE_DELAY;
  return job;
}

void Preferences::CollectResults() {
  if (_awaiting == 0) return;
  for (const PreferencesWriteResult& r : _writer.TakeResults()) {
    --_awaiting;
    Apply(r);
  }
}

// Takes in what became of one write; a failure keeps the values and waits RETRY_DELAY before
// Tick tries again.
void Preferences::Apply(const PreferencesWriteResult& r) {
  // A newer snapshot took this one's place, and its own result decides what happens next.
  if (r.superseded) return;
  if (r.copyKept) {
    // Loading already named the usual place, so only a different name needs telling.
    if (r.keptAs != DamagedOf(_file))
      Log::Warning("preferences: kept the damaged " + _file.string() + " as " + r.keptAs.string());
    // Dropped even if the main write then failed, so a retry does not keep the same bytes twice.
    _damagedCopy.reset();
  }
  if (!r.warning.empty() && !_warnedBackup) {
    Log::Warning("preferences: cannot keep the backup of " + _file.string() + " (" + r.warning +
                 "); saving without one");
    _warnedBackup = true;
  }
  if (r.written) {
    // The file now holds what this store encoded, so the next write may turn it into the backup.
    _fileGood = true;
    WebPage::PersistData();  // the browser keeps the folder in IndexedDB once told
    return;
  }
  Log::Warning("preferences: cannot save " + _file.string() + " (" + r.error +
               "); keeping the values in memory");
  // The values are in memory only: they go out again after the retry delay.
  if (!_dirty) {
    _dirty = true;
    _pendingSeconds = 0;
  }
  // Set even when a newer change was already pending, whose elapsed time is kept: one 0.3 s old is
  // tried again 4.7 s from now. Save does not look at this delay.
  _waitSeconds = RETRY_DELAY;
}

fs::path Preferences::DefaultFolder() {
  fs::path folder;
  if (const char* dir = std::getenv("STARWAKE_DATA_DIR"); dir && *dir) {
    folder = dir;
  } else if (WebPage::Active()) {
    folder = WebPage::DATA_FOLDER;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    folder = fs::path(xdg) / "starwake";  // relative values are invalid and ignored
  } else {
    folder = HomeFolder() / ".local" / "share" / "starwake";
  }
  std::error_code ec;
  // A folder that already exists is not an error. If creation fails the path is still returned, so
  // the caller gets a usable name either way.
  fs::create_directories(folder, ec);
  if (ec) {
    Log::Warning("preferences: cannot create the data folder " + folder.string() + " (" +
                 ec.message() + ")");
  }
  return folder;
}

fs::path Preferences::DefaultFile(const fs::path& folder) {
  return folder / "preferences.json";
}

fs::path Preferences::DamagedOf(const fs::path& file) {
  fs::path p = file;
  // Appends to the whole name rather than replacing the extension: "preferences.json" becomes
  // "preferences.json.damaged".
  p += ".damaged";
  return p;
}

Preferences* Preferences::Current() {
  return g_current;
}

void Preferences::SetCurrent(Preferences* prefs) {
  g_current = prefs;
}
