// The hull's motion model and the player controller: speed curves, banking, dash, hull exchange.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "combat/StatsManager.h"
#include "foundation/TimerManager.h"
#include "game/Game.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "player/SpaceshipSO.h"
#include "runtime/core/Assets.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Template.h"

namespace {

// Flies a real player and hull built from small JSON assets that the fixture writes to a temporary
// directory. Game state gates the flight, player input and dashes move the hull, and level changes
// or lost health exchange or remove it. Numbers are chosen to be easy to follow: top speed 10,
// turn rate 90 degrees a second, 100 health plus 10 per level. Tests either tick the runtime at
// 1/60 s or set the frame time themselves and call the hull directly.
constexpr double STEP = 1.0 / 60;

class FlightTest : public ::testing::Test {
 protected:
  // Points the asset loader at the temporary directory and clears what it holds, so templates from
  // another test cannot be picked up. The files must exist before the templates are loaded. Stats
  // and Player are filled while inactive, so they have their data when they wake.
  void SetUp() override {
    previous = Assets::Root();
    Assets::SetRoot(dir.path());
    Assets::Clear();
    // Three hulls that differ only in name and unlock level, so a test that sees different
    // behaviour is seeing the exchange, not the hull.
    for (auto [name, unlock] : {std::pair{"A", 1}, {"B", 3}, {"C", 5}}) {
      dir.Write(std::string("Ships/") + name + ".json",
                std::string(R"({ "type": "SpaceshipSO", "maxSpeed": 10, "accelerationSpeed": 2,
                   "acceleration": [[0, 0], [1, 1]], "decelerationSpeed": 1,
                   "deceleration": [[0, 1], [1, 0.5]], "angularSpeed": 90,
                   "unlockLevel": )") +
                    std::to_string(unlock) + " }");
      dir.Write(std::string("Hulls/") + name + ".json",
                std::string(R"({ "components": [ { "type": "Spaceship", "settings": "@Ships/)") +
                    name + R"(" } ] })");
    }
    Scene& s = rt.scene();
    game = s.CreateGameObject("Game")->AddComponent<Game>();
    s.CreateGameObject("Timers")->AddComponent<TimerManager>();
    GameObject* stats = s.CreateGameObject("Stats");
    stats->SetActive(false);
    StatsManager* sm = stats->AddComponent<StatsManager>();
    StatsValues health;
    health.type = StatType::Health;
    health.scaleCurve = Curve::Linear(0, 100, 10, 200);  // +10 per level
    sm->playerStats.push_back(health);
    stats->SetActive(true);
    GameObject* p = s.CreateGameObject("Player");
    p->SetActive(false);
    player = p->AddComponent<Player>();
    for (const char* name : {"A", "B", "C"})
      player->spaceships.push_back(Assets::TryLoadTemplate(std::string("Hulls/") + name));
    p->SetActive(true);
    Run(STEP);  // start steps: the game enters Home and the player takes hull A
  }
  // Runs before the fixture's members are destroyed. The temporary directory is declared before
  // the runtime and so is removed after it.
  void TearDown() override {
    Assets::Clear();
    Assets::SetRoot(previous);
  }
  void Run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / STEP + 0.5); i < n; ++i) rt.Tick(STEP);
  }
  // Looks the hull up on each call, so it follows an exchange. It must not be used once the hull
  // is gone, when spaceship() is null.
  Spaceship& ship() { return *player->spaceship(); }

  TempDir dir;
  std::filesystem::path previous;
  Runtime rt;
  Game* game = nullptr;
  Player* player = nullptr;
};

TEST_F(FlightTest, SpeedFollowsThePhaseCurves) {
  // Top speed 10 times 0.5, the last value of the deceleration curve.
  EXPECT_FLOAT_EQ(ship().GetSpeed(), 5) << "a new hull sits at the end of its deceleration";
  ship().ChangeStatus(Spaceship::Status_e::Moving);
  EXPECT_EQ(ship().status(), Spaceship::Status_e::Idle) << "no status change outside a run";
  game->SetState(Game::States::Playing);
  ship().ChangeStatus(Spaceship::Status_e::Moving);
  Run(1.0);
  // Not the resting 5 from above: the acceleration curve starts at 0 and reaches 0.5 after one of
  // its two seconds. At 2.5 s the phase is over and the speed holds at 10.
  EXPECT_NEAR(ship().GetSpeed(), 5, 0.01) << "maxSpeed/2 one second into a 2 s linear phase";
  Run(1.5);
  EXPECT_FLOAT_EQ(ship().GetSpeed(), 10);
  ship().moving = false;
  EXPECT_EQ(ship().GetSpeed(), 0);
}

TEST_F(FlightTest, BankLeansAQuarterOfTheTurnAtMost45Degrees) {
  struct Case {
    Vec3 direction;
    float roll;
  };
  // Flying along +z, a turn to +x is 90 degrees, and a quarter of it is 22.5. The lean is negative
  // for a right turn and positive for a left one.
  for (Case c : {Case{{1, 0, 0}, -22.5f}, Case{{-1, 0, 0}, 22.5f}, Case{{0, 0, 1}, 0.0f}}) {
    ship().transform().SetLocalRotation(mathf::IDENTITY);
    for (int i = 0; i < 60; ++i) ship().UpdateZRotation(c.direction);
    Time::State().deltaTime = 1;  // one call with a whole second turns it all the way
    ship().UpdateZRotation(c.direction);
    Vec3 e = ship().transform().localEulerAngles();
    // Euler angles come back between 0 and 360, so a lean of -22.5 reads as 337.5 and has to be
    // folded back.
    float roll = e.z > 180 ? e.z - 360 : e.z;
    EXPECT_NEAR(roll, c.roll, 0.01) << c.direction.x;
  }
}

TEST_F(FlightTest, BankMovesAtTheTurnRateFromWhereverTheHullWasLeft) {
  auto roll = [this] {
    const float z = ship().transform().localEulerAngles().z;
    return z > 180 ? z - 360 : z;
  };
  Transform& hull = ship().transform();
  hull.SetLocalRotation(mathf::IDENTITY);
  // Set by hand because no tick runs here: at 90 degrees a second each Bank call may turn the hull
  // by 1.5 degrees. Ten calls give 15, still short of the 22.5 target; from 30 one call gives 28.5
  // and the next 27.
  Time::State().deltaTime = 1.0f / 60;
  for (int i = 0; i < 10; ++i) ship().Bank(90);
  EXPECT_NEAR(roll(), -15, 1e-3) << "90°/s for 10 frames, towards -22.5";
  hull.SetLocalRotation(mathf::AngleAxis(30, mathf::FORWARD));
  ship().Bank(-90);
  EXPECT_NEAR(roll(), 28.5f, 1e-3) << "from the roll set from outside, towards +22.5";
  ship().Bank(0);
  EXPECT_NEAR(roll(), 27, 1e-3) << "levelling out";
  // Tilted off the roll axis: the rotation as a whole turns by the frame's share.
  const Quat tilted = mathf::Euler(10, 0, 0);
  hull.SetLocalRotation(tilted);
  ship().Bank(0);
  // Level flight is 10 degrees away, and the frame covers 1.5 of them, measured as the angle
  // between whole rotations rather than as roll.
  EXPECT_NEAR(mathf::Angle(tilted, hull.localRotation()), 1.5f, 1e-2);
}

TEST_F(FlightTest, SteeringTurnsAtTheTurnRateAndReleasingKeepsTheHeading) {
  game->SetState(Game::States::Playing);
  player->OnInputChanged({1, 0}, InputArea::State::Began);
  Run(0.5);
  EXPECT_NEAR(mathf::Yaw(player->transform().forward()), 45, 1.0) << "90°/s for half a second";
  Run(1.0);
  // After 1.5 s the rate alone would allow 135 degrees, so this shows that turning stops at the
  // requested heading.
  EXPECT_NEAR(mathf::Yaw(player->transform().forward()), 90, 0.01);
  Vec3 before = player->transform().position();
  // The release carries a different direction, +z, which must be ignored: the movement afterwards
  // stays on x.
  player->OnInputChanged({0, 1}, InputArea::State::Ended);
  Run(0.5);
  Vec3 moved = player->transform().position() - before;
  EXPECT_GT(moved.x, 0.5f) << "still flying along +x while decelerating";
  EXPECT_NEAR(moved.z, 0, 1e-3);
  EXPECT_GT(player->distanceFlown(), 0);
}

TEST_F(FlightTest, DashIsFiveTimesTopSpeedForPointThreeSecondsWithoutTurning) {
  game->SetState(Game::States::Playing);
  player->OnInputChanged({0, 0}, InputArea::State::Ended);
  // Stops ordinary flight so that the distance measured below comes from the dash alone.
  ship().moving = false;
  player->Dash();
  // The second call falls inside the running dash and must neither extend it nor add to it, or the
  // hull would still be dashing after 0.3 s.
  player->Dash();
  Vec3 before = player->transform().position();
  player->OnInputChanged({1, 0}, InputArea::State::Executing);
  Run(0.3);
  EXPECT_FALSE(player->dashing());
  // 50 u/s for 0.3 s; the timer pass runs before the flight step, so the last frame is lost.
  EXPECT_NEAR(player->transform().position().z - before.z, 15, 50.0 / 60 + 1e-3);
  EXPECT_NEAR(player->transform().position().x, before.x, 1e-3) << "no turning while dashing";
}

TEST_F(FlightTest, HullExchangeAtTheExactUnlockLevelKeepsTheStatsAndHealsFully) {
  game->SetState(Game::States::Playing);
  std::shared_ptr<StatMap> stats = ship().statModifiers;
  ship().SetHealth(40);
  // Level 2 lies between A's unlock level 1 and B's 3, so nothing changes. Level 3 matches B
  // exactly. The jump to 6 misses C's 5, because an exchange needs the exact level.
  player->OnLevelChanged(2);
  EXPECT_EQ(player->currentShip(), 0);
  player->OnLevelChanged(3);
  ASSERT_EQ(player->currentShip(), 1);
  EXPECT_EQ(ship().settings->name, "B");
  EXPECT_EQ(ship().statModifiers, stats) << "the same stat table object";
  EXPECT_FLOAT_EQ(ship().health(), ship().maxHealth) << "a hull change is a full heal";
  EXPECT_FLOAT_EQ(ship().maxHealth, 120) << "level 3 reads the curve at 2";
  player->OnLevelChanged(6);
  EXPECT_EQ(player->currentShip(), 1) << "skipping past C's unlock level never unlocks it";
}

TEST_F(FlightTest, HealthAtZeroLosesAndHomeRestartsFresh) {
  game->SetState(Game::States::Playing);
  player->OnInputChanged({1, 0}, InputArea::State::Began);
  // Flying first moves and turns the player, so the later checks for origin and heading prove a
  // real reset.
  Run(1.0);
  player->OnLevelChanged(3);
  // Holding the old table keeps its memory in use, so a new one cannot get the same address and be
  // mistaken for it.
  std::shared_ptr<StatMap> oldStats = ship().statModifiers;
  ship().Damage(ship().health());
  EXPECT_EQ(game->state(), Game::States::Lose);
  Run(0.1);
  EXPECT_EQ(player->spaceship(), nullptr) << "the dead hull is gone";
  game->SetState(Game::States::Home);
  ASSERT_NE(player->spaceship(), nullptr);
  EXPECT_EQ(player->currentShip(), 0);
  EXPECT_EQ(player->transform().position(), Vec3(0));
  EXPECT_NEAR(glm::length(player->transform().forward() - Vec3(0, 0, 1)), 0, 1e-5);
  EXPECT_NE(ship().statModifiers, oldStats) << "a fresh stat table";
  // Back at level 1 the curve is read at 0, giving 100; the lost hull had 120 at level 3.
  EXPECT_FLOAT_EQ(ship().maxHealth, 100);
}

}  // namespace

#include "player/ColorSO.h"
#include "runtime/render/ShapeRenderer.h"

namespace {

TEST_F(FlightTest, FlashesGoToTheColourAndBackWithoutStacking) {
  ColorSO hit;
  hit.blink = Color(1, 0, 0, 1);
  auto* body = ship().gameObject().AddComponent<ShapeRenderer>();
  body->color = Color(0, 0, 1, 1);
  // The JSON hull has only a Spaceship component, so the renderer must be listed by hand for the
  // flash to reach it. Its colour is set first, since that is the resting colour to return to.
  ship().renderers.push_back(body);
  ship().FlashColor(&hit, 0.35f);
  Run(0.35 / 2);
  // Half of 0.35 s is 10.5 ticks, so the run stops half a tick from the peak. On a straight ramp
  // that costs 0.5/10.5, about 0.048, which the tolerance of 0.06 covers.
  EXPECT_NEAR(body->color.r, 1, 0.06) << "at the flash colour half way";
  ship().FlashColor(&hit, 0.35f);  // completes the first flash: back to rest, then again
  Run(0.35 / 2);
  EXPECT_NEAR(body->color.r, 1, 0.06);
  // The extra tick makes up for the rounding, so the second flash is over when the colour is
  // compared exactly.
  Run(0.35 / 2 + STEP);
  EXPECT_EQ(body->color, Color(0, 0, 1, 1)) << "ends on the resting colour";
}

TEST_F(FlightTest, DamageAtZeroHealthDiesOnceAndTheHullGoes) {
  int deaths = 0;
  // Counts reports of health at or below zero, so a second death would show as 2. The hull still
  // exists after the fatal blow and goes only in the next step, which is why it can be hit again
  // here.
  ship().sHealth.AddListener([&](float h) { deaths += h <= 0 ? 1 : 0; });
  ship().Damage(ship().health() + 5);
  ship().Damage(5);
  EXPECT_EQ(deaths, 1);
  Run(STEP);
  EXPECT_EQ(player->spaceship(), nullptr);
}

}  // namespace
