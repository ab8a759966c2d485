// Every wave that begins is counted in the analytics session as the game's custom event
// WavesCompleted, on the real scene.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/Game.h"
#include "services/AnalyticsManager.h"
#include "services/VTManager.h"

namespace {

int WavesCounted() {
  VTManager* hub = VTBehaviour::vtManager();
  AnalyticsManager* a = hub ? hub->analyticsManager.Get() : nullptr;
  if (!a) return -1;
  auto& events = a->GetSession().events;
  auto it = events.find("custom_event_1");
  return it == events.end() ? 0 : it->second;
}

TEST(WavesAnalytics, EachWaveStartCountsOneWavesCompletedEvent) {
  RealScene scene;
  ASSERT_EQ(WavesCounted(), 0);
  ASSERT_TRUE(scene.Tap("Play"));
  scene.Run(1);
  ASSERT_EQ(scene.game().state(), Game::States::Playing);
  EXPECT_EQ(WavesCounted(), 1);
  scene.Run(30);
  EXPECT_EQ(WavesCounted(), 2);
}

}  // namespace
