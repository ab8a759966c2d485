// SettingManager: the settings panel, opened from the home menu. Its switches turn sound
// effects, music and vibration on and off (each shown only when the configuration offers it; a
// switch's image is white when on and grey when off), the language button steps through the
// interface languages (shown with more than one), the privacy button opens consent or the
// privacy page, and the version label reads "v<app>  sdk<kit> (<sample>)"; two taps on it less
// than 0.3 s of game time apart open the ad layer's debugging screen.
#pragma once

#include "runtime/core/Color.h"
#include "runtime/core/Fields.h"
#include "services/BaseManager.h"

class Button;
class Text;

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
  /// The version label and its tap area.
  Ref<Text> tVersion;
  Ref<Button> bVersion;

  void Describe(Fields& f) override;
  /// Creation step: switches shown per configuration, the language button hidden, the version
  /// label written, its double tap subscribed; the panel hidden.
  void OnCreate() override;
  /// Start step: the language button (with several languages), the row, the buttons, a repaint.
  void OnStart() override;

  /// Opens the panel (repainted).
  void Show();
  /// Closes the panel.
  void Hide();
  /// Whether the panel is open.
  bool visible() const { return panel && panel->activeSelf(); }
  /// Repaints the three switches from the stored values.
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
  void RefreshLanguage();
  void Paint(Button* button, Text* state, bool offered, bool on) const;

  float _versionLastClick = -1000;
  Ref<GameObject> _flag;
  const void* _flagOf = nullptr;
};
