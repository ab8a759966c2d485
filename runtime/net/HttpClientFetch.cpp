// HttpClient's transfers in the browser build: the page's fetch (an XMLHttpRequest underneath)
// instead of libcurl. The browser runs them between frames and calls back; the frame only looks
// at the results. The parts shared with the desktop are in HttpClient.cpp.
#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "runtime/core/Log.h"
#include "runtime/net/HttpClient.h"

struct HttpClient::Transfer {
  emscripten_fetch_t* fetch = nullptr;
  std::string requestBody;
  std::string contentType;
  const char* headers[3] = {nullptr, nullptr, nullptr};
  size_t maxBody = 0;
  bool tooLarge = false;
  bool done = false;
  HttpResult result;

  ~Transfer() { Close(); }
  // Closing a running fetch cancels it; the error it then reports finds no transfer.
  void Close() {
    if (!fetch) return;
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
    fetch = nullptr;
  }
};

// The browser's answers. A fetch is closed only here, on its own final callback, or from the
// frame (never from inside a progress callback, which the browser is still running).
struct HttpFetchCallbacks {
  static HttpClient::Transfer* Of(emscripten_fetch_t* f) {
    return static_cast<HttpClient::Transfer*>(f->userData);
  }

  static void Progress(emscripten_fetch_t* f) {
    HttpClient::Transfer* t = Of(f);
    if (t && (f->totalBytes > t->maxBody || f->dataOffset + f->numBytes > t->maxBody))
      t->tooLarge = true;  // the next Poll cancels it
  }

  static void Succeeded(emscripten_fetch_t* f) { Done(f, true); }
  static void Failed(emscripten_fetch_t* f) { Done(f, false); }

  static void Done(emscripten_fetch_t* f, bool answered) {
    HttpClient::Transfer* t = Of(f);
    if (t) {
      HttpResult& r = t->result;
      r.status = f->status;
      if (f->numBytes > t->maxBody) {
        t->tooLarge = true;
      } else if (f->data && f->numBytes > 0) {
        r.body.assign(f->data, static_cast<size_t>(f->numBytes));
      }
      if (t->tooLarge) {
        TooLarge(*t);
      } else if (r.status >= 400) {
        r.error = "HTTP " + std::to_string(r.status);
      } else if (!answered || r.status == 0) {
        // No answer at all: offline, refused, timed out, or stopped by the browser's
        // cross-origin rules (which it does not detail to the page).
        r.status = 0;
        r.error = f->statusText[0] ? f->statusText : "no answer from the server";
      } else {
        r.ok = true;
      }
      t->done = true;
      t->fetch = nullptr;
    }
    emscripten_fetch_close(f);
  }

  static void TooLarge(HttpClient::Transfer& t) {
    t.result.ok = false;
    t.result.body.clear();
    t.result.error = "the answer is larger than " + std::to_string(t.maxBody) + " bytes";
    t.done = true;
  }
};

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  _transfers.clear();  // each closes (cancels) its fetch
}

HttpClient::Id HttpClient::Start(Method method, const std::string& url, std::string body,
                                 const std::string& contentType,
                                 const HttpRequestOptions& options) {
  Id id = _nextId++;
  auto owned = std::make_unique<Transfer>();
  Transfer& t = *owned;
  _transfers.emplace(id, std::move(owned));
  t.maxBody = options.maxBodyBytes;
  t.requestBody = std::move(body);
  t.contentType = contentType;
  if (!IsWebAddress(url)) {
    t.done = true;
    t.result.error = "not an http or https address";
    return id;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, method == Method::Post   ? "POST"
                                  : method == Method::Head ? "HEAD"
                                                           : "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(1.0f, options.timeoutSeconds * 1000.0f));
  attr.userData = &t;
  attr.onsuccess = &HttpFetchCallbacks::Succeeded;
  attr.onerror = &HttpFetchCallbacks::Failed;
  attr.onprogress = &HttpFetchCallbacks::Progress;
  if (method == Method::Post) {
    t.headers[0] = "Content-Type";
    t.headers[1] = t.contentType.c_str();
    attr.requestHeaders = t.headers;
    attr.requestData = t.requestBody.data();
    attr.requestDataSize = t.requestBody.size();
  }
  emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
  // A request the browser refuses at once has already reported (and closed) itself.
  if (t.done) return id;
  t.fetch = fetch;
  if (!fetch) {
    t.done = true;
    t.result.error = "the browser would not start the request";
  }
  return id;
}

void HttpClient::Poll() {
  for (auto& [id, t] : _transfers) {
    if (t->done || !t->tooLarge) continue;
    t->Close();
    HttpFetchCallbacks::TooLarge(*t);
  }
}

// These read the transfer, whose fields differ from the desktop's, so they are here twice.
bool HttpClient::IsDone(Id id) const {
  auto it = _transfers.find(id);
  return it != _transfers.end() && it->second->done;
}

const HttpResult* HttpClient::Result(Id id) const {
  auto it = _transfers.find(id);
  return it != _transfers.end() && it->second->done ? &it->second->result : nullptr;
}

int HttpClient::Running() const {
  return static_cast<int>(std::count_if(_transfers.begin(), _transfers.end(),
                                        [](const auto& entry) { return !entry.second->done; }));
}

void HttpClient::Release(Id id) {
  _transfers.erase(id);  // a running fetch is cancelled as its transfer goes
}

bool HttpClient::Drain(double) {
  // A page cannot wait: the browser finishes or drops what is still running.
  return Running() == 0;
}
#endif
