// The A/B sample: stored names, equal shares, the draw once per installation, the forced sample
// of development builds, the debug line.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "runtime/core/Log.h"
#include "runtime/prefs/Preferences.h"
#include "services/VTManager.h"

namespace {

// Tests fill in the kit's configuration and options first and launch afterwards. Preferences carry
// over from one launch to the next, which is what lets a test see whether a stored sample is kept.
class ABTestingManagerTest : public ::testing::Test {
 protected:
  // Looked up through the hub at each call, so it is still right after a relaunch.
  ABTestingManager& ab() { return *kit.hub().abTestingManager.Get(); }
  // Launches with the draw fixed at `r` and returns the player's sample (the settings panel
  // asks for it while the kit is created).
  std::string SampleFor(float r) {
    // Set before the launch, since the sample is drawn during it; r is captured by value because
    // the function outlives this call.
    kit.abDraw = [r] { return r; };
    kit.Launch();
    return ab().GetPlayerSample();
  }
  KitFixture kit;
};

TEST_F(ABTestingManagerTest, VersionTwoWithTwoSamplesStoresThreeNamesInEqualShares) {
  kit.config.ABVersion = 2;
  // The spaces around "b" are there to be trimmed, and the control group is added in front, so two
  // configured samples make three names.
  kit.config.ABSamples = {"a", " b "};
  kit.Launch();
  EXPECT_EQ(ab().GetABSamples(), (std::vector<std::string>{"2-control", "2-a", "2-b"}));
  EXPECT_FLOAT_EQ(ab().GetABPercent(), 1.0f / 3);
  struct Case {
    float r;
    const char* sample;
  };
  // The limits are at 1/3 and 2/3: 0.33 still falls to the control group and 0.34 to "a", 0.66 to
  // "a" and 0.67 to "b". A draw of exactly 1 is past the last share and gives the empty sample.
  for (Case c : {Case{0.0f, "2-control"}, Case{0.33f, "2-control"}, Case{0.34f, "2-a"},
                 Case{0.66f, "2-a"}, Case{0.67f, "2-b"}, Case{0.999f, "2-b"}, Case{1.0f, ""}}) {
    // Without this the sample stored by the previous case would be kept and the new draw would not
    // count.
    kit.prefs().DeleteKey("VT_PLAYER_SAMPLE");
    EXPECT_EQ(SampleFor(c.r), c.sample) << c.r;
    EXPECT_EQ(kit.prefs().GetString("VT_PLAYER_SAMPLE", "none"), c.sample);
  }
}

TEST_F(ABTestingManagerTest, TheDrawHappensOncePerInstallation) {
  kit.config.ABSamples = {"a"};
  EXPECT_EQ(SampleFor(0.9f), "1-a");
  kit.config.ABSamples = {"z", "y"};
  kit.Relaunch();
  // A second draw of 0 would give "1-control", so getting "1-a" shows that the stored name was
  // used.
  ab().draw = [] { return 0.0f; };
  EXPECT_EQ(ab().GetPlayerSample(), "1-a") << "whatever the configuration says later";
  EXPECT_TRUE(ab().IsPlayerSample("a"));
  EXPECT_TRUE(ab().IsPlayerSample(" a"));
  EXPECT_FALSE(ab().IsPlayerSample("z"));
}

TEST_F(ABTestingManagerTest, WithNoSamplesThePlayerHasNoneEvenWhenALaterVersionAddsSome) {
  // An empty sample is an answer like any other: it is stored, and its presence prevents a new
  // draw after the relaunch.
  EXPECT_EQ(SampleFor(0.5f), "");
  EXPECT_TRUE(ab().IsSample()) << "the empty sample is stored";
  kit.config.ABSamples = {"a", "b"};
  kit.Relaunch();
  EXPECT_EQ(ab().GetPlayerSample(), "");
  EXPECT_TRUE(ab().GetABSamples().size() == 3);
}

TEST_F(ABTestingManagerTest, ContainsTestsOnlySamplesOfTheCurrentVersion) {
  kit.config.ABSamples = {"alpha"};
  // Control and "alpha" have half each, so 0.9 falls to "alpha".
  EXPECT_EQ(SampleFor(0.9f), "1-alpha");
  EXPECT_TRUE(ab().IsPlayerSampleContaine("alp"));
  EXPECT_FALSE(ab().IsPlayerSampleContaine("beta"));
  // Current names now start with "2-", so the stored "1-alpha" stays the player's sample but no
  // longer matches a question about "alpha".
  kit.config.ABVersion = 2;
  kit.Relaunch();
  EXPECT_EQ(ab().GetPlayerSample(), "1-alpha");
  EXPECT_FALSE(ab().IsPlayerSampleContaine("alpha")) << "a sample of another version";
  EXPECT_FALSE(ab().IsPlayerSample("alpha"));
}

TEST_F(ABTestingManagerTest, TheForcedSampleCountsOnlyInDevelopmentBuilds) {
  kit.config.ABSamples = {"a", "b"};
  kit.config.ABForcedSample = "b";
  // The draw of 0 picks the control group, which differs from the forced "b", so the two sources
  // can be told apart.
  EXPECT_EQ(SampleFor(0.0f), "1-control") << "release: no effect";
  kit.options.development = true;
  kit.Relaunch();
  EXPECT_EQ(ab().GetPlayerSample(), "1-b");
  EXPECT_EQ(kit.prefs().GetString("VT_PLAYER_SAMPLE"), "1-control") << "the stored one stays";
}

TEST_F(ABTestingManagerTest, TheDebugLineIsWrittenOnlyWhileTheSwitchIsKept) {
  kit.config.ABSamples = {"a"};
  // Stored beforehand, so that the expected line does not depend on a draw.
  kit.prefs().SetString("VT_PLAYER_SAMPLE", "1-a");
  for (bool dev : {false, true}) {
    kit.options.development = dev;
    LogCapture log;
    kit.Launch();
    kit.Run(1.0 / 60);  // the start step
    EXPECT_EQ(log.Count("[AB Testing] : 1-a"), dev ? 1 : 0) << dev;
  }
}

TEST_F(ABTestingManagerTest, SetSampleOfNoneDeletesTheKey) {
  kit.Launch();
  ab().SetSample(std::string("1-x"));
  EXPECT_EQ(ab().GetSample(), "1-x");
  // Having no value is different from an empty string: this removes the key, whereas an empty
  // sample would still count as stored.
  ab().SetSample(std::nullopt);
  EXPECT_FALSE(ab().IsSample());
  EXPECT_EQ(ab().ConvertSample("  q ", true), "q");
  EXPECT_TRUE(ABTestingManager::ABSamplesContain({"1-a", "1-b"}, "1-b"));
  // Names are compared whole; "1-" begins "1-a" but is not in the list.
  EXPECT_FALSE(ABTestingManager::ABSamplesContain({"1-a"}, "1-"));
}

}  // namespace
