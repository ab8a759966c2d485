// SettingManager: the settings panel, opened from the home menu. Its switches turn sound
// effects, music and vibration on and off (each shown only when the configuration offers it; a
// switch's image is white when on and grey when off), the language button steps through the
// interface languages (shown with more than one), the privacy button opens consent or the
// privacy page, and the version label reads "v<app>  sdk<kit> (<sample>)"; two taps on it less
// than 0.3 s of game time apart open the ad layer's debugging screen.
//
// Below the switches, one row per comfort and display setting shows its value and steps it on a
// tap or Enter: screen shake (full, reduced, off), flashes (full, reduced), damage numbers, and,
// in a desktop window, fullscreen, vsync and the frame cap (the program applies those at once).
// Every row and button is reached from the keyboard through the panel's FocusGroup.
#pragma once

#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"
#include "runtime/platform/DisplaySettings.h"
#include "services/BaseManager.h"

class Button;
class Text;
class VTDataManager;

class SettingManager : public BaseManager {
  COMPONENT(SettingManager)

 public:
  /// A switch that is on, and one that is off.
  static inline const Color COLOR_ON{1, 1, 1, 1};
  static inline const Color COLOR_OFF{0.7f, 0.7f, 0.7f, 1};
  /// Game seconds within which a second tap on the version label opens the ad debugging screen.
  static constexpr float VERSION_DOUBLE_TAP = 0.3f;

  /// The panel's object (authored), hidden on creation.
  Ref<GameObject> panel;
  Ref<Button> bClose;
  Ref<Button> bDataPrivacy;
  /// The three switches; their Image's colour shows the state.
  Ref<Button> bSoundEffect;
  Ref<Button> bSoundMusic;
  Ref<Button> bVibration;
  /// "ON" / "OFF" under each switch (optional).
  Ref<Text> tSoundEffectState;
  Ref<Text> tSoundMusicState;
  Ref<Text> tVibrationState;
  /// The row holding the switches and the language button.
  Ref<GameObject> panelBts;
  /// The panel body.
  Ref<GameObject> content;
  /// Steps through the languages; the current language's flag is drawn on it.
  Ref<Button> bLang;
  /// The language's name under the language button (optional).
  Ref<Text> tLang;
  /// The setting rows (optional); each shows its value in the matching text.
  Ref<Button> bScreenShake;
  Ref<Text> tScreenShakeState;
  Ref<Button> bFlashes;
  Ref<Text> tFlashesState;
  Ref<Button> bDamageNumbers;
  Ref<Text> tDamageNumbersState;
  Ref<Button> bFullscreen;
  Ref<Text> tFullscreenState;
  Ref<Button> bVsync;
  Ref<Text> tVsyncState;
  Ref<Button> bFrameCap;
  Ref<Text> tFrameCapState;
  /// The version label and its tap area.
  Ref<Text> tVersion;
  Ref<Button> bVersion;

  void Describe(Fields& f) override;
  /// Creation step: switches shown per configuration, the language button hidden, the version
  /// label written, its double tap subscribed; the panel hidden.
  void OnCreate() override;
  /// Start step: the language button (with several languages), the row, the buttons, a repaint.
  void OnStart() override;
  /// While open, repaints the display rows when the window changed them (F11, Alt+Enter).
  void OnLateUpdate() override;

  /// Opens the panel (repainted).
  void Show();
  /// Closes the panel.
  void Hide();
  /// Whether the panel is open.
  bool visible() const { return panel && panel->activeSelf(); }
  /// Repaints the three switches and the setting rows from the stored values.
  void UpdateIHM();
  /// The version label's text.
  std::string VersionText() const;
  /// Game time of the last tap on the version label.
  float versionLastClick() const { return _versionLastClick; }

 private:
  void OnVersionClick();
  void OnLanguageClick();
  void OnSoundEffectClick();
  void OnSoundMusicClick();
  void OnVibrationClick();
  void OnPrivacyClick();
  void OnScreenShakeClick();
  void OnFlashesClick();
  void OnDamageNumbersClick();
  void OnFullscreenClick();
  void OnVsyncClick();
  void OnFrameCapClick();
  void PaintRows() const;
  VTDataManager* Data() const;
  void RefreshLanguage();
  void Paint(Button* button, Text* state, bool offered, bool on) const;

  float _versionLastClick = -1000;
  mutable DisplaySettings _paintedDisplay;
  Ref<GameObject> _flag;
  const void* _flagOf = nullptr;
};
