// Localised labels made ready while hidden: they keep their authored fallback, follow language
// changes made before their first showing, and listen once.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "runtime/core/Assets.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"
#include "runtime/ui/Text.h"
#include "services/I18nLanguageSO.h"
#include "services/I18nManager.h"
#include "services/LocalizedText.h"
#include "services/VTManager.h"

namespace {

// Parents each label to an inactive object, so a label has not been shown until the test activates
// that object. The two tests compare the two ways a label starts listening for language changes:
// MakeReady while hidden, and the first showing. Listeners are counted as a difference from a
// count taken beforehand. SetUp has to set the asset root before it loads the languages, and to
// fill the kit's list before the launch that uses it.
class LocalizedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::SetRoot(STARWAKE_SOURCE_ASSETS);
    kit.languages = {Assets::TryLoad<I18nLanguageSO>("I18n/EN"),
                     Assets::TryLoad<I18nLanguageSO>("I18n/ZH")};
    kit.Launch();
    hidden = kit.runtime().scene().CreateGameObject("Hidden");
    // Switched off before a label is added, so the tests decide when the first showing happens.
    hidden->SetActive(false);
  }
  I18nManager& i18n() { return *kit.hub().i18nManager.Get(); }
  /// A label under the hidden object, authored with `text` and `key`.
  LocalizedText* Label(const char* text, const char* key) {
    GameObject* go = kit.runtime().scene().CreateGameObject("Label", &hidden->transform());
    go->AddComponent<Text>()->text = text;
    auto* label = go->AddComponent<LocalizedText>();
    // Setting the key after AddComponent is early enough, because the inactive parent holds back
    // the first showing.
    label->key = key;
    return label;
  }
  static const std::string& Shown(LocalizedText* label) {
    return label->GetComponent<Text>()->text;
  }

  KitFixture kit;
  GameObject* hidden = nullptr;
};

TEST_F(LocalizedTextTest, ALabelMadeReadyWhileHiddenShowsTheLanguageChosenMeanwhile) {
  LocalizedText* land = Label("TAP TO LAND  ·  E", "hud.tapToLand");
  LocalizedText* missing = Label("AUTHORED TEXT, NO KEY", "no.such.key");
  const size_t before = i18n().onLanguageChanged().Count();
  land->MakeReady();
  missing->MakeReady();
  EXPECT_EQ(i18n().onLanguageChanged().Count(), before + 2) << "listening while hidden";

  i18n().SetLanguage("ZH");
  hidden->SetActive(true);
  EXPECT_EQ(Shown(land), "点击降落  ·  E");
  // The localiser answers an unknown key with the key itself, so a label that used that answer
  // blindly would show "no.such.key" here.
  EXPECT_EQ(Shown(missing), "AUTHORED TEXT, NO KEY") << "the authored text stays the fallback";
  EXPECT_EQ(i18n().onLanguageChanged().Count(), before + 2) << "the first showing adds none";

  i18n().SetLanguage("EN");
  EXPECT_EQ(Shown(land), "TAP TO LAND  ·  E");
  EXPECT_EQ(Shown(missing), "AUTHORED TEXT, NO KEY");
}

TEST_F(LocalizedTextTest, ALabelNotMadeReadyTakesItsFallbackAndListenerAtItsFirstShowing) {
  LocalizedText* land = Label("TAP TO LAND  ·  E", "hud.tapToLand");
  const size_t before = i18n().onLanguageChanged().Count();
  i18n().SetLanguage("ZH");
  // The language is already ZH at this point; the label catches up only when it is shown.
  EXPECT_EQ(Shown(land), "TAP TO LAND  ·  E") << "hidden and not listening";
  hidden->SetActive(true);
  EXPECT_EQ(Shown(land), "点击降落  ·  E");
  EXPECT_EQ(i18n().onLanguageChanged().Count(), before + 1);
  land->MakeReady();
  EXPECT_EQ(i18n().onLanguageChanged().Count(), before + 1) << "made ready late: no second one";
  i18n().SetLanguage("EN");
  EXPECT_EQ(Shown(land), "TAP TO LAND  ·  E");
}

}  // namespace
