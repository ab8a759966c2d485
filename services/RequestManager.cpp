/*
 * Builds web service addresses, sends requests and hands the answers back through callbacks.
 * SendGet and SendPost put a request with a callback in _requests and one without in _unwatched,
 * and OnUpdate polls both lists against the HTTP client by id. Id 0 stands for a request with no
 * client behind it, which is delivered as failed. Ids are released to the client by whichever of
 * OnUpdate, Flush or OnDestroy takes them off the lists. The base addresses are static and filled
 * by OnCreate, so that step has to come before any address is built.
 */
#include "services/RequestManager.h"

#include <algorithm>
#include <cctype>

#include "runtime/core/Log.h"
#include "runtime/platform/DeviceInfo.h"
#include "services/VTConfig.h"
#include "services/VTDataManager.h"
#include "services/VTManager.h"

REGISTER_COMPONENT(RequestManager, -10);

namespace {
// The statics outlive any one manager, so without this hook the addresses of an earlier run would
// remain after a reset.
void ResetStatics() {
  RequestManager::URL_PROD.clear();
  RequestManager::URL_DEV.clear();
  RequestManager::DEV_MODE = false;
}
const VTConfig* Config() {
  VTManager* hub = BaseManager::vtManager();
  return hub ? hub->vtConfig : nullptr;
}
}  // namespace
REGISTER_RESET_HOOK(RequestManager, ResetStatics);

void RequestManager::OnCreate() {
  BaseManager::OnCreate();
  if (const VTConfig* config = Config()) {
    URL_PROD = config->URL_PROD;
    URL_DEV = config->URL_DEV;
  }
}

void RequestManager::OnStart() {
  // The desktop has no advertising identifier; a platform that has one reports it here.
  std::string id = DeviceInfo::Facts().advertisingId;
  VTManager* hub = vtManager();
  // An empty identifier is not stored, so it cannot replace one kept earlier.
  if (!id.empty() && hub && hub->dataManager) hub->dataManager->SetAdvertisingId(id);
}

HttpRequestOptions RequestManager::Options() const {
  HttpRequestOptions options;
  // Without a configuration the defaults of HttpRequestOptions stay in force.
  if (const VTConfig* config = Config()) {
    options.connectTimeoutSeconds = config->requestConnectTimeout;
    options.timeoutSeconds = config->requestTimeout;
    options.maxBodyBytes = static_cast<size_t>(config->requestMaxAnswerBytes);
  }
  return options;
}

std::string RequestManager::GetUrlEmptyStatic(const std::string& path, bool prod) {
  // The development address needs DEV_MODE on and prod false. With a base ending in "/v" and the
  // path "scores", version 6 gives an address ending in "/v6/scores".
  const std::string& base = DEV_MODE && !prod ? URL_DEV : URL_PROD;
  return base + std::to_string(VERSION) + "/" + path;
}

std::string RequestManager::PercentEncoded(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A plain char may be negative, which isalnum does not accept and which would give a negative
    // index into HEX.
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      // The high half comes first: a space is byte 32, halves 2 and 0, and becomes "%20".
      out += HEX[b >> 4];
      out += HEX[b & 15];
    }
  }
  return out;
}

std::string RequestManager::WithParameters(const std::string& address,
                                           const std::vector<Parameter>& parameters) {
  std::string out = address + "?";
  // The first parameter gets its "&" too, as in "address?&a=1&b=2", so more can be appended in the
  // same form. Names are written as they are and must need no encoding.
  for (const auto& [name, value] : parameters) out += "&" + name + "=" + PercentEncoded(value);
  return out;
}

std::string RequestManager::GetUrl(const std::string& path, const std::string& gets) const {
  // The sample and the advertising identifier come from the preferences file, the device key
  // from a file too: encoded, none of them can reshape the query.
  return WithParameters(GetUrlEmpty(path),
                        {{"game_key", GetGameKey()},
                         {"game_version", GetGameVersion()},
                         {"game_ab_testing", GetGameAbTesting()},
                         {"device_platform", std::to_string(GetDevicePlatform())},
                         {"device_key", GetDeviceKey()},
                         {"device_advertising_id", GetAdvertisingId()}}) +
         gets;
}

void RequestManager::SendGet(const std::string& uri, OnComplete action) {
  HttpClient* http = HttpClient::current();
  HttpClient::Id id = http ? http->Get(uri, Options()) : 0;
  // A request with a callback is tabled even with id 0, so the failure is reported by a later
  // OnUpdate or Flush and not from inside this call.
  if (action)
    _requests.push_back({id, std::move(action), uri});
  else if (id)
    _unwatched.push_back(id);
  DebugLog("[GET] " + HttpClient::Redacted(uri));
}

void RequestManager::SendPost(const std::string& uri, const std::string& data, OnComplete action) {
  HttpClient* http = HttpClient::current();
  HttpClient::Id id = http ? http->Post(uri, data, "application/json", Options()) : 0;
  if (action)
    _requests.push_back({id, std::move(action), uri});
  else if (id)
    _unwatched.push_back(id);
  DebugLog("[POST] " + HttpClient::Redacted(uri) + " = " + data);
}

void RequestManager::OnUpdate() {
  HttpClient* http = HttpClient::current();
  // Answers nobody asked for are dropped as soon as they arrive.
  if (http)
    std::erase_if(_unwatched, [http](HttpClient::Id id) {
      // A running request stays listed. A finished one is released in the same step that removes
      // it, so its id is not used again.
      if (!http->IsDone(id)) return false;
      http->Release(id);
      return true;
    });
  // At most one answer a frame, the oldest finished first.
  for (auto it = _requests.begin(); it != _requests.end(); ++it) {
    const HttpResult* result = http && it->id ? http->Result(it->id) : nullptr;
    // Only a request still running at a present client is passed over. With id 0 or no client
    // there is nothing to wait for, and it goes on to be delivered as failed.
    if (!result && http && it->id) continue;
    // Taken out of the table before its callback runs, because the callback may send another
    // request and so change _requests. The erase also invalidates the iterator, which is why the
    // loop must end with this request.
    Pending request = std::move(*it);
    _requests.erase(it);
    HttpResult failed;
    failed.error = "no HTTP client";
    Deliver(request, result ? *result : failed);
    // The result was obtained as a pointer from the client, so the release waits until the
    // callback has returned.
    if (http && request.id) http->Release(request.id);
    return;
  }
}

void RequestManager::Deliver(const Pending& request, const HttpResult& result) const {
  if (!result.ok) {
    DebugLog(std::string("[") + REQUEST_TYPE + "][ERROR] " + HttpClient::Redacted(request.url) +
             " " + result.error);
    // The caller learns only that the request failed; the error text goes to the log.
    if (request.action) request.action(std::nullopt);
    return;
  }
  if (request.action) request.action(result.body);
}

void RequestManager::Flush(double seconds) {
  HttpClient* http = HttpClient::current();
  if (http) http->Drain(seconds);
  // Deliver everything that finished; what is still running is abandoned as failed.
  while (!_requests.empty()) {
    // Taking the front entry each time keeps the loop valid when a callback sends a new request.
    // That one joins the end and is handled here too, but gets no wait of its own, as Drain has
    // already run.
    Pending request = std::move(_requests.front());
    _requests.erase(_requests.begin());
    const HttpResult* result = http && request.id ? http->Result(request.id) : nullptr;
    HttpResult unfinished;
    // Used when the client has no result after the wait, and also when there is no client.
    unfinished.error = "no answer before the quit";
    Deliver(request, result ? *result : unfinished);
    if (http && request.id) http->Release(request.id);
  }
}

void RequestManager::OnDestroy() {
  if (HttpClient* http = HttpClient::current()) {
    // Callbacks are not called here, so a caller still waiting hears nothing; Flush has to run
    // first if it should.
    for (const Pending& request : _requests) http->Release(request.id);
    for (HttpClient::Id id : _unwatched) http->Release(id);
  }
  _requests.clear();
  _unwatched.clear();
  BaseManager::OnDestroy();
}

std::string RequestManager::GetGameKey() const {
  const VTConfig* config = Config();
  return config ? config->gameVtId : std::string();
}

std::string RequestManager::GetGameVersion() const {
  return DeviceInfo::Facts().appVersion;
}

std::string RequestManager::GetGameAbTesting() const {
  VTManager* hub = vtManager();
  return hub && hub->abTestingManager ? hub->abTestingManager->GetPlayerSample() : std::string();
}

// Without a configuration the device's install identifier serves as the key.
std::string RequestManager::GetDeviceKey() const {
  const VTConfig* config = Config();
  return config ? config->deviceKey() : DeviceInfo::Facts().installId;
}

std::string RequestManager::GetAdvertisingId() const {
  VTManager* hub = vtManager();
  return hub && hub->dataManager ? hub->dataManager->GetAdvertisingId() : std::string();
}

void RequestManager::DebugLog(const std::string& message) const {
  const VTConfig* config = Config();
  // The category is tested only here, so callers build their message even while request logs are
  // off.
  if (config && config->HasLog(VTLogCategory::Requests)) Log::Info("[Kestrix - Request]" + message);
}
