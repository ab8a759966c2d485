// starwake-collect: a small analytics collector for development. It listens on a local port,
// takes the game's session posts (".../v6/analytics/session"), checks that each is a JSON
// document and appends it as one line to a JSON-lines file, so a developer or tester can see
// exactly what the game reports. Point the game at it with
//   starwake --analytics-url http://127.0.0.1:8765/v
// Development only: it listens on the loopback address unless told otherwise and keeps nothing
// but the file it is given.
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace {

constexpr size_t MAX_BODY = 2 << 20;
httplib::Server* g_server = nullptr;

struct Settings {
  std::string host = "127.0.0.1";
  int port = 8765;
  std::string out = "analytics-sessions.jsonl";
};

const char* USAGE =
    "usage: starwake-collect [--host H] [--port N] [--out FILE]\n"
    "  --host H     address to listen on (default 127.0.0.1)\n"
    "  --port N     port (default 8765; 0 picks a free one)\n"
    "  --out FILE   JSON-lines file the sessions are appended to\n"
    "               (default analytics-sessions.jsonl)\n";

bool Parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--host") {
      s.host = v;
    } else if (a == "--port") {
      try {
        s.port = std::stoi(v);
      } catch (...) {
        return false;
      }
      if (s.port < 0 || s.port > 65535) return false;
    } else if (a == "--out") {
      s.out = v;
    } else {
      return false;
    }
  }
  return true;
}

void Answer(httplib::Response& res, int status, const std::string& error = "") {
  nlohmann::json j = {{"ok", error.empty()}};
  if (!error.empty()) j["error"] = error;
  res.status = status;
  res.set_content(j.dump(), "application/json");
}

// Takes one session post: a JSON object, appended as one line.
void TakeSession(const httplib::Request& req, httplib::Response& res, const std::string& out,
                 std::mutex& fileMutex) {
  if (req.body.size() > MAX_BODY) return Answer(res, 413, "the document is larger than 2 MB");
  nlohmann::json doc = nlohmann::json::parse(req.body, nullptr, false);
  if (!doc.is_object()) return Answer(res, 400, "the body is not a JSON document");
  {
    std::lock_guard<std::mutex> lock(fileMutex);
    std::ofstream file(out, std::ios::app);
    file << doc.dump() << "\n";
    if (!file.flush()) return Answer(res, 500, "cannot write " + out);
  }
  const nlohmann::json& session = doc.value("session", nlohmann::json::object());
  std::printf("session %s: %zu game(s), %zu event counter(s)\n",
              session.value("key", std::string("?")).c_str(),
              session.value("games", nlohmann::json::array()).size(),
              session.value("events", nlohmann::json::object()).size());
  std::fflush(stdout);
  Answer(res, 200);
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!Parse(argc, argv, s)) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  httplib::Server server;
  std::mutex fileMutex;
  server.set_payload_max_length(MAX_BODY + 1);
  server.Post(R"(/.*analytics/session)", [&](const httplib::Request& req, httplib::Response& res) {
    TakeSession(req, res, s.out, fileMutex);
  });
  server.Get("/health", [](const httplib::Request&, httplib::Response& res) { Answer(res, 200); });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.status == 404) Answer(res, 404, "not an analytics address");
  });
  int port = s.port == 0 ? server.bind_to_any_port(s.host) : s.port;
  if (s.port != 0 && !server.bind_to_port(s.host, s.port)) port = -1;
  if (port < 0) {
    std::fprintf(stderr, "starwake-collect: cannot listen on %s:%d\n", s.host.c_str(), s.port);
    return 1;
  }
  g_server = &server;
  std::signal(SIGINT, [](int) { g_server->stop(); });
  std::signal(SIGTERM, [](int) { g_server->stop(); });
  std::printf("starwake-collect: listening on http://%s:%d/v, appending sessions to %s\n",
              s.host.c_str(), port, s.out.c_str());
  std::printf("  run the game with --analytics-url http://%s:%d/v\n", s.host.c_str(), port);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
