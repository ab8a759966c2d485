// I18nLanguageSO: one interface language — its stored code ("EN", "ZH"), its name in itself,
// its flag (a small template drawn on the settings panel's language button) and its texts by
// key. Authored in assets/I18n/.
#pragma once

#include <map>
#include <string>

#include "runtime/core/DataAsset.h"
#include "runtime/core/Fields.h"

class Template;

class I18nLanguageSO : public DataAsset {
  DATA_ASSET(I18nLanguageSO)

 public:
  /// The code stored under LANGUAGE.
  std::string code;
  /// The language's name in itself ("English", "简体中文").
  std::string displayName;
  /// The flag drawn on the language button (may be empty).
  const Template* flag = nullptr;
  /// Interface texts by key.
  std::map<std::string, std::string> texts;

  void Describe(Fields& f) override;
};
