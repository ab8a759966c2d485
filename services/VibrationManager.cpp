/*
 * Turns named haptic requests into gamepad rumble. The pattern methods and SmartImpact all pass
 * through _VibrationCheck, which applies the switches and the throttle table before Play records
 * the pattern and drives the pads. A refused call changes neither the table nor the play count.
 */
#include "services/VibrationManager.h"

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/input/Input.h"
#include "services/VTConfig.h"
#include "services/VTDataManager.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(VibrationManager, -10);

void VibrationManager::HapticPreset::Describe(Fields& f) {
  f.Range("low", low, 0, 1);
  f.Range("high", high, 0, 1);
  f.Range("milliseconds", milliseconds, 0, 5000);
}

void VibrationManager::Describe(Fields& f) {
  f("presets", presets);
}

void VibrationManager::SmartImpact(float intensity, float delay) {
  // Both bounds are strict: 0.66f itself gives medium and 0.33f light.
  if (intensity > 0.66f)
    HeavyImpact(delay);
  else if (intensity > 0.33f)
    MediumImpact(delay);
  else
    LightImpact(delay);
}

void VibrationManager::_VibrationCheck(const std::string& pattern, float delay,
                                       const std::string& key) {
  // 1. Offered by the configuration and wanted by the player.
  VTManager* hub = vtManager();
  const VTConfig* config = hub ? hub->vtConfig : nullptr;
  VTDataManager* data = hub ? hub->dataManager.Get() : nullptr;
  // A missing hub, configuration or data manager counts as switched off.
  if (!config || !config->Vibration || !data || !data->GetVibration()) return;
  // 2. Throttled per pattern and key, in game time.
  _throttleKey.assign(pattern).append("-").append(key);
  const float now = Time::time();
  auto it = _vibrations.find(_throttleKey);
  // The table holds end times set by the last accepted call: one at 10 with delay 0.5 blocks 10.4
  // and lets 10.5 through, whatever delay the later call passes.
  if (it != _vibrations.end() && now < it->second) return;
  // 3.
  if (it != _vibrations.end())
    it->second = now + delay;
  else
    _vibrations.emplace(_throttleKey, now + delay);
  if (config->VibrationDebugLog) Log::Info("[Vibration] " + _throttleKey);
  Play(pattern);
}

void VibrationManager::Play(const std::string& pattern) {
  // Counted before the lookup, so a pattern without a preset or input still registers.
  ++_playCount;
  _lastPattern = pattern;
  auto preset = presets.find(pattern);
  Input* input = Input::current();
  if (preset == presets.end() || !input) return;
  input->Rumble(preset->second.low, preset->second.high, preset->second.milliseconds);
}
