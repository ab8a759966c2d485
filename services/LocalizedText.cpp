#include "services/LocalizedText.h"

#include "runtime/ui/Text.h"
#include "services/I18nManager.h"

REGISTER_COMPONENT(LocalizedText, 0);

void LocalizedText::OnCreate() {
  if (Text* text = GetComponent<Text>()) _fallback = text->text;
  Refresh();
}

void LocalizedText::OnEnable() {
  Refresh();
}

void LocalizedText::Refresh() {
  I18nManager* i18n = I18nManager::Instance();
  if (i18n && !_listening) {
    _listening = true;
    i18n->onLanguageChanged().Add(this, &LocalizedText::Refresh);
  }
  Text* text = GetComponent<Text>();
  if (!text) return;
  const std::string& value = I18nManager::Translate(key, _fallback);
  if (text->text != value) text->text = value;
}
