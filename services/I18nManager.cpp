/*
 * Looks texts up by key in an ordered list of languages, where _current is an index into that
 * list. OnCreate sets the index from the stored code, SetLanguage moves it, stores the code and
 * raises the change event, and Get reads through it. Foundation code reaches the same tables
 * through Translate, which is handed to Texts during static initialisation, so Translate has to
 * work without a hub as well.
 */
#include "services/I18nManager.h"

#include <cctype>
#include <cstdlib>

#include "foundation/Texts.h"
#include "services/I18nLanguageSO.h"
#include "services/VTDataManager.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(I18nManager, -10);

namespace {
// Code that builds interface texts asks through foundation's Texts.
const bool g_textsSource = (Texts::SetSource(&I18nManager::Translate), true);
}  // namespace

void I18nManager::Describe(Fields& f) {
  f.Required("languages", languages);
}

void I18nManager::OnCreate() {
  BaseManager::OnCreate();
  VTManager* hub = vtManager();
  VTDataManager* data = hub ? hub->dataManager.Get() : nullptr;
  if (!data) return;
  // The system is asked only when no language is stored. If its language is not in the list,
  // nothing is stored here.
  if (!data->HasLanguage()) {
    int system = IndexOf(SystemLanguage());
    if (system >= 0) data->SetLanguage(languages[system]->code);
  }
  // An unlisted stored code gives -1, which max turns into 0, the fallback language.
  _current = std::max(0, IndexOf(data->GetLanguage()));
}

int I18nManager::IndexOf(const std::string& code) const {
  for (size_t i = 0; i < languages.size(); ++i)
    if (languages[i] && languages[i]->code == code) return static_cast<int>(i);
  return -1;
}

// "zh_CN.UTF-8" gives "ZH"; C and POSIX locales give nothing.
std::string I18nManager::SystemLanguage() {
  // The first variable that is set and not empty decides, even when it yields no code: LC_ALL=C
  // hides LANG=fr_FR, since "C" has one letter.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string code;
    for (const char* c = v; *c && std::isalpha(static_cast<unsigned char>(*c)); ++c)
      code += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return code.size() == 2 ? code : std::string();
  }
  return {};
}

const I18nLanguageSO* I18nManager::Current() const {
  // No assignment makes _current negative, so the upper bound is enough; an empty list fails it as
  // 0 < 0.
  return _current < LanguageCount() ? languages[_current] : nullptr;
}

std::string I18nManager::CurrentCode() const {
  const I18nLanguageSO* l = Current();
  return l ? l->code : std::string();
}

void I18nManager::SetLanguage(const std::string& code) {
  int index = IndexOf(code);
  if (index < 0) return;
  _current = index;
  VTManager* hub = vtManager();
  if (hub && hub->dataManager) hub->dataManager->SetLanguage(code);
  // Raised last, so that listeners calling Get already read the new language.
  _onLanguageChanged.Invoke();
}

void I18nManager::NextLanguage() {
  if (languages.empty()) return;
  // With three languages, index 2 goes to (2 + 1) % 3 = 0. The check for an empty list keeps the
  // divisor above zero.
  const I18nLanguageSO* next = languages[(_current + 1) % LanguageCount()];
  if (next) SetLanguage(next->code);
}

const std::string& I18nManager::Get(const std::string& key) const {
  for (const I18nLanguageSO* l : {Current(), languages.empty() ? nullptr : languages.front()}) {
    if (!l) continue;
    auto it = l->texts.find(key);
    if (it != l->texts.end()) return it->second;
  }
  // This is the caller's own object, not a copy. Translate relies on that, and the reference lasts
  // only as long as the caller's string.
  return key;
}

I18nManager* I18nManager::Instance() {
  (void)g_textsSource;
  VTManager* hub = VTManager::instance.Get();
  return hub ? hub->i18nManager.Get() : nullptr;
}

const std::string& I18nManager::Translate(const std::string& key, const std::string& fallback) {
  I18nManager* i18n = Instance();
  if (!i18n) return fallback;
  const std::string& text = i18n->Get(key);
  // Comparing addresses tells a missing key from a text that happens to equal its key.
  return &text == &key ? fallback : text;
}
