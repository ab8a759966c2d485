// A local HTTP server for tests (cpp-httplib on 127.0.0.1, a free port, its own thread). It
// records every request it gets; what it answers is set per test.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// One request the server got.
struct ReceivedRequest {
  std::string method, path, body, contentType, userAgent;
};

class TestHttpServer {
 public:
  /// How the server answers: status, body, and seconds to hold the connection before it does.
  struct Answer {
    int status = 200;
    std::string body = "{\"ok\":true}";
    std::string contentType = "application/json";
    double holdSeconds = 0;
  };

  /// Starts listening at once with the default answer.
  TestHttpServer();
  /// Stops the server (a held answer is cut short).
  ~TestHttpServer();

  int port() const { return _port; }
  /// "http://127.0.0.1:<port>" followed by `path`.
  std::string Url(const std::string& path = "") const;
  /// Answer to every later request.
  void SetAnswer(const Answer& answer);
  /// Requests received so far.
  std::vector<ReceivedRequest> Received() const;
  /// Waits up to `seconds` until `count` requests have arrived; returns whether they have.
  bool WaitFor(size_t count, double seconds) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  std::thread _thread;
  int _port = 0;
};

/// A local port on which nothing listens (connections are refused).
int ClosedPort();
