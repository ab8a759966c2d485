/*
 * Gathers the facts on the first call to Facts() and serves the stored copy afterwards. One of two
 * ReadFacts versions is compiled: one asks the browser through script, the other reads system
 * files and calls. Both take the installation identifier from the data folder, so that folder has
 * to be settled before the first Facts(); a later change shows only after Reset(). Sources that
 * yield nothing fall back to a substitute, zero or empty text rather than failing.
 */
#include "runtime/platform/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/prefs/AtomicFile.h"
#include "runtime/prefs/Preferences.h"

#ifndef STARWAKE_VERSION
#define STARWAKE_VERSION "0.0.0"
#endif
#ifndef STARWAKE_APP_ID
#define STARWAKE_APP_ID "io.starwake.game"
#endif

namespace fs = std::filesystem;

namespace {
struct State {
  std::optional<DeviceFacts> facts;
  fs::path folder;
};
State& TheState() {
  static State state;
  return state;
}
// Clears the chosen folder along with the facts, whereas DeviceInfo::Reset drops the facts alone.
void ResetState() {
  TheState() = State{};
}

// Strips double quotes as well as white space, because os-release values are often quoted. Text
// made only of such characters comes back empty.
std::string Trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\r\n\"");
  size_t e = s.find_last_not_of(" \t\r\n\"");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

#ifdef __EMSCRIPTEN__
std::string BrowserText(const char* expression) {
  const char* text = emscripten_run_script_string(expression);
  // The text is copied at once because Emscripten reuses its buffer on the next call.
  return text ? std::string(text) : std::string();
}

int BrowserNumber(const char* expression) {
  return emscripten_run_script_int(expression);
}

// In a browser the page knows the device: its user agent, language, screen and what it says of
// memory and processors.
DeviceFacts ReadFacts() {
  DeviceFacts f;
  f.installId = DeviceInfo::LoadOrCreateInstallId(DeviceInfo::DataFolder());
  f.operatingSystem = BrowserText("navigator.userAgent");
  f.model = BrowserText("navigator.platform || 'browser'");
  // deviceMemory is in gibibytes and some browsers lack it: 0.5 gives 512, and a missing value
  // gives 0.
  f.memoryMB = BrowserNumber("Math.round((navigator.deviceMemory || 0) * 1024)");
  f.processorCount = std::max(1, BrowserNumber("navigator.hardwareConcurrency || 1"));
  f.processorType = f.model;
  f.appVersion = STARWAKE_VERSION;
  f.appIdentifier = STARWAKE_APP_ID;
  f.installerName = "web";
  f.language = BrowserText("navigator.language || ''");
  f.screen =
      BrowserText("screen.width + 'x' + screen.height + '@' + (window.devicePixelRatio || 1)");
  return f;
}
#else
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return Trim(line);
}

// The value of the first "key : value" line of a /proc style file whose key is `key`.
std::string FieldOf(const fs::path& file, const std::string& key, char separator) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // Splitting at the first separator leaves later ones inside the value. A file that cannot be
    // opened gives no lines, hence an empty result, the same as an absent key.
    size_t at = line.find(separator);
    if (at != std::string::npos && Trim(line.substr(0, at)) == key)
      return Trim(line.substr(at + 1));
  }
  return {};
}

std::string ReadModel() {
  std::string vendor = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
  std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
  std::string model = Trim(vendor + " " + product);
  if (!model.empty()) return model;
  utsname u{};
  return uname(&u) == 0 ? std::string(u.machine) : std::string("unknown");
}

std::string ReadOperatingSystem() {
  std::string os = FieldOf("/etc/os-release", "PRETTY_NAME", '=');
  utsname u{};
  std::string kernel = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "";
  // Either half is enough by itself; "unknown" appears only when both the release file and uname
  // give nothing.
  if (os.empty()) return kernel.empty() ? "unknown" : kernel;
  return kernel.empty() ? os : os + "; " + kernel;
}

int ReadFrequencyMHz() {
  std::string khz = FirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  // The kernel reports this figure in kilohertz, so 3600000 becomes 3600. Without it the current
  // speed in /proc/cpuinfo has to do, which may be below the maximum.
  if (!khz.empty()) return static_cast<int>(std::strtol(khz.c_str(), nullptr, 10) / 1000);
  std::string mhz = FieldOf("/proc/cpuinfo", "cpu MHz", ':');
  return mhz.empty() ? 0 : static_cast<int>(std::strtod(mhz.c_str(), nullptr));
}

DeviceFacts ReadFacts() {
  DeviceFacts f;
  f.installId = DeviceInfo::LoadOrCreateInstallId(DeviceInfo::DataFolder());
  f.model = ReadModel();
  f.operatingSystem = ReadOperatingSystem();
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 when it cannot tell, which ends up as 0 here. The product is taken in 64
  // bits before dividing: 4194304 pages of 4096 bytes make 16384 MB.
  f.memoryMB = pages > 0 && pageSize > 0
                   ? static_cast<int>(static_cast<int64_t>(pages) * pageSize / 1048576)
                   : 0;
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  f.processorCount = cpus > 0 ? static_cast<int>(cpus) : 1;
  f.processorFrequencyMHz = ReadFrequencyMHz();
  f.processorType = FieldOf("/proc/cpuinfo", "model name", ':');
  if (f.processorType.empty()) f.processorType = ReadModel();
  f.appVersion = STARWAKE_VERSION;
  f.appIdentifier = STARWAKE_APP_ID;
  f.installerName = "desktop";
  return f;
}
#endif
}  // namespace
REGISTER_RESET_HOOK(DeviceInfo, ResetState);

const DeviceFacts& DeviceInfo::Facts() {
  State& s = TheState();
  // Keeping the result also holds the identifier steady for the run when it could not be saved,
  // since each new read would then make another.
  if (!s.facts) s.facts = ReadFacts();
  return *s.facts;
}

void DeviceInfo::SetFacts(const DeviceFacts& facts) {
  TheState().facts = facts;
}

void DeviceInfo::Reset() {
  TheState().facts.reset();
}

fs::path DeviceInfo::DataFolder() {
  const State& s = TheState();
  if (!s.folder.empty()) return s.folder;
  Preferences* prefs = Preferences::Current();
  return prefs && !prefs->File().empty() ? prefs->File().parent_path() : fs::path();
}

void DeviceInfo::SetDataFolder(const fs::path& folder) {
  TheState().folder = folder;
}

std::string DeviceInfo::NewUuid() {
  std::random_device device;
  std::uniform_int_distribution<int> nibble(0, 15);
  static const char* HEX = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 32; ++i) {
    // The index counts hex digits, not characters, so hyphens land at positions 8, 13, 18 and 23
    // of the text, where IsUuid expects them.
    if (i == 8 || i == 12 || i == 16 || i == 20) out += '-';
    int v = nibble(device);
    if (i == 12) v = 4;            // version 4
    // Keeps two random bits under a fixed top bit, so the digit is 8, 9, a or b: a draw of 6 gives
    // 8 | 2, which is a.
    if (i == 16) v = 8 | (v & 3);  // RFC 4122 variant
    out += HEX[v];
  }
  return out;
}

// Checks length, hyphens and lower-case hex digits only; the version and variant digits are not
// looked at, and upper case is refused.
bool DeviceInfo::IsUuid(const std::string& t) {
  if (t.size() != 36) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    char c = t[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string DeviceInfo::LoadOrCreateInstallId(const fs::path& folder) {
  if (folder.empty()) return NewUuid();
  fs::path file = folder / INSTALL_ID_FILE;
  AtomicFile::ReadResult read = AtomicFile::Read(file);
  // Trimming removes the line break that is written after the identifier below.
  std::string id = Trim(read.text);
  if (read.status == AtomicFile::ReadStatus::Ok && IsUuid(id)) return id;
  if (read.status == AtomicFile::ReadStatus::Ok)
    Log::Warning("[Device] " + file.string() + " does not hold an installation identifier; " +
                 "making a new one");
  id = NewUuid();
  std::string error;
  // After a failed read the file is left alone, since it may still hold a good identifier that a
  // later run can read. In the other cases the new one replaces whatever is there.
  if (read.status == AtomicFile::ReadStatus::Failed ||
      !AtomicFile::Replace(file, id + "\n", false, &error))
    Log::Warning("[Device] cannot keep the installation identifier in " + file.string() +
                 (error.empty() ? "" : ": " + error) + "; it lasts for this run only");
  return id;
}
