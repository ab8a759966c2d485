/*
 * Shows and hides a text panel by switching its object's active state.
 */
#include "runtime/ads/AdDebugPanel.h"

#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"

REGISTER_COMPONENT(AdDebugPanel, 0);

void AdDebugPanel::Describe(Fields& f) {
  f.Required("tBody", tBody);
  f.Required("bClose", bClose);
}

void AdDebugPanel::OnCreate() {
  // Registers the listener once however often creation runs, so one click calls Close once.
  if (!_listening && bClose) {
    _listening = true;
    bClose->onClick.AddListener(this, &AdDebugPanel::Close);
  }
  gameObject().SetActive(false);
}

void AdDebugPanel::Open(const std::string& text) {
  if (tBody) tBody->text = text;
  gameObject().SetActive(true);
}

void AdDebugPanel::Close() {
  gameObject().SetActive(false);
}
