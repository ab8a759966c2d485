// The settings panel and the no-connection cover in the real scene: the language button turns
// the interface Chinese and back, the cover follows the network from one frame to the next on
// the home screen.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/Game.h"
#include "runtime/core/Scene.h"
#include "runtime/net/Reachability.h"
#include "runtime/ui/Text.h"
#include "services/VTManager.h"

namespace {

// The text shown by the object at `path` ("UI/MenuHome/Play/Label").
std::string TextAt(RealScene& scene, const std::string& path) {
  GameObject* go = scene.runtime().scene().FindPath(path);
  Text* t = go ? go->GetComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

TEST(SettingsEndToEnd, TheLanguageButtonSwitchesTheInterfaceBetweenEnglishAndChinese) {
  RealScene scene;
  EXPECT_EQ(TextAt(scene, "UI/MenuHome/Play/Label"), "PLAY");
  ASSERT_TRUE(scene.Tap("Settings"));
  scene.Run(0.1);
  ASSERT_TRUE(scene.Tap("Language"));
  scene.Run(0.1);
  EXPECT_EQ(TextAt(scene, "UI/MenuHome/Play/Label"), "开始");
  EXPECT_EQ(TextAt(scene, "UI/SettingsPanel/Content/Close/Label"), "关闭");
  EXPECT_EQ(TextAt(scene, "UI/SettingsPanel/Content/Buttons/SoundEffectState"), "开");
  EXPECT_EQ(VTBehaviour::vtManager<VTManager>()->dataManager->GetLanguage(), "ZH");
  // From here on the labels are read right after each tap, with no frame run in between, so the
  // tap itself has to refresh them.
  ASSERT_TRUE(scene.Tap("SoundEffect"));
  EXPECT_EQ(TextAt(scene, "UI/SettingsPanel/Content/Buttons/SoundEffectState"), "关");
  ASSERT_TRUE(scene.Tap("Language"));
  EXPECT_EQ(TextAt(scene, "UI/MenuHome/Play/Label"), "PLAY");
  // The effects were switched off while the interface was Chinese; the switch back must translate
  // that state, "关" to "OFF", and not reset it.
  EXPECT_EQ(TextAt(scene, "UI/SettingsPanel/Content/Buttons/SoundEffectState"), "OFF");
}

TEST(SettingsEndToEnd, TheCoverFollowsTheNetworkOnTheNextFrameOfTheHomeScreen) {
  RealScene scene;
  GameObject* cover = scene.runtime().scene().FindPath("UI/NoInternet");
  ASSERT_NE(cover, nullptr);
  Reachability::current()->SetOverride(true);
  scene.Run(1.0 / 60);
  EXPECT_FALSE(cover->activeSelf());
  Reachability::current()->SetOverride(false);
  scene.Run(1.0 / 60);
  EXPECT_TRUE(cover->activeSelf()) << "on the next frame";
  // The tap's result is not asserted, since what counts is that the state stays Home. The same tap
  // after the cover has gone must reach Playing, which shows that Play itself works.
  scene.Tap("Play");
  scene.Run(1.0 / 60);
  EXPECT_EQ(scene.game().state(), Game::States::Home) << "the cover is over the menu";
  Reachability::current()->SetOverride(true);
  scene.Run(1.0 / 60);
  EXPECT_FALSE(cover->activeSelf());
  EXPECT_TRUE(scene.Tap("Play"));
  EXPECT_EQ(scene.game().state(), Game::States::Playing);
}

}  // namespace

namespace {

TEST(SettingsEndToEnd, TwoQuickTapsOnTheVersionOpenTheAdDebuggingScreen) {
  RealScene scene;
  ASSERT_TRUE(scene.Tap("Settings"));
  scene.Run(1);
  // The object is expected to be inactive at this point, so the lookup has to find inactive
  // objects too.
  GameObject* debugger = scene.runtime().scene().Find("AdDebugger");
  ASSERT_NE(debugger, nullptr);
  EXPECT_FALSE(debugger->activeSelf());
  // Three taps make two gaps: 0.5 s is too long for a pair, but the late second tap counts as the
  // first of a new one, so the third, 0.1 s later, opens the screen.
  ASSERT_TRUE(scene.Tap("Version"));
  scene.Run(0.5);
  ASSERT_TRUE(scene.Tap("Version"));
  EXPECT_FALSE(debugger->activeSelf()) << "half a second apart";
  scene.Run(0.1);
  ASSERT_TRUE(scene.Tap("Version"));
  ASSERT_TRUE(debugger->activeSelf());
  Text* body = scene.runtime()
                   .scene()
                   .Find("AdDebugger")
                   ->transform()
                   .Find("Body")
                   ->gameObject()
                   .GetComponent<Text>();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix test
  // and the rest of the text is free to vary.
  EXPECT_EQ(body->text.rfind("AD MEDIATION\n", 0), 0u) << body->text;
  ASSERT_TRUE(scene.Tap("Close"));
  EXPECT_FALSE(debugger->activeSelf());
}

}  // namespace
