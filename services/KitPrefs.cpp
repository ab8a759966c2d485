/*
 * Reads and writes preferences by key, letting damaged values fall back to the caller's default.
 * Each access goes through Store, which looks for the runtime's store anew at every call. The
 * readers share one set of keys already warned about.
 */
#include "services/KitPrefs.h"

#include <climits>
#include <set>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/prefs/Preferences.h"

namespace {
std::set<std::string>& Warned() {
  static std::set<std::string> keys;
  return keys;
}
void ResetWarned() {
  Warned().clear();
}

void WarnDamaged(const std::string& key, const char* kind) {
  // insert reports false for a key already present, so repeated reads of one damaged value log a
  // single line.
  if (!Warned().insert(key).second) return;
  Log::Warning("[Kestrix] stored value " + key + " is not " + kind + "; using its default");
}
}  // namespace
REGISTER_RESET_HOOK(KitPrefs, ResetWarned);

namespace KitPrefs {

Preferences& Store() {
  if (Preferences* p = Preferences::Current()) return *p;
  // Created at the first call without a runtime store and shared by later ones, so values written
  // there can be read back.
  static Preferences memory{std::filesystem::path()};
  return memory;
}

int ReadInt(const std::string& key, int def) {
  Preferences& p = Store();
  if (!p.HasKey(key)) return def;
  // Two different defaults tell an integer apart from a value of another kind.
  int a = p.GetInt(key, 0);
  // A stored 0 answers 0 both times and passes. A value of another kind answers with the default
  // asked for, 0 and then 1. Any other first answer needs no second read.
  if (a == 0 && p.GetInt(key, 1) == 1) {
    WarnDamaged(key, "an integer");
    return def;
  }
  return a;
}

int ReadInRange(const std::string& key, int def, int lo, int hi) {
  const int v = ReadInt(key, def);
  // The default for an absent key passes through this check too, so def should lie in [lo, hi] or
  // a range warning is logged.
  if (v >= lo && v <= hi) return v;
  if (Warned().insert(key).second)
    Log::Warning("[Kestrix] stored value " + key + " is " + std::to_string(v) +
                 ", outside its range; using its default");
  return def;
}

std::string ReadString(const std::string& key, const std::string& def) {
  Preferences& p = Store();
  if (!p.HasKey(key)) return def;
  std::string a = p.GetString(key, "\x01");
  // A stored "\x01" still passes, since the second read returns it again instead of "\x02".
  if (a == "\x01" && p.GetString(key, "\x02") == "\x02") {
    WarnDamaged(key, "a text");
    return def;
  }
  return a;
}

void WriteInt(const std::string& key, int value) {
  Store().SetInt(key, value);
}

void WriteString(const std::string& key, const std::string& value) {
  Store().SetString(key, value);
}

int Increment(const std::string& key) {
  int n = ReadInt(key, 0);
  // INT_MAX stays as it is, because adding one would overflow. An absent or damaged value counts
  // from 0 and becomes 1.
  n = n == INT_MAX ? n : n + 1;
  WriteInt(key, n);
  return n;
}

bool Has(const std::string& key) {
  return Store().HasKey(key);
}

}  // namespace KitPrefs
