// VibrationManager: the kit's haptic feedback — nine named patterns, each throttled per pattern
// and caller key in game time, and SmartImpact choosing light, medium or heavy by intensity.
// Nothing plays unless the configuration offers vibration and the player's switch is on. On the
// desktop a pattern rumbles the connected gamepads through its authored preset (motor strengths
// and duration); without a pad it does nothing.
#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "runtime/core/Fields.h"
#include "services/BaseManager.h"

class VibrationManager : public BaseManager {
  COMPONENT(VibrationManager)

 public:
  /// How one pattern rumbles a gamepad.
  struct HapticPreset {
    /// Low- and high-frequency motor strengths, 0..1.
    float low = 0;
    float high = 0;
    /// Milliseconds of rumble.
    int milliseconds = 0;
    void Describe(Fields& f);
  };

  /// Presets by pattern name ("LightImpact"), authored.
  std::map<std::string, HapticPreset> presets;

  void Describe(Fields& f) override;

  void SoftImpact(float delay, const std::string& key = "") {
    _VibrationCheck("SoftImpact", delay, key);
  }
  void LightImpact(float delay, const std::string& key = "") {
    _VibrationCheck("LightImpact", delay, key);
  }
  void MediumImpact(float delay, const std::string& key = "") {
    _VibrationCheck("MediumImpact", delay, key);
  }
  void HeavyImpact(float delay, const std::string& key = "") {
    _VibrationCheck("HeavyImpact", delay, key);
  }
  void RigidImpact(float delay, const std::string& key = "") {
    _VibrationCheck("RigidImpact", delay, key);
  }
  void Failure(float delay, const std::string& key = "") { _VibrationCheck("Failure", delay, key); }
  void Selection(float delay, const std::string& key = "") {
    _VibrationCheck("Selection", delay, key);
  }
  void Success(float delay, const std::string& key = "") { _VibrationCheck("Success", delay, key); }
  void Warning(float delay, const std::string& key = "") { _VibrationCheck("Warning", delay, key); }
  /// HeavyImpact above 0.66, MediumImpact above 0.33, else LightImpact; empty key.
  void SmartImpact(float intensity, float delay);

  /// Patterns played since creation (throttled and switched-off ones not counted).
  int playCount() const { return _playCount; }
  /// The last pattern played ("LightImpact"), empty before the first.
  const std::string& lastPattern() const { return _lastPattern; }

 private:
  /// Plays `pattern` unless switched off or throttled; the throttle key is pattern + "-" + key.
  void _VibrationCheck(const std::string& pattern, float delay, const std::string& key);
  void Play(const std::string& pattern);

  std::unordered_map<std::string, float> _vibrations;
  std::string _throttleKey;
  std::string _lastPattern;
  int _playCount = 0;
};
