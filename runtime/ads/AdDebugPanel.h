// AdDebugPanel: the ad layer's debugging screen — a full-screen panel listing the layer's state
// (start-up, consent, key set or not, each unit and what it is doing) with a close button.
// Its artwork is authored in its template; the house-ad presenter opens it.
#pragma once

#include <string>

#include "runtime/core/Component.h"
#include "runtime/core/Fields.h"

class Button;
class Text;

class AdDebugPanel : public Component {
  COMPONENT(AdDebugPanel)

 public:
  /// The state text, one line per fact.
  Ref<Text> tBody;
  /// Closes the panel.
  Ref<Button> bClose;

  void Describe(Fields& f) override;
  /// Hidden until opened.
  void OnCreate() override;
  /// Shows the panel with `text` (refreshed on every open).
  void Open(const std::string& text);
  /// Hides the panel.
  void Close();
  /// Whether the panel is up.
  bool isOpen() const { return gameObject().activeSelf(); }

 private:
  bool _listening = false;
};
