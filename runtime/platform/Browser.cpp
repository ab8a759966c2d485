#include "runtime/platform/Browser.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace {
Browser::Opener& CurrentOpener() {
  static Browser::Opener opener;
  return opener;
}
void ResetOpener() {
  CurrentOpener() = nullptr;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

#ifdef __EMSCRIPTEN__
// In a browser the page opens the address in a new tab, cut off from the game's page (which then
// cannot tell whether a pop-up blocker stopped it). The address goes over as a string argument,
// never as script text.
bool SystemOpen(const std::string& url) {
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
  return true;
}
#else
// Starts "xdg-open url" from a short-lived intermediate process, so the opener is adopted by the
// system and never lingers as a zombie of the game; only the intermediate is waited for.
bool SystemOpen(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    pid_t opener = 0;
    int rc = posix_spawnp(&opener, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ);
    _exit(rc == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif
}  // namespace
REGISTER_RESET_HOOK(Browser, ResetOpener);

bool Browser::IsWebAddress(std::string_view url) {
  size_t scheme = StartsWith(url, "https://") ? 8 : StartsWith(url, "http://") ? 7 : 0;
  if (scheme == 0 || url.size() == scheme) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

bool Browser::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    Log::Warning("[Browser] not a web address, not opened: " + url.substr(0, 80));
    return false;
  }
  const Opener& opener = CurrentOpener();
  bool ok = opener ? opener(url) : SystemOpen(url);
  if (!ok) Log::Warning("[Browser] could not start a browser for " + url.substr(0, 80));
  return ok;
}

void Browser::SetOpener(Opener opener) {
  CurrentOpener() = std::move(opener);
}
