// The services kit in the real scene: the banner strip at the bottom, the first Play tap without
// an ad, Retry showing the house interstitial with game time frozen and the state changed only
// once it is closed, ads closing by themselves in unattended runs, milestones in the journal.
#include <gtest/gtest.h>

#include <fstream>

#include "GameFixture.h"
#include "game/Game.h"
#include "runtime/ads/AdMediation.h"
#include "runtime/ads/HouseAds.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/core/Time.h"
#include "runtime/input/Input.h"
#include "runtime/prefs/Preferences.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/EventSystem.h"
#include "services/VTManager.h"

namespace {

class AdsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    AdMediation::current()->ForceLoadResult(true);  // this run's loads all fill
  }
  AdsManager& ads() { return *VTBehaviour::vtManager()->adsManager.Get(); }
  HouseAds& house() { return *static_cast<HouseAds*>(AdMediation::current()->presenter()); }
  // Plays a run to its loss and comes back to the loss screen.
  void PlayAndLose() {
    ASSERT_TRUE(scene.Tap("Play"));
    ASSERT_EQ(scene.game().state(), Game::States::Playing);
    scene.Run(0.5);
    scene.game().Lose();
    scene.Run(0.1);
    ASSERT_EQ(scene.game().state(), Game::States::Lose);
  }
  RealScene scene;
};

bool Near(Rgba8 p, int r, int g, int b) {
  return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
}

TEST_F(AdsEndToEnd, TheBannerStripShowsInTheBottom170ReferencePixels) {
  scene.Run(2);
  ASSERT_TRUE(ads().bannerShown());
  ASSERT_TRUE(house().banner->isOpen());
  Renderer& r = scene.renderer();
  r.DrawFrame();
  int h = Renderer::HEADLESS_HEIGHT, w = Renderer::HEADLESS_WIDTH;
  int strip = static_cast<int>(170.0 * h / 2688);
  // The strip's own background (#0B1022) fills the band and stops at its top edge.
  EXPECT_TRUE(Near(r.PixelAt(w / 2 - 40, h - strip / 2 + 30), 0x0B, 0x10, 0x22));
  EXPECT_FALSE(Near(r.PixelAt(w / 2 - 40, h - strip - 6), 0x0B, 0x10, 0x22));
  int cyan = 0;  // the ship drawn in the strip
  for (int y = h - strip; y < h; ++y)
    for (int x = 0; x < strip * 2; ++x)
      if (r.PixelAt(x, y).b > 200 && r.PixelAt(x, y).g > 160 && r.PixelAt(x, y).r < 160) ++cyan;
  EXPECT_GT(cyan, 100);
}

TEST_F(AdsEndToEnd, RetryShowsTheInterstitialFreezesTimeAndGoesHomeOnlyAfterItCloses) {
  AdMediation::current()->SetAutoClose(false);
  PlayAndLose();
  EXPECT_FALSE(house().IsPresenting()) << "the first Play tap never shows an ad";
  scene.Run(20);
  ASSERT_TRUE(scene.Tap("Retry"));
  EXPECT_TRUE(ads().interstitialVisible());
  EXPECT_TRUE(house().interstitial->isOpen());
  EXPECT_EQ(scene.game().state(), Game::States::Lose) << "not before the ad closes";
  EXPECT_EQ(Time::timeScale(), 0);
  double frozen = Time::timeAsDouble();
  EXPECT_FALSE(scene.Tap("AdClose")) << "no close button during the countdown";
  scene.Tap("Retry");  // a finger on the button under the ad
  EXPECT_EQ(scene.game().state(), Game::States::Lose) << "the menu under the ad takes no tap";
  Input::current()->SetKey(Key::Enter, true);  // nor the keyboard
  scene.Run(1.0 / 60);
  Input::current()->SetKey(Key::Enter, false);
  scene.Run(1.0 / 60);
  EXPECT_EQ(scene.game().state(), Game::States::Lose);
  EXPECT_TRUE(ads().interstitialVisible());
  scene.Run(3.1);
  EXPECT_EQ(Time::timeAsDouble(), frozen);
  EXPECT_EQ(scene.game().state(), Game::States::Lose);
  ASSERT_TRUE(scene.Tap("AdClose"));
  EXPECT_EQ(scene.game().state(), Game::States::Home);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(ads().IsInterstitialOrRewardedVisible());
}

TEST_F(AdsEndToEnd, UnattendedRunsCloseTheInterstitialByThemselves) {
  ASSERT_TRUE(AdMediation::current()->autoClose()) << "headless";
  PlayAndLose();
  scene.Run(20);
  ASSERT_TRUE(scene.Tap("Retry"));
  ASSERT_TRUE(ads().interstitialVisible());
  scene.Run(house().displaySeconds + 0.2);
  EXPECT_FALSE(ads().interstitialVisible());
  EXPECT_EQ(scene.game().state(), Game::States::Home);
}

TEST_F(AdsEndToEnd, TheBotKeepsPlayingThroughAnAdThatClosesByItself) {
  Assets::TryLoadTemplate("Prefabs/AutoPilot")->Instantiate(scene.runtime().scene());
  scene.Run(2);
  ASSERT_EQ(scene.game().state(), Game::States::Playing) << "the bot tapped Play";
  scene.Run(20);
  scene.game().Lose();
  scene.Run(2);  // the bot taps Retry: the interstitial is due
  EXPECT_TRUE(ads().interstitialVisible());
  EXPECT_EQ(scene.game().state(), Game::States::Lose);
  scene.Run(house().displaySeconds + 2.5);
  EXPECT_FALSE(ads().interstitialVisible());
  EXPECT_EQ(scene.game().state(), Game::States::Playing) << "home, then the bot's next Play";
}

TEST_F(AdsEndToEnd, AFinishedRunLeavesItsMilestonesInTheAttributionJournal) {
  PlayAndLose();
  std::filesystem::path folder = Preferences::Current()->File().parent_path();
  std::ifstream in(folder / "attribution.jsonl");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    names.push_back(nlohmann::json::parse(line)["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"1_level_played", "level_finished"}));
  EXPECT_TRUE(std::filesystem::exists(folder / "install-id"));
}

}  // namespace
