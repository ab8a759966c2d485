// RequestManager: the kit's requests to its web service. It builds the service's addresses
// (base address, interface version, path, and the game and device parameters), sends GET and
// POST requests of JSON through the runtime's HTTP client, keeps a table of the requests that
// wait for an answer and hands at most one answer per frame to its caller. A request that fails
// (no connection, a time-out, an error status, an answer too large) calls back with none.
// Nothing ever waits for the network inside a frame.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/net/HttpClient.h"
#include "services/BaseManager.h"

class RequestManager : public BaseManager {
  COMPONENT(RequestManager)

 public:
  /// Completion callback: the answer's body, or none when the request failed.
  using OnComplete = std::function<void(const std::optional<std::string>&)>;

  /// Base address of the web service, ending in "/v" (a setting: the kit configuration's).
  static inline std::string URL_PROD;
  /// Base address of a local development server, likewise.
  static inline std::string URL_DEV;
  /// Version of the web service's interface, written after the base address.
  static constexpr int VERSION = 6;
  /// Send requests not marked as production to the development address.
  static inline bool DEV_MODE = false;
  /// Type name of a request, as the error lines give it.
  static constexpr const char* REQUEST_TYPE = "HttpRequest";

  /// Creation step: takes the addresses and limits from the configuration.
  void OnCreate() override;
  /// Start step: stores the platform's advertising identifier when it has one.
  void OnStart() override;
  /// Delivers the first finished request of the table, if any.
  void OnUpdate() override;
  /// Abandons what is still waiting.
  void OnDestroy() override;

  /// URL_PROD + version + "/" + path (URL_DEV instead in development mode unless `prod`).
  static std::string GetUrlEmptyStatic(const std::string& path, bool prod);
  /// GetUrlEmptyStatic(path, false).
  std::string GetUrlEmpty(const std::string& path) const { return GetUrlEmptyStatic(path, false); }
  /// One query parameter: its name and its value as it is (not yet encoded).
  using Parameter = std::pair<std::string, std::string>;
  /// `address` + "?" + "&name=value" for each parameter, every value percent-encoded (all but
  /// A-Z a-z 0-9 - . _ ~), so a stored or reported value cannot add or change a parameter.
  static std::string WithParameters(const std::string& address,
                                    const std::vector<Parameter>& parameters);
  /// `text` with every byte but A-Z a-z 0-9 - . _ ~ written as %XX (upper-case hex).
  static std::string PercentEncoded(std::string_view text);
  /// The address of `path` with the game and device parameters (encoded), then `gets` (each
  /// "&name=value", already encoded by the caller).
  std::string GetUrl(const std::string& path, const std::string& gets) const;

  /// Sends a GET of `uri`; `action`, when given, gets the answer.
  void SendGet(const std::string& uri, OnComplete action = nullptr);
  /// Sends `data` as JSON to `uri`; `action`, when given, gets the answer.
  void SendPost(const std::string& uri, const std::string& data, OnComplete action = nullptr);
  /// Waits up to `seconds` of real time for the table's requests and delivers every answer
  /// (the quit path only: it blocks).
  void Flush(double seconds);
  /// Requests waiting in the table.
  int PendingCount() const { return static_cast<int>(_requests.size()); }

  std::string GetGameKey() const;
  std::string GetGameVersion() const;
  std::string GetGameAbTesting() const;
  int GetDevicePlatform() const { return 2; }
  int GetPlatform() const { return 2; }
  std::string GetDeviceKey() const;
  std::string GetAdvertisingId() const;
  std::string GetDeviceAdvertisingId() const { return GetAdvertisingId(); }
  /// Writes "[Kestrix - Request]" + message when request logs are on.
  void DebugLog(const std::string& message) const;

 private:
  struct Pending {
    HttpClient::Id id = 0;
    OnComplete action;
    std::string url;
  };
  void Deliver(const Pending& request, const HttpResult& result) const;
  HttpRequestOptions Options() const;

  std::vector<Pending> _requests;
  std::vector<HttpClient::Id> _unwatched;
};
