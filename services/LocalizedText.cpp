/*
 * Keeps a Text component in step with the localiser. OnCreate and MakeReady save the authored text
 * before Refresh can overwrite it, and Refresh then repaints on creation, on enabling and on each
 * language change.
 */
#include "services/LocalizedText.h"

#include "runtime/ui/Text.h"
#include "services/I18nManager.h"

REGISTER_COMPONENT(LocalizedText, 0);

void LocalizedText::OnCreate() {
  TakeFallback();
  Refresh();
}

void LocalizedText::MakeReady() {
  TakeFallback();
  Listen();
}

void LocalizedText::TakeFallback() {
  // Once only: later the Text holds a translation, not the authored text.
  if (_fallbackTaken) return;
  _fallbackTaken = true;
  if (Text* text = GetComponent<Text>()) _fallback = text->text;
}

void LocalizedText::Listen() {
  I18nManager* i18n = I18nManager::Instance();
  // Without a localiser the flag stays false, so the next Refresh tries again; once set, it
  // prevents a second subscription.
  if (!i18n || _listening) return;
  _listening = true;
  i18n->onLanguageChanged().Add(this, &LocalizedText::Refresh);
}

void LocalizedText::OnEnable() {
  Refresh();
}

void LocalizedText::Refresh() {
  Listen();
  Text* text = GetComponent<Text>();
  if (!text) return;
  const std::string& value = I18nManager::Translate(key, _fallback);
  if (text->text != value) text->text = value;
}
