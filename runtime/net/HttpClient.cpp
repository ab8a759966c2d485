/*
 * Carries web requests on one libcurl multi handle that moves only when asked. Get, Post and Head
 * all go through Start, which files a Transfer under a new id and hands it to curl. Poll or Drain
 * then lets curl work, and CollectFinished passes each completed transfer to Finish, which settles
 * its result. The entry stays in the map until Release, so an owner can ask for the result in any
 * later frame. In the browser build the curl parts are compiled out, leaving the address helpers
 * and the thin request calls.
 */
#include "runtime/net/HttpClient.h"

// The transfers run on libcurl; in the browser build, on the page's fetch (HttpClientFetch.cpp).
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

#include "runtime/core/Log.h"

#ifndef STARWAKE_VERSION
#define STARWAKE_VERSION "0.0.0"
#endif

namespace {
std::unique_ptr<RuntimeModule> MakeHttpClient(Runtime&) {
  return std::make_unique<HttpClient>();
}

#ifndef __EMSCRIPTEN__
void GlobalInit() {
  // The flag is shared by the whole process, so several clients still initialise libcurl once.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
#endif

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

#ifndef __EMSCRIPTEN__
long Milliseconds(float seconds) {
  return std::max(1L, static_cast<long>(seconds * 1000.0f));
}
#endif
}  // namespace
REGISTER_RUNTIME_MODULE(HttpClient, 10, MakeHttpClient);

#ifndef __EMSCRIPTEN__
// One request with everything curl points into while it runs. It lives on the heap behind a
// unique_ptr, so its address stays the same when the map grows; curl holds that address for Write
// and CollectFinished.
struct HttpClient::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string url;
  std::string requestBody;
  size_t maxBody = 0;
  bool tooLarge = false;
  bool done = false;
  HttpResult result;

  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }

  // curl hands the body over in pieces; past the cap the transfer is stopped.
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t bytes = size * count;
    // A body of exactly maxBody bytes still passes; one byte more fails. Returning fewer bytes
    // than were offered makes curl abort the transfer, and `tooLarge` tells Finish the real
    // reason.
    if (t->result.body.size() + bytes > t->maxBody) {
      t->tooLarge = true;
      return 0;
    }
    t->result.body.append(data, bytes);
    return bytes;
  }
};

HttpClient::HttpClient() {
  GlobalInit();
  _multi = curl_multi_init();
  if (!_multi) Log::Warning("http: libcurl would not start; every request fails");
}

HttpClient::~HttpClient() {
  auto* multi = static_cast<CURLM*>(_multi);
  for (auto& [id, t] : _transfers)
    if (multi && t->easy && !t->done) curl_multi_remove_handle(multi, t->easy);
  _transfers.clear();
  if (multi) curl_multi_cleanup(multi);
}

#endif
HttpClient* HttpClient::current() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->Get<HttpClient>() : nullptr;
}

bool HttpClient::IsWebAddress(const std::string& url) {
  std::string lower = Lower(url.substr(0, 8));
  size_t scheme = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
  return scheme && url.size() > scheme && url[scheme] != '/';
}

std::string HttpClient::Redacted(const std::string& url) {
  size_t start = url.find("://");
  if (start == std::string::npos) return url;
  start += 3;
  size_t end = url.find_first_of("/?#", start);
  size_t at = url.rfind('@', end == std::string::npos ? url.size() : end);
  if (at == std::string::npos || at < start) return url;
  return url.substr(0, start) + "***" + url.substr(at);
}

HttpClient::Id HttpClient::Get(const std::string& url, const HttpRequestOptions& options) {
  return Start(Method::Get, url, {}, {}, options);
}

HttpClient::Id HttpClient::Post(const std::string& url, std::string body,
                                const std::string& contentType, const HttpRequestOptions& options) {
  return Start(Method::Post, url, std::move(body), contentType, options);
}

HttpClient::Id HttpClient::Head(const std::string& url, const HttpRequestOptions& options) {
  return Start(Method::Head, url, {}, {}, options);
}

#ifndef __EMSCRIPTEN__
HttpClient::Id HttpClient::Start(Method method, const std::string& url, std::string body,
                                 const std::string& contentType,
                                 const HttpRequestOptions& options) {
  // Ids begin at 1 and go up, leaving 0 free to mean no request. The entry is filed before
  // anything can fail, so every return below hands out an id that the caller must Release.
  Id id = _nextId++;
  auto t = std::make_unique<Transfer>();
  t->url = url;
  t->maxBody = options.maxBodyBytes;
  t->requestBody = std::move(body);
  Transfer& tr = *t;
  _transfers.emplace(id, std::move(t));
  // A request that cannot start fails like any other: its owner sees it finished.
  if (!IsWebAddress(url)) {
    tr.done = true;
    tr.result.error = "not an http or https address";
    return id;
  }
  tr.easy = _multi ? curl_easy_init() : nullptr;
  if (!tr.easy) {
    tr.done = true;
    tr.result.error = "libcurl could not make a request";
    return id;
  }
  CURL* e = tr.easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is therefore delivered as the answer itself: a 302 ends up with `ok` set and status
  // 302.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for its time-outs, which would affect the whole process.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options.connectTimeoutSeconds));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(options.timeoutSeconds));
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Starwake/" STARWAKE_VERSION);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &tr);
  // Lets CollectFinished get from a bare curl handle back to its Transfer.
  curl_easy_setopt(e, CURLOPT_PRIVATE, &tr);
  if (method == Method::Head) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  if (method == Method::Post) {
    tr.headers = curl_slist_append(tr.headers, ("Content-Type: " + contentType).c_str());
    // No "Expect: 100-continue" round trip for bigger bodies.
    tr.headers = curl_slist_append(tr.headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, tr.headers);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying the bytes, so the body must stay untouched in the
    // Transfer until the request is over. The explicit size lets it contain zero bytes.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, tr.requestBody.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(tr.requestBody.size()));
  }
  // Adding only queues the request; data moves once Poll or Drain runs curl.
  if (curl_multi_add_handle(static_cast<CURLM*>(_multi), e) != CURLM_OK) {
    tr.done = true;
    tr.result.error = "libcurl would not take the request";
  }
  return id;
}

void HttpClient::Poll() {
  if (!_multi || Running() == 0) return;
  int running = 0;
  curl_multi_perform(static_cast<CURLM*>(_multi), &running);
  CollectFinished();
}

void HttpClient::CollectFinished() {
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(_multi), &left)) {
    // Finished transfers are the only messages of interest; the loop empties the queue, as several
    // may end in one step.
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), msg->easy_handle);
    if (t) Finish(*t, static_cast<int>(msg->data.result));
  }
}

void HttpClient::Finish(Transfer& t, int curlCode) {
  t.done = true;
  HttpResult& r = t.result;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
  // Checked before curl's code, which would only report a failed write. The partial body is
  // dropped, whereas an answer of 400 or above keeps its body beside an error such as "HTTP 404".
  if (t.tooLarge) {
    r.error = "the answer is larger than " + std::to_string(t.maxBody) + " bytes";
    r.body.clear();
  } else if (curlCode != CURLE_OK) {
    r.error = curl_easy_strerror(static_cast<CURLcode>(curlCode));
  } else if (r.status >= 400) {
    r.error = "HTTP " + std::to_string(r.status);
  } else {
    r.ok = true;
  }
}

bool HttpClient::IsDone(Id id) const {
  auto it = _transfers.find(id);
  return it != _transfers.end() && it->second->done;
}

const HttpResult* HttpClient::Result(Id id) const {
  auto it = _transfers.find(id);
  // The pointer stays good while other requests come and go, but not past Release of this id.
  return it != _transfers.end() && it->second->done ? &it->second->result : nullptr;
}

void HttpClient::Release(Id id) {
  auto it = _transfers.find(id);
  if (it == _transfers.end()) return;
  Transfer& t = *it->second;
  // A running transfer must leave the multi handle before erase destroys its curl handle. An
  // unknown id is ignored, so releasing twice does no harm.
  if (!t.done && t.easy && _multi) curl_multi_remove_handle(static_cast<CURLM*>(_multi), t.easy);
  _transfers.erase(it);
}

int HttpClient::Running() const {
  return static_cast<int>(std::count_if(_transfers.begin(), _transfers.end(),
                                        [](const auto& entry) { return !entry.second->done; }));
}

bool HttpClient::Drain(double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (_multi && Running() > 0) {
    auto now = Clock::now();
    // Checked before any work, so with zero seconds nothing moves and only the present state is
    // reported.
    if (now >= end) break;
    // Waits at most 100 ms at a time and never past the deadline: with 30 ms left it waits 30.
    // Activity on a connection ends the wait sooner.
    int waitMs = static_cast<int>(
        std::min<double>(100, std::chrono::duration<double, std::milli>(end - now).count()));
    int running = 0;
    curl_multi_perform(static_cast<CURLM*>(_multi), &running);
    CollectFinished();
    // Skipped when the last request has just finished, so the caller is not held up for nothing.
    if (Running() > 0) curl_multi_poll(static_cast<CURLM*>(_multi), nullptr, 0, waitMs, nullptr);
  }
  return Running() == 0;
}
#endif
