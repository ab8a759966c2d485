/*
 * Binds a language asset's authored fields, with only the flag optional.
 */
#include "services/I18nLanguageSO.h"

REGISTER_DATA_ASSET(I18nLanguageSO);

void I18nLanguageSO::Describe(Fields& f) {
  f.Required("code", code);
  f.Required("displayName", displayName);
  f("flag", flag);
  f.Required("texts", texts);
}
