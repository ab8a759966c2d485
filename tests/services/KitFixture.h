// A services kit built in code: a hub with its managers under it, a configuration, a preferences
// file in a temporary folder, a UTC clock the test sets, and an ad presenter the test drives.
// Launch() starts the application; Relaunch() quits it, reloads the preferences from disk and
// starts it again, as a player closing and reopening the game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "runtime/ads/AdPresenter.h"
#include "runtime/core/Runtime.h"
#include "services/VTConfig.h"

class Button;
class GameObject;
class Transform;
class I18nLanguageSO;
class Preferences;
class VTManager;
class JournalAttributionService;

/// Shows nothing: it keeps the handlers of the ad "on screen" so the test can close it.
class FakePresenter : public AdPresenter {
 public:
  AdNetworkSettings settings;
  AdShowHandlers current;
  bool presenting = false;
  bool bannerVisible = false;
  std::function<void()> bannerClicked;

  AdNetworkSettings NetworkSettings() const override { return settings; }
  bool PresentFullScreen(AdFormat, const AdInfo&, AdShowHandlers handlers) override;
  bool IsPresenting() const override { return presenting; }
  void SetBannerVisible(bool visible, const AdInfo&, std::function<void()> clicked) override;
  /// The player taps the ad's call to action.
  void Click();
  /// The rewarded ad ran to its reward.
  void Reward();
  /// The player closes the ad.
  void Close();
};

class KitFixture {
 public:
  /// Midnight UTC of 2025-03-14, as Unix milliseconds.
  static constexpr int64_t DAY0 = 1741910400000;
  static constexpr int64_t DAY_MS = 86400000;

  KitFixture();
  ~KitFixture();

  /// Starts the application: a new runtime, the kit under a hub, one frame run.
  void Launch();
  /// Quits, saves, reloads the preferences from disk and launches again.
  void Relaunch();
  /// Runs frames of `step` real seconds for `seconds`.
  void Run(double seconds, double step = 1.0 / 60);

  Runtime& runtime() { return *_runtime; }
  VTManager& hub();
  Preferences& prefs() { return *_prefs; }
  /// The first attribution service's journal.
  JournalAttributionService* journal() const;
  /// Every attribution event sent through the first service since the last launch.
  std::vector<std::string> events() const;
  /// Lines of the first service's journal file.
  std::vector<std::string> journalLines() const;
  const TempDir& dir() const { return _dir; }

  /// The configuration every launch uses (the asset's initial values plus ad unit ids).
  VTConfig config;
  /// Runtime options of the next launch.
  RuntimeOptions options;
  /// The UTC time the kit sees.
  int64_t now = DAY0 + 10 * 3600000;
  FakePresenter presenter;
  /// Whether the next launch puts an ad presenter in place.
  bool withPresenter = true;
  /// The A/B sampler's draw in the next launches (its own when empty).
  std::function<float()> abDraw;
  /// Whether the settings manager's object starts active (the hub finds it either way).
  bool settingsActive = true;
  /// The localiser's languages in the next launches.
  std::vector<const I18nLanguageSO*> languages;
  /// The settings panel's widgets, made by Launch.
  struct SettingsWidgets {
    Button *soundEffect = nullptr, *soundMusic = nullptr, *vibration = nullptr, *lang = nullptr;
    Button *version = nullptr, *close = nullptr, *privacy = nullptr;
    GameObject *panel = nullptr, *row = nullptr, *cover = nullptr;
  } widgets;

 private:
  void AddSettingsPanel(Transform* hub);

  TempDir _dir;
  std::unique_ptr<Preferences> _prefs;
  std::unique_ptr<Runtime> _runtime;
  GameObject* _hubObject = nullptr;
};
