// The consent panel: it shows the stored answers, keeps the new ones when done, passes the
// analytics answer to attribution and links to the privacy page.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "runtime/platform/Browser.h"
#include "runtime/prefs/Preferences.h"
#include "runtime/ui/Button.h"
#include "services/JournalAttributionService.h"
#include "services/VTManager.h"

namespace {

TEST(GdprManagerTest, DoneKeepsTheAnswersAndTellsAttribution) {
  KitFixture kit;
  // Only the ads answer is stored, as a refusal; analytics has none and is expected to show as
  // accepted.
  kit.prefs().SetInt("GDPR_ADS1", 0);
  kit.Launch();
  GdprManager& g = *kit.hub().gdprManager.Get();
  EXPECT_FALSE(g.IsVisible());
  int closed = 0;
  g.Show([&] { ++closed; });
  EXPECT_TRUE(g.IsVisible());
  EXPECT_FALSE(g.adsChoice()) << "the stored answer";
  EXPECT_TRUE(g.analyticsChoice());
  // Each press flips a choice held by the panel: ads goes from no to yes, analytics from yes to
  // no.
  g.bAds->Press();
  g.bAnalytics->Press();
  // -1 is the fallback for an absent key, so getting it back proves nothing was written.
  EXPECT_EQ(kit.prefs().GetInt("GDPR_ANALYTICS1", -1), -1) << "nothing stored before done";
  g.bDone->Press();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(g.IsVisible());
  EXPECT_TRUE(kit.hub().dataManager->GetGdprAds());
  EXPECT_FALSE(kit.hub().dataManager->GetGdprAnalytics());
  EXPECT_FALSE(kit.journal()->consent());
}

TEST(GdprManagerTest, ThePolicyButtonOpensTheConfiguredPage) {
  KitFixture kit;
  kit.config.DATA_PRIVACY_URL = "https://example.org/privacy";
  kit.Launch();
  std::vector<std::string> opened;
  // Stands in for the real browser and records the address; returning true reports that the page
  // opened.
  Browser::SetOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  GdprManager& g = *kit.hub().gdprManager.Get();
  // No callback is given, and the policy button must leave the panel open.
  g.Show(nullptr);
  g.bPolicy->Press();
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/privacy"});
  EXPECT_TRUE(g.IsVisible());
}

}  // namespace
