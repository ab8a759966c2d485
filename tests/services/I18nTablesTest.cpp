// The interface language tables: English and Chinese hold the same keys, and every localised
// label of the assets names a key they hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "runtime/core/Assets.h"
#include "services/I18nLanguageSO.h"

namespace {

// Collects the keys of one language and also fails the test for any key whose text is empty.
std::set<std::string> KeysOf(const I18nLanguageSO& language) {
  std::set<std::string> keys;
  for (const auto& [key, text] : language.texts) {
    EXPECT_FALSE(text.empty()) << language.code << " " << key;
    keys.insert(key);
  }
  return keys;
}

TEST(I18nTablesTest, EnglishAndChineseHoldTheSameKeysAndEveryLabelNamesOne) {
  Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
  const I18nLanguageSO* en = Assets::TryLoad<I18nLanguageSO>("I18n/EN");
  const I18nLanguageSO* zh = Assets::TryLoad<I18nLanguageSO>("I18n/ZH");
  // Must stop the test here, since both pointers are dereferenced next.
  ASSERT_TRUE(en && zh);
  EXPECT_EQ(en->code, "EN");
  EXPECT_EQ(zh->code, "ZH");
  std::set<std::string> keys = KeysOf(*en);
  EXPECT_EQ(KeysOf(*zh), keys);
  int labels = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(STARWAKE_SOURCE_ASSETS)) {
    if (entry.path().extension() != ".json") continue;
    // With exceptions off, a file that does not parse gives a discarded value, which is neither
    // object nor array, so walk passes over it.
    nlohmann::json j = nlohmann::json::parse(std::ifstream(entry.path()), nullptr, false);
    // A std::function, because the lambda has to call itself to reach labels at any depth.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
      if (o.is_object()) {
        if (o.value("type", "") == "LocalizedText") {
          ++labels;
          EXPECT_TRUE(keys.count(o.value("key", ""))) << entry.path() << ": " << o.dump();
        }
        for (const auto& [k, v] : o.items()) walk(v);
      } else if (o.is_array()) {
        for (const auto& v : o) walk(v);
      }
    };
    walk(j);
  }
  // Guards against an empty pass: if the walk found no labels, the key checks above would never
  // run.
  EXPECT_GT(labels, 20);
}

}  // namespace
