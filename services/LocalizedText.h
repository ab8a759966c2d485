// LocalizedText: makes the Text on its object show the text of `key` in the current interface
// language, and repaint whenever the language changes. The Text's authored text stays the
// fallback where no localiser is present (tests, tools).
#pragma once

#include <string>

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"

class Text;

class LocalizedText : public Component {
  COMPONENT(LocalizedText)

 public:
  /// The text's key in the language tables.
  std::string key;

  void Describe(Fields& f) override { f.Required("key", key); }
  /// Listens to the localiser and paints the text.
  void OnCreate() override;
  /// Paints again (the language may have changed while it was hidden).
  void OnEnable() override;
  /// Sets the Text to the key's text in the current language.
  void Refresh();
  /// Takes the Text's authored text as the fallback and listens to the localiser now, even
  /// while the object is hidden: a label first shown in play then takes no heap. The text is
  /// painted at the first showing, as without it.
  void MakeReady();

 private:
  void TakeFallback();
  void Listen();

  bool _listening = false;
  bool _fallbackTaken = false;
  std::string _fallback;
};
