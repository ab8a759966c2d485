// ABTestingManager: assigns each installation once and for all to one sample of the A/B test the
// configuration describes — the control group or one of its samples, in equal shares — and
// answers which sample the player is in. Stored names carry the test's version: with version 1
// the sample "a" is stored as "1-a".
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/BaseManager.h"

class ABTestingManager : public BaseManager {
  COMPONENT(ABTestingManager)

 public:
  /// Preferences key of the player's sample (used as it is, without prefix or version).
  static inline const std::string PLAYER_SAMPLE = "VT_PLAYER_SAMPLE";
  /// Name of the control group.
  static inline const std::string CONTROL = "control";

  /// Uniform draw in [0, 1] for the sample; the system's entropy unless a test sets it.
  std::function<float()> draw;

  /// Start step: writes "[AB Testing] : <sample>" when the configuration's ABDebugLog is on.
  void OnStart() override;

  /// The player's sample, drawn at the first request of the installation.
  std::string GetPlayerSample();
  /// Whether the player's sample is the stored name of `a` for the current version.
  bool IsPlayerSample(const std::string& a);
  /// Whether the player's sample is of the current version and contains `a`.
  bool IsPlayerSampleContaine(const std::string& a);
  /// The stored names: empty when no samples are configured, else the control group first.
  std::vector<std::string> GetABSamples() const;
  /// The share of each sample: 1 / the number of stored names (infinite when there are none).
  float GetABPercent() const;
  /// The stored sample (empty when none).
  std::string GetSample() const;
  /// Whether a sample is stored.
  bool IsSample() const;
  /// Stores `sample`, or deletes the key when it is none.
  void SetSample(const std::optional<std::string>& sample);
  /// The trimmed `sample` when `allVersion`, else its stored name for the current version.
  std::string ConvertSample(const std::string& sample, bool allVersion) const;
  /// Whether `abSamples` holds a text equal to `test`.
  static bool ABSamplesContain(const std::vector<std::string>& abSamples, const std::string& test);

 private:
  void GenerateSample();
  int Version() const;

  std::map<std::string, bool> _results;
  std::optional<std::string> _sample;
};
