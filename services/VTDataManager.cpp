/*
 * Turns named preferences into typed getters and setters. Writes go through the inherited setters
 * with the bare name, while most reads go through KitPrefs with the full key from GetKey, so both
 * reach the same entry. The class keeps no copy of the values, so a getter reads the store each
 * time. Counter methods store the new count first, then compare it with their milestones and send
 * any event through the hub's MmpManager. Static initialisation also installs CurrentComfort as
 * the comfort source, so gameplay code needs no reference to this store.
 */
#include "services/VTDataManager.h"

#include <algorithm>
#include <cstdint>

#include "foundation/VTBehaviour.h"
#include "runtime/platform/WallClock.h"
#include "services/KitPrefs.h"
#include "services/MmpManager.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(VTDataManager, -10);

namespace {
// Gameplay code reads the comfort choices through this from the start.
const bool g_comfortSource = (Comfort::SetSource(&VTDataManager::CurrentComfort), true);
}  // namespace

void VTDataManager::OnCreate() {
  ADataManager::OnCreate();
  // The HasKey guard keeps the first launch's time; writing it unconditionally would restart
  // GetDiffTimestamp at every launch.
  if (!HasKey(TIMESTAMP)) SetInt(TIMESTAMP, GetTimestamp());
}

int VTDataManager::ReadInt(const std::string& key, int def) const {
  // KitPrefs takes the complete key. A bare name here would miss the entry SetInt wrote:
  // "VIBRATION" is stored as "VIBRATION1".
  return KitPrefs::ReadInt(GetKey(key), def);
}

bool VTDataManager::ReadSwitch(const std::string& key, int def) const {
  // Only an exact 1 counts as on; a stored 0, 2 or -1 all read as off.
  return ReadInt(key, def) == 1;
}

int VTDataManager::Increment(const std::string& key) {
  return KitPrefs::Increment(GetKey(key));
}

int VTDataManager::GetTimestamp() const {
  return static_cast<int>(WallClock::NowUnixSeconds());
}

int VTDataManager::GetDiffTimestamp() const {
  // In 64 bits: a damaged stored timestamp (INT_MIN, say) would overflow an int.
  const int64_t diff = int64_t{GetTimestamp()} - ReadInt(TIMESTAMP, 0);
  // With a stored INT_MIN and a clock at 1700000000, the difference is 3847483648 and is clamped
  // to 2147483647. A clock set back before the stored time gives a negative result.
  return static_cast<int>(std::clamp<int64_t>(diff, INT32_MIN, INT32_MAX));
}

std::string VTDataManager::GetAdvertisingId() const {
  return KitPrefs::ReadString(GetKey(ADVERTISING_ID), "");
}
void VTDataManager::SetAdvertisingId(const std::string& id) {
  SetString(ADVERTISING_ID, id);
}

bool VTDataManager::GetVibration() const {
  return ReadSwitch(VIBRATION, DEFAULT_VIBRATION);
}
void VTDataManager::ToggleVibration() {
  // Flips the effective value, default included: with nothing stored the switch reads as on, so
  // the first toggle writes 0.
  SetInt(VIBRATION, GetVibration() ? 0 : 1);
}
void VTDataManager::SetVibration(bool enable) {
  SetInt(VIBRATION, enable ? 1 : 0);
}

bool VTDataManager::GetSoundEffect() const {
  return ReadSwitch(SOUNDEFFECT, DEFAULT_SOUNDEFFECT);
}
void VTDataManager::ToggleSoundEffect() {
  SetInt(SOUNDEFFECT, GetSoundEffect() ? 0 : 1);
}
void VTDataManager::SetSoundEffect(bool enable) {
  SetInt(SOUNDEFFECT, enable ? 1 : 0);
}

bool VTDataManager::GetSoundMusic() const {
  return ReadSwitch(SOUNDMUSIC, DEFAULT_SOUNDMUSIC);
}
void VTDataManager::ToggleSoundMusic() {
  SetInt(SOUNDMUSIC, GetSoundMusic() ? 0 : 1);
}
void VTDataManager::SetSoundMusic(bool enable) {
  SetInt(SOUNDMUSIC, enable ? 1 : 0);
}

Comfort::Settings VTDataManager::GetComfort() const {
  Comfort::Settings c;
  // The range is checked before the cast, so the enum only holds one of its named values. The
  // bounds 0 to 2 must follow Comfort::Shake if it gains a value, as 0 to 1 must follow Flashes.
  c.shake = static_cast<Comfort::Shake>(
      KitPrefs::ReadInRange(GetKey(SCREENSHAKE), static_cast<int>(Comfort::Shake::Full), 0, 2));
  c.flashes = static_cast<Comfort::Flashes>(
      KitPrefs::ReadInRange(GetKey(FLASHES), static_cast<int>(Comfort::Flashes::Full), 0, 1));
  c.damageNumbers = KitPrefs::ReadInRange(GetKey(DAMAGENUMBERS), 1, 0, 1) == 1;
  return c;
}
void VTDataManager::CycleScreenShake() {
  // No default case is needed because GetComfort yields only these three values. A damaged entry
  // reads as Full, so the next step stores Reduced and repairs it.
  switch (GetComfort().shake) {
    case Comfort::Shake::Full:
      return SetScreenShake(Comfort::Shake::Reduced);
    case Comfort::Shake::Reduced:
      return SetScreenShake(Comfort::Shake::Off);
    case Comfort::Shake::Off:
      return SetScreenShake(Comfort::Shake::Full);
  }
}
void VTDataManager::SetScreenShake(Comfort::Shake shake) {
  SetInt(SCREENSHAKE, static_cast<int>(shake));
}
void VTDataManager::ToggleFlashes() {
  SetFlashes(GetComfort().flashes == Comfort::Flashes::Full ? Comfort::Flashes::Reduced
                                                            : Comfort::Flashes::Full);
}
void VTDataManager::SetFlashes(Comfort::Flashes flashes) {
  SetInt(FLASHES, static_cast<int>(flashes));
}
void VTDataManager::ToggleDamageNumbers() {
  SetDamageNumbers(!GetComfort().damageNumbers);
}
void VTDataManager::SetDamageNumbers(bool shown) {
  SetInt(DAMAGENUMBERS, shown ? 1 : 0);
}

Comfort::Settings VTDataManager::CurrentComfort() {
  // May be called before a hub exists, since the source is installed during static initialisation;
  // a missing hub or data manager gives default settings instead of a null access.
  VTManager* hub = VTBehaviour::vtManager<VTManager>();
  VTDataManager* data = hub ? hub->dataManager.Get() : nullptr;
  return data ? data->GetComfort() : Comfort::Settings{};
}

std::map<std::string, double> VTDataManager::GetBluefenRevenue() const {
  KitPrefs::ReadString(GetKey(BLUEFEN_REVENUE), "{}");  // warns once if the value is damaged
  return GetObject<std::map<std::string, double>>(BLUEFEN_REVENUE, "{}");
}
void VTDataManager::SetBluefenRevenue(const std::map<std::string, double>& table) {
  SetObject(BLUEFEN_REVENUE, table);
}

void VTDataManager::SetLanguage(const std::string& lang) {
  SetString(LANGUAGE, lang);
}
std::string VTDataManager::GetLanguage() const {
  return KitPrefs::ReadString(GetKey(LANGUAGE), "EN");
}
bool VTDataManager::HasLanguage() const {
  // Tells a stored "EN" from the "EN" that GetLanguage returns when nothing is stored.
  return HasKey(LANGUAGE);
}

void VTDataManager::SetGdprAds(bool consent) {
  SetBool(GDPR_ADS, consent);
}
bool VTDataManager::GetGdprAds() const {
  return ReadSwitch(GDPR_ADS, 1);
}
void VTDataManager::SetGdprAnalytics(bool analytics) {
  SetBool(GDPR_ANALYTICS, analytics);
}
bool VTDataManager::GetGdprAnalytics() const {
  return ReadSwitch(GDPR_ANALYTICS, 1);
}

int VTDataManager::GetInterstitialsNb() const {
  return ReadInt(INTERSTITIALS_NB, 0);
}
void VTDataManager::IncrementInterstitialsNb() {
  // The milestone is compared with the count after the increment: going from 9 to 10 sends
  // "10_interstitials_watched", and going on to 11 sends nothing.
  CheckMmpEvent(Increment(INTERSTITIALS_NB), interstitialsWatchedMilestones,
                "_interstitials_watched");
}

int VTDataManager::GetRewardedsNb() const {
  return ReadInt(REWARDEDS_NB, 0);
}
void VTDataManager::IncrementRewardedsNb() {
  CheckMmpEvent(Increment(REWARDEDS_NB), rewardedsWatchedMilestones, "_rewardeds_watched");
}

int VTDataManager::GetLevelPlayed() const {
  return ReadInt(LEVEL_PLAYED, 0);
}
int VTDataManager::GetLevelWon() const {
  return ReadInt(LEVEL_WON, 0);
}

void VTDataManager::IncrementLevelPlayed(bool win) {
  // Example: a win with 4 games played and 2 won stores 5 and 3, then sends "5_level_played",
  // "3_level_reached" and "level_finished". A loss leaves the won counter alone, so a reached
  // milestone is not sent again.
  CheckMmpEvent(Increment(LEVEL_PLAYED), levelPlayedMilestones, "_level_played");
  if (win) CheckMmpEvent(Increment(LEVEL_WON), _levelsReachedMilestones, "_level_reached");
  SendEvent("level_finished");
}

void VTDataManager::CheckMmpEvent(int value, const std::vector<int>& milestones,
                                  const std::string& endString) {
  for (int m : milestones) {
    // Needs an exact match, so a counter must rise by one at a time: a jump from 4 to 6 would pass
    // milestone 5 silently. Returning at the first match also keeps a duplicate entry from sending
    // twice.
    if (m != value) continue;
    SendEvent(std::to_string(value) + endString);
    return;
  }
}

void VTDataManager::SendEvent(const std::string& name) {
  VTManager* hub = VTBehaviour::vtManager();
  // Without a hub or an MmpManager the event is dropped, not queued. The counter is already stored
  // by then, so a milestone missed this way does not come up again at the next count.
  if (hub && hub->mmpManager) hub->mmpManager->SendEvent(name);
}
