// WebPage: what differs when the game runs as a page in a browser rather than as a program.
// The browser owns the frame loop (animation frames), tells when the page is hidden or shown
// again (the application's pause and resume), and keeps the data folder in IndexedDB, which must
// be told when files there have changed. In the desktop build Active() is false and the rest
// does nothing, so callers need no platform checks of their own.
#pragma once

#include <functional>

class WebPage {
 public:
  /// One frame: real seconds since the previous one. Returns false to stop the frames.
  using Frame = std::function<bool(double realDt)>;
  /// Called with true when the page is hidden (or left) and false when it is shown again.
  using VisibilityHandler = std::function<void(bool hidden)>;

  /// Where the data folder is in the browser: mounted over IndexedDB before main() runs (the
  /// page's start-up script mounts the same path).
  static constexpr const char* DATA_FOLDER = "/data";

  /// True in the browser build.
  static bool Active();
  /// Hands `frame` to the browser, which calls it once per animation frame until it returns
  /// false. Never returns in the browser (the caller's locals stay alive for the frames);
  /// on the desktop it does nothing and returns.
  static void RunFrames(Frame frame);
  /// Sets what runs when the page is hidden or shown again (replacing any earlier handler); the
  /// data folder reaches IndexedDB on every hide, after the handler has run.
  static void SetVisibilityHandler(VisibilityHandler handler);
  /// Starts copying the data folder to IndexedDB (after a save); a copy asked for while one runs
  /// follows it, so the last change always lands. Does nothing on the desktop.
  static void PersistData();
  /// Number of copies to IndexedDB started so far (tests and the page's state read it).
  static int PersistCount();
};
