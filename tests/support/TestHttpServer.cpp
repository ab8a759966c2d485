/*
 * Answers GET, POST and OPTIONS on any path through one handler, which logs the request and then
 * replies with the answer currently set. Handlers run on the server's threads while the test works
 * on its own, so the log and the answer are shared under Impl's mutex. The constructor returns
 * once the server is running; the destructor ends held replies before it joins the thread.
 */
#include "TestHttpServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

struct TestHttpServer::Impl {
  httplib::Server server;
  mutable std::mutex mutex;
  Answer answer;
  std::vector<ReceivedRequest> received;
  std::atomic<bool> stopping{false};

  void Handle(const httplib::Request& req, httplib::Response& res) {
    Answer a;
    {
      // Logging and copying the answer share one lock, released before the hold; otherwise
      // Received and SetAnswer would block for all of holdSeconds.
      std::lock_guard<std::mutex> lock(mutex);
      received.push_back({req.method, req.path, req.body, req.get_header_value("Content-Type"),
                          req.get_header_value("User-Agent")});
      a = answer;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(a.holdSeconds);
    while (!stopping && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    res.status = a.status;
    res.set_content(a.body, a.contentType.c_str());
  }
};

TestHttpServer::TestHttpServer() : _impl(std::make_unique<Impl>()) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    _impl->Handle(req, res);
  };
  _impl->server.Get(".*", handler);
  _impl->server.Post(".*", handler);
  _impl->server.Options(".*", handler);
  _impl->server.set_payload_max_length(64 << 20);
  // One request a connection, so stopping never waits for an idle keep-alive.
  _impl->server.set_keep_alive_max_count(1);
  _port = _impl->server.bind_to_any_port("127.0.0.1");
  _thread = std::thread([this] { _impl->server.listen_after_bind(); });
  while (!_impl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
  // Raised before the join, which cannot finish while a handler is still holding its reply.
  _impl->stopping = true;
  _impl->server.stop();
  if (_thread.joinable()) _thread.join();
}

std::string TestHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(_port) + path;
}

void TestHttpServer::SetAnswer(const Answer& answer) {
  std::lock_guard<std::mutex> lock(_impl->mutex);
  _impl->answer = answer;
}

std::vector<ReceivedRequest> TestHttpServer::Received() const {
  std::lock_guard<std::mutex> lock(_impl->mutex);
  return _impl->received;
}

bool TestHttpServer::WaitFor(size_t count, double seconds) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (Received().size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // One last look catches a request that came in during the final sleep.
  return Received().size() >= count;
}

int ClosedPort() {
  // Bind a port, note it, close it: nothing listens there afterwards.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so bind picks a free one and getsockname has to read it back.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  socklen_t len = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}
