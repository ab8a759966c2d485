/*
 * Gathers what happens between start or resume and the next pause or quit into one session record,
 * and posts it as JSON. OnStart fills the application record, loads the outbox and opens the
 * session; games, events and ads then add to it through GetSession, while OnUpdate measures load
 * time and frame rates. EndSession computes the closing figures, hands the document to the outbox
 * and drops the session. A document leaves the outbox on a JSON answer, so an undelivered one goes
 * out again with a later delivery.
 */
#include "services/AnalyticsManager.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/net/HttpClient.h"
#include "runtime/platform/DeviceInfo.h"
#include "services/AnalyticsOutbox.h"
#include "services/PushNotificationManager.h"
#include "services/RequestManager.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(AnalyticsManager, -10);

namespace {
using OrderedJson = nlohmann::ordered_json;
constexpr const char* TAG = "[Kestrix] AnalyticsManager : ";

void ResetStatics() {
  AnalyticsManager::SHOW_DEBUG = false;
}

// Nearest integer, halves to even.
int RoundEven(double v) {
  // nearbyint follows the current floating-point rounding mode, which by default sends 2.5 to 2
  // and 3.5 to 4.
  return static_cast<int>(std::nearbyint(v));
}

OrderedJson OrNull(const std::optional<std::string>& s) {
  return s ? OrderedJson(*s) : OrderedJson(nullptr);
}

OrderedJson ToJson(const AttributionData& a) {
  return {{"initialized", a.initialized},
          {"advertising_id", OrNull(a.advertising_id)},
          {"network", OrNull(a.network)},
          {"campaign_id", OrNull(a.campaign_id)},
          {"campaign_name", OrNull(a.campaign_name)},
          {"site_id", OrNull(a.site_id)},
          {"referrer", OrNull(a.referrer)},
          {"deep_link", OrNull(a.deep_link)},
          {"is_own_link", a.is_own_link},
          {"is_first_session", a.is_first_session}};
}

// The status is null until OnGameFinished sets it, so a game left open can be told from a lost
// one.
OrderedJson ToJson(const AnalyticsManager::GameData& g) {
  return {{"level", g.level},
          {"score", g.score},
          {"status", g.status.empty() ? OrderedJson(nullptr) : OrderedJson(g.status)},
          {"playtime", g.playtime}};
}

OrderedJson ToJson(const std::vector<AnalyticsManager::AdData>& ads) {
  // Started as an array so that a list without ads is written as [] and not null.
  OrderedJson list = OrderedJson::array();
  for (const AnalyticsManager::AdData& d : ads)
    list.push_back({{"revenue", d.revenue},
                    {"country_code", d.country_code},
                    {"network_name", d.network_name},
                    {"ad_unit_id", d.ad_unit_id},
                    {"network_placement", d.network_placement},
                    {"placement", d.placement},
                    {"creative_id", d.creative_id}});
  return list;
}

OrderedJson ToJson(const AnalyticsManager::SessionData& s) {
  OrderedJson games = OrderedJson::array();
  for (const AnalyticsManager::GameData& g : s.games) games.push_back(ToJson(g));
  OrderedJson events = OrderedJson::object();
  for (const auto& [name, count] : s.events) events[name] = count;
  return {{"key", s.key},
          {"is_first", s.is_first},
          {"nb_start", s.nb_start},
          {"nb_win", s.nb_win},
          {"nb_lose", s.nb_lose},
          {"playtime", s.playtime},
          {"time_load", s.time_load},
          {"time_no_ads", s.time_no_ads},
          {"time_ads", s.time_ads},
          {"fps", s.fps},
          {"fps_no_ads", s.fps_no_ads},
          {"fps_ads", s.fps_ads},
          {"app_tracking_status", s.app_tracking_status},
          {"push_notif_status", s.push_notif_status},
          {"attribution", ToJson(s.attribution)},
          {"bundleID", s.bundleID},
          {"mmp", s.mmp},
          {"mediation", s.mediation},
          {"installerName", s.installerName},
          {"events", events},
          {"games", games},
          {"ads_interstitial", ToJson(s.ads_interstitial)},
          {"ads_rewarded", ToJson(s.ads_rewarded)},
          {"ads_banner", ToJson(s.ads_banner)}};
}

OrderedJson ToJson(const AnalyticsManager::AppData& a) {
  return {{"device_key", a.device_key},
          {"device_platform", a.device_platform},
          {"device_advertising_id", a.device_advertising_id},
          {"device_model", a.device_model},
          {"device_os_version", a.device_os_version},
          {"device_memory_size", a.device_memory_size},
          {"device_processor_count", a.device_processor_count},
          {"device_processor_frequency", a.device_processor_frequency},
          {"device_processor_type", a.device_processor_type},
          {"game_key", a.game_key},
          {"game_version", a.game_version},
          {"game_ab_testing", a.game_ab_testing},
          {"sdk_version", a.sdk_version},
          {"session", a.session ? ToJson(*a.session) : OrderedJson(nullptr)}};
}

AttributionService* FirstAttribution() {
  VTManager* hub = BaseManager::vtManager();
  if (!hub || !hub->mmpManager) return nullptr;
  return hub->mmpManager->firstService();
}
}  // namespace
REGISTER_RESET_HOOK(AnalyticsManager, ResetStatics);

AnalyticsManager::AnalyticsManager() = default;
AnalyticsManager::~AnalyticsManager() = default;

void AnalyticsManager::OnStart() {
  // 1. The application record.
  FillAppData();
  std::filesystem::path folder = DeviceInfo::DataFolder();
  // Joining an empty folder with the file name would give a path relative to the working
  // directory, so the empty path is passed on as it is.
  _outbox = std::make_unique<AnalyticsOutbox>(folder.empty() ? folder
                                                             : folder / AnalyticsOutbox::FILE_NAME);
  _outbox->Load();
  // These messages explain in the log why nothing will go out; MayPost makes the actual check for
  // each session.
  const std::string& base = RequestManager::URL_PROD;
  if (base.empty())
    Log::Info(TAG + std::string("no analytics address is set: sessions are not sent"));
  else if (!HttpClient::IsWebAddress(base))
    Log::Warning(TAG + std::string("the analytics address ") + HttpClient::Redacted(base) +
                 " is not http or https: sessions are not sent");
  // 2.
  StartSession();
  // Until this is set, pause and quit callbacks do not end a session, so none is posted by them
  // before the application record is filled.
  _onStart = true;
}

void AnalyticsManager::FillAppData() {
  // GetSession may have made the record before OnStart; filling it in place keeps the session and
  // the events already in it.
  if (!_appData) _appData = std::make_unique<AppData>();
  AppData& a = *_appData;
  const DeviceFacts& facts = DeviceInfo::Facts();
  VTManager* hub = vtManager();
  const VTConfig* config = hub ? hub->vtConfig : nullptr;
  a.device_key = config ? config->deviceKey() : facts.installId;
  a.device_advertising_id = hub && hub->dataManager ? hub->dataManager->GetAdvertisingId() : "";
  a.device_model = facts.model;
  a.device_os_version = facts.operatingSystem;
  a.device_memory_size = facts.memoryMB;
  a.device_processor_count = facts.processorCount;
  a.device_processor_frequency = facts.processorFrequencyMHz;
  a.device_processor_type = facts.processorType;
  a.game_key = config ? config->gameVtId : "";
  a.game_version = facts.appVersion;
  // Asking for the sample also draws it when this installation has none yet.
  a.game_ab_testing =
      hub && hub->abTestingManager ? hub->abTestingManager->GetPlayerSample() : std::string();
  a.sdk_version = VTConfig::VERSION;
}

// Opens a session on demand, so an event or an ad arriving between sessions still has a record to
// go to. The reference holds until EndSession resets the session.
AnalyticsManager::SessionData& AnalyticsManager::GetSession() {
  if (!_appData) _appData = std::make_unique<AppData>();
  std::optional<SessionData>& session = _appData->session;
  if (!session) {
    // Assigned rather than emplaced: clang does not see the nested struct with member
    // initialisers as default-constructible from inside its class.
    session = SessionData{};
    _sessionPlaytime = Time::time();
    SessionData& s = *session;
    s.key = DeviceInfo::NewUuid();
    const DeviceFacts& facts = DeviceInfo::Facts();
    s.bundleID = facts.appIdentifier;
    s.installerName = facts.installerName;
    AttributionService* first = FirstAttribution();
    s.mmp = first ? first->ServiceName() : std::string();
    VTManager* hub = vtManager();
    s.mediation = hub && hub->vtConfig ? hub->vtConfig->mediationName : std::string();
  }
  // The attribution record is refreshed on every call.
  if (AttributionService* first = FirstAttribution()) session->attribution = first->Data();
  return *session;
}

void AnalyticsManager::StartSession() {
  if (HasSession()) return;
  GetSession();
  DebugLog();
}

void AnalyticsManager::OnUpdate() {
  // Unscaled, because AdsManager sets the time scale to 0 during an ad and scaled steps would then
  // be zero.
  const double dt = Time::unscaledDeltaTime();
  // 1. The first frames make up the load time, and nothing else.
  if (_timeNb < TIME_LOAD_NB) {
    _timeLoad += dt;
    ++_timeNb;
    return;
  }
  // 2. Then frames with and without a full-screen ad.
  VTManager* hub = vtManager();
  bool ad = hub && hub->adsManager &&
            (hub->adsManager->rewardedVisible() || hub->adsManager->interstitialVisible());
  if (ad) {
    _fpsAdsTime += dt;
    ++_fpsAdsNb;
  } else {
    _fpsNoAdsTime += dt;
    ++_fpsNoAdsNb;
  }
}

// Divides the frames of both phases by their joint time rather than averaging two rates: 600
// frames in 10 s without ads and 30 in 2 s with them give 630 / 12 = 52.5, rounded to 52. No
// frames or no time gives 0.
float AnalyticsManager::GetFps() const {
  int frames = _fpsNoAdsNb + _fpsAdsNb;
  double time = _fpsNoAdsTime + _fpsAdsTime;
  return frames && time > 0 ? static_cast<float>(RoundEven(frames / time)) : 0;
}

float AnalyticsManager::GetFpsNoAds() const {
  return _fpsNoAdsNb && _fpsNoAdsTime > 0
             ? static_cast<float>(RoundEven(_fpsNoAdsNb / _fpsNoAdsTime))
             : 0;
}

float AnalyticsManager::GetFpsAds() const {
  return _fpsAdsNb && _fpsAdsTime > 0 ? static_cast<float>(RoundEven(_fpsAdsNb / _fpsAdsTime)) : 0;
}

// Milliseconds since t, with the fraction cut off: from 12.5 to 14 seconds gives 1500.
int AnalyticsManager::GetPlaytime(float t) const {
  return static_cast<int>((Time::time() - t) * 1000.0f);
}

void AnalyticsManager::OnGameStarted(int level) {
  SessionData& s = GetSession();
  // A game replaced before it finished keeps its playtime up to now, a null status and its place
  // in nb_start.
  if (_openGame) s.games[*_openGame].playtime = GetPlaytime(_gamePlaytime);
  GameData game;
  game.level = level;
  s.games.push_back(game);
  // An index and not a pointer, since a later push_back may move the games in memory.
  _openGame = s.games.size() - 1;
  _gamePlaytime = Time::time();
  ++s.nb_start;
  DebugLog();
}

void AnalyticsManager::OnGameFinished(bool win, float score) {
  // A second finish for the same game, or one whose session has ended, is ignored.
  if (!_openGame) return;
  SessionData& s = GetSession();
  GameData& game = s.games[*_openGame];
  game.score = score;
  game.playtime = GetPlaytime(_gamePlaytime);
  // nb_start ends up as the games begun but not finished: three starts and two finishes leave 1.
  // The open game was counted in this same session, so this does not take it below zero.
  --s.nb_start;
  game.status = win ? "WIN" : "LOSE";
  ++(win ? s.nb_win : s.nb_lose);
  _openGame.reset();
  DebugLog();
}

void AnalyticsManager::AddEvent(const std::string& key, int amount) {
  GetSession().events[key] += amount;
  DebugLog();
}

void AnalyticsManager::AddCustomEvent(int key, int amount) {
  // Numbers 0 to 15 are accepted; others are dropped without a message.
  if (key < 0 || key > 15) return;
  AddEvent("custom_event_" + std::to_string(key), amount);
}

// A pause ends the session and a resume opens a new one with its own key, since a paused
// application may be ended without another callback.
void AnalyticsManager::OnApplicationPause(bool paused) {
  if (!_onStart) return;
  if (paused)
    EndSession();
  else
    StartSession();
}

void AnalyticsManager::OnApplicationQuit() {
  BaseManager::OnApplicationQuit();
  if (!_onStart) return;
  EndSession();
  // No frame follows: give the last post a moment, then keep what did not arrive.
  VTManager* hub = vtManager();
  if (hub && hub->requestManager && hub->vtConfig)
    hub->requestManager->Flush(hub->vtConfig->requestQuitWait);
  // Saved after the wait, so sessions acknowledged during it have already been removed.
  if (_outbox) _outbox->Save();
}

// Fills in the figures known at the end. The advertising identifier is read again because it may
// have come after FillAppData. playtime is in milliseconds, while the load and ad times are
// rounded to whole seconds: 3.6 becomes 4.
void AnalyticsManager::CloseSession(SessionData& s) {
  VTManager* hub = vtManager();
  // 1, 2, 3.
  if (_appData && hub && hub->dataManager)
    _appData->device_advertising_id = hub->dataManager->GetAdvertisingId();
  s.is_first = hub && hub->IsFirstTimeAppLaunched();
  s.playtime = GetPlaytime(_sessionPlaytime);
  // 4, 5.
  s.time_load = RoundEven(_timeLoad);
  s.time_ads = RoundEven(_fpsAdsTime);
  s.time_no_ads = RoundEven(_fpsNoAdsTime);
  s.fps = static_cast<int>(GetFps());
  s.fps_ads = static_cast<int>(GetFpsAds());
  s.fps_no_ads = static_cast<int>(GetFpsNoAds());
  // 6.
  s.app_tracking_status.clear();
  s.push_notif_status = hub && hub->pushNotificationManager
                            ? hub->pushNotificationManager->GetStatus()
                            : std::string();
  // 7. The last game, open or not, is measured up to now.
  if (!s.games.empty()) s.games.back().playtime = GetPlaytime(_gamePlaytime);
}

void AnalyticsManager::EndSession() {
  if (!HasSession()) return;
  SessionData& s = GetSession();
  CloseSession(s);
  // 8. Post it (through the outbox, so it is not lost when it does not arrive).
  Deliver(s.key, GetAppJson());
  // 9.
  DebugLog();
  // The document is already a separate text, so the session can go. The open game goes with it, as
  // its index points into the dropped list.
  _appData->session.reset();
  _openGame.reset();
}

// True requires a web address, no refusal by the player and a request manager, which is why
// SendOutbox can use the hub and that manager untested.
bool AnalyticsManager::MayPost() {
  if (!HttpClient::IsWebAddress(RequestManager::URL_PROD)) return false;
  VTManager* hub = vtManager();
  if (hub && hub->dataManager && !hub->dataManager->GetGdprAnalytics()) {
    Log::Info(TAG + std::string("analytics refused by the player: the session is not sent"));
    return false;
  }
  return hub && hub->requestManager;
}

void AnalyticsManager::Deliver(const std::string& key, const std::string& document) {
  // A session refused here is not put in the outbox, so it is not sent later either.
  if (!MayPost()) return;
  if (!_outbox) _outbox = std::make_unique<AnalyticsOutbox>(std::filesystem::path());
  _outbox->Add(key, document);
  SendOutbox();
  // Written while answers may still be outstanding, so that the session is kept if the application
  // ends before they come.
  _outbox->Save();
}

void AnalyticsManager::SendOutbox() {
  RequestManager* requests = vtManager()->requestManager.Get();
  const std::string url = GetUrlEmpty(SESSION_ACTION);
  Ref<AnalyticsManager> self(this);
  for (const AnalyticsOutbox::Entry& entry : _outbox->entries()) {
    // insert reports false for a key still awaiting its answer, so that session is not posted
    // twice. If A is unanswered when B is added, this pass posts B alone.
    if (!_inFlight.insert(entry.key).second) continue;
    // Copied because the callback runs later and removes the entry, so it cannot rely on a
    // reference into the outbox.
    std::string key = entry.key;
    requests->SendPost(url, entry.document, [self, key](const std::optional<std::string>& answer) {
      if (!self) return;
      // Cleared on success and failure alike: a failed session can then go out again with the next
      // delivery.
      self->_inFlight.erase(key);
      // Only a JSON answer is the service's receipt: a portal's or proxy's page is not.
      if (answer && nlohmann::json::accept(*answer)) {
        self->_outbox->Remove(key);
        return;
      }
      Log::Warning(TAG + std::string("session ") + key + " not delivered; " +
                   std::to_string(self->_outbox->entries().size()) +
                   " session(s) wait in the outbox");
    });
  }
}

// Text from the device, an attribution link or an ad network may be any bytes: what is not
// UTF-8 is written as U+FFFD rather than throwing out of the post (and the game).
std::string AnalyticsManager::AppDocument(const AppData& app) {
  return ToJson(app).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string AnalyticsManager::SessionDocument(const SessionData& session) {
  return ToJson(session).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string AnalyticsManager::GetAppJson() const {
  return _appData ? AppDocument(*_appData) : std::string("null");
}

std::string AnalyticsManager::GetSessionJson() const {
  return HasSession() ? SessionDocument(*_appData->session) : std::string("null");
}

std::string AnalyticsManager::GetUrlEmpty(const std::string& action) const {
  VTManager* hub = vtManager();
  return hub && hub->requestManager
             ? hub->requestManager->GetUrlEmpty("analytics/" + action)
             : RequestManager::GetUrlEmptyStatic("analytics/" + action, false);
}

void AnalyticsManager::DebugLog() const {
  if (SHOW_DEBUG) Log::Info("DebugSession " + GetSessionJson());
}
