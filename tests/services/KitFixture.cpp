/*
 * Gives tests a running hub of game services, built in code on a fresh runtime, with a fake ad
 * presenter and preferences kept in the fixture's folder. The constructor sets defaults and
 * installs the preferences; a test then adjusts the public settings and calls Launch, which builds
 * the object tree and runs one frame. Run moves time on in fixed steps, and Relaunch imitates
 * closing and reopening the game on the same folder. The current preferences are a global pointer,
 * so they are replaced and cleared in step with the object they point to.
 */
#include "KitFixture.h"

#include <fstream>

#include "runtime/ads/AdMediation.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/WallClock.h"
#include "runtime/prefs/Preferences.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UIShape.h"
#include "services/JournalAttributionService.h"
#include "services/VTManager.h"

bool FakePresenter::PresentFullScreen(AdFormat, const AdInfo&, AdShowHandlers handlers) {
  // One full-screen ad at a time: a second is refused and its handlers are not kept. Those of the
  // first stay in current, for Click, Reward and Close to call.
  if (presenting) return false;
  current = std::move(handlers);
  presenting = true;
  return true;
}

void FakePresenter::SetBannerVisible(bool visible, const AdInfo&, std::function<void()> clicked) {
  bannerVisible = visible;
  bannerClicked = std::move(clicked);
}

void FakePresenter::Click() {
  if (presenting && current.clicked) current.clicked();
}

void FakePresenter::Reward() {
  if (presenting && current.rewarded) current.rewarded();
}

void FakePresenter::Close() {
  if (!presenting) return;
  presenting = false;
  // The handler is moved out and the state cleared before the call, because hidden may present the
  // next ad at once. With presenting still true that ad would be refused, and clearing afterwards
  // would wipe its handlers.
  auto hidden = std::move(current.hidden);
  current = {};
  if (hidden) hidden();
}

KitFixture::KitFixture() {
  options.development = false;  // release behaviour unless a test asks, whatever the build
  config.AndroidInterstitial = "inter";
  config.AndroidRewarded = "rewarded";
  config.AndroidBanner = "banner";
  presenter.settings.loadSeconds = 0.5f;
  presenter.settings.fillRate = 1;
  _prefs = std::make_unique<Preferences>(_dir.path() / "preferences.json");
  Preferences::SetCurrent(_prefs.get());
}

KitFixture::~KitFixture() {
  // The runtime goes first, while the preferences its objects may use still exist. The global
  // pointer is cleared before the member it points to is freed.
  _runtime.reset();
  Preferences::SetCurrent(nullptr);
}

void KitFixture::Launch() {
  // Without this reset, make_unique would construct the new runtime while the old one was still
  // alive.
  _runtime.reset();
  _runtime = std::make_unique<Runtime>(options);
  // The clock reads now on each call, so a test can move the date after launching.
  WallClock::SetSource([this] { return now; });
  // A new presenter forgets ads and banner state from an earlier launch, but the network settings,
  // which a test may have changed, are carried over.
  AdNetworkSettings network = presenter.settings;
  presenter = FakePresenter();
  presenter.settings = network;
  if (withPresenter) AdMediation::current()->SetPresenter(&presenter);
  Scene& s = _runtime->scene();
  _hubObject = s.CreateGameObject("VTManager");
  // The hub stays inactive until its children are added and their fields set; activating it sooner
  // could start managers without their panels and buttons.
  _hubObject->SetActive(false);
  auto* hub = _hubObject->AddComponent<VTManager>();
  hub->vtConfigAsset = &config;
  Transform* t = &_hubObject->transform();
  s.CreateGameObject("Data", t)->AddComponent<VTDataManager>();
  auto* ab = s.CreateGameObject("AB", t)->AddComponent<ABTestingManager>();
  if (abDraw) ab->draw = abDraw;
  s.CreateGameObject("Analytics", t)->AddComponent<AnalyticsManager>();
  GameObject* mmp = s.CreateGameObject("Mmp", t);
  auto* mmpManager = mmp->AddComponent<MmpManager>();
  GameObject* first = s.CreateGameObject("Journal", &mmp->transform());
  first->SetActive(false);
  mmpManager->first = first->AddComponent<JournalAttributionService>();
  GameObject* second = s.CreateGameObject("Ledger", &mmp->transform());
  second->SetActive(false);
  auto* ledger = second->AddComponent<JournalAttributionService>();
  // The second service has the same type as the first, so it needs its own name and file to keep
  // the two records apart.
  ledger->serviceName = "ledger";
  ledger->fileName = "attribution-ledger.jsonl";
  mmpManager->second = ledger;
  s.CreateGameObject("Rate", t)->AddComponent<RateManager>();
  s.CreateGameObject("Sound", t)->AddComponent<SoundManager>();
  GameObject* gdpr = s.CreateGameObject("Gdpr", t);
  auto* consent = gdpr->AddComponent<GdprManager>();
  GameObject* panel = s.CreateGameObject("ConsentPanel", &gdpr->transform());
  consent->panel = panel;
  consent->bAds = s.CreateGameObject("Ads", &panel->transform())->AddComponent<Button>();
  consent->bAnalytics =
      s.CreateGameObject("Analytics", &panel->transform())->AddComponent<Button>();
  consent->bDone = s.CreateGameObject("Done", &panel->transform())->AddComponent<Button>();
  consent->bPolicy = s.CreateGameObject("Policy", &panel->transform())->AddComponent<Button>();
  GameObject* ads = s.CreateGameObject("Ads", t);
  auto* adsManager = ads->AddComponent<AdsManager>();
  adsManager->iBanner = s.CreateGameObject("BannerArea", &ads->transform())->AddComponent<Image>();
  GameObject* waiting = s.CreateGameObject("Waiting", &ads->transform());
  adsManager->iInterstitial = waiting->AddComponent<Image>();
  adsManager->iLoader =
      s.CreateGameObject("Loader", &waiting->transform())->AddComponent<UIShape>();
  s.CreateGameObject("I18n", t)->AddComponent<I18nManager>()->languages = languages;
  s.CreateGameObject("Requests", t)->AddComponent<RequestManager>();
  s.CreateGameObject("Vibration", t)->AddComponent<VibrationManager>();
  s.CreateGameObject("Push", t)->AddComponent<PushNotificationManager>();
  AddSettingsPanel(t);
  _hubObject->SetActive(true);
  // This is frame 1, which tests that count frames rely on.
  _runtime->Tick(1.0 / 60);
}

// Called by Launch while the hub is inactive. The panel and the cover are created outside the hub,
// and only their managers sit under it.
void KitFixture::AddSettingsPanel(Transform* hub) {
  Scene& s = _runtime->scene();
  SettingsWidgets& w = widgets;
  w.panel = s.CreateGameObject("SettingsPanel");
  w.row = s.CreateGameObject("Buttons", &w.panel->transform());
  auto button = [&](const char* name, Transform* parent) {
    GameObject* go = s.CreateGameObject(name, parent);
    go->AddComponent<Image>();
    return go->AddComponent<Button>();
  };
  w.soundEffect = button("SoundEffect", &w.row->transform());
  w.soundMusic = button("SoundMusic", &w.row->transform());
  w.vibration = button("Vibration", &w.row->transform());
  w.lang = button("Language", &w.row->transform());
  w.version = button("Version", &w.panel->transform());
  w.close = button("Close", &w.panel->transform());
  w.privacy = button("Privacy", &w.panel->transform());
  GameObject* settings = s.CreateGameObject("Settings", hub);
  // Lets a test launch with the settings manager switched off.
  settings->SetActive(settingsActive);
  auto* m = settings->AddComponent<SettingManager>();
  m->panel = w.panel;
  m->panelBts = w.row;
  m->bSoundEffect = w.soundEffect;
  m->bSoundMusic = w.soundMusic;
  m->bVibration = w.vibration;
  m->bLang = w.lang;
  m->bVersion = w.version;
  m->tVersion = w.version->gameObject().AddComponent<Text>();
  m->bClose = w.close;
  m->bDataPrivacy = w.privacy;
  w.cover = s.CreateGameObject("Cover");
  GameObject* noInternet = s.CreateGameObject("NoInternet", hub);
  noInternet->AddComponent<NoInternetManager>()->canvas = w.cover;
}

void KitFixture::Relaunch() {
  // Needs an earlier Launch. The runtime quits and is destroyed before the save, so that values
  // written on the way out are included. A new Preferences object then reads the file, so only
  // what was saved survives.
  _runtime->Quit();
  _runtime.reset();
  _prefs->Save();
  Preferences::SetCurrent(nullptr);
  _prefs = std::make_unique<Preferences>(_dir.path() / "preferences.json");
  Preferences::SetCurrent(_prefs.get());
  Launch();
}

void KitFixture::Run(double seconds, double step) {
  // Adding 0.5 rounds to the nearest frame count; plain truncation could lose a frame when the
  // division lands just below a whole number. At 1/60 s, 0.1 s gives 6 frames.
  for (int i = 0, n = static_cast<int>(seconds / step + 0.5); i < n; ++i) _runtime->Tick(step);
}

VTManager& KitFixture::hub() {
  return *VTManager::instance.Get();
}

JournalAttributionService* KitFixture::journal() const {
  VTManager* h = VTManager::instance.Get();
  // Gives null before a launch, and the cast gives null if the first service is of another type;
  // events() turns both into an empty list.
  if (!h || !h->mmpManager) return nullptr;
  return dynamic_cast<JournalAttributionService*>(h->mmpManager->first.Get());
}

std::vector<std::string> KitFixture::events() const {
  JournalAttributionService* j = journal();
  return j ? j->sent() : std::vector<std::string>{};
}

std::vector<std::string> KitFixture::journalLines() const {
  std::vector<std::string> lines;
  // Holds the first service's lines only, as the second writes to its own file. A missing file
  // gives an empty list.
  std::ifstream in(_dir.path() / "attribution.jsonl");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
