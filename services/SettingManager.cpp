/*
 * Lets the player see and step the stored settings. A tap handler changes a value through the
 * hub's data manager, or through DisplaySettings in KitPrefs, and UpdateIHM then redraws from what
 * is stored, so the labels follow the store and not the tap. OnCreate hides what is not offered
 * and has to come before OnStart, which reveals the language button, judges the button row by what
 * is left showing and subscribes most of the taps. _paintedDisplay holds the display settings last
 * drawn; OnLateUpdate compares it with the store to notice changes made outside the panel.
 */
#include "services/SettingManager.h"

#include "runtime/ads/AdMediation.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"
#include "runtime/core/Time.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/DisplaySettings.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "services/I18nLanguageSO.h"
#include "services/I18nManager.h"
#include "services/KitPrefs.h"
#include "services/VTManager.h"
#include "services/VibrationManager.h"

REGISTER_COMPONENT(SettingManager, -11);

namespace {
// Does nothing for an unassigned button, and calls SetActive only when the state really changes.
void SetShown(const Ref<Button>& button, bool shown) {
  if (button && button->gameObject().activeSelf() != shown) button->gameObject().SetActive(shown);
}
// An unassigned button counts as not shown, so OnStart can ask about optional buttons directly.
bool Shown(const Ref<Button>& button) {
  return button && button->gameObject().activeSelf();
}
}  // namespace

void SettingManager::Describe(Fields& f) {
  // Only panel and bClose are marked Required. The others may be left unassigned, which is why the
  // code tests references before using them.
  f.Required("panel", panel);
  f.Required("bClose", bClose);
  f("bDataPrivacy", bDataPrivacy);
  f("bSoundEffect", bSoundEffect);
  f("bSoundMusic", bSoundMusic);
  f("bVibration", bVibration);
  f("tSoundEffectState", tSoundEffectState);
  f("tSoundMusicState", tSoundMusicState);
  f("tVibrationState", tVibrationState);
  f("panelBts", panelBts);
  f("content", content);
  f("bLang", bLang);
  f("tLang", tLang);
  f("bScreenShake", bScreenShake);
  f("tScreenShakeState", tScreenShakeState);
  f("bFlashes", bFlashes);
  f("tFlashesState", tFlashesState);
  f("bDamageNumbers", bDamageNumbers);
  f("tDamageNumbersState", tDamageNumbersState);
  f("bFullscreen", bFullscreen);
  f("tFullscreenState", tFullscreenState);
  f("bVsync", bVsync);
  f("tVsyncState", tVsyncState);
  f("bFrameCap", bFrameCap);
  f("tFrameCapState", tFrameCapState);
  f("tVersion", tVersion);
  f("bVersion", bVersion);
}

void SettingManager::OnCreate() {
  // 1.
  BaseManager::OnCreate();
  Hide();
  // 2. Only what the configuration offers.
  VTManager* hub = vtManager();
  // Without a hub or a configuration, config is null and the three switches below are hidden, as
  // if nothing were offered.
  const VTConfig* config = hub ? hub->vtConfig : nullptr;
  SetShown(bSoundEffect, config && config->SoundEffect);
  SetShown(bSoundMusic, config && config->SoundMusic);
  SetShown(bVibration, config && config->Vibration);
  // Hidden until OnStart, which shows it again once it has seen more than one language.
  SetShown(bLang, false);
  if (tLang) tLang->gameObject().SetActive(false);
  // The window's own settings mean nothing where there is no desktop window.
  for (const Ref<Button>* row : {&bFullscreen, &bVsync, &bFrameCap})
    SetShown(*row, DisplaySettings::Offered());
  // 3.
  if (tVersion) tVersion->text = VersionText();
  // 4.
  if (bVersion) bVersion->onClick.AddListener(this, &SettingManager::OnVersionClick);
}

std::string SettingManager::VersionText() const {
  std::string text = "v" + DeviceInfo::Facts().appVersion + "  sdk" + VTConfig::VERSION;
  VTManager* hub = vtManager();
  // The sample is added only when there is one: app version 1.4 with sample B gives "v1.4", two
  // spaces, "sdk" and the kit version, then " (B)". OnCreate writes the label once, so a sample
  // that arrives later does not appear on it.
  if (hub && hub->abTestingManager) {
    std::string sample = hub->abTestingManager->GetPlayerSample();
    if (!sample.empty()) text += " (" + sample + ")";
  }
  return text;
}

void SettingManager::OnVersionClick() {
  // Taps at 5.0 and 5.2 s are 0.2 s apart, under the 0.3 limit, and open the debugger. Each tap is
  // recorded, so a third at 5.4 opens it again. The starting value of -1000 keeps a first tap
  // early in the game from counting as a second one.
  const float now = Time::time();
  if (now - _versionLastClick < VERSION_DOUBLE_TAP)
    if (AdMediation* layer = AdMediation::current()) layer->ShowMediationDebugger();
  _versionLastClick = now;
}

void SettingManager::OnStart() {
  // 1. The language button, with more than one language.
  I18nManager* i18n = I18nManager::Instance();
  // Without bLang the whole block is skipped, so tLang stays hidden and language changes are not
  // listened to here.
  if (i18n && i18n->LanguageCount() > 1 && bLang) {
    SetShown(bLang, true);
    if (tLang) tLang->gameObject().SetActive(true);
    RefreshLanguage();
    bLang->onClick.AddListener(this, &SettingManager::OnLanguageClick);
    i18n->onLanguageChanged().Add(this, [this] {
      // The value labels hold text already translated when they were painted, so a new language
      // needs UpdateIHM as well as the new name and flag.
      RefreshLanguage();
      UpdateIHM();
    });
  }
  // 2. The row only when it holds something.
  bool any = Shown(bSoundEffect) || Shown(bSoundMusic) || Shown(bVibration) || Shown(bLang);
  // Must follow the language block, since a revealed bLang alone is enough to keep the row. The
  // privacy, close and setting-row buttons do not count towards it.
  if (panelBts && panelBts->activeSelf() != any) panelBts->SetActive(any);
  // 3.
  if (bClose) bClose->onClick.AddListener(this, &SettingManager::Hide);
  if (bDataPrivacy) bDataPrivacy->onClick.AddListener(this, &SettingManager::OnPrivacyClick);
  if (bSoundEffect) bSoundEffect->onClick.AddListener(this, &SettingManager::OnSoundEffectClick);
  if (bSoundMusic) bSoundMusic->onClick.AddListener(this, &SettingManager::OnSoundMusicClick);
  if (bVibration) bVibration->onClick.AddListener(this, &SettingManager::OnVibrationClick);
  if (bScreenShake) bScreenShake->onClick.AddListener(this, &SettingManager::OnScreenShakeClick);
  if (bFlashes) bFlashes->onClick.AddListener(this, &SettingManager::OnFlashesClick);
  if (bDamageNumbers)
    bDamageNumbers->onClick.AddListener(this, &SettingManager::OnDamageNumbersClick);
  if (bFullscreen) bFullscreen->onClick.AddListener(this, &SettingManager::OnFullscreenClick);
  if (bVsync) bVsync->onClick.AddListener(this, &SettingManager::OnVsyncClick);
  if (bFrameCap) bFrameCap->onClick.AddListener(this, &SettingManager::OnFrameCapClick);
  // 4.
  UpdateIHM();
}

void SettingManager::OnLanguageClick() {
  // No repaint here: that is left to the onLanguageChanged listener added in OnStart.
  if (I18nManager* i18n = I18nManager::Instance()) i18n->NextLanguage();
}

void SettingManager::RefreshLanguage() {
  I18nManager* i18n = I18nManager::Instance();
  const I18nLanguageSO* language = i18n ? i18n->Current() : nullptr;
  if (!language || !bLang) return;
  if (tLang) tLang->text = language->displayName;
  // The same language with its flag still in place needs no new instance. The name was written
  // before this test, so it is refreshed either way.
  if (_flagOf == language && _flag) return;
  // The old flag goes before the new one is created under the button, otherwise the two would be
  // drawn together. A language without a flag leaves _flag null.
  if (_flag) Destroy(_flag.Get());
  _flag = language->flag ? Instantiate(*language->flag, &bLang->transform()) : nullptr;
  _flagOf = language;
}

void SettingManager::OnPrivacyClick() {
  VTManager* hub = vtManager();
  if (hub && hub->adsManager) hub->adsManager->DisplayGDPR();
}

void SettingManager::OnSoundEffectClick() {
  VTManager* hub = vtManager();
  if (hub && hub->dataManager) hub->dataManager->ToggleSoundEffect();
  UpdateIHM();
}

void SettingManager::OnSoundMusicClick() {
  VTManager* hub = vtManager();
  if (hub && hub->dataManager) hub->dataManager->ToggleSoundMusic();
  // The toggle has to come first, because CheckStartStopMusic reads the stored switch to choose
  // between resuming and pausing.
  if (hub && hub->soundManager) hub->soundManager->CheckStartStopMusic();
  UpdateIHM();
}

void SettingManager::OnVibrationClick() {
  VTManager* hub = vtManager();
  if (hub && hub->dataManager) hub->dataManager->ToggleVibration();
  // Felt only when vibration is now on.
  if (hub && hub->vibrationManager) hub->vibrationManager->LightImpact(0.03f, "");
  UpdateIHM();
}

void SettingManager::OnScreenShakeClick() {
  // With no data manager the tap changes nothing, and UpdateIHM returns early too.
  if (VTDataManager* data = Data()) data->CycleScreenShake();
  UpdateIHM();
}

void SettingManager::OnFlashesClick() {
  if (VTDataManager* data = Data()) data->ToggleFlashes();
  UpdateIHM();
}

void SettingManager::OnDamageNumbersClick() {
  if (VTDataManager* data = Data()) data->ToggleDamageNumbers();
  UpdateIHM();
}

void SettingManager::OnFullscreenClick() {
  // Reads the stored settings afresh instead of using _paintedDisplay, so writing the whole set
  // back keeps changes made elsewhere since the last paint.
  DisplaySettings s = DisplaySettings::Read(KitPrefs::Store());
  s.fullscreen = !s.fullscreen;
  s.Write(KitPrefs::Store());
  UpdateIHM();
}

void SettingManager::OnVsyncClick() {
  DisplaySettings s = DisplaySettings::Read(KitPrefs::Store());
  s.vsync = !s.vsync;
  s.Write(KitPrefs::Store());
  UpdateIHM();
}

void SettingManager::OnFrameCapClick() {
  DisplaySettings s = DisplaySettings::Read(KitPrefs::Store());
  // NextFrameCap picks the value after the current one; the handler only stores it and repaints.
  s.frameCap = DisplaySettings::NextFrameCap(s.frameCap);
  s.Write(KitPrefs::Store());
  UpdateIHM();
}

void SettingManager::OnLateUpdate() {
  // Visibility is tested first, so a closed panel does not read the store every frame. PaintRows
  // updates _paintedDisplay, so one outside change causes one repaint.
  if (visible() && DisplaySettings::Read(KitPrefs::Store()) != _paintedDisplay) PaintRows();
}

VTDataManager* SettingManager::Data() const {
  VTManager* hub = vtManager();
  return hub ? hub->dataManager.Get() : nullptr;
}

void SettingManager::UpdateIHM() {
  VTManager* hub = vtManager();
  const VTConfig* config = hub ? hub->vtConfig : nullptr;
  VTDataManager* data = Data();
  // Both are needed to paint the switches. When either is null the method also leaves before
  // PaintRows.
  if (!config || !data) return;
  Paint(bSoundEffect.Get(), tSoundEffectState.Get(), config->SoundEffect, data->GetSoundEffect());
  Paint(bSoundMusic.Get(), tSoundMusicState.Get(), config->SoundMusic, data->GetSoundMusic());
  Paint(bVibration.Get(), tVibrationState.Get(), config->Vibration, data->GetVibration());
  PaintRows();
}

void SettingManager::PaintRows() const {
  auto set = [](const Ref<Text>& label, const char* key, const char* fallback) {
    if (label) label->text = I18nManager::Translate(key, fallback);
  };
  auto onOff = [&set](const Ref<Text>& label, bool on) {
    set(label, on ? "settings.on" : "settings.off", on ? "ON" : "OFF");
  };
  // The comfort rows need the data manager, while the display rows further down are read from
  // KitPrefs and are painted without it.
  if (VTDataManager* data = Data()) {
    const Comfort::Settings c = data->GetComfort();
    if (c.shake == Comfort::Shake::Off)
      onOff(tScreenShakeState, false);
    else if (c.shake == Comfort::Shake::Reduced)
      set(tScreenShakeState, "settings.reduced", "REDUCED");
    else
      set(tScreenShakeState, "settings.full", "FULL");
    if (c.flashes == Comfort::Flashes::Reduced)
      set(tFlashesState, "settings.reduced", "REDUCED");
    else
      set(tFlashesState, "settings.full", "FULL");
    onOff(tDamageNumbersState, c.damageNumbers);
  }
  const DisplaySettings d = DisplaySettings::Read(KitPrefs::Store());
  // Const methods can write this because the field is mutable. Without the update OnLateUpdate
  // would see a difference and repaint on every frame while the panel is open.
  _paintedDisplay = d;
  onOff(tFullscreenState, d.fullscreen);
  onOff(tVsyncState, d.vsync);
  // A cap above 0 is shown with its unit, so 60 reads "60 FPS" in the fallback text; 0 or less
  // reads "NONE".
  if (tFrameCapState)
    tFrameCapState->text = d.frameCap > 0 ? std::to_string(d.frameCap) + " " +
                                                I18nManager::Translate("settings.fps", "FPS")
                                          : I18nManager::Translate("settings.noCap", "NONE");
}

void SettingManager::Paint(Button* button, Text* state, bool offered, bool on) const {
  // A switch that is not offered was hidden in OnCreate, so its colour and label are left as they
  // are.
  if (!offered || !button) return;
  if (Image* image = button->GetComponent<Image>()) image->color = on ? COLOR_ON : COLOR_OFF;
  if (state)
    state->text = I18nManager::Translate(on ? "settings.on" : "settings.off", on ? "ON" : "OFF");
}

void SettingManager::Show() {
  if (!panel) return;
  panel->SetActive(true);
  // Values may have changed while the panel was closed, when OnLateUpdate paints nothing, so
  // opening it repaints everything.
  UpdateIHM();
  // Enter closes the panel until another of its buttons is pressed.
  if (EventSystem* events = EventSystem::current(); events && bClose)
    events->SetFocusedButton(bClose.Get());
}

void SettingManager::Hide() {
  if (panel) panel->SetActive(false);
}
