// DeviceInfo: facts about this machine and installation that the services kit reports — a random
// installation identifier kept in the data folder (never a hardware serial), the model and
// operating-system texts, memory, processors, the application's version and identifier, and the
// installer. Facts are read from the system (in a browser, from the browser) once and kept; tests
// may replace them.
#pragma once

#include <filesystem>
#include <string>

struct DeviceFacts {
  /// Random version-4 UUID made on the first launch of this installation.
  std::string installId;
  /// Maker and product of the machine ("LENOVO 20XW"), or the architecture when unknown.
  std::string model;
  /// Operating-system text ("Debian GNU/Linux 12 (bookworm); Linux 6.1.0").
  std::string operatingSystem;
  /// Physical memory in megabytes.
  int memoryMB = 0;
  /// Processor cores online.
  int processorCount = 0;
  /// Highest processor frequency in megahertz (0 when the system does not say).
  int processorFrequencyMHz = 0;
  /// Processor description ("AMD Ryzen 7 5800X 8-Core Processor").
  std::string processorType;
  /// The application's version text ("0.1.0").
  std::string appVersion;
  /// The application's package identifier.
  std::string appIdentifier;
  /// Who installed the application: "desktop", or "web" for the page in a browser.
  std::string installerName;
  /// The browser's language ("en-US"); empty on the desktop.
  std::string language;
  /// The browser's screen in CSS pixels and its device pixel ratio ("390x844@3"); empty on the
  /// desktop.
  std::string screen;
  /// The platform's advertising identifier: the desktop has none (empty).
  std::string advertisingId;
};

class DeviceInfo {
 public:
  /// Name of the installation identifier's file in the data folder.
  static constexpr const char* INSTALL_ID_FILE = "install-id";

  /// The facts, read on first use (the identifier is created and saved then if missing).
  static const DeviceFacts& Facts();
  /// Replaces the facts (tests); the next Facts() returns them as given.
  static void SetFacts(const DeviceFacts& facts);
  /// Forgets the facts read so far, so the next Facts() reads them again.
  static void Reset();

  /// The folder kept files go to: the one set here, else the preferences' folder; empty when
  /// there is none (values then live for the process only).
  static std::filesystem::path DataFolder();
  /// Sets the data folder (an empty path goes back to the preferences' folder).
  static void SetDataFolder(const std::filesystem::path& folder);

  /// The installation identifier of `folder`: read from its file, or made and saved there; a
  /// fresh one for the process when the folder is empty or the file cannot be written.
  static std::string LoadOrCreateInstallId(const std::filesystem::path& folder);
  /// A random version-4 UUID in the usual hyphenated lower-case form.
  static std::string NewUuid();
  /// Whether `text` is a UUID in that form.
  static bool IsUuid(const std::string& text);
};
