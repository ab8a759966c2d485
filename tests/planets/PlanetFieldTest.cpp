// The planet field: the start-of-run top-up, range checks and replacements, placement off
// screen and apart, the weighted pick and the ring sampler.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "PlanetWorld.h"
#include "game/Game.h"
#include "planets/PlanetManager.h"
#include "player/Player.h"
#include "runtime/camera/Camera.h"
#include "runtime/core/Random.h"

namespace {

TEST(PlanetField, StartOfRunTopsTheFieldUpToHalfTheMinimumPlusOne) {
  struct Case {
    int minPlanets, existing, spawned;
  };
  // Half the minimum is an integer division: both 6 and 7 give 3 + 1 = 4 as the target. Three
  // existing planets therefore need one more, and four or more need none.
  for (Case c : {Case{6, 0, 4}, {6, 3, 1}, {6, 4, 0}, {6, 5, 0}, {7, 0, 4}, {7, 3, 1}}) {
    PlanetWorld w(1, c.minPlanets);
    for (int i = 0; i < c.existing; ++i) w.SpawnProbe({-300.0f - 60 * i, 0, 0});
    // Makes sure that nothing but the probes is in the field, or the difference taken below would
    // be wrong.
    ASSERT_EQ(w.PlanetCount(), c.existing);
    w.game->SetState(Game::States::Playing);
    // Counted without a step in between, so the top-up must happen within the state change itself.
    EXPECT_EQ(w.PlanetCount() - c.existing, c.spawned)
        << "minimum " << c.minPlanets << " with " << c.existing;
  }
}

TEST(PlanetField, OnlyEnteringPlayingTopsUp) {
  PlanetWorld w;
  // Neither of these states may trigger the top-up, whichever order they come in.
  w.game->SetState(Game::States::Lose);
  w.game->SetState(Game::States::Home);
  EXPECT_EQ(w.PlanetCount(), 0);
}

TEST(PlanetField, SpawnedPlanetsAreChildrenOffScreenAndApart) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    PlanetWorld w(seed);
    // The view test uses the camera's position, so it must come to rest before planets are placed
    // against it.
    w.Run(0.5);  // the camera settles on the player
    w.game->SetState(Game::States::Playing);
    const auto& planets = w.manager->currentPlanets();
    ASSERT_EQ(planets.size(), 4u);
    for (size_t i = 0; i < planets.size(); ++i) {
      Vec3 p = planets[i]->transform().position();
      EXPECT_EQ(planets[i]->transform().parent(), &w.manager->transform());
      EXPECT_TRUE(PlanetManager::IsOutsideView(w.camera->WorldToViewportPoint(p)))
          << "seed " << seed << ": planet " << i << " appeared in view";
      // Looking only at earlier planets checks each pair once. The centres must be further apart
      // than the clearance plus the reach of a neighbour, because the clearance is measured to the
      // edge of its reach zone.
      for (size_t j = 0; j < i; ++j)
        EXPECT_GT(glm::distance(p, planets[j]->transform().position()),
                  PlanetManager::CLEARANCE + PlanetWorld::REACH)
            << "seed " << seed;
    }
  }
}

TEST(PlanetField, RemovalSpawnsByHowManyAreLeft) {
  // n planets left after a removal, with the minimum 6: below it 2 always, above m + 2 none;
  // in between one, sometimes two (1/3 at m, 1/5 at m + 1), or sometimes one (1/3 at m + 2).
  struct Case {
    int left, low, high;
    double meanMin, meanMax;
  };
  // The means are bands around the expected value: with 6 left it is 1 + 1/3 = 1.33, with 7 left 1
  // + 1/5 = 1.2, and with 8 left 1/3. They are wide enough for 150 samples.
  for (Case c : {Case{5, 2, 2, 2, 2},
                 {0, 2, 2, 2, 2},
                 {6, 1, 2, 1.2, 1.47},
                 {7, 1, 2, 1.1, 1.3},
                 {8, 0, 1, 0.2, 0.47},
                 {9, 0, 0, 0, 0},
                 {12, 0, 0, 0, 0}}) {
    // A fixed seed makes the random outcome, and so the means, the same on every run.
    PlanetWorld w(7);
    int total = 0, runs = 150;
    for (int r = 0; r < runs; ++r) {
      // The field is brought to one more than wanted, because ReplacePlanet takes one away first.
      // Unregistering suits this since it never spawns a replacement.
      while (w.PlanetCount() > c.left + 1)
        w.manager->UnregisterPlanet(w.manager->currentPlanets().front().Get());
      while (w.PlanetCount() < c.left + 1) w.manager->SpawnPlanet();
      w.manager->ReplacePlanet(w.PlanetCount() - 1);
      // After the removal c.left planets remain, so everything above that number is new.
      int spawned = w.PlanetCount() - c.left;
      EXPECT_GE(spawned, c.low) << c.left;
      EXPECT_LE(spawned, c.high) << c.left;
      total += spawned;
      // Removed planets are destroyed only when a frame runs; without this step they would pile up
      // from round to round.
      w.Step();
    }
    double mean = static_cast<double>(total) / runs;
    EXPECT_GE(mean, c.meanMin) << c.left;
    EXPECT_LE(mean, c.meanMax) << c.left;
  }
}

TEST(PlanetField, FarPlanetIsReplacedAtTheNextCheckOnly) {
  PlanetWorld w;
  // The two probes lie on either side of the 200-unit limit, which is measured from the point
  // ahead and not from the player.
  APlanet* kept = w.SpawnProbe(w.Ahead() + Vec3(199, 0, 0));
  APlanet* far = w.SpawnProbe(w.Ahead() + Vec3(0, 0, -201));
  // Refs are needed because the far planet is destroyed during the run and its pointer must not be
  // used afterwards.
  Ref<APlanet> keptRef(kept), farRef(far);
  // Longer than the 0.3 s between checks, so at least one check falls inside.
  w.Run(0.35);  // the next check
  EXPECT_TRUE(keptRef) << "199 units from the point ahead stays";
  EXPECT_FALSE(farRef) << "201 units is replaced";
  // With one planet left (below the minimum), the removal was answered by two.
  EXPECT_EQ(w.PlanetCount(), 3);
}

TEST(PlanetField, ChecksRunEveryTimerUpdateRangeOfScaledTimeOnly) {
  PlanetWorld w;
  // About 0.05 s of the countdown is left after this, and the rest of the test is built on that
  // remainder.
  w.Run(0.25);  // the first check ran on the first frame; the next is due 0.3 s later
  APlanet* far = w.SpawnProbe(w.Ahead() + Vec3(0, 0, 250));
  Ref<APlanet> ref(far);
  Time::SetTimeScale(0);
  // Several intervals of real time go by, but no scaled time.
  w.Run(2.0);
  EXPECT_TRUE(ref) << "no check while the game is frozen";
  Time::SetTimeScale(1);
  // One frame of 0.017 s is less than the remaining 0.05 s, so the check must not be due yet. A
  // countdown that had gone on while frozen would fire here.
  w.Run(1.0 / 60);
  EXPECT_TRUE(ref) << "the countdown picks up where it stood";
  // This takes the countdown past its end, and the planet 250 units away is removed.
  w.Run(0.1);
  EXPECT_FALSE(ref);
}

TEST(PlanetField, ViewportMarginsOfTheEnlargedView) {
  struct Case {
    Vec3 viewport;
    bool accepted;
  };
  // The margin is 0.1 above the view and 0.2 on the other three sides, and a point exactly on a
  // limit counts as outside. With a depth of 0 or less the point is not in front of the camera and
  // is accepted even at the centre of the view.
  for (Case c : {Case{{0.5f, 0.5f, 10}, false},
                 {{0.5f, 1.05f, 10}, false},
                 {{0.5f, 1.1f, 10}, true},
                 {{0.5f, -0.19f, 10}, false},
                 {{0.5f, -0.2f, 10}, true},
                 {{-0.2f, 0.5f, 10}, true},
                 {{1.19f, 0.5f, 10}, false},
                 {{1.2f, 0.5f, 10}, true},
                 {{0.5f, 0.5f, 0}, true},
                 {{0.5f, 0.5f, -5}, true}})
    EXPECT_EQ(PlanetManager::IsOutsideView(c.viewport), c.accepted)
        << c.viewport.x << ", " << c.viewport.y << ", " << c.viewport.z;
}

TEST(PlanetField, PlacementRefusesTheViewAndTheClearanceOfPlanetsOnly) {
  PlanetWorld w;
  w.Run(0.5);
  Vec3 inView = w.player->transform().position() + Vec3(0, 0, 5);
  EXPECT_FALSE(w.manager->PositionPlanetIsPossible(inView)) << "on screen, nothing near";
  // Along the ground ahead: the first point past viewport y 1.05 is still refused, the first
  // past 1.1 is accepted.
  Vec3 at = w.player->transform().position();
  while (w.camera->WorldToViewportPoint(at).y < 1.05f) at.z += 0.05f;
  // The point now lies between 1.05 and 1.1: past the edge of the screen but still inside the
  // upper margin.
  EXPECT_FALSE(w.manager->PositionPlanetIsPossible(at));
  while (w.camera->WorldToViewportPoint(at).y < 1.1f) at.z += 0.05f;
  EXPECT_TRUE(w.manager->PositionPlanetIsPossible(at));
  // A spot 150 units behind the player is out of view, so only the clearance can refuse it from
  // here on.
  Vec3 behind = w.player->transform().position() + Vec3(0, 0, -150);
  EXPECT_TRUE(w.manager->PositionPlanetIsPossible(behind));
  // A planet whose reach zone (radius 7) comes within 40 units refuses the position.
  w.SpawnProbe(behind + Vec3(46.9f, 0, 0));
  // The centres are 46.9 units apart, just under 40 + 7 = 47.
  EXPECT_FALSE(w.manager->PositionPlanetIsPossible(behind));
  // Moving 0.3 further away makes it 47.2, and the position is free again.
  EXPECT_TRUE(w.manager->PositionPlanetIsPossible(behind + Vec3(-0.3f, 0, 0)));
  // Other colliders, triggers or not, never block.
  Vec3 elsewhere = behind + Vec3(-200, 0, 0);
  // The flag alternates so that both kinds of collider are covered. The spot is over 200 units
  // from the probe, which therefore has no say in the result.
  for (int i = 0; i < 12; ++i) w.Obstacle(elsewhere + Vec3(i, 0, 0), 1, i % 2 == 0);
  EXPECT_TRUE(w.manager->PositionPlanetIsPossible(elsewhere));
}

TEST(PlanetField, ACrowdOfOtherCollidersDoesNotHideAPlanet) {
  PlanetWorld w;
  w.Run(0.5);
  Vec3 behind = w.player->transform().position() + Vec3(0, 0, -150);
  // These twenty are all nearer to the position than the planet at 30 units. A search that stopped
  // after a fixed number of hits could fill up with them and miss the planet.
  for (int i = 0; i < 20; ++i) w.Obstacle(behind + Vec3(i - 10, 0, 2), 0.5f, true);
  w.SpawnProbe(behind + Vec3(30, 0, 0));
  w.Step();
  EXPECT_FALSE(w.manager->PositionPlanetIsPossible(behind));
}

TEST(PlanetField, SpawnFallsBackToTheLastCandidateWhenNothingFits) {
  PlanetWorld w;
  // Planets everywhere a candidate could land (rings reach 1,460 units from the player): every
  // try is refused.
  Json big = PlanetWorld::PlanetJson("ProbePlanet");
  // A reach of 40 plus the clearance of 40 blocks 80 units around each planet. In a grid with
  // 100-unit spacing no point is more than 70.7 from the nearest one, so no gap is left.
  big["components"][1]["radius"] = 40;
  const Template& wide = w.Keep(big, "Wide");
  for (int x = -1500; x <= 1500; x += 100)
    for (int z = -1500; z <= 1500; z += 100) w.Spawn(wide, {x + 0.5f, 0, z + 0.5f});
  // Counted after the grid is laid, so that only the one spawned planet shows up in the
  // comparison.
  int before = w.PlanetCount();
  w.manager->SpawnPlanet();
  EXPECT_EQ(w.PlanetCount(), before + 1) << "placed anyway";
}

TEST(PlanetField, WeightedPickUsesUpTheDrawInOrder) {
  PlanetWorld w;
  const Template& other = w.Keep(PlanetWorld::PlanetJson("ProbePlanet"), "Other");
  // The pick takes the first entry whose running sum of weights is not below the draw. Here the
  // sums are 0 and 1: a draw of 0 stops at the first entry, and the smallest draw above 0 goes on
  // to the second.
  w.manager->planets = {{w.probe, 0}, {&other, 1}};
  EXPECT_FLOAT_EQ(w.manager->TotalWeight(), 1);
  EXPECT_EQ(w.manager->PickPlanet(0)->planet, w.probe) << "a draw of exactly 0 takes the first";
  EXPECT_EQ(w.manager->PickPlanet(1e-7f)->planet, &other);
  EXPECT_EQ(w.manager->PickPlanet(1)->planet, &other);
  EXPECT_EQ(w.manager->PickPlanet(1.5f)->planet, w.probe) << "a sliver past the end: the first";
  int first = 0;
  // An entry of weight 0 can only be taken by a draw of exactly 0, so it should not turn up among
  // random draws.
  for (int i = 0; i < 2000; ++i)
    if (w.manager->PickPlanet(Random::Range(0.0f, 1.0f))->planet == w.probe) ++first;
  EXPECT_EQ(first, 0);
  // Draws up to 1 out of 4 now take the probe, a quarter of them. The counter is still 0 from the
  // check above and is used again.
  w.manager->planets = {{w.probe, 1}, {&other, 3}};
  for (int i = 0; i < 4000; ++i)
    if (w.manager->PickPlanet(Random::Range(0.0f, 4.0f))->planet == w.probe) ++first;
  // The tolerance is about four times the spread expected for 4,000 draws.
  EXPECT_NEAR(first / 4000.0, 0.25, 0.03);
}

TEST(PlanetField, RingSamplerScattersOverTheDiscAroundTheRing) {
  PlanetWorld w;
  Vec3 offset{10, 3, -20};
  double sum = 0;
  float maxAngle = 0;
  for (int i = 0; i < 3000; ++i) {
    // The ring has a radius of 120 and the scatter around it one of 80, so no sample may lie
    // further out than 200.
    Vec3 p = PlanetManager::GetRandomPositionInTorus(offset, 120, 80);
    // The scatter stays in the plane of the offset, whose height is passed through unchanged.
    EXPECT_EQ(p.y, offset.y);
    float d = glm::distance(Vec2(p.x, p.z), Vec2(offset.x, offset.z));
    EXPECT_LE(d, 200.001f);
    sum += d;
    // The angle is 0 along +z and nears π along -z, so a maximum above 2.9 shows that samples also
    // land behind the offset and not just in front.
    float a = std::atan2(p.x - offset.x, p.z - offset.z);
    maxAngle = std::max(maxAngle, a);
  }
  // The mean lies somewhat above 120 because scatter along the ring adds distance whichever side
  // it falls on.
  EXPECT_GT(sum / 3000, 120);
  EXPECT_LT(sum / 3000, 135);
  EXPECT_GT(maxAngle, 2.9f);
}

TEST(PlanetField, RegisterAndUnregister) {
  PlanetWorld w;
  APlanet* p = w.SpawnProbe({500, 0, 0});
  EXPECT_EQ(w.PlanetCount(), 1) << "a planet registers itself as it is made";
  // A second registration of the same planet must leave the list as it is.
  w.manager->RegisterPlanet(p);
  EXPECT_EQ(w.PlanetCount(), 1) << "listed once";
  Ref<APlanet> ref(p);
  w.manager->UnregisterPlanet(p);
  EXPECT_EQ(w.PlanetCount(), 0);
  // Unregistering a planet that is no longer listed must do nothing. The pointer can still be used
  // here because the planet is destroyed only in the step that follows.
  w.manager->UnregisterPlanet(p);
  w.Step();
  EXPECT_FALSE(ref) << "unregistering destroys the planet";
  EXPECT_EQ(w.PlanetCount(), 0) << "and never replaces it";
}

}  // namespace
