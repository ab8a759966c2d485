// Planets and the interactor: coming into reach, landing, the destruction of a used planet.
#include <gtest/gtest.h>

#include <vector>

#include "PlanetWorld.h"
#include "game/Game.h"
#include "planets/Interactor.h"
#include "planets/PlanetManager.h"
#include "player/Player.h"
#include "player/Spaceship.h"
#include "runtime/camera/CameraNoise.h"
#include "runtime/physics/Collider.h"
#include "runtime/render/Renderer.h"

namespace {

// Drives a small planet world by hand: a probe planet is spawned, the player's hull is moved, and
// the world is stepped so that contacts are noticed. The interactor keeps the list of planets in
// reach, and the listener added in SetUp records the new count each time it reports a change. The
// tests compare the list with that record, since a missing or surplus report matters as much as a
// wrong count. Later tests follow a planet through its turning and its timed destruction.
class PlanetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.interactor->onInteractionChanged().Add([this](int n) { counts.push_back(n); });
  }
  // The cast is unchecked, so it relies on SpawnProbe creating a ProbePlanet.
  ProbePlanet* Probe(const Vec3& at) { return static_cast<ProbePlanet*>(w.SpawnProbe(at)); }

  // Before the world: its teardown still reports to the listener that fills it.
  std::vector<int> counts;
  PlanetWorld w;
};

TEST_F(PlanetTest, ThePlayersHullComingIntoReachListsThePlanetAndLeavingUnlistsIt) {
  Probe({30, 0, 0});
  w.Step();
  // Half a unit inside the zone's edge; the second move stops 3 units outside it. Each move needs
  // its own step, because the contact is only noticed when the world advances.
  w.MovePlayer({30 - PlanetWorld::REACH + 0.5f, 0, 0});
  w.Step();
  EXPECT_EQ(w.interactor->count(), 1);
  w.MovePlayer({30 - PlanetWorld::REACH - 3, 0, 0});
  w.Step();
  EXPECT_EQ(w.interactor->count(), 0);
  // One report for entering and one for leaving. Comparing the whole record also catches a
  // repeated report, which the count alone would hide.
  EXPECT_EQ(counts, (std::vector<int>{1, 0}));
}

TEST_F(PlanetTest, AnotherObjectsColliderDoesNothing) {
  Probe({30, 0, 0});
  w.Step();
  // The obstacle sits on the planet's centre and the second one 2 units away, both well inside
  // reach, so only whose collider it is can keep the list empty.
  GameObject* stranger = w.Obstacle({30, 0, 0}, 1);
  GameObject* child = w.Obstacle({30, 0, 2}, 1, true);
  child->transform().SetParent(&stranger->transform());
  w.Run(0.1);
  EXPECT_EQ(w.interactor->count(), 0);
  EXPECT_TRUE(counts.empty());
}

TEST_F(PlanetTest, TwoPlanetsInReachLandOnTheFirstToArrive) {
  ProbePlanet* first = Probe({30, 0, 0});
  ProbePlanet* second = Probe({42, 0, 0});
  w.Step();
  // At x = 35 the hull is 5 from the first planet and 7 from the second; at 36 it is 6 from both.
  // The step between the moves fixes the order of arrival, which decides Current().
  w.MovePlayer({35, 0, 0});  // inside the first zone only
  w.Step();
  w.MovePlayer({36, 0, 0});  // now inside both
  w.Step();
  ASSERT_EQ(w.interactor->count(), 2);
  EXPECT_EQ(w.interactor->Current(), first);
  EXPECT_TRUE(w.interactor->CanInteract());
  w.player->Interact();
  EXPECT_EQ(first->landings, 1);
  EXPECT_EQ(second->landings, 0);
  EXPECT_EQ(w.interactor->count(), 1);
  // Landing removes the first planet and reports the new count, so the record ends on 1 and the
  // second planet moves up.
  EXPECT_EQ(counts.back(), 1);
  EXPECT_EQ(w.interactor->Current(), second);
}

TEST_F(PlanetTest, LandingStopsTheShipAndTheLandedPlanetNeedsANewEntry) {
  ProbePlanet* planet = Probe({30, 0, 0});
  w.Step();
  w.MovePlayer({30, 0, 0});
  w.Step();
  w.player->Interact();
  EXPECT_EQ(planet->landings, 1);
  EXPECT_FALSE(w.player->canMove);
  EXPECT_FALSE(w.player->spaceship()->moving);
  EXPECT_TRUE(planet->isUsable());
  EXPECT_EQ(w.interactor->count(), 0) << "unlisted although still in reach";
  w.player->Interact();
  EXPECT_EQ(planet->landings, 1) << "nothing to interact with";
  w.Run(0.5);
  EXPECT_EQ(w.interactor->count(), 0) << "staying in the zone does not list it again";
  // The exit must be stepped before the return, otherwise the two moves would merge into one and
  // no new entry would be seen.
  w.MovePlayer({0, 0, 0});
  w.Step();
  w.MovePlayer({30, 0, 0});
  w.Step();
  EXPECT_EQ(w.interactor->count(), 1) << "leaving and coming back does";
}

// Calls the interactor directly and never steps the world, so no contact can add reports of its
// own. Of the four calls only the first changes the list, hence the single 1 in the record.
TEST_F(PlanetTest, RegisteringTwiceOrUnregisteringAStrangerRaisesNothing) {
  ProbePlanet* planet = Probe({30, 0, 0});
  ProbePlanet* other = Probe({80, 0, 0});
  w.interactor->RegisterInteractable(planet);
  w.interactor->RegisterInteractable(planet);
  w.interactor->UnregisterInteractable(other);
  w.interactor->RegisterInteractable(nullptr);
  EXPECT_EQ(counts, (std::vector<int>{1}));
  w.interactor->Reset();
  EXPECT_EQ(w.interactor->count(), 0);
  EXPECT_EQ(counts.size(), 1u) << "Reset raises nothing";
}

// The planet goes while the hull is still inside its zone, so the list must drop it without the
// hull moving away. A stale entry would leave Current() pointing at a destroyed object.
TEST_F(PlanetTest, APlanetDestroyedInReachLeavesTheList) {
  ProbePlanet* planet = Probe({30, 0, 0});
  w.Step();
  w.MovePlayer({30, 0, 0});
  w.Step();
  ASSERT_EQ(w.interactor->count(), 1);
  Destroy(&planet->gameObject());
  w.Step();
  EXPECT_EQ(w.interactor->count(), 0);
  EXPECT_FALSE(w.interactor->CanInteract());
  w.player->Interact();  // nothing left: no crash, nothing happens
}

TEST_F(PlanetTest, PlanetsStartInARandomOrientationAndKeepTurning) {
  // Added before the planets are spawned; the next test leaves it out and expects no turning at
  // all.
  Renderer::AddHeadless(w.rt, 64, 64);  // the turn is for the picture
  ProbePlanet* a = Probe({30, 0, 0});
  ProbePlanet* b = Probe({60, 0, 0});
  float yawA = a->planet->localEulerAngles().y, yawB = b->planet->localEulerAngles().y;
  EXPECT_NE(yawA, yawB);
  EXPECT_FLOAT_EQ(a->planet->localEulerAngles().x, 0) << "only the authored axis varies";
  w.Run(1.0);
  float turned = a->planet->localEulerAngles().y;
  EXPECT_NE(turned, yawA);
  w.Run(20.0);
  EXPECT_NE(a->planet->localEulerAngles().y, turned) << "still turning after a full cycle";
}

// Compares bits rather than using a tolerance, so even a tiny drift over the 2 seconds fails. The
// model's world rotation is checked as well as the planet's local one, which catches a turn
// applied at either level.
TEST_F(PlanetTest, InARunThatNeverDrawsAPlanetKeepsItsRandomOrientationWithoutTurning) {
  ProbePlanet* a = Probe({30, 0, 0});
  const Quat start = a->planet->localRotation();
  const Quat model = a->model->rotation();
  w.Run(2.0);
  EXPECT_TRUE(mathf::SameBits(a->planet->localRotation(), start));
  EXPECT_TRUE(mathf::SameBits(a->model->rotation(), model));
}

// Follows one destruction along game time, counted from when the time scale returns to 1: readings
// at 0.5, 0.6, 0.7, 1.0 and 1.12 s. The 3 s run at scale 0 adds nothing to that clock. The contact
// is switched off and the planet counted as used at once, before the pause begins to run.
TEST_F(PlanetTest, AUsedPlanetWaitsOutThePauseThenSwellsCollapsesAndExplodes) {
  ProbePlanet* planet = Probe({30, 0, 0});
  Ref<ProbePlanet> ref(planet);
  // This reference dies with the planet, so the last reading through it is the one at 1.0 s;
  // afterwards only ref may be asked.
  Transform& model = *planet->model;
  w.Step();
  Time::SetTimeScale(0);  // as the planet menu holds the game
  planet->DestroyPlanet();
  EXPECT_FALSE(planet->GetComponent<Collider>()->enabled()) << "no further contact";
  EXPECT_EQ(w.manager->planetsUsed(), 1);
  w.Run(3.0);
  EXPECT_TRUE(ref) << "nothing happens while the game is frozen";
  EXPECT_FLOAT_EQ(model.localScale().x, 1);
  Time::SetTimeScale(1);
  w.Run(0.5);
  EXPECT_NEAR(model.localScale().x, 1.25f, 0.1f) << "first swell";
  w.Run(0.1);
  EXPECT_NEAR(model.localScale().x, 1.5f, 0.05f) << "second swell";
  w.Run(0.1);
  EXPECT_GT(model.localScale().x, 1.5f) << "the collapse backs up first";
  w.Run(0.3);
  EXPECT_TRUE(ref) << "still there after 1.0 s";
  EXPECT_LT(model.localScale().x, 1.5f);
  w.Run(0.12);
  EXPECT_FALSE(ref) << "gone after 1.1 s";
  GameObject* blast = w.rt.scene().Find("Blast(Clone)");
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->transform().parent(), nullptr) << "in the scene root";
  EXPECT_FLOAT_EQ(blast->transform().localScale().x, 8);
  EXPECT_NEAR(blast->transform().position().x, 30, 1e-3);
  EXPECT_FLOAT_EQ(w.noise->amplitudeGain, 20) << "the blast shakes the view";
  EXPECT_FLOAT_EQ(w.noise->frequencyGain, 20);
  // The blast came at about 1.1 s and its shake lasts 0.2 s, so it still runs at 1.12 s and is
  // over at 1.37 s.
  w.Run(0.25);
  EXPECT_FLOAT_EQ(w.noise->amplitudeGain, 0) << "for 0.2 s";
  EXPECT_EQ(w.PlanetCount(), 0) << "used planets are not replaced at once";
}

TEST_F(PlanetTest, DestroyingTwiceStartsOneDestruction) {
  ProbePlanet* planet = Probe({30, 0, 0});
  planet->DestroyPlanet();
  planet->DestroyPlanet();
  EXPECT_EQ(w.manager->planetsUsed(), 1);
  // Runs past the 1.1 s a destruction takes, so a second one started alongside it would have left
  // its blast too. Blasts sit in the scene root, which is why counting the roots is enough.
  w.Run(1.2);
  std::vector<GameObject*> blasts;
  for (GameObject* root : w.rt.scene().roots())
    if (root->name == "Blast(Clone)") blasts.push_back(root);
  EXPECT_EQ(blasts.size(), 1u);
}

TEST_F(PlanetTest, TheUsedCountRestartsWithEachRun) {
  Probe({30, 0, 0})->DestroyPlanet();
  EXPECT_EQ(w.manager->planetsUsed(), 1);
  // Entering Playing clears the count even though the planet's destruction has not yet run its
  // course.
  w.game->SetState(Game::States::Playing);
  EXPECT_EQ(w.manager->planetsUsed(), 0);
}

}  // namespace
