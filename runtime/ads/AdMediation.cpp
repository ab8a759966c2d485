/*
 * Runs house ads unit by unit: a timed load that may fail, a display through the presenter, and an
 * event for each step. Load starts a unit's timer, AfterUpdate advances the timers, FinishLoad
 * settles on Ready or no fill, and Show hands a Ready ad to the presenter, whose handlers come
 * back as events. Start-up has to finish first: InitializeSdk only requests it and the next
 * AfterUpdate completes it. A full-screen ad has to be loaded again after it was shown, while
 * banners retry failed loads by themselves and appear once they are both wanted and Ready.
 */
#include "runtime/ads/AdMediation.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"

namespace {
std::unique_ptr<RuntimeModule> MakeAdMediation(Runtime& runtime) {
  return std::make_unique<AdMediation>(runtime.options());
}

// The user's country from the locale (LC_ALL, LC_MESSAGES, LANG: "fr_FR.UTF-8" gives "FR").
std::string CountryFromLocale() {
  // The first variable that is set and not empty decides alone: LC_ALL=C gives an empty result
  // even when LANG names a country. In "fr_FR.UTF-8" the underscore is at 2 and 2 + 3 fits the
  // length, so characters 3 and 4 are taken; "fr_F" is too short and gives nothing.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string s(v);
    size_t at = s.find('_');
    if (at == std::string::npos || at + 3 > s.size()) return "";
    std::string cc = s.substr(at + 1, 2);
    for (char& c : cc) {
      // The cast matters: isalpha is undefined for the negative values a plain char can hold.
      if (!std::isalpha(static_cast<unsigned char>(c))) return "";
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return cc;
  }
  return "";
}
}  // namespace
REGISTER_RUNTIME_MODULE(AdMediation, 50, MakeAdMediation);

const char* ToString(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial:
      return "INTER";
    case AdFormat::Rewarded:
      return "REWARDED";
    case AdFormat::Banner:
      return "BANNER";
  }
  return "?";
}

AdMediation::AdMediation(const RuntimeOptions& options) : _autoClose(options.headless) {
  // A stream of its own, so whether ads load never changes the game's draws.
  _random.Seed(options.seed ^ 0xAD5EEDull);
}

// Null when no runtime is current, so callers have to check.
AdMediation* AdMediation::current() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->Get<AdMediation>() : nullptr;
}

void AdMediation::SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)> cb) {
  _onInitialized = std::move(cb);
}

bool AdMediation::IsWellFormedSdkKey(const std::string& key) {
  if (key.size() != SDK_KEY_LENGTH) return false;
  for (char c : key)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

// Keeps the key even when it is malformed and only warns. The warning gives the length, not the
// key, so the key stays out of the log; an empty key passes silently.
void AdMediation::SetSdkKey(const std::string& key) {
  _sdkKey = key;
  if (!key.empty() && !IsWellFormedSdkKey(key))
    Log::Warning("[AdMediation] the SDK key is not " + std::to_string(SDK_KEY_LENGTH) +
                 " URL-safe characters (" + std::to_string(key.size()) +
                 " given); house ads do not need it");
}

// Only raises a flag; Started runs in the next AfterUpdate. A callback or presenter set after this
// call but before then is still used, and repeated calls do nothing.
void AdMediation::InitializeSdk() {
  if (_initialized || _initializing) return;
  _initializing = true;
  Verbose("starting for user " + (_userId.empty() ? std::string("(none)") : _userId));
}

void AdMediation::Started() {
  _initializing = false;
  // Set before the callback runs, so that the callback can already call Load without getting
  // NOT_INITIALIZED.
  _initialized = true;
  _config.consentDialogState = _presenter ? _presenter->NetworkSettings().consentDialogState : 0;
  _config.countryCode = CountryFromLocale();
  Verbose("started; consent dialog state " + std::to_string(_config.consentDialogState));
  if (_onInitialized) _onInitialized(_config);
}

void AdMediation::SetHasUserConsent(bool consent) {
  _hasUserConsent = consent;
  Verbose(std::string("user consent ") + (consent ? "given" : "refused"));
}

void AdMediation::SetPresenter(AdPresenter* presenter) {
  _presenter = presenter;
}

// Describes the unit as it is now, with its current placement. The creative name is derived from
// the format: Interstitial gives "INTER" and so "house-inter".
AdInfo AdMediation::InfoOf(const std::string& unitId, const Unit& unit) const {
  AdInfo info;
  info.adUnitIdentifier = unitId;
  info.adFormat = ToString(unit.format);
  info.networkName = _presenter ? _presenter->NetworkSettings().networkName : "";
  info.networkPlacement = unitId;
  info.placement = unit.placement;
  info.creativeIdentifier = std::string("house-") + ToString(unit.format);
  for (char& c : info.creativeIdentifier) c = static_cast<char>(std::tolower(c));
  info.revenue = 0;
  return info;
}

void AdMediation::Verbose(const std::string& line) const {
  if (_verbose) Log::Info("[AdMediation] " + line);
}

void AdMediation::Load(AdFormat format, const std::string& unitId) {
  // Creates the unit on first use. The state check below makes repeated calls harmless: a unit
  // that is loading, ready or on screen keeps its state and raises no event.
  Unit& unit = _units[unitId];
  unit.format = format;
  if (unit.state == UnitState::Loading || unit.state == UnitState::Ready ||
      unit.state == UnitState::Showing)
    return;
  if (!_initialized || !_presenter || unitId.empty()) {
    AdErrorInfo error{_initialized ? AdErrorCode::NO_PRESENTER : AdErrorCode::NOT_INITIALIZED,
                      _initialized ? "no ad presenter" : "not initialized"};
    Verbose(std::string(ToString(format)) + " " + unitId + " load failed: " + error.message);
    // A banner made before start-up (or without a presenter) keeps trying by itself.
    if (format == AdFormat::Banner) unit.retryLeft = 1;
    EventsOf(format).OnAdLoadFailedEvent.Invoke(unitId, error);
    return;
  }
  unit.state = UnitState::Loading;
  // A negative setting counts as 0. Even then the load ends in a later Advance, not inside this
  // call, so callers don't get the loaded event before Load returns.
  unit.loadLeft = std::max(0.0f, _presenter->NetworkSettings().loadSeconds);
  Verbose(std::string(ToString(format)) + " " + unitId + " loading");
}

bool AdMediation::IsReady(const std::string& unitId) const {
  auto it = _units.find(unitId);
  return it != _units.end() && it->second.state == UnitState::Ready;
}

void AdMediation::AfterUpdate() {
  // Start-up comes before the loop, so loads requested by its callback are already advanced in
  // this frame.
  if (_initializing) Started();
  // Unscaled time keeps loads and retries running while the game's time is slowed or stopped.
  float dt = Time::unscaledDeltaTime();
  // Callbacks may add units; a map keeps its iterators valid meanwhile and nothing is erased.
  // Steady frames allocate nothing here.
  for (auto& [name, unit] : _units)
    if (unit.state == UnitState::Loading || unit.retryLeft >= 0) Advance(name, unit, dt);
}

void AdMediation::Advance(const std::string& unitId, Unit& unit, float dt) {
  // A retryLeft of 0 or more is a running wait and -1 means none. With 1 second and frames of 0.5
  // it goes 0.5, 0, -0.5, and the third frame loads: exactly 0 still waits. A load, in contrast,
  // finishes as soon as its time reaches 0.
  if (unit.retryLeft >= 0) {
    unit.retryLeft -= dt;
    if (unit.retryLeft < 0) {
      unit.retryLeft = -1;
      Load(unit.format, unitId);
    }
    return;
  }
  unit.loadLeft -= dt;
  if (unit.loadLeft <= 0) FinishLoad(unitId, unit);
}

void AdMediation::FinishLoad(const std::string& unitId, Unit& unit) {
  float fillRate = _presenter ? _presenter->NetworkSettings().fillRate : 0;
  // Uniform in [0, 1): a fill rate of 1 always fills, 0 never does.
  float r = static_cast<float>(_random.Next() >> 8) * (1.0f / 16777216.0f);
  bool fill = _forcedFill ? *_forcedFill : r < fillRate;
  AdFormat format = unit.format;
  if (!fill) {
    // Idle before the event, so a listener can call Load again from inside it; in Loading that
    // call would return at once.
    unit.state = UnitState::Idle;
    if (format == AdFormat::Banner)
      unit.retryLeft = _presenter ? _presenter->NetworkSettings().bannerRetrySeconds : 5;
    Verbose(std::string(ToString(format)) + " " + unitId + " load failed: no fill");
    EventsOf(format).OnAdLoadFailedEvent.Invoke(unitId, {AdErrorCode::NO_FILL, "No Fill"});
    return;
  }
  // Ready before the event, so a listener can show the ad straight away.
  unit.state = UnitState::Ready;
  AdInfo info = InfoOf(unitId, unit);
  Verbose(std::string(ToString(format)) + " " + unitId + " loaded");
  EventsOf(format).OnAdLoadedEvent.Invoke(unitId, info);
  // A banner's revenue is reported on load, a full-screen ad's when it is displayed. The refresh
  // is needed because ShowBanner may have come during the load, when it could only record the
  // wish.
  if (format == AdFormat::Banner) {
    EventsOf(format).OnAdRevenuePaidEvent.Invoke(unitId, info);
    RefreshBanner(unitId, _units[unitId]);
  }
}

void AdMediation::Show(AdFormat format, const std::string& unitId, const std::string& placement) {
  // Looked up with find, so that asking for an unknown unit fails without creating it.
  auto it = _units.find(unitId);
  if (!_initialized || it == _units.end() || it->second.state != UnitState::Ready) {
    FailDisplay(format, unitId, {AdErrorCode::NOT_READY, "ad not ready"});
    return;
  }
  Unit& unit = it->second;
  unit.placement = placement;
  AdInfo info = InfoOf(unitId, unit);
  if (_failNextDisplay || !_presenter || _presenter->IsPresenting()) {
    // Read before it is cleared, because it chooses the error below. The flag fails one display
    // only, and a call that stopped at the readiness check above leaves it set.
    bool forced = _failNextDisplay;
    _failNextDisplay = false;
    unit.state = UnitState::Idle;  // the loaded ad is spent either way
    FailDisplay(format, unitId,
                forced ? AdErrorInfo{AdErrorCode::FORCED, "display failed (forced)"}
                       : AdErrorInfo{AdErrorCode::NO_PRESENTER, "no free presenter"});
    return;
  }
  // The handlers run later, so they hold their own copies of the unit id and info: a click or
  // reward reports the placement this display began with, even if the unit's has changed since.
  // They also hold this object's address, so it has to outlive them. The reward amount is read
  // when it is earned.
  AdShowHandlers handlers;
  handlers.clicked = [this, format, unitId, info] {
    Verbose(std::string(ToString(format)) + " " + unitId + " clicked");
    EventsOf(format).OnAdClickedEvent.Invoke(unitId, info);
  };
  handlers.rewarded = [this, format, unitId, info] {
    AdReward reward = _presenter ? _presenter->NetworkSettings().reward : AdReward{};
    EventsOf(format).OnAdReceivedRewardEvent.Invoke(unitId, reward, info);
  };
  handlers.hidden = [this, format, unitId] { OnHidden(format, unitId); };
  if (!_presenter->PresentFullScreen(format, info, std::move(handlers))) {
    unit.state = UnitState::Idle;
    FailDisplay(format, unitId, {AdErrorCode::NO_PRESENTER, "the presenter cannot show it"});
    return;
  }
  unit.state = UnitState::Showing;
  Verbose(std::string(ToString(format)) + " " + unitId + " displayed");
  EventsOf(format).OnAdDisplayedEvent.Invoke(unitId, info);
  EventsOf(format).OnAdRevenuePaidEvent.Invoke(unitId, info);
}

// Leaves the unit's state alone; callers that spent an ad have set it to Idle beforehand. The info
// carries only the id and format, since the unit may not exist.
void AdMediation::FailDisplay(AdFormat format, const std::string& unitId, const AdErrorInfo& e) {
  AdInfo info;
  info.adUnitIdentifier = unitId;
  info.adFormat = ToString(format);
  Verbose(std::string(ToString(format)) + " " + unitId + " display failed: " + e.message);
  EventsOf(format).OnAdDisplayFailedEvent.Invoke(unitId, e, info);
}

void AdMediation::OnHidden(AdFormat format, const std::string& unitId) {
  Unit& unit = _units[unitId];
  AdInfo info = InfoOf(unitId, unit);
  // Idle before the event, so that a listener can load the next ad from inside it; Load ignores a
  // unit that is still Showing.
  unit.state = UnitState::Idle;
  Verbose(std::string(ToString(format)) + " " + unitId + " hidden");
  EventsOf(format).OnAdHiddenEvent.Invoke(unitId, info);
}

void AdMediation::CreateBanner(const std::string& unitId, BannerPosition position) {
  Unit& unit = _units[unitId];
  unit.format = AdFormat::Banner;
  unit.position = position;
  // A created banner starts hidden: loading alone doesn't show it, ShowBanner has to ask. A
  // placement set earlier is kept.
  unit.bannerShown = false;
  Load(AdFormat::Banner, unitId);
}

void AdMediation::SetBannerPlacement(const std::string& unitId, const std::string& placement) {
  // Creates the unit if needed, so the placement can be set before CreateBanner. The presenter
  // gets it with the next RefreshBanner.
  _units[unitId].placement = placement;
}

void AdMediation::ShowBanner(const std::string& unitId) {
  auto it = _units.find(unitId);
  if (it == _units.end() || it->second.format != AdFormat::Banner) return;
  it->second.bannerShown = true;
  RefreshBanner(unitId, it->second);
}

void AdMediation::HideBanner(const std::string& unitId) {
  auto it = _units.find(unitId);
  if (it == _units.end() || it->second.format != AdFormat::Banner) return;
  it->second.bannerShown = false;
  RefreshBanner(unitId, it->second);
}

// Tells whether the banner is wanted, which is true even while it is still loading and nothing is
// on screen.
bool AdMediation::IsBannerShown(const std::string& unitId) const {
  auto it = _units.find(unitId);
  return it != _units.end() && it->second.bannerShown;
}

BannerPosition AdMediation::BannerPositionOf(const std::string& unitId) const {
  auto it = _units.find(unitId);
  return it == _units.end() ? BannerPosition::BottomCenter : it->second.position;
}

void AdMediation::RefreshBanner(const std::string& unitId, Unit& unit) {
  if (!_presenter) return;
  // Both are needed: ShowBanner during a load passes false here, and FinishLoad calls again with
  // the unit Ready and passes true. HideBanner leaves the unit Ready, so showing it again needs no
  // new load.
  bool visible = unit.bannerShown && unit.state == UnitState::Ready;
  AdInfo info = InfoOf(unitId, unit);
  _presenter->SetBannerVisible(visible, info, [this, unitId, info] {
    Verbose("BANNER " + unitId + " clicked");
    Banner().OnAdClickedEvent.Invoke(unitId, info);
  });
}

void AdMediation::ShowMediationDebugger() {
  // Indexed by the number of the unit's state, so the names have to follow the order of UnitState.
  static const char* STATES[] = {"idle", "loading", "ready", "showing"};
  std::vector<std::string> facts;
  facts.push_back(_initialized ? "started" : (_initializing ? "starting" : "not started"));
  facts.push_back(std::string("consent ") + (_hasUserConsent ? "yes" : "no"));
  // Says only whether a key is set, since this text goes to the log and the screen.
  facts.push_back(std::string("SDK key ") + (_sdkKey.empty() ? "none" : "set"));
  facts.push_back(std::string("presenter ") + (_presenter ? "house ads" : "none"));
  for (auto& [name, unit] : _units)
    facts.push_back(std::string(ToString(unit.format)) + " " + name + " " +
                    STATES[static_cast<int>(unit.state)]);
  std::string line = "[AdMediation] debugger: ";
  std::string screen = "AD MEDIATION";
  for (size_t i = 0; i < facts.size(); ++i) {
    // The first four facts describe the layer and are joined by commas; from index 4 on each is a
    // unit and follows a semicolon, as in "started, consent yes, SDK key none, presenter house
    // ads; BANNER b ready". A fact added before the units has to move the 4.
    line += (i == 0 ? "" : i < 4 ? ", " : "; ") + facts[i];
    screen += "\n" + facts[i];
  }
  Log::Info(line);
  if (_presenter) _presenter->PresentDebugger(screen);
}
