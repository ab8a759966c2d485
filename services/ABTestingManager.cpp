/*
 * Picks the player's sample by comparing one uniform draw with cumulative equal shares, stores it
 * in the preferences and answers later questions from memory. The first call of GetPlayerSample
 * lets GenerateSample fill an empty store, reads the store back and may put a forced sample in its
 * place in a development run. IsPlayerSample adds a second cache by name, so an answer already
 * given does not change when SetSample writes the store afterwards.
 */
#include "services/ABTestingManager.h"

#include <random>

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/prefs/Preferences.h"
#include "services/KitPrefs.h"
#include "services/VTConfig.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(ABTestingManager, -10);

namespace {
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(b, e - b + 1);
}

float SystemDraw() {
  std::random_device device;
  return std::uniform_real_distribution<float>(0.0f, 1.0f)(device);
}

const VTConfig* Config() {
  VTManager* hub = BaseManager::vtManager();
  return hub ? hub->vtConfig : nullptr;
}
}  // namespace

int ABTestingManager::Version() const {
  const VTConfig* c = Config();
  return c ? c->ABVersion : 1;
}

void ABTestingManager::OnStart() {
  const VTConfig* c = Config();
  if (c && c->ABDebugLog) Log::Info("[AB Testing] : " + GetPlayerSample());
}

std::string ABTestingManager::ConvertSample(const std::string& sample, bool allVersion) const {
  std::string trimmed = Trim(sample);
  return allVersion ? trimmed : std::to_string(Version()) + "-" + trimmed;
}

std::vector<std::string> ABTestingManager::GetABSamples() const {
  const VTConfig* c = Config();
  std::vector<std::string> out;
  if (!c || c->ABSamples.empty()) return out;
  out.push_back(ConvertSample(CONTROL, false));
  for (const std::string& s : c->ABSamples) out.push_back(ConvertSample(s, false));
  return out;
}

float ABTestingManager::GetABPercent() const {
  return 1.0f / static_cast<float>(GetABSamples().size());
}

std::string ABTestingManager::GetSample() const {
  return KitPrefs::ReadString(PLAYER_SAMPLE, "");
}

bool ABTestingManager::IsSample() const {
  return KitPrefs::Has(PLAYER_SAMPLE);
}

void ABTestingManager::SetSample(const std::optional<std::string>& sample) {
  if (sample)
    KitPrefs::WriteString(PLAYER_SAMPLE, *sample);
  else
    KitPrefs::Store().DeleteKey(PLAYER_SAMPLE);
}

bool ABTestingManager::ABSamplesContain(const std::vector<std::string>& abSamples,
                                        const std::string& test) {
  for (const std::string& s : abSamples)
    if (s == test) return true;
  return false;
}

void ABTestingManager::GenerateSample() {
  // A stored sample stays through a version change: "1-a" is kept under version 2, where
  // IsPlayerSample("a") compares it with "2-a" and answers false.
  if (IsSample()) return;
  std::vector<std::string> samples = GetABSamples();
  float r = draw ? draw() : SystemDraw();
  float n = static_cast<float>(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // With control and two configured samples the limits are 1/3, 2/3 and 1: a draw of 0.5 passes
    // over control and takes the first configured sample.
    if (r < (1.0f / n) * static_cast<float>(i + 1)) {
      SetSample(samples[i]);
      return;
    }
  }
  // Reached with no configured samples, or by a draw of exactly 1, since the last limit is 1 and
  // the test is strict.
  SetSample(std::string());
}

std::string ABTestingManager::GetPlayerSample() {
  if (_sample) return *_sample;
  GenerateSample();
  _sample = GetSample();
  Runtime* rt = Runtime::Current();
  const VTConfig* c = Config();
  // The forced sample replaces the remembered answer alone; the stored one stays as drawn.
  if (rt && rt->options().development && c && !c->ABForcedSample.empty())
    _sample = ConvertSample(c->ABForcedSample, false);
  return *_sample;
}

bool ABTestingManager::IsPlayerSample(const std::string& a) {
  if (auto it = _results.find(a); it != _results.end()) return it->second;
  bool result = GetPlayerSample() == ConvertSample(a, false);
  _results[a] = result;
  return result;
}

bool ABTestingManager::IsPlayerSampleContaine(const std::string& a) {
  std::string sample = GetPlayerSample();
  std::string prefix = std::to_string(Version()) + "-";
  // rfind from position 0 tests the start of the text: under version 1, "1-blue" contains "blue"
  // and passes, while "2-blue" fails.
  return sample.rfind(prefix, 0) == 0 && sample.find(a) != std::string::npos;
}
