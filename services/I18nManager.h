// I18nManager: the localiser. It holds the interface languages (authored, the first one is the
// fallback for missing texts), follows the stored LANGUAGE and switches texts when the player
// picks another language: LocalizedText labels repaint themselves on its change event, and code
// that builds texts asks Get. On the first launch it takes the system's language when it has
// one of them, else the first.
#pragma once

#include <string>
#include <vector>

#include "foundation/Action.h"
#include "runtime/core/Fields.h"
#include "services/BaseManager.h"

class I18nLanguageSO;

class I18nManager : public BaseManager {
  COMPONENT(I18nManager)

 public:
  /// The interface languages, the fallback first (authored).
  std::vector<const I18nLanguageSO*> languages;

  void Describe(Fields& f) override;
  /// Creation step: picks the stored language (or the system's on a first launch).
  void OnCreate() override;

  /// Number of languages offered.
  int LanguageCount() const { return static_cast<int>(languages.size()); }
  /// The current language (null when none is authored).
  const I18nLanguageSO* Current() const;
  /// The current language's code ("EN"), empty when none.
  std::string CurrentCode() const;
  /// Switches to the language of `code` and stores it; unknown codes change nothing.
  void SetLanguage(const std::string& code);
  /// Switches to the next language, after the last back to the first.
  void NextLanguage();
  /// The text of `key` in the current language, else in the fallback language, else `key`.
  const std::string& Get(const std::string& key) const;
  /// Raised after every change of language.
  Action<>& onLanguageChanged() { return _onLanguageChanged; }

  /// The hub's localiser, or null.
  static I18nManager* Instance();
  /// `key` through the hub's localiser, or `fallback` itself when there is none or it lacks the
  /// key; the reference lives as long as the language tables or `fallback`.
  static const std::string& Translate(const std::string& key, const std::string& fallback);

 private:
  int IndexOf(const std::string& code) const;
  static std::string SystemLanguage();

  int _current = 0;
  Action<> _onLanguageChanged;
};
