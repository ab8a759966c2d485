// The player's comfort choices in the real scene: every shake of the game follows the screen-shake
// choice, reduced flashes keep hulls and explosions from flaring white, damage numbers can be
// turned off, the settings panel reaches every choice from the keyboard in both languages, and
// the choices survive a restart while a damaged preferences file falls back to the defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "GameFixture.h"
#include "TempDir.h"
#include "combat/DamageHandler.h"
#include "combat/FloatingText.h"
#include "enemies/AEnemy.h"
#include "enemies/EnnemiesManager.h"
#include "foundation/Comfort.h"
#include "game/Game.h"
#include "planets/APlanet.h"
#include "planets/PlanetManager.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/camera/Camera.h"
#include "runtime/camera/CameraNoise.h"
#include "runtime/camera/FollowCamera.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/input/Input.h"
#include "runtime/platform/DisplaySettings.h"
#include "runtime/prefs/Preferences.h"
#include "runtime/render/ParticleBurst.h"
#include "runtime/render/ShapeRenderer.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "services/VTDataManager.h"
#include "services/VTManager.h"

namespace {

// The tests step the game by this fixed time, so a count of frames turns into seconds: 30 frames
// are half a second.
constexpr double FRAME = 1.0 / 60;

// Looked up afresh on each call, so it belongs to the scene alive at that moment. A RealScene must
// exist, as neither step checks for null; the same goes for the helpers below.
VTDataManager& Data() {
  return *VTBehaviour::vtManager<VTManager>()->dataManager.Get();
}

CameraNoise& Noise(RealScene& scene) {
  return *scene.runtime().scene().FindObjectOfType<CameraNoise>();
}

Spaceship& PlayerShip() {
  return *VTBehaviour::player()->spaceship();
}

// Each call spawns another enemy, so a test that needs the same ship twice must keep the
// reference.
Spaceship& NewEnemy() {
  return *EnnemiesManager::Instance()->SpawnEnemy(AEnemy::TypeEnemy::A)->ship;
}

// An assertion that fails in here returns from this helper only; the calling test goes on, with
// the failure recorded.
void StartRun(RealScene& scene) {
  ASSERT_TRUE(scene.Tap("Play"));
  scene.Run(1);
  ASSERT_EQ(scene.game().state(), Game::States::Playing);
}

std::string TextAt(RealScene& scene, const std::string& path) {
  GameObject* go = scene.runtime().scene().FindPath(path);
  Text* t = go ? go->GetComponent<Text>() : nullptr;
  return t ? t->text : "<none>";
}

std::string Row(RealScene& scene, const std::string& row) {
  return TextAt(scene, "UI/SettingsPanel/Content/Comfort/" + row + "/Value");
}

// A key pressed and let go, a frame each.
void Press(RealScene& scene, Key key) {
  // Down and up each get a frame of their own, so the game sees both states. Without the second
  // frame, two presses of the same key in a row could look like one long one.
  Input::current()->SetKey(key, true);
  scene.runtime().Tick(FRAME);
  Input::current()->SetKey(key, false);
  scene.runtime().Tick(FRAME);
}

TEST(ComfortEndToEnd, EveryShakeOfTheGameFollowsTheScreenShakeChoice) {
  RealScene scene;
  StartRun(scene);
  PlanetManager* planets = scene.runtime().scene().FindObjectOfType<PlanetManager>();
  ASSERT_NE(planets, nullptr);
  // `amplitude` and `frequence` are the values at full shake; the choice scales the amplitude and
  // leaves the frequency alone.
  struct Shake {
    const char* what;
    float amplitude, frequence;
    std::function<void()> cause;
  };
  const Shake shakes[] = {
      {"a hit on the player's hull", 2, 5,
       [] { DamageHandler::Damage(Attacker{}, &PlayerShip(), 1, Damage::Type::Normal); }},
      {"a hull's death", 5, 10, [] { NewEnemy().Die(); }},
      {"a used planet's blast", 20, 20,
       [planets] {
         // Planets used in earlier rounds may still be in the list while they are being destroyed,
         // and a Ref may be empty, so each round has to pick a planet that is still whole.
         auto it = std::find_if(planets->currentPlanets().begin(), planets->currentPlanets().end(),
                                [](const Ref<APlanet>& p) { return p && !p->destroying(); });
         ASSERT_NE(it, planets->currentPlanets().end());
         (*it)->DestroyPlanet();  // it swells, collapses, then bursts
       }},
  };
  // The share of the full amplitude that each choice lets through: a planet's blast of 20 must
  // peak at 10 when reduced.
  const std::pair<Comfort::Shake, float> choices[] = {
      {Comfort::Shake::Full, 1}, {Comfort::Shake::Reduced, 0.5f}, {Comfort::Shake::Off, 0}};
  CameraNoise& noise = Noise(scene);
  for (const Shake& s : shakes) {
    for (auto [choice, share] : choices) {
      // The choice is set before the cause, as a shake may take its strength at the moment it
      // starts.
      Data().SetScreenShake(choice);
      s.cause();
      // The strongest shake of the next seconds is the one caused (enemy fire shakes less).
      float peak = noise.amplitudeGain;
      // At most 240 frames, 4 s, because a planet bursts only some time after the call. The loop
      // ends as soon as the expected strength is reached, so that `frequencyGain` below is still
      // that of this shake.
      for (int i = 0; i < 240 && peak < s.amplitude * share; ++i) {
        scene.runtime().Tick(FRAME);
        peak = std::max(peak, noise.amplitudeGain);
      }
      EXPECT_FLOAT_EQ(peak, s.amplitude * share) << s.what;
      // A shake with no amplitude cannot be seen, so its frequency does not matter.
      if (share > 0) {
        EXPECT_FLOAT_EQ(noise.frequencyGain, s.frequence) << s.what;
      }
      // The shake must have died down before the next round, which takes the gain of that moment
      // as its first peak.
      scene.Run(0.5);
    }
  }
}

// The follow camera keeps the pose without noise; the rendering camera gets the noise on top.
TEST(ComfortEndToEnd, WithShakeOffAHitOnThePlayerMovesTheCameraByNothing) {
  RealScene scene;
  StartRun(scene);
  Camera* camera = Camera::main();
  FollowCamera* framing = scene.runtime().scene().FindObjectOfType<FollowCamera>();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(framing, nullptr);
  // The full shake is the control: it proves that the measurement notices a shake, so the zero
  // found with shake off means something.
  for (Comfort::Shake choice : {Comfort::Shake::Off, Comfort::Shake::Full}) {
    Data().SetScreenShake(choice);
    DamageHandler::Damage(Attacker{}, &PlayerShip(), 1, Damage::Type::Normal);
    float largest = 0;
    for (int i = 0; i < 6; ++i) {  // the hit's shake lasts 0.1 s
      scene.runtime().Tick(FRAME);
      // Distance and rotation go into one number. Their units differ, but the number is only asked
      // whether it is exactly zero or clearly above it.
      largest = std::max(
          largest, glm::length(camera->transform().position() - framing->transform().position()));
      const Quat a = camera->transform().rotation(), b = framing->transform().rotation();
      // The four quaternion components are compared directly: a camera left without noise has the
      // very same pose as the framing one, so not even rounding may set them apart.
      for (int k = 0; k < 4; ++k) largest = std::max(largest, std::fabs(a[k] - b[k]));
    }
    if (choice == Comfort::Shake::Off)
      EXPECT_EQ(largest, 0) << "shake off";
    else
      EXPECT_GT(largest, 1e-3f) << "a full shake does move it";
    scene.Run(0.3);
  }
}

// Enemies flash towards white when hit; reduced flashes go only part of the way.
TEST(ComfortEndToEnd, ReducedFlashesNeverTurnAHullWhite) {
  RealScene scene;
  StartRun(scene);
  for (Comfort::Flashes choice : {Comfort::Flashes::Full, Comfort::Flashes::Reduced}) {
    Data().SetFlashes(choice);
    Spaceship& enemy = NewEnemy();
    scene.runtime().Tick(FRAME);
    ShapeRenderer* hull = enemy.renderers.front().Get();
    ASSERT_NE(hull, nullptr);
    float whitest = 0, brightestEmission = 0;
    // The damage is tiny so that the enemy flashes but is not destroyed while its renderer is
    // being watched.
    enemy.Damage(0.01f);
    for (int i = 0; i < 30; ++i) {
      scene.runtime().Tick(FRAME);
      // The smallest channel tells how white a colour is: pure yellow gives 0, white gives 1. For
      // the emission the largest channel is taken instead, since a strong glow in any one colour
      // is too bright.
      whitest = std::max(whitest, std::min({hull->color.r, hull->color.g, hull->color.b}));
      brightestEmission =
          std::max(brightestEmission,
                   std::max({hull->emissionColor.r, hull->emissionColor.g, hull->emissionColor.b}));
    }
    if (choice == Comfort::Flashes::Full) {
      EXPECT_GT(whitest, 0.95f) << "a full flash is white";
    } else {
      EXPECT_LT(whitest, 0.8f) << "no white frame";
      EXPECT_LT(brightestEmission, 0.4f);
    }
  }
}

TEST(ComfortEndToEnd, ReducedFlashesSoftenExplosionGlows) {
  RealScene scene;
  StartRun(scene);
  for (Comfort::Flashes choice : {Comfort::Flashes::Full, Comfort::Flashes::Reduced}) {
    // The choice must be set before the templates are instantiated, because the effects take their
    // softened colours when they are created.
    Data().SetFlashes(choice);
    const float k = choice == Comfort::Flashes::Full ? 1.0f : 0.3f;
    GameObject* fx = Instantiate(*Assets::TryLoadTemplate("Prefabs/FX/EnemyExplosion"));
    ASSERT_NE(fx, nullptr);
    ParticleBurst* flash =
        fx->transform().Find("Flash")->gameObject().GetComponent<ParticleBurst>();
    // No frame has passed since Instantiate, so the colour is not yet faded and can be compared
    // almost exactly: 0x90 is 144, which gives an alpha of 0.565 in full and 0.169 when reduced.
    EXPECT_NEAR(flash->startColor.a, k * 0x90 / 255.0f, 1e-4) << "the flash child";
    GameObject* blast = Instantiate(*Assets::TryLoadTemplate("Prefabs/FX/PlanetBlast"));
    scene.runtime().Tick(FRAME);
    ShapeRenderer* ring =
        blast->transform().Find("Zone")->gameObject().GetComponent<ShapeRenderer>();
    // The ring has already lived for a frame and may have begun to fade, so its start colour is
    // only an upper limit: 0xF0 is 240, giving 0.941 in full and 0.471 when reduced.
    EXPECT_LE(ring->color.a, (choice == Comfort::Flashes::Full ? 1.0f : 0.5f) * 0xF0 / 255.0f)
        << "the blast ring fades from the softened colour";
    // Without this, a ring that was not drawn at all would pass the limit above.
    EXPECT_GT(ring->color.a, 0);
    Destroy(fx);
    Destroy(blast);
    scene.runtime().Tick(FRAME);
  }
}

TEST(ComfortEndToEnd, DamageNumbersCanBeTurnedOff) {
  RealScene scene;
  StartRun(scene);
  std::vector<FloatingText*> numbers;
  auto count = [&] {
    numbers.clear();  // the search adds to what the list holds
    scene.runtime().scene().FindObjectsOfType(numbers);
    return numbers.size();
  };
  // Shown comes first, so the second round also proves that the numbers of the first are gone
  // after 2 s.
  for (bool shown : {true, false}) {
    Data().SetDamageNumbers(shown);
    scene.Run(2);  // the turrets fight on; numbers from before the switch have gone
    const size_t before = count();
    // The hit is counted right away with no frame in between, so the fight going on around it
    // cannot add a number of its own.
    DamageHandler::Damage(&PlayerShip(), &NewEnemy(), 1, Damage::Type::Normal);
    if (shown) {
      EXPECT_EQ(count(), before + 1) << "the hit shows its number";
    } else {
      EXPECT_EQ(before, 0u) << "two seconds of fighting showed none";
      EXPECT_EQ(count(), 0u);
    }
  }
}

TEST(ComfortEndToEnd, EveryRowOfTheSettingsPanelIsReachedAndStepsFromTheKeyboard) {
  RealScene scene;
  EventSystem* events = EventSystem::current();
  Press(scene, Key::Tab);
  ASSERT_EQ(events->focusedButton()->gameObject().name, "Settings");
  Press(scene, Key::Enter);
  ASSERT_TRUE(scene.runtime().scene().FindPath("UI/SettingsPanel")->activeSelf());
  EXPECT_EQ(events->focusedButton()->gameObject().name, "Close");
  // Up from Close leads to Privacy first and then through the rows from the bottom: the second
  // press reaches FrameCap, the seventh ScreenShake. A row added to the panel changes this count.
  for (int i = 0; i < 7; ++i) Press(scene, Key::Up);  // past Privacy and the six rows
  struct Step {
    const char* row;
    const char* before;
    const char* after;
  };
  // The order is that of the panel from top to bottom, since Down leads from each row to the next.
  // Each `before` is the default, and `after` is the value one step on.
  const Step steps[] = {
      {"ScreenShake", "FULL", "REDUCED"},
      {"Flashes", "FULL", "REDUCED"},
      {"DamageNumbers", "ON", "OFF"},
      {"Fullscreen", "OFF", "ON"},
      {"Vsync", "ON", "OFF"},
      {"FrameCap", "60 FPS", "120 FPS"},
  };
  GameObject* ring = scene.runtime().scene().FindPath("UI/SettingsPanel/FocusRing");
  ASSERT_NE(ring, nullptr);
  for (const Step& s : steps) {
    ASSERT_EQ(events->focusedButton()->gameObject().name, s.row);
    EXPECT_TRUE(ring->activeSelf()) << "the focus shows on " << s.row;
    // The ring must move along with the focus, not merely be visible somewhere in the panel.
    EXPECT_EQ(ring->GetComponent<RectTransform>()->ScreenCenter(),
              events->focusedButton()->GetComponent<RectTransform>()->ScreenCenter());
    EXPECT_EQ(Row(scene, s.row), s.before);
    Press(scene, Key::Enter);
    EXPECT_EQ(Row(scene, s.row), s.after);
    Press(scene, Key::Down);
  }
  // The labels could change without anything being stored, so the settings themselves are read as
  // well.
  const Comfort::Settings c = Comfort::Current();
  EXPECT_EQ(c.shake, Comfort::Shake::Reduced);
  EXPECT_EQ(c.flashes, Comfort::Flashes::Reduced);
  EXPECT_FALSE(c.damageNumbers);
  const DisplaySettings d = DisplaySettings::Read(scene.prefs());
  EXPECT_TRUE(d.fullscreen);
  EXPECT_FALSE(d.vsync);
  EXPECT_EQ(d.frameCap, 120);
  // The rows follow the language.
  ASSERT_TRUE(scene.Tap("Language"));
  // The language is switched with the panel open, so rows already on screen must change their
  // text, the label as well as the value.
  EXPECT_EQ(TextAt(scene, "UI/SettingsPanel/Content/Comfort/ScreenShake/Label"), "屏幕震动");
  EXPECT_EQ(Row(scene, "ScreenShake"), "减弱");
  EXPECT_EQ(Row(scene, "DamageNumbers"), "关");
  EXPECT_EQ(Row(scene, "FrameCap"), "120 帧");
  EXPECT_FALSE(ring->activeSelf()) << "a tap puts the ring away";
}

TEST(ComfortEndToEnd, TheChoicesSurviveARestart) {
  TempDir data;
  {
    // The first scene lives in a block of its own, so it is gone before the second opens the same
    // folder.
    RealScene first(1, data.path());
    ASSERT_TRUE(first.Tap("Settings"));
    // A row named twice is stepped twice: the shake goes from full through reduced to off, and the
    // cap from 60 through 120 to 144. This way the saved values are not just the ones next to the
    // defaults.
    for (const char* row : {"ScreenShake", "ScreenShake", "Flashes", "DamageNumbers", "Vsync",
                            "FrameCap", "FrameCap"})
      ASSERT_TRUE(first.Tap(row)) << row;
    first.Run(1.5);  // the store reaches the disk within a second
  }
  RealScene second(2, data.path());
  // Read before anything is tapped in the second scene, so the values can only come from the saved
  // file.
  const Comfort::Settings c = Comfort::Current();
  EXPECT_EQ(c.shake, Comfort::Shake::Off);
  EXPECT_EQ(c.flashes, Comfort::Flashes::Reduced);
  EXPECT_FALSE(c.damageNumbers);
  const DisplaySettings d = DisplaySettings::Read(second.prefs());
  EXPECT_FALSE(d.vsync);
  EXPECT_EQ(d.frameCap, 144);
  ASSERT_TRUE(second.Tap("Settings"));
  EXPECT_EQ(Row(second, "ScreenShake"), "OFF");
  EXPECT_EQ(Row(second, "FrameCap"), "144 FPS");
}

TEST(ComfortEndToEnd, ADamagedPreferencesFileGivesTheDefaults) {
  // Comparing with a default-made object keeps these checks right if a default changes; the row
  // texts further down are fixed and would have to be edited.
  const Comfort::Settings defaults;
  {
    TempDir data;
    // The text breaks off where a number should follow, so the file as a whole is not valid JSON
    // and no single entry can be saved from it.
    data.Write("preferences.json", "{\"format\": 1, \"values\": {\"SCREENSHAKE1\": {\"int\": ");
    RealScene scene(1, data.path());
    const Comfort::Settings c = Comfort::Current();
    EXPECT_EQ(c.shake, defaults.shake);
    EXPECT_EQ(c.flashes, defaults.flashes);
    EXPECT_EQ(c.damageNumbers, defaults.damageNumbers);
    EXPECT_EQ(DisplaySettings::Read(scene.prefs()), DisplaySettings{});
    ASSERT_TRUE(scene.Tap("Settings"));
    EXPECT_EQ(Row(scene, "ScreenShake"), "FULL");
    EXPECT_EQ(Row(scene, "FrameCap"), "60 FPS");
  }
  // Entries out of their range read as defaults, with a warning naming them; good ones stay.
  TempDir data;
  // This file is valid JSON, so each entry is judged alone: 9 and -1 name no choice and 3 is no
  // frame cap on offer, while 0 is a proper "off" for the damage numbers.
  data.Write("preferences.json",
             R"({"format": 1, "values": {"SCREENSHAKE1": {"int": 9}, "FLASHES1": {"int": -1},)"
             R"( "DAMAGENUMBERS1": {"int": 0}, "FRAME_CAP": {"int": 3}}})");
  // The capture has to exist before the scene, because the preferences may be read, and the
  // warnings given, while the scene is being built.
  LogCapture log;
  RealScene scene(1, data.path());
  const Comfort::Settings c = Comfort::Current();
  EXPECT_EQ(c.shake, Comfort::Shake::Full);
  EXPECT_EQ(c.flashes, Comfort::Flashes::Full);
  EXPECT_FALSE(c.damageNumbers) << "a good entry is kept";
  // At least one warning, not exactly one, as the same entry may be read more than once.
  EXPECT_GE(log.Count("SCREENSHAKE1"), 1);
  EXPECT_GE(log.Count("FLASHES1"), 1);
  EXPECT_EQ(DisplaySettings::Read(scene.prefs()).frameCap, 60);
}

}  // namespace
