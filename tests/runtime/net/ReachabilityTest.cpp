// Reachability: the system's interfaces, a probe address checked without waiting, the test's
// answer.
#include <gtest/gtest.h>

#include <thread>

#include "TestHttpServer.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/net/Reachability.h"

namespace {

// Frames of 1/60 s for `seconds` of real time.
void RunFor(Runtime& rt, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    rt.Tick(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(ReachabilityTest, TheTestsAnswerWinsAndItsAbsenceGivesTheSystemsBack) {
  RuntimeOptions windowed;
  windowed.headless = false;
  Runtime rt(windowed);
  Reachability& r = *Reachability::current();
  EXPECT_EQ(r.IsReachable(), Reachability::SystemHasNetwork());
  r.SetOverride(false);
  EXPECT_FALSE(Reachability::NetworkReachable());
  r.SetOverride(true);
  EXPECT_TRUE(Reachability::NetworkReachable());
  r.SetOverride(std::nullopt);
  EXPECT_EQ(r.IsReachable(), Reachability::SystemHasNetwork());
}

TEST(ReachabilityTest, AHeadlessRunNeverDependsOnTheMachinesNetwork) {
  Runtime rt;  // headless
  EXPECT_TRUE(Reachability::NetworkReachable());
  rt.Tick(Reachability::REFRESH_SECONDS + 0.1);
  EXPECT_TRUE(Reachability::NetworkReachable());
}

TEST(ReachabilityTest, AProbeDecidesOnceItHasAnAnswer) {
  Runtime rt;
  Reachability& r = *Reachability::current();
  TestHttpServer server;
  server.SetAnswer({404, "", "text/plain", 0});
  r.SetProbe(server.Url("/ping"));
  RunFor(rt, 0.5);
  EXPECT_TRUE(r.IsReachable()) << "any answer from the server counts";
  EXPECT_GE(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0].method, "HEAD");

  HttpRequestOptions quick;
  quick.connectTimeoutSeconds = 0.5f;
  quick.timeoutSeconds = 0.5f;
  r.SetProbe("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", quick);
  RunFor(rt, 0.5);
  EXPECT_FALSE(r.IsReachable()) << "a refused connection is no network";
}

TEST(ReachabilityTest, AProbeThatIsNoWebAddressIsRefused) {
  Runtime rt;
  LogCapture log;
  Reachability::current()->SetProbe("file:///etc/hosts");
  EXPECT_EQ(log.Count("is not http or https"), 1);
  EXPECT_TRUE(Reachability::current()->IsReachable()) << "headless: reachable without a probe";
}

}  // namespace
