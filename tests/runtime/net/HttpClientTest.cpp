// The HTTP client: answers, error statuses, refused and silent servers, oversized answers and
// addresses it will not use — and frames that never wait for any of them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestHttpServer.h"
#include "runtime/core/Runtime.h"
#include "runtime/net/HttpClient.h"

namespace {

class HttpClientTest : public ::testing::Test {
 protected:
  HttpClient& http() { return *HttpClient::current(); }
  // Ticks frames of 1/60 s, sleeping a little between them, until `id` is done or `seconds`
  // have passed; returns the frames run.
  int TickUntilDone(HttpClient::Id id, double seconds) {
    int frames = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!http().IsDone(id) && std::chrono::steady_clock::now() < until) {
      runtime.Tick(1.0 / 60);
      ++frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return frames;
  }
  Runtime runtime;
  TestHttpServer server;
};

TEST_F(HttpClientTest, AGetBringsTheBodyAndAPostSendsJson) {
  HttpClient::Id get = http().Get(server.Url("/v6/ping"));
  TickUntilDone(get, 5);
  ASSERT_TRUE(http().IsDone(get));
  EXPECT_TRUE(http().Result(get)->ok);
  EXPECT_EQ(http().Result(get)->status, 200);
  EXPECT_EQ(http().Result(get)->body, "{\"ok\":true}");

  HttpClient::Id post =
      http().Post(server.Url("/v6/analytics/session"), "{\"a\":1}", "application/json");
  TickUntilDone(post, 5);
  ASSERT_TRUE(http().Result(post) && http().Result(post)->ok);
  std::vector<ReceivedRequest> got = server.Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].method, "POST");
  EXPECT_EQ(got[1].path, "/v6/analytics/session");
  EXPECT_EQ(got[1].body, "{\"a\":1}");
  EXPECT_EQ(got[1].contentType, "application/json");
  EXPECT_EQ(got[1].userAgent.rfind("Starwake/", 0), 0u) << got[1].userAgent;
  http().Release(post);
  EXPECT_EQ(http().Result(post), nullptr) << "released";
}

TEST_F(HttpClientTest, FailuresFinishWithAnErrorAndNeverHoldAFrame) {
  struct Case {
    const char* name;
    TestHttpServer::Answer answer;
    std::string url;
    HttpRequestOptions options;
    const char* error;
  };
  HttpRequestOptions quick;
  quick.connectTimeoutSeconds = 1;
  quick.timeoutSeconds = 1.5f;
  quick.maxBodyBytes = 1 << 20;
  const std::string tenMegabytes(10 << 20, 'x');
  const Case cases[] = {
      {"500", {500, "oops", "text/plain", 0}, server.Url("/"), quick, "HTTP 500"},
      {"refused",
       {},
       "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/",
       quick,
       "Couldn't connect"},
      {"silent", {200, "{}", "application/json", 4}, server.Url("/"), quick, "Timeout"},
      {"10 MB", {200, tenMegabytes, "text/plain", 0}, server.Url("/"), quick, "larger than"},
  };
  for (const Case& c : cases) {
    server.SetAnswer(c.answer);
    HttpClient::Id id = http().Get(c.url, c.options);
    int frames = TickUntilDone(id, 6);
    ASSERT_TRUE(http().IsDone(id)) << c.name;
    const HttpResult& r = *http().Result(id);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
    if (std::string(c.name) == "silent") {
      EXPECT_GT(frames, 60) << "frames kept coming while the server held the connection";
    }
  }
}

TEST_F(HttpClientTest, OnlyWebAddressesAreUsedAndPasswordsNeverReachALog) {
  for (const char* url : {"file:///etc/passwd", "ftp://host/x", "6/analytics/session", "",
                          "http://", "gopher://h/"}) {
    HttpClient::Id id = http().Get(url);
    ASSERT_TRUE(http().IsDone(id)) << url;
    EXPECT_FALSE(http().Result(id)->ok) << url;
    EXPECT_EQ(http().Result(id)->error, "not an http or https address") << url;
  }
  EXPECT_TRUE(HttpClient::IsWebAddress("HTTPS://example.org/v"));
  EXPECT_EQ(HttpClient::Redacted("https://me:secret@host:8/v6/x?a=b@c"),
            "https://***@host:8/v6/x?a=b@c");
  EXPECT_EQ(HttpClient::Redacted("http://host/v6/x?mail=a@b"), "http://host/v6/x?mail=a@b");
}

TEST_F(HttpClientTest, DrainWaitsForTheLastRequestsAtQuit) {
  server.SetAnswer({200, "{}", "application/json", 0.3});
  HttpClient::Id id = http().Post(server.Url("/"), "{}", "application/json");
  EXPECT_TRUE(http().Drain(5));
  EXPECT_TRUE(http().Result(id) && http().Result(id)->ok);
  server.SetAnswer({200, "{}", "application/json", 5});
  http().Post(server.Url("/"), "{}", "application/json");
  EXPECT_FALSE(http().Drain(0.3)) << "gives up after its time";
}

}  // namespace
