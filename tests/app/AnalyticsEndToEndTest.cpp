// Analytics through the real program: a local web service takes the session posts of a short
// headless run that is lost, sent to the background and quit; without an address nothing
// leaves the machine; the development collector keeps what it is sent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

#include "AssetsCopy.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "TestHttpServer.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Each test runs the real program as a child process and judges it from outside, by its exit code,
// its printed output, the requests a local server received and the files left in its data folder.
// Requests are read only after RunProgram has returned, so the session posted at the quit is among
// them. A data folder shared by two runs carries unsent sessions from the first to the second, and
// several tests count sessions to prove what was carried. The last test swaps the test server for
// the real collector, started as a second process.
extern char** environ;

namespace {

// A copy of the game's assets whose player dies at the first hit, so a short run is lost.
void MakePlayerFragile(const AssetsCopy& assets) {
  // The contains check matters because operator[] on a non-const Json adds a null member for a
  // missing key, which would then be written into the copied scene. Both points of the new curve
  // carry 1, so Health does not grow between them.
  assets.Edit("Scenes/Main.json", [](Json& j) {
    for (Json& root : j["children"]) {
      if (!root.contains("components")) continue;
      for (Json& c : root["components"])
        if (c["type"] == "StatsManager")
          for (Json& stat : c["playerStats"])
            if (stat["type"] == "Health") stat["scaleCurve"] = Json::array({{0, 1}, {100, 1}});
    }
  });
}

// Keeps the order of arrival. The tests pass an address ending in /v and look for
// /v6/analytics/session, so the program itself appends the rest of the path.
std::vector<ReceivedRequest> Sessions(const TestHttpServer& server) {
  std::vector<ReceivedRequest> out;
  for (const ReceivedRequest& r : server.Received())
    if (r.path == "/v6/analytics/session") out.push_back(r);
  return out;
}

TEST(AnalyticsEndToEnd, ALostRunSentToTheBackgroundAndQuitPostsTwoSessions) {
  TestHttpServer server;
  AssetsCopy assets;
  TempDir data;
  MakePlayerFragile(assets);
  // The background at 20 closes the session that holds the lost game. The foreground at 21 opens
  // another, which lasts until the run ends at 24, hence two posts.
  fs::path script = data.Write("run.jsonl",
                               "{\"t\":0.5,\"click\":\"Play\"}\n"
                               "{\"rt\":20,\"app\":\"background\"}\n"
                               "{\"rt\":21,\"app\":\"foreground\"}\n");
  ProgramResult r = RunProgram(
      STARWAKE_BINARY, {"--headless", "--seconds", "24", "--seed", "1", "--assets",
                        assets.root().string(), "--data-dir", data.path().string(),
                        "--input-script", script.string(), "--analytics-url", server.Url("/v")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"state\":\"Lose\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"Wreck\":1"), std::string::npos) << "the player's hull broke: " << r.out;
  std::vector<ReceivedRequest> posts = Sessions(server);
  ASSERT_EQ(posts.size(), 2u) << r.err;
  for (const ReceivedRequest& p : posts) {
    EXPECT_EQ(p.method, "POST");
    EXPECT_EQ(p.contentType, "application/json");
    EXPECT_EQ(p.userAgent, "Starwake/0.1.0");
  }
  // Both posts may still be on their way at the quit, so they can arrive in either order: the
  // lost run's session is the one that holds a game.
  Json first = Json::parse(posts[0].body), second = Json::parse(posts[1].body);
  if (first["session"]["games"].empty()) std::swap(first, second);
  for (const char* field : {"device_key", "device_platform", "device_model", "device_os_version",
                            "device_memory_size", "device_processor_count", "game_key",
                            "game_version", "game_ab_testing", "sdk_version", "session"})
    EXPECT_TRUE(first.contains(field)) << field;
  EXPECT_EQ(first["device_platform"], 2);
  EXPECT_EQ(first["game_key"], "starwake");
  EXPECT_EQ(first["game_version"], "0.1.0");
  // Bound after the swap on purpose: a reference taken earlier would stay with its own node and
  // end up pointing into the other session.
  const Json& s = first["session"];
  ASSERT_EQ(s["games"].size(), 1u) << s.dump();
  EXPECT_EQ(s["games"][0]["status"], "LOSE");
  EXPECT_EQ(s["games"][0]["level"], 1);
  EXPECT_GT(s["games"][0]["playtime"].get<int>(), 1000);
  EXPECT_EQ(s["nb_lose"], 1);
  EXPECT_EQ(s["nb_start"], 0);
  EXPECT_GE(s["events"]["custom_event_1"].get<int>(), 1) << "the waves begun";
  EXPECT_EQ(s["is_first"], true);
  EXPECT_EQ(s["fps_no_ads"], 60);
  EXPECT_TRUE(second["session"]["games"].empty()) << "the run after the background: no game";
  // A new session gets a new key while the device key stays the same, so the two posts can be told
  // apart and still be matched to one device.
  EXPECT_NE(second["session"]["key"], s["key"]);
  EXPECT_EQ(second["device_key"], first["device_key"]);
  EXPECT_FALSE(fs::exists(data.path() / "analytics-outbox.jsonl")) << "everything arrived";
}

TEST(AnalyticsEndToEnd, WithoutAnAddressNothingIsSentAndTheEnvironmentCanGiveOne) {
  TestHttpServer server;
  TempDir data;
  ProgramResult quiet = RunProgram(
      STARWAKE_BINARY, {"--headless", "--seconds", "1", "--data-dir", data.path().string()});
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_NE(quiet.err.find("no analytics address is set: sessions are not sent"), std::string::npos)
      << quiet.err;
  // Uses the data folder of the quiet run. Had that run stored its session for later, this one
  // would deliver it too and the count below would be 2 instead of 1.
  ProgramResult env = RunProgram(
      STARWAKE_BINARY, {"--headless", "--seconds", "1", "--data-dir", data.path().string()},
      {"STARWAKE_ANALYTICS_URL=" + server.Url("/v")});
  ASSERT_EQ(env.exitCode, 0) << env.err;
  EXPECT_EQ(Sessions(server).size(), 1u);
  // No --seconds is given, so the refusal itself has to end the program.
  ProgramResult bad = RunProgram(STARWAKE_BINARY, {"--headless", "--analytics-url", "file:///x"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--analytics-url needs an http:// or https:// address"),
            std::string::npos);
}

TEST(AnalyticsEndToEnd, AnUnreachableServiceLeavesTheSessionInTheOutboxForTheNextRun) {
  TempDir data;
  // A port nobody listens on makes the connection fail at once, without depending on an outside
  // host.
  const std::string down = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/v";
  ProgramResult r = RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "1", "--data-dir",
                                                 data.path().string(), "--analytics-url", down});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  fs::path outbox = data.path() / "analytics-outbox.jsonl";
  ASSERT_TRUE(fs::exists(outbox));
  TestHttpServer server;
  // The same data folder again, now with a reachable address: the stored session and this run's
  // own make 2, and the outbox file must be gone once both are delivered.
  r = RunProgram(STARWAKE_BINARY, {"--headless", "--seconds", "1", "--data-dir",
                                   data.path().string(), "--analytics-url", server.Url("/v")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Sessions(server).size(), 2u) << "the waiting session, then this run's";
  EXPECT_FALSE(fs::exists(outbox));
}

// Starts the collector on a free port; returns its pid and the port it printed.
std::pair<pid_t, int> StartCollector(const fs::path& out, const fs::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Sends the child's standard output (descriptor 1) to the log file, which is how the port chosen
  // for --port 0 gets back to the test.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string binary = STARWAKE_COLLECT;
  std::vector<std::string> args = {binary, "--port", "0", "--out", out.string()};
  // argv holds pointers into the strings of args, so args must not change or go away before the
  // spawn. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Looks up to 500 times with 10 ms between, about 5 seconds. The log is reopened on each pass
  // because the collector may not have written its line yet.
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    size_t at = line.find("127.0.0.1:");
    // The searched text is 10 characters long, so at + 10 is the first digit of the port, and stoi
    // stops at the first character that is no digit.
    if (at != std::string::npos) return {pid, std::stoi(line.substr(at + 10))};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Port 0 means no address was printed in time; the caller checks for it before using the port.
  return {pid, 0};
}

TEST(AnalyticsEndToEnd, TheCollectorKeepsEachSessionAsOneJsonLine) {
  TempDir dir;
  auto [pid, port] = StartCollector(dir.path() / "sessions.jsonl", dir.path() / "collect.log");
  ASSERT_GT(port, 0);
  ProgramResult r = RunProgram(
      STARWAKE_BINARY, {"--headless", "--seconds", "1", "--data-dir", dir.path().string(),
                        "--analytics-url", "http://127.0.0.1:" + std::to_string(port) + "/v"});
  // Stopped and reaped before the exit code is asserted, so a failed run does not leave the
  // collector behind, and the output file is read only after its writer has ended.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::ifstream in(dir.path() / "sessions.jsonl");
  std::vector<Json> lines;
  // A record spread over several lines would make parse throw here and fail the test.
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["game_key"], "starwake");
  EXPECT_TRUE(lines[0]["session"].contains("key"));
  EXPECT_FALSE(fs::exists(dir.path() / "analytics-outbox.jsonl"))
      << "the collector's answer counts";
}

}  // namespace
