// HttpClient: web requests on libcurl's multi interface, one client per runtime. Requests are
// started at once and driven without waiting: every frame start polls the transfers that are
// ready to move, so a slow, silent or huge answer never holds a frame. Every request has a
// connect and a total time-out, a cap on the answer's size, and only http and https addresses
// are accepted (no redirects are followed). Results stay until their owner releases them.
// In a browser the page's fetch carries the requests instead: the browser then follows
// redirects, applies its cross-origin rules, and owns the connect time-out.
// Single-threaded: use it from the frame loop only (curl's resolver runs on its own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/core/Runtime.h"

/// Limits of one request.
struct HttpRequestOptions {
  /// Seconds to open the connection (name lookup included).
  float connectTimeoutSeconds = 5;
  /// Seconds for the whole transfer, connection included.
  float timeoutSeconds = 15;
  /// Largest answer body kept; a longer one fails the request.
  size_t maxBodyBytes = 1 << 20;
};

/// What a finished request gave.
struct HttpResult {
  /// The server answered with a status below 400 and the body arrived whole.
  bool ok = false;
  /// HTTP status (0 when no answer came).
  long status = 0;
  /// The answer's body (also for error statuses, within the size cap).
  std::string body;
  /// What went wrong, when not ok ("Couldn't connect to server", "HTTP 500", ...).
  std::string error;
};

class HttpClient : public RuntimeModule {
 public:
  /// Identifies one request; 0 is none.
  using Id = uint64_t;

  HttpClient();
  /// Abandons every transfer still running.
  ~HttpClient() override;

  /// The current runtime's client, or nullptr.
  static HttpClient* current();
  /// Whether `url` starts with http:// or https:// (any case) and names a host.
  static bool IsWebAddress(const std::string& url);
  /// `url` with any "user:password@" part replaced by "***@", for logs.
  static std::string Redacted(const std::string& url);

  /// Starts a GET of `url`.
  Id Get(const std::string& url, const HttpRequestOptions& options = {});
  /// Starts a POST of `body` to `url` with the header Content-Type: `contentType`.
  Id Post(const std::string& url, std::string body, const std::string& contentType,
          const HttpRequestOptions& options = {});
  /// Starts a HEAD request (used to probe whether a server can be reached).
  Id Head(const std::string& url, const HttpRequestOptions& options = {});

  /// Whether request `id` has finished (false for unknown ids).
  bool IsDone(Id id) const;
  /// The result of a finished request, or null while it runs or when `id` is unknown.
  const HttpResult* Result(Id id) const;
  /// Forgets a request: a finished one's result goes, a running one is abandoned.
  void Release(Id id);
  /// Requests started and not yet finished.
  int Running() const;

  /// Moves every transfer as far as it can go without waiting. Frame starts call it.
  void Poll();
  /// Waits up to `seconds` of real time for the running requests to finish (the quit path only:
  /// it blocks). Returns whether none is left running.
  bool Drain(double seconds);

  void BeginFrame() override { Poll(); }

 private:
  friend struct HttpFetchCallbacks;  // the browser's answers (HttpClientFetch.cpp)
  struct Transfer;
  enum class Method { Get, Post, Head };

  Id Start(Method method, const std::string& url, std::string body, const std::string& contentType,
           const HttpRequestOptions& options);
  void Finish(Transfer& t, int curlCode);
  void CollectFinished();

  void* _multi = nullptr;  // CURLM*
  Id _nextId = 1;
  std::unordered_map<Id, std::unique_ptr<Transfer>> _transfers;
};
