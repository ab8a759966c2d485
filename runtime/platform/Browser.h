// Browser: opens a web page with the system's browser. Only http and https addresses are
// accepted, and the opener is started directly (no shell), so an address can never become a
// command. Tests replace the opener to see what would be opened.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class Browser {
 public:
  /// Whether `url` is an http or https address without spaces or control characters.
  static bool IsWebAddress(std::string_view url);
  /// Opens `url` in the system's browser; false (with one warning) when it is not a web address
  /// or no opener could be started. Never waits for the browser.
  static bool OpenURL(const std::string& url);

  using Opener = std::function<bool(const std::string&)>;
  /// Replaces the opener (tests); an empty function restores the system's ("xdg-open").
  static void SetOpener(Opener opener);
};
