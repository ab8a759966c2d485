// Reachability: whether the network can be reached, as the platform reports it. By default it
// is the system's own answer — some interface other than loopback is up and has an address —
// read again every REFRESH_SECONDS of real time. When a probe address is set, a HEAD request to
// it is sent on the same rhythm through the HTTP client (never waiting on it) and its latest
// outcome decides instead: any answer from the server means reachable. A headless runtime
// (tests, simulations) does not ask the system, so what a run does never depends on the
// machine's network; a probe still decides there. Tests set the answer.
#pragma once

#include <optional>
#include <string>

#include "runtime/core/Runtime.h"
#include "runtime/net/HttpClient.h"

class Reachability : public RuntimeModule {
 public:
  /// Real seconds between two looks at the system or two probes.
  static constexpr float REFRESH_SECONDS = 2.0f;

  /// `askSystem`: whether the system's interfaces count (false: reachable unless a probe says
  /// otherwise).
  explicit Reachability(bool askSystem = true);
  ~Reachability() override;

  /// The current runtime's reachability, or nullptr.
  static Reachability* current();
  /// Whether the current runtime reports the network reachable (true when there is none).
  static bool NetworkReachable();

  /// The answer now: the test's, else the probe's latest outcome, else the system's.
  bool IsReachable() const;
  /// Fixes the answer (tests); empty goes back to the system or the probe.
  void SetOverride(std::optional<bool> reachable) { _override = reachable; }
  /// Probes `url` (http or https) instead of asking the system; empty stops probing. An address
  /// of another kind is refused with one warning.
  void SetProbe(const std::string& url, const HttpRequestOptions& options = {});
  /// Whether some non-loopback interface of this machine is up with an address (in a browser:
  /// whether the browser says it is online).
  static bool SystemHasNetwork();

  /// Refreshes the system's answer or the probe on its rhythm.
  void BeginFrame() override;

 private:
  void CheckProbe();

  std::optional<bool> _override;
  bool _askSystem = true;
  bool _system = true;
  std::optional<bool> _probeAnswer;
  std::string _probeUrl;
  HttpRequestOptions _probeOptions;
  HttpClient::Id _probe = 0;
  float _untilRefresh = 0;
};
