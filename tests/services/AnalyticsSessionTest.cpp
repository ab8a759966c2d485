// Requests and analytics sessions against a local web service: the address forms, one answer a
// frame, the session document and its numbers, the outbox, and network faults that never hold
// the frame loop.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "KitFixture.h"
#include "TestHttpServer.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/net/HttpClient.h"
#include "runtime/platform/DeviceInfo.h"
#include "services/AnalyticsManager.h"
#include "services/AnalyticsOutbox.h"
#include "services/RequestManager.h"
#include "services/VTManager.h"

namespace {

using Json = nlohmann::json;

// Points the kit at a local server before any launch. Tests change the configuration or options
// first, then call kit.Launch() themselves, because the runtime and hub are built from those
// values there. Ending a session, by pausing or quitting, is what posts its document.
class AnalyticsSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The base stops at "/v" because the address builder adds "6/" and the path, which gives the
    // /v6/analytics/session that Documents() looks for.
    kit.config.URL_PROD = server.Url("/v");
    kit.config.gameVtId = "starwake";
    // Short limits make a request to a silent server fail within the wait of RunUntilAnswered, so
    // a test sees the timeout itself and not the end of its own patience.
    kit.config.requestConnectTimeout = 1;
    kit.config.requestTimeout = 1.5f;
  }
  AnalyticsManager& analytics() { return *kit.hub().analyticsManager.Get(); }
  RequestManager& requests() { return *kit.hub().requestManager.Get(); }
  // Frames of 1/60 s, a few milliseconds apart in real time, until no request waits (or
  // `seconds` pass); returns the frames run.
  int RunUntilAnswered(double seconds = 5) {
    int frames = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Two clocks run here: Tick moves game time by a fixed step, while the network needs real
    // time, which the sleep provides. The deadline keeps a stuck request from hanging the test.
    // Running out of time returns normally, so a caller that cares must check PendingCount()
    // afterwards.
    while (requests().PendingCount() > 0 && std::chrono::steady_clock::now() < until) {
      kit.runtime().Tick(1.0 / 60);
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return frames;
  }
  // The session documents the server received, in order.
  std::vector<Json> Documents() {
    // Requests to other paths are passed over. A body that is not valid JSON makes parse throw,
    // which fails the test that asked.
    std::vector<Json> docs;
    for (const ReceivedRequest& r : server.Received())
      if (r.path == "/v6/analytics/session") docs.push_back(Json::parse(r.body));
    return docs;
  }
  // Reads the file on disk, not the outbox in memory, so it shows what was last saved. A missing
  // file gives an empty list, the same as an empty one.
  std::vector<std::string> OutboxLines() {
    std::vector<std::string> lines;
    std::ifstream in(kit.dir().path() / AnalyticsOutbox::FILE_NAME);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The server is declared before the kit so that it is destroyed after it: a runtime that still
  // sends while shutting down finds the server alive.
  TestHttpServer server;
  KitFixture kit;
};

TEST_F(AnalyticsSessionTest, AddressesFollowTheServicesForm) {
  kit.Launch();
  // The data manager exists only after Launch, so the identifier is set here and must still reach
  // addresses built later.
  kit.hub().dataManager->SetAdvertisingId("ad-1");
  const std::string base = server.Url("/v");
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("x", true), base + "6/x");
  // Each parameter brings its own "&", the first one too, hence "?&". An empty game_ab_testing is
  // still written, and the caller's extra text goes at the very end unchanged.
  EXPECT_EQ(requests().GetUrl("x", "&a=1"),
            base + "6/x?&game_key=starwake&game_version=0.1.0&game_ab_testing=" +
                "&device_platform=2&device_key=" + kit.config.deviceKey() +
                "&device_advertising_id=ad-1&a=1");
  EXPECT_EQ(analytics().GetUrlEmpty("session"), base + "6/analytics/session");
  // The development address replaces URL_PROD for ordinary requests, but passing true to
  // GetUrlEmptyStatic still gives the production one.
  RequestManager::DEV_MODE = true;
  RequestManager::URL_DEV = "http://localhost:9/v";
  EXPECT_EQ(requests().GetUrlEmpty("x"), "http://localhost:9/v6/x");
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("x", true), base + "6/x") << "marked production";
}

TEST_F(AnalyticsSessionTest, TwoRequestsFinishingInOneFrameAreDeliveredOnTwoFrames) {
  kit.Launch();
  std::vector<std::string> answers;
  // A failed request would be kept as "none", so it still counts as an answer but cannot pass for
  // the expected body.
  auto keep = [&](const std::optional<std::string>& a) { answers.push_back(a.value_or("none")); };
  requests().SendGet(server.Url("/v6/a"), keep);
  requests().SendPost(server.Url("/v6/b"), "{\"b\":2}", keep);
  // This request has no callback. Two ticks are expected to clear all three requests, so it must
  // not use up a frame of its own.
  requests().SendGet(server.Url("/v6/unwatched"));
  // All the requests must have finished before the first tick. Otherwise a single answer after
  // that tick could just mean that the other one was still on its way.
  ASSERT_TRUE(HttpClient::current()->Drain(5));
  kit.runtime().Tick(1.0 / 60);
  EXPECT_EQ(answers.size(), 1u);
  kit.runtime().Tick(1.0 / 60);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], "{\"ok\":true}");
  EXPECT_EQ(requests().PendingCount(), 0);
  EXPECT_EQ(HttpClient::current()->Running(), 0);
}

TEST_F(AnalyticsSessionTest, AFailedRequestCallsBackWithNoneAndLogsWhenRequestLogsAreOn) {
  // Both settings have to precede Launch, which hands the options to the new runtime and the
  // configuration to the hub.
  kit.options.development = true;
  kit.config.activeLogs = {VTLogCategory::Requests};
  kit.Launch();
  LogCapture log;
  server.SetAnswer({500, "down", "text/plain", 0});
  // Starts with a value, so that an empty result proves the callback ran and was given none.
  std::optional<std::string> got = "unset";
  requests().SendGet(server.Url("/v6/x"), [&](const std::optional<std::string>& a) { got = a; });
  RunUntilAnswered();
  EXPECT_FALSE(got.has_value());
  EXPECT_EQ(log.Count("[Kestrix - Request][GET] " + server.Url("/v6/x")), 1);
  EXPECT_EQ(
      log.Count("[Kestrix - Request][HttpRequest][ERROR] " + server.Url("/v6/x") + " HTTP 500"), 1)
      << log.Text();
}

TEST_F(AnalyticsSessionTest, ALostGameIsMeasuredAndMeasuredAgainAtBackground) {
  kit.Launch();
  kit.Run(1, 0.25);
  kit.hub().OnGameStarted(3);
  // Steps of 0.25 s are exact in binary, so the playtime can be compared without a tolerance:
  // three frames make 750 ms.
  kit.Run(0.75, 0.25);
  kit.hub().OnGameFinished(false, 0);
  AnalyticsManager::SessionData& s = analytics().GetSession();
  // The game left nb_start when it got its result, so it is counted once, under nb_lose.
  EXPECT_EQ(s.nb_start, 0);
  EXPECT_EQ(s.nb_lose, 1);
  ASSERT_EQ(s.games.size(), 1u);
  EXPECT_EQ(s.games[0].status, "LOSE");
  EXPECT_EQ(s.games[0].playtime, 750);
  // No game is open during this half second, yet the background measures the last game again from
  // its start: 750 + 500 = 1250 ms. Its status and the loss count must not change with it.
  kit.Run(0.5, 0.25);
  kit.runtime().SetPaused(true);
  RunUntilAnswered();
  std::vector<Json> docs = Documents();
  ASSERT_EQ(docs.size(), 1u);
  const Json& game = docs[0]["session"]["games"][0];
  EXPECT_EQ(game["playtime"], 1250) << "measured again up to the background";
  EXPECT_EQ(game["status"], "LOSE");
  EXPECT_EQ(game["level"], 3);
  EXPECT_EQ(docs[0]["session"]["nb_lose"], 1);
  EXPECT_TRUE(analytics().outbox().entries().empty()) << "delivered: nothing waits";
}

TEST_F(AnalyticsSessionTest, FrameRatesAndTimesCountFramesAfterTheFirstTen) {
  kit.Launch();       // frame 1
  kit.Run(9.0 / 60);  // frames 2-10: the load time
  kit.Run(10);        // 600 frames without ads
  // Pausing closes the session and posts it, and resuming opens another with a new key. The answer
  // is awaited before resuming so that the two documents arrive one after the other.
  kit.runtime().SetPaused(true);
  RunUntilAnswered();
  kit.runtime().SetPaused(false);
  kit.Run(10);
  kit.runtime().SetPaused(true);
  RunUntilAnswered();
  std::vector<Json> docs = Documents();
  ASSERT_EQ(docs.size(), 2u);
  const Json& first = docs[0]["session"];
  EXPECT_EQ(first["fps_no_ads"], 60);
  // No ad was shown, so there are no frames to take a rate from and the value is 0.
  EXPECT_EQ(first["fps_ads"], 0);
  EXPECT_EQ(first["fps"], 60);
  EXPECT_EQ(first["time_no_ads"], 10);
  EXPECT_EQ(first["time_ads"], 0);
  EXPECT_EQ(first["time_load"], 0) << "ten frames of 1/60 s round to 0 s";
  const Json& second = docs[1]["session"];
  EXPECT_NE(second["key"], first["key"]);
  // Only the key is new in the second session. The times run on across sessions: 10 s + 10 s = 20
  // s.
  EXPECT_EQ(second["time_no_ads"], 20) << "the totals since the start of the process";
  EXPECT_TRUE(DeviceInfo::IsUuid(first["key"].get<std::string>()));
}

TEST_F(AnalyticsSessionTest, TheDocumentCarriesEveryFieldInOrder) {
  kit.Launch();
  analytics().AddCustomEvent(1, 1);
  analytics().OnGameStarted(1);
  kit.runtime().Quit();
  std::vector<Json> docs = Documents();
  ASSERT_EQ(docs.size(), 1u) << "the quit waits for its post";
  const std::vector<std::string> top = {"device_key",
                                        "device_platform",
                                        "device_advertising_id",
                                        "device_model",
                                        "device_os_version",
                                        "device_memory_size",
                                        "device_processor_count",
                                        "device_processor_frequency",
                                        "device_processor_type",
                                        "game_key",
                                        "game_version",
                                        "game_ab_testing",
                                        "sdk_version",
                                        "session"};
  const std::vector<std::string> session = {"key",
                                            "is_first",
                                            "nb_start",
                                            "nb_win",
                                            "nb_lose",
                                            "playtime",
                                            "time_load",
                                            "time_no_ads",
                                            "time_ads",
                                            "fps",
                                            "fps_no_ads",
                                            "fps_ads",
                                            "app_tracking_status",
                                            "push_notif_status",
                                            "attribution",
                                            "bundleID",
                                            "mmp",
                                            "mediation",
                                            "installerName",
                                            "events",
                                            "games",
                                            "ads_interstitial",
                                            "ads_rewarded",
                                            "ads_banner"};
  // The raw text keeps the order the writer used.
  std::string raw = server.Received().back().body;
  // Returns the first key that does not appear after the one before it, or an empty string when
  // all are in order. The raw text is searched because nlohmann::json sorts object keys when it
  // parses. The quotes and colon in the pattern keep "key" from matching the end of "device_key".
  auto orderOf = [&](const std::vector<std::string>& keys) {
    size_t at = 0;
    for (const std::string& k : keys) {
      size_t found = raw.find("\"" + k + "\":", at);
      if (found == std::string::npos) return k;
      at = found;
    }
    return std::string();
  };
  EXPECT_EQ(orderOf(top), "");
  EXPECT_EQ(orderOf(session), "");
  const Json& d = docs[0];
  EXPECT_EQ(d["device_platform"], 2);
  EXPECT_EQ(d["game_key"], "starwake");
  EXPECT_EQ(d["sdk_version"], "1.33.2");
  EXPECT_EQ(d["session"]["events"]["custom_event_1"], 1);
  EXPECT_EQ(d["session"]["is_first"], true);
  EXPECT_EQ(d["session"]["nb_start"], 1) << "the open game";
  // A game without a result has a null status in the document, not an empty text.
  EXPECT_TRUE(d["session"]["games"][0]["status"].is_null());
  EXPECT_EQ(d["session"]["mmp"], "JOURNAL");
  EXPECT_EQ(d["session"]["mediation"], "HOUSE");
  EXPECT_EQ(d["session"]["bundleID"], "io.starwake.game");
  EXPECT_EQ(d["session"]["installerName"], "desktop");
  EXPECT_EQ(d["session"]["attribution"]["initialized"], true);
}

TEST_F(AnalyticsSessionTest, WithoutAnAddressNothingIsSentAndOneLineSaysSo) {
  // Replaces the address given by SetUp, and must come before Launch. The pause and the quit below
  // each end a session, yet the notice may appear only once, and the outbox must not collect
  // documents that have nowhere to go.
  kit.config.URL_PROD = "";
  LogCapture log;
  kit.Launch();
  kit.runtime().SetPaused(true);
  kit.runtime().SetPaused(false);
  kit.runtime().Quit();
  EXPECT_EQ(
      log.Count("[Kestrix] AnalyticsManager : no analytics address is set: sessions are not sent"),
      1);
  EXPECT_TRUE(server.Received().empty());
  EXPECT_TRUE(OutboxLines().empty());
}

TEST_F(AnalyticsSessionTest, ARefusedConsentSendsNothing) {
  kit.Launch();
  // Consent is withdrawn after the launch, with a session already open, so the answer has to be
  // looked at when the session is sent and not just at the start.
  kit.hub().dataManager->SetGdprAnalytics(false);
  kit.runtime().SetPaused(true);
  RunUntilAnswered();
  EXPECT_TRUE(server.Received().empty());
}

TEST_F(AnalyticsSessionTest, NetworkFaultsNeverHoldTheFrameLoopAndTheSessionWaitsInTheOutbox) {
  // One kind of fault: base chooses the address the game calls, and answer is what the local
  // server replies if the call gets that far.
  struct Case {
    const char* name;
    TestHttpServer::Answer answer;
    std::string base;
  };
  // The first two cases never reach the local server: names under .invalid do not resolve, and
  // nothing listens on the closed port. The others do reach it and get a late answer, an error
  // status, a body that is not JSON, or one of 10,485,760 bytes. In each case the document has to
  // stay in the outbox.
  const Case cases[] = {
      {"server down", {}, "http://starwake-analytics.invalid/v"},
      {"refused", {}, "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/v"},
      {"never answers", {200, "{\"ok\":true}", "application/json", 4}, server.Url("/v")},
      {"500", {500, "{}", "application/json", 0}, server.Url("/v")},
      {"garbage", {200, "\x01\xff not json <html>", "text/html", 0}, server.Url("/v")},
      {"10 MB", {200, std::string(10 << 20, '7'), "application/json", 0}, server.Url("/v")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Launch loads the saved outbox, so the file of the previous case must go first, or the check
    // for exactly one entry would also count old sessions.
    std::filesystem::remove(kit.dir().path() / AnalyticsOutbox::FILE_NAME);
    server.SetAnswer(c.answer);
    kit.config.URL_PROD = c.base;
    kit.Launch();
    kit.runtime().SetPaused(true);
    int frames = RunUntilAnswered(6);
    EXPECT_EQ(requests().PendingCount(), 0) << "answered or timed out";
    if (std::string(c.name) == "never answers") {
      // With a limit of 1.5 s and at least 5 ms a frame, at most about 300 frames fit in. A floor
      // of 60 leaves room for a slow machine and still shows that the loop was not blocked.
      EXPECT_GT(frames, 60) << "the frame loop kept advancing while the server held on";
    }
    EXPECT_EQ(analytics().outbox().entries().size(), 1u);
    kit.runtime().SetPaused(false);  // saved at the next session end or quit
    kit.runtime().Quit();
    std::vector<std::string> lines = OutboxLines();
    // Resuming opened a second session that the quit then ends, so the file can hold more than the
    // one document checked above. Hence at least one line, not exactly one.
    EXPECT_GE(lines.size(), 1u) << "kept in the data folder";
  }
  // Back online: the next session end sends what waited, then the new session.
  server.SetAnswer({});
  kit.config.URL_PROD = server.Url("/v");
  // The server also recorded the posts it answered badly in the cases above, so only documents
  // received from here on are counted.
  size_t before = Documents().size();
  kit.Launch();
  // Read before the pause, because delivery empties the outbox. With two documents waiting, for
  // example, the pause must send three: those two and the session it closes.
  size_t waiting = analytics().outbox().entries().size();
  EXPECT_GE(waiting, 1u);
  kit.runtime().SetPaused(true);
  RunUntilAnswered();
  EXPECT_EQ(Documents().size() - before, waiting + 1);
  EXPECT_TRUE(analytics().outbox().entries().empty());
  kit.runtime().Quit();
  EXPECT_TRUE(OutboxLines().empty());
}

TEST(AnalyticsOutboxTest, HoldsAtMostFiftyDocumentsOrOneMegabyteDroppingTheOldestFirst) {
  TempDir dir;
  AnalyticsOutbox box(dir.path() / AnalyticsOutbox::FILE_NAME);
  // Builds a small valid session document; pad lengthens it by that many characters to reach the
  // size limit.
  auto doc = [](int i, size_t pad = 0) {
    return "{\"session\":{\"key\":\"k" + std::to_string(i) + "\"},\"pad\":\"" +
           std::string(pad, 'x') + "\"}";
  };
  LogCapture log;
  // Fifty-five documents for fifty places: k0 to k4 are dropped with one log line each, so k5 is
  // now the oldest.
  for (int i = 0; i < 55; ++i) box.Add("k" + std::to_string(i), doc(i));
  EXPECT_EQ(box.entries().size(), 50u);
  EXPECT_EQ(box.entries().front().key, "k5");
  EXPECT_EQ(log.Count("outbox full"), 5);
  box.Add("big1", doc(100, 600000));
  // Two documents of 600,000 characters exceed one megabyte together. Dropping from the front
  // removes the small ones and then big1, and the newest stays.
  box.Add("big2", doc(101, 600000));
  EXPECT_LE(box.bytes(), AnalyticsOutbox::MAX_BYTES);
  EXPECT_EQ(box.entries().back().key, "big2");
  EXPECT_TRUE(box.Save());
  // A second box on the same file shows that what was saved can be read back in full.
  AnalyticsOutbox again(box.file());
  again.Load();
  EXPECT_EQ(again.entries().size(), box.entries().size());
  // The temporary stream closes at the end of this statement, so the line is on disk before the
  // next Load.
  std::ofstream(box.file(), std::ios::app) << "not a session\n";
  LogCapture log2;
  // This box already holds the entries, so the equal count shows that loading again does not
  // double them and that the bad line is skipped with one log entry.
  again.Load();
  EXPECT_EQ(again.entries().size(), box.entries().size());
  EXPECT_EQ(log2.Count("damaged line"), 1);
}

}  // namespace

// A device model, an installer or an attribution link may hold any bytes: the post used to throw
// out of the game on the first one that was not UTF-8.
TEST(AnalyticsDocumentTest, TextThatIsNotUtf8IsWrittenAsReplacementCharacters) {
  AnalyticsManager::AppData app;
  app.device_model = "Caf\xe9 Board";  // Latin-1 from the firmware
  AnalyticsManager::SessionData session;
  // Neither byte can occur in UTF-8, so each becomes a replacement character of its own (EF BF
  // BD), two in all.
  session.attribution.deep_link = std::string("starwake://x?\xff\xfe");
  // JSON has no NaN, so this score must come out as null and not break the document.
  session.games.push_back({3, std::numeric_limits<float>::quiet_NaN(), "LOSE", 10});
  app.session = session;
  std::string text;
  ASSERT_NO_THROW(text = AnalyticsManager::AppDocument(app));
  const nlohmann::json doc = nlohmann::json::parse(text);
  EXPECT_EQ(doc["device_model"], "Caf\xef\xbf\xbd Board");
  EXPECT_EQ(doc["session"]["attribution"]["deep_link"], "starwake://x?\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_TRUE(doc["session"]["games"][0]["score"].is_null());
  // The session written alone must equal the one nested in the full document, so a change to one
  // form has to be made to the other.
  EXPECT_EQ(nlohmann::json::parse(AnalyticsManager::SessionDocument(session)), doc["session"]);
}

// The sample and the advertising identifier come from the preferences file: a value holding
// '&' or '=' used to add parameters of its own to every request.
TEST(RequestAddressTest, ValuesArePercentEncodedSoTheyCannotAddOrChangeParameters) {
  // Letters, digits and "-._~" pass unchanged, and an empty value keeps its name and "=".
  EXPECT_EQ(RequestManager::WithParameters("http://h/v6/x", {{"a", "plain-1.2_~"}, {"b", ""}}),
            "http://h/v6/x?&a=plain-1.2_~&b=");
  // Encoding works byte by byte: "&" becomes %26, "=" %3D, a space %20 and not "+", and the lone
  // byte FF becomes %FF.
  EXPECT_EQ(RequestManager::WithParameters(
                "http://h/v6/x", {{"game_ab_testing", "A&device_key=evil"}, {"id", "1 2/\xff"}}),
            "http://h/v6/x?&game_ab_testing=A%26device_key%3Devil&id=1%202%2F%FF");
  EXPECT_EQ(RequestManager::PercentEncoded("?#%"), "%3F%23%25");
}
