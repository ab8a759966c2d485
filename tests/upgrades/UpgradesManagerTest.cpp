// The catalogue's offers: family filter, forced upgrades first, the weighted draw and its bias
// (checked by enumerating every value of the draw), the pool shrinking at full tier and
// refilling with each run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "UpgradeTestKit.h"
#include "game/Game.h"
#include "upgrades/UpgradesManager.h"

namespace {

using Type = UpgradeSO::UpgradeType;

std::vector<std::string> Names(const std::vector<const UpgradeSO*>& offer) {
  std::vector<std::string> names;
  for (const UpgradeSO* u : offer) names.push_back(u->Name);
  return names;
}

// H belongs to Health and must be filtered out, so a request for three Damage upgrades yields just
// the two there are, without padding or repeats.
TEST(UpgradesManager, AFamilyWithTwoAvailableUpgradesOffersTwoOfThree) {
  UpgradeWorld w;
  w.StartRun({w.Plain("A"), w.Plain("H", 0, 5, "Health"), w.Plain("B")});
  auto offer = w.manager->GetRandomUpgrades(Type::Damage, 3);
  EXPECT_EQ(offer.size(), 2u);
  std::vector<std::string> names = Names(offer);
  // The draw is random here, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(w.manager->GetRandomUpgrades(Type::Utility, 3).empty()) << "an empty family";
}

// A candidate wins once the weights up to and including its own reach the draw. With three weights
// of 10, draws 0 to 10 give A (11 values), 11 to 20 give B (10) and 21 to 29 give C (9).
TEST(UpgradesManager, ThreeEqualWeightsAreDrawnFirstWithElevenTenAndNineInThirty) {
  UpgradeWorld w({10});
  w.StartRun({w.Plain("A"), w.Plain("B"), w.Plain("C")});
  std::map<std::string, int> first;
  // Counts the callback's calls: an offer of one upgrade must draw exactly once.
  int totals = 0;
  for (int r = 0; r < 30; ++r) {
    auto offer = w.manager->GetRandomUpgrades(Type::Damage, 1, [&](int total) {
      EXPECT_EQ(total, 30);
      ++totals;
      return r;
    });
    ASSERT_EQ(offer.size(), 1u);
    ++first[offer[0]->Name];
  }
  EXPECT_EQ(totals, 30);
  EXPECT_EQ(first["A"], 11);
  EXPECT_EQ(first["B"], 10);
  EXPECT_EQ(first["C"], 9);
}

// Weights are 10, 0 and 5. For {ten, zero, five} a draw of 10 is used up by the first (index 0),
// while 11 leaves 1 after ten and after zero, so five takes it (index 2). A zero weight wins only
// when nothing is left to spend, as with draw 0 on {zero, ten}. Draw 16 on {ten, five} still has 1
// left at the end, so the result is -1.
TEST(UpgradesManager, EachDrawPicksTheFirstCandidateAfterWhichTheDrawIsSpent) {
  UpgradeWorld w({10, 0, 5});
  const UpgradeSO* ten = w.Plain("Ten", 0);
  const UpgradeSO* zero = w.Plain("Zero", 1);
  const UpgradeSO* five = w.Plain("Five", 2);
  struct Case {
    std::vector<const UpgradeSO*> candidates;
    int r, chosen;
  };
  for (const Case& c : {Case{{ten, zero, five}, 0, 0}, Case{{ten, zero, five}, 10, 0},
                        Case{{ten, zero, five}, 11, 2}, Case{{ten, zero, five}, 14, 2},
                        Case{{zero, ten}, 0, 0}, Case{{zero, ten}, 1, 1}, Case{{ten, five}, 15, 1},
                        Case{{ten, five}, 16, -1}, Case{{}, 0, -1}}) {
    EXPECT_EQ(UpgradesManager::ChooseCandidate(c.candidates, c.r), c.chosen) << c.r;
  }
  EXPECT_EQ(UpgradesManager::CalculateWeight({ten, zero, five}), 15);
}

TEST(UpgradesManager, AForcedUpgradeComesFirstAndIsNotDrawnAgain) {
  UpgradeWorld w;
  const UpgradeSO* a = w.Plain("A");
  const UpgradeSO* health = w.Plain("H", 0, 5, "Health");
  // The forced list mixes two families, to show that the family filter applies to forced upgrades
  // too.
  w.manager->forcedUpgrade = {a, health};
  w.StartRun({w.Plain("X"), a, w.Plain("Y"), health, w.Plain("Z")});
  for (int r = 0; r < 30; ++r) {
    // The modulo keeps the draw below whatever total the manager passes in.
    auto offer =
        w.manager->GetRandomUpgrades(Type::Damage, 3, [r](int total) { return r % total; });
    ASSERT_EQ(offer.size(), 3u);
    EXPECT_EQ(offer[0], a);
    EXPECT_EQ(std::count(offer.begin(), offer.end(), a), 1);
    EXPECT_EQ(std::count(offer.begin(), offer.end(), health), 0) << "another family";
  }
}

TEST(UpgradesManager, CandidatesWhoseWeightsAreAllZeroComeInPoolOrder) {
  UpgradeWorld w({0});
  w.StartRun({w.Plain("A"), w.Plain("B"), w.Plain("C")});
  int draws = 0;
  // The callback counts itself, so draws stays 0 only if it is never called.
  auto offer = w.manager->GetRandomUpgrades(Type::Damage, 3, [&](int) { return ++draws; });
  EXPECT_EQ(Names(offer), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(draws, 0) << "a total of 0 draws nothing";
  // With the default draw the order must be the same, since a total of 0 leaves nothing to chance.
  EXPECT_EQ(Names(w.manager->GetRandomUpgrades(Type::Damage, 3)), Names(offer));
}

TEST(UpgradesManager, AFullyUpgradedUpgradeLeavesThePoolUntilTheNextRun) {
  UpgradeWorld w;
  // With tierMax 2, the first purchase leaves A in the pool and the second takes it out.
  const UpgradeSO* a = w.Plain("A", 0, 2);
  w.StartRun({a, w.Plain("B"), w.Plain("C")});
  w.Buy(a);
  EXPECT_EQ(w.manager->possibleUpgrades().size(), 3u) << "tier 1 of 2";
  w.Buy(a);
  EXPECT_EQ(Names(w.manager->possibleUpgrades()), (std::vector<std::string>{"B", "C"}));
  for (int r = 0; r < 20; ++r) {
    auto offer =
        w.manager->GetRandomUpgrades(Type::Damage, 3, [r](int total) { return r % total; });
    EXPECT_EQ(std::count(offer.begin(), offer.end(), a), 0);
  }
  // Ends the run and passes through Home, so that the next Playing is a new run and refills the
  // pool from the same catalogue.
  w.scene.SetState(static_cast<int>(Game::States::Lose));
  w.scene.SetState(static_cast<int>(Game::States::Home));
  w.scene.SetState(static_cast<int>(Game::States::Playing));
  EXPECT_EQ(Names(w.manager->possibleUpgrades()), (std::vector<std::string>{"A", "B", "C"}));
}

}  // namespace
