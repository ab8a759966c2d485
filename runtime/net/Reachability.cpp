/*
 * Answers whether the network can be reached from three sources in order: a fixed override, the
 * latest probe outcome, then the system's own state. BeginFrame drives the updates: it first
 * collects a finished probe, then, when the countdown runs out, rereads the system or sends the
 * next probe. At most one probe is outstanding; its id sits in _probe, where 0 means none.
 */
#include "runtime/net/Reachability.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"

namespace {
std::unique_ptr<RuntimeModule> MakeReachability(Runtime& runtime) {
  return std::make_unique<Reachability>(!runtime.options().headless);
}
}  // namespace
// After the HTTP client, so a probe's answer polled this frame is seen this frame.
REGISTER_RUNTIME_MODULE(Reachability, 11, MakeReachability);

Reachability::Reachability(bool askSystem)
    : _askSystem(askSystem), _system(!askSystem || SystemHasNetwork()) {}

Reachability::~Reachability() {
  if (HttpClient* http = HttpClient::current(); http && _probe) http->Release(_probe);
}

Reachability* Reachability::current() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->Get<Reachability>() : nullptr;
}

bool Reachability::NetworkReachable() {
  Reachability* r = current();
  return !r || r->IsReachable();
}

bool Reachability::IsReachable() const {
  if (_override) return *_override;
  // _system is not refreshed while a probe is set, so until the first answer arrives the value
  // last read still decides.
  if (!_probeUrl.empty() && _probeAnswer) return *_probeAnswer;
  return _system;
}

void Reachability::SetProbe(const std::string& url, const HttpRequestOptions& options) {
  if (HttpClient* http = HttpClient::current(); http && _probe) http->Release(_probe);
  // The old id and answer go before the address is checked, so an outcome for the former address
  // never counts for the new one.
  _probe = 0;
  _probeAnswer.reset();
  _probeUrl.clear();
  if (!url.empty() && !HttpClient::IsWebAddress(url)) {
    Log::Warning("reachability: the probe address " + HttpClient::Redacted(url) +
                 " is not http or https; asking the system instead");
    return;
  }
  _probeUrl = url;
  _probeOptions = options;
  // Zero makes the next BeginFrame act at once instead of waiting out the current interval.
  _untilRefresh = 0;
}

#ifdef __EMSCRIPTEN__
// In a browser the page's own view: whether the browser believes it is online.
bool Reachability::SystemHasNetwork() {
  return emscripten_run_script_int("navigator.onLine ? 1 : 0") != 0;
}
#else
bool Reachability::SystemHasNetwork() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return true;  // cannot tell: do not cover the game for nothing
  bool found = false;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
    int family = i->ifa_addr->sa_family;
    // Entries of other address families are skipped, and an interface that is up but not running
    // does not count.
    found = (family == AF_INET || family == AF_INET6) && (i->ifa_flags & IFF_RUNNING);
  }
  freeifaddrs(list);
  return found;
}
#endif

void Reachability::BeginFrame() {
  if (!_probeUrl.empty()) CheckProbe();
  _untilRefresh -= Time::unscaledDeltaTime();
  if (_untilRefresh > 0) return;
  // Set afresh, not added to: 0.1 s left and a 0.5 s frame give -0.4, then 2.0, so a long frame
  // causes one refresh.
  _untilRefresh = REFRESH_SECONDS;
  if (_probeUrl.empty()) {
    _system = !_askSystem || SystemHasNetwork();
    return;
  }
  HttpClient* http = HttpClient::current();
  // An unanswered probe holds back the next one.
  if (http && !_probe) _probe = http->Head(_probeUrl, _probeOptions);
}

void Reachability::CheckProbe() {
  HttpClient* http = HttpClient::current();
  const HttpResult* result = http && _probe ? http->Result(_probe) : nullptr;
  if (!result) return;
  // Any status is an answer from the server; only a failed transfer is "unreachable".
  _probeAnswer = result->status > 0;
  // The status is read before this, since Release ends the transfer that owns the result.
  http->Release(_probe);
  _probe = 0;
}
