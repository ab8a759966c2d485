// Every kind of damage a preferences file meets on a player's disk, one row each: the store
// loads without crashing, says what happened in one short warning, keeps the values that can be
// kept (the file's good entries, else its backup's), keeps the damaged bytes beside the file
// before the first save over them, and never writes over what it cannot read. Rows about
// permissions run as an unprivileged user when the tests run as root (root reads everything).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/prefs/Preferences.h"
#include "tests/runtime/prefs/PrefsTestFiles.h"

namespace fs = std::filesystem;

namespace {

using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value>;

const std::string GOOD = R"({
  "format": 1,
  "values": {
    "LEVEL1": {"int": 3},
    "PSEUDO1": {"string": "Ace"},
    "VOL": {"float": 0.5}
  }
}
)";
const Values GOOD_VALUES{{"LEVEL1", 3}, {"PSEUDO1", std::string("Ace")}, {"VOL", 0.5f}};
const std::string BACKUP = R"({"format": 1, "values": {"LEVEL1": {"int": 2}, "OLD": {"int": 1}}})";
const Values BACKUP_VALUES{{"LEVEL1", 2}, {"OLD", 1}};

// The good file with `entry` ("KEY": value) among its entries.
std::string With(const std::string& entry) {
  return R"({"format": 1, "values": {"LEVEL1": {"int": 3}, )" + entry +
         R"(, "PSEUDO1": {"string": "Ace"}, "VOL": {"float": 0.5}}})";
}

// The good file cut after `n` bytes (before its last brace, so it no longer closes).
std::string CutAt(size_t n) {
  return GOOD.substr(0, n);
}

size_t RandomCut(unsigned seed) {
  std::mt19937 rng(seed);
  return std::uniform_int_distribution<size_t>(1, GOOD.size() - 4)(rng);
}

struct Files {
  fs::path dir, file;
};

struct Case {
  const char* name;
  std::function<void(const Files&)> make;
  // A piece of the one warning loading gives; empty when loading says nothing.
  std::string said;
  // What the store holds once loaded: these values, and no key besides.
  Values holds;
  // The bytes kept as "<file>.damaged" by the first save; nullopt when nothing is kept.
  std::optional<std::string> kept;
  // The first save reaches the file; otherwise the file is left as it was.
  bool saves = true;
  // Permissions matter: run as an unprivileged user when the tests run as root.
  bool unprivileged = false;
  // A piece of the warning the first save gives, when it cannot save.
  std::string saveSays = "";
};

// The file as `bytes`, and the good backup beside it unless told otherwise.
void Write(const Files& f, const std::string& bytes, bool backup = true) {
  WriteBytes(f.file, bytes);
  if (backup) WriteBytes(BackupFile(f.file), BACKUP);
}

std::string Describe(const Value& v) {
  if (const int* i = std::get_if<int>(&v)) return "int " + std::to_string(*i);
  if (const float* x = std::get_if<float>(&v)) return "float " + std::to_string(*x);
  return "string \"" + std::get<std::string>(v).substr(0, 40) + "\"";
}

std::optional<Value> Held(const Preferences& p, const std::string& key) {
  if (!p.HasKey(key)) return std::nullopt;
  if (int i = p.GetInt(key, 1); i == p.GetInt(key, 2)) return i;
  if (float x = p.GetFloat(key, 1); x == p.GetFloat(key, 2)) return x;
  return p.GetString(key);
}

// Keys any row may hold or lose: those checked for presence.
const char* const KEYS[] = {"LEVEL1", "PSEUDO1", "VOL", "OLD", "BAD", "NAN", "BIG", "DEEP", "A"};

void CheckHolds(const Preferences& p, const Values& expected, const std::string& when,
                std::vector<std::string>& failures) {
  for (const auto& [key, value] : expected) {
    std::optional<Value> got = Held(p, key);
    if (got != value)
      failures.push_back(when + ": " + key + " holds " + (got ? Describe(*got) : "nothing") +
                         ", not " + Describe(value));
  }
  for (const char* key : KEYS)
    if (!expected.count(key) && p.HasKey(key))
      failures.push_back(when + ": " + key + " should not be there");
}

// What is under `path`, for telling whether it changed, without reading a device or a huge file.
std::string Snapshot(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) return "a link to " + fs::read_symlink(path).string();
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (!S_ISREG(st.st_mode)) return "something else";
  const std::string size = "a file of " + std::to_string(st.st_size) + " bytes";
  if (st.st_size > (1 << 20)) return size + ", changed at " + std::to_string(st.st_mtime);
  std::optional<std::string> bytes = ReadBytes(path);
  return bytes ? size + ": " + *bytes : size + " that cannot be read";
}

// Runs one row in `dir`; returns what went wrong (empty when the row holds).
std::vector<std::string> RunCase(const Case& c, const fs::path& dir) {
  std::vector<std::string> failures;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  };
  const Files f{dir, dir / "data" / "preferences.json"};
  fs::create_directory(dir / "data");
  c.make(f);
  const std::string before = Snapshot(f.file);
  LogCapture log;
  {
    Preferences prefs(f.file);
    const int warnings = log.CountLevel(LogLevel::Warning);
    if (c.said.empty()) {
      check(warnings == 0, "loading warned: " + log.Text());
    } else {
      check(warnings == 1, std::to_string(warnings) + " warnings on loading: " + log.Text());
      check(log.Count(c.said) == 1, "no warning says \"" + c.said + "\": " + log.Text());
      check(log.Count(f.file.string()) == 1, "the warning does not name the file: " + log.Text());
    }
    check(log.Text().size() < 500, "the warning is long: " + log.Text().substr(0, 500));
    CheckHolds(prefs, c.holds, "loaded", failures);
    check(!prefs.Dirty(), "loading left changes to write");
    prefs.SetInt("LEVEL1", 9);
    prefs.Save();
    if (!c.saveSays.empty())
      check(log.Count(c.saveSays) == 1,
            "the save does not say \"" + c.saveSays + "\": " + log.Text());
    else
      check(log.CountLevel(LogLevel::Warning) == (c.said.empty() ? 0 : 1),
            "the save warned: " + log.Text());
    Values now = c.holds;
    now["LEVEL1"] = 9;
    CheckHolds(prefs, now, "after the save, in memory", failures);
  }
  if (c.saves) {
    LogCapture again;
    Preferences reloaded(f.file);
    check(again.CountLevel(LogLevel::Warning) == 0, "the saved file warns: " + again.Text());
    Values now = c.holds;
    now["LEVEL1"] = 9;
    CheckHolds(reloaded, now, "reloaded", failures);
  } else {
    check(Snapshot(f.file) == before, "a file that could not be used was written over");
  }
  std::optional<std::string> kept = ReadBytes(Preferences::DamagedOf(f.file));
  if (kept != c.kept)
    failures.push_back(std::string("kept copy: ") + (kept ? "present" : "none") + ", expected " +
                       (c.kept ? "the damaged bytes" : "none"));
  return failures;
}

// Ends each failure sent back by a child (failures may hold newlines).
const std::string SEPARATOR = "\x1e";

// Runs `c` in a child process as user and group 65534 (nobody) and returns its failures.
std::vector<std::string> RunUnprivileged(const Case& c, const fs::path& dir) {
  int fds[2];
  if (::pipe(fds) != 0) return {"no pipe"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    for (const auto& entry : fs::recursive_directory_iterator(dir))
      (void)::lchown(entry.path().c_str(), 65534, 65534);
    std::string out;
    if (::chown(dir.c_str(), 65534, 65534) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
      out = "cannot become an unprivileged user" + SEPARATOR;
    } else {
      for (const std::string& failure : RunCase(c, dir)) out += failure + SEPARATOR;
    }
    (void)!::write(fds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::vector<std::string> failures;
  if (!WIFEXITED(status)) failures.push_back("the unprivileged run crashed");
  for (size_t start = 0, end; (end = out.find(SEPARATOR, start)) != std::string::npos;
       start = end + 1)
    failures.push_back(out.substr(start, end - start));
  return failures;
}

std::vector<Case> Cases() {
  const size_t cut1 = RandomCut(1), cut2 = RandomCut(2), cut3 = RandomCut(3);
  std::string bigArray = "[";
  bigArray.reserve(10 << 20);
  while (bigArray.size() < (10u << 20)) bigArray += "12345678,";
  bigArray += "0]";
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  auto damaged = [](const std::string& why) { return "is damaged (" + why; };
  std::vector<Case> cases = {
      {"empty", [](const Files& f) { Write(f, ""); }, damaged("the file is empty"), BACKUP_VALUES,
       ""},
      {"only an opening brace", [](const Files& f) { Write(f, "{"); }, damaged("not a preferences"),
       BACKUP_VALUES, "{"},
      {"truncated at a random byte", [=](const Files& f) { Write(f, CutAt(cut1)); },
       "using the backup", BACKUP_VALUES, CutAt(cut1)},
      {"truncated at another random byte", [=](const Files& f) { Write(f, CutAt(cut2)); },
       "using the backup", BACKUP_VALUES, CutAt(cut2)},
      {"truncated, no backup",
       [=](const Files& f) { Write(f, CutAt(cut3), false); },
       "and has no backup; starting with empty values",
       {},
       CutAt(cut3)},
      {"wrong top-level type", [](const Files& f) { Write(f, "[1, 2, 3]"); },
       damaged("not a preferences file: not an object"), BACKUP_VALUES, "[1, 2, 3]"},
      {"values of the wrong type",
       [](const Files& f) { Write(f, R"({"format": 1, "values": [{"LEVEL1": {"int": 3}}]})"); },
       damaged("no \"values\" object"), BACKUP_VALUES,
       R"({"format": 1, "values": [{"LEVEL1": {"int": 3}}]})"},
      {"format of the wrong type",
       [](const Files& f) { Write(f, R"({"format": "1", "values": {}})"); },
       damaged("the format is not a number"), BACKUP_VALUES, R"({"format": "1", "values": {}})"},
      {"an entry of the wrong type",
       [](const Files& f) { Write(f, With(R"("BAD": {"int": "4"})")); },
       "left out the entry \"BAD\" (an int that is not an integer)", GOOD_VALUES,
       With(R"("BAD": {"int": "4"})")},
      {"10 MB of JSON in an entry", [=](const Files& f) { Write(f, With("\"BIG\": " + bigArray)); },
       "left out the entry \"BIG\"", GOOD_VALUES, With("\"BIG\": " + bigArray)},
      {"10 MB of JSON as the file", [=](const Files& f) { Write(f, bigArray); },
       damaged("not a preferences file"), BACKUP_VALUES, bigArray},
      {"deep nesting in an entry", [=](const Files& f) { Write(f, With("\"DEEP\": " + deep)); },
       "left out the entry \"DEEP\" (nested 100000 levels deep)", GOOD_VALUES,
       With("\"DEEP\": " + deep)},
      {"deep nesting as the file", [=](const Files& f) { Write(f, deep); },
       damaged("not a preferences file"), BACKUP_VALUES, deep},
      {"a NaN literal", [](const Files& f) { Write(f, With(R"("NAN": {"float": NaN})")); },
       "left out the entry \"NAN\" (not valid JSON", GOOD_VALUES, With(R"("NAN": {"float": NaN})")},
      {"an Infinity literal",
       [](const Files& f) { Write(f, With(R"("BAD": {"float": -Infinity})")); },
       "left out the entry \"BAD\" (not valid JSON", GOOD_VALUES,
       With(R"("BAD": {"float": -Infinity})")},
      {"invalid UTF-8 in a value",
       [](const Files& f) { Write(f, With("\"BAD\": {\"string\": \"\xc3\x28\"}")); },
       "left out the entry \"BAD\" (not valid JSON", GOOD_VALUES,
       With("\"BAD\": {\"string\": \"\xc3\x28\"}")},
      {"invalid UTF-8 in a key", [](const Files& f) { Write(f, With("\"B\xff\": {\"int\": 1}")); },
       "(the key is not valid text)", GOOD_VALUES, With("\"B\xff\": {\"int\": 1}")},
      {"a byte order mark", [](const Files& f) { Write(f, "\xEF\xBB\xBF" + GOOD); }, "",
       GOOD_VALUES, std::nullopt},
      {"a key given twice",
       [](const Files& f) { Write(f, With(R"("A": {"int": 1}, "A": {"int": 2})")); },
       "left out the entry \"A\" (given more than once; the last one is kept)",
       [] {
         Values v = GOOD_VALUES;
         v["A"] = 2;
         return v;
       }(),
       With(R"("A": {"int": 1}, "A": {"int": 2})")},
      {"1e400", [](const Files& f) { Write(f, With(R"("BAD": {"float": 1e400})")); },
       "left out the entry \"BAD\" (a number a double cannot hold)", GOOD_VALUES,
       With(R"("BAD": {"float": 1e400})")},
      // The store keeps whatever ints it is given; the game judges its own counts.
      {"negative counts",
       [](const Files& f) {
         Write(f, R"({"format": 1, "values": {"LEVEL1": {"int": -5}, "A": {"int": -2147483648}}})");
       },
       "", Values{{"LEVEL1", -5}, {"A", -2147483647 - 1}}, std::nullopt},
      {"backup damaged too",
       [](const Files& f) {
         WriteBytes(f.file, "{\"format\": 1, \"values\": {");
         WriteBytes(BackupFile(f.file), "\x00\x00\x00");
       },
       "and so is its backup",
       {},
       "{\"format\": 1, \"values\": {"},
      {"a newer format",
       [](const Files& f) { Write(f, R"({"format": 2, "values": {"LEVEL1": {"int": 8}}})"); },
       "has a newer format (format 2, newer than this game reads)", BACKUP_VALUES,
       R"({"format": 2, "values": {"LEVEL1": {"int": 8}}})"},
      {"the file is a folder",
       [](const Files& f) {
         fs::create_directory(f.file);
         WriteBytes(BackupFile(f.file), BACKUP);
       },
       "cannot be read (not a regular file); using the backup", BACKUP_VALUES, std::nullopt, false},
      {"a symlink to /dev/zero",
       [](const Files& f) { fs::create_symlink("/dev/zero", f.file); },
       "cannot be read (not a regular file) and has no backup",
       {},
       std::nullopt,
       false},
      {"a sparse file of 100 MB",
       [](const Files& f) {
         Write(f, GOOD);
         fs::resize_file(f.file, 100 << 20);
       },
       "cannot be read (too large", BACKUP_VALUES, std::nullopt, false},
      {"an unreadable file",
       [](const Files& f) {
         Write(f, GOOD);
         ::chmod(f.file.c_str(), 0);
       },
       "cannot be read (cannot read: Permission denied); using the backup", BACKUP_VALUES,
       std::nullopt, false, true},
      {"a read-only folder",
       [](const Files& f) {
         Write(f, GOOD, false);
         ::chmod(f.file.parent_path().c_str(), 0555);
       },
       "", GOOD_VALUES, std::nullopt, false, true, "cannot save"},
      {"a missing parent folder",
       [](const Files& f) { fs::remove(f.file.parent_path()); },
       "",
       {},
       std::nullopt},
      {"only the backup", [](const Files& f) { WriteBytes(BackupFile(f.file), BACKUP); },
       "is missing; using the backup", BACKUP_VALUES, std::nullopt},
  };
  return cases;
}

}  // namespace

TEST(PreferencesDamageMatrix, EveryKindOfDamageLoadsKeepsWhatItCanAndLosesNothingUnseen) {
  const std::vector<Case> cases = Cases();
  EXPECT_GE(cases.size(), 20u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    std::vector<std::string> failures;
    if (c.unprivileged && ::geteuid() == 0)
      failures = RunUnprivileged(c, dir.Path());
    else
      failures = RunCase(c, dir.Path());
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    // The folder's owner and modes are put back so the temporary folder can go.
    ::chmod((dir.Path() / "data").c_str(), 0755);
  }
}
